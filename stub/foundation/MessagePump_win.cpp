// The stub's waits on Win32.
#include "MessagePump.h"
#include "Utils.h"

namespace {

// The one quit rule: put it back with its exit code for the program's own
// loop. A quit posted to a window (QuitProgram) is put back as the thread's:
// GetMessage ends the main loop on either.
void PutBackQuit(const MSG& message) { PostQuitMessage(static_cast<int>(message.wParam)); }

}  // namespace

void PumpMessages(int ms) {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // Dispatching it would do nothing, and taking it would leave the
      // program running after it was asked to end.
      PutBackQuit(m);
      break;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  Sleep(ms < 0 ? 0 : static_cast<DWORD>(ms));
}

void WaitPumping(int ms) {
  const int step = WaitStep(ms);
  const int64_t start = PerfMilliseconds();
  do {
    PumpMessages(step);
  } while (PerfMilliseconds() - start < ms);
}

bool ModalLoop(HWND window, MessageFilter filter, void* context) {
  while (IsWindow(window)) {
    MSG m;
    const BOOL got = GetMessageA(&m, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      PutBackQuit(m);
      return false;
    }
    if (filter && filter(context, m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return true;
}
