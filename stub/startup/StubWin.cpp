// Portable half of StubWin: the first class name, layout, activity counter,
// progress range, close rule.
#include "StubWin.h"

namespace stub {

const char kInitialClassName[] = "ZorvanStub";

bool IsRightToLeftCharset(int charset) { return charset == 177 || charset == 178; }

StubWinLayout ChildLayout(int charset) {
  bool rtl = IsRightToLeftCharset(charset);
  StubWinLayout l;
  l.label = {rtl ? 122 : 70, 20, 340, 18};
  l.progress = {70, 38, 392, 13};
  l.activity = {rtl ? 70 : 416, 20, 46, 13};
  return l;
}

int NextActivity(int counter) {
  int next = counter + 1;
  return next > 5 ? 0 : next;
}

ProgressRange RangeFor(int64_t total) {
  if (total < 0) total = 0;
  if (total <= 0xFFFF) return {false, (int32_t)total};
  // The 16-bit range would wrap (70000 files would show as 4464): the bar
  // would fill long before the end and start again.
  if (total > 0x7FFFFFFF) total = 0x7FFFFFFF;
  return {true, (int32_t)total};
}

int64_t StopCountdownOf(uint64_t wParam) { return (int32_t)(uint32_t)wParam; }

bool MayCloseMainWindow(bool* abortFlag) {
  if (*abortFlag) return true;
  *abortFlag = true;
  return false;
}

}  // namespace stub
