// TProgBar on Windows: every event lets the thread's waiting messages run
// before the sink sees it, and again after, so a message the sink posts (a
// repaint, a timer) is handled before the transfer goes on.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZProgBar.h"

namespace {

HWND g_wnd = nullptr;
int g_handled = 0;
std::vector<std::string> g_events;

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP) {
    ++g_handled;
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

void Sink(void*, int kind, int64_t count, int64_t position, int step, const std::string& text) {
  g_events.push_back(std::to_string(kind) + ":" + std::to_string(count) + ":" +
                     std::to_string(position) + ":" + std::to_string(step) + ":" + text +
                     " handled=" + std::to_string(g_handled));
  PostMessageA(g_wnd, WM_APP, 0, 0);
}

TEST(TProgBarWin, MessagesRunAroundEveryEvent) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "ProgBarTest";
  ASSERT_TRUE(RegisterClassA(&wc));
  g_wnd = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                          nullptr, wc.hInstance, nullptr);
  ASSERT_NE(nullptr, g_wnd);

  PostMessageA(g_wnd, WM_APP, 0, 0);  // waiting before the first event
  {
    TProgress sink;
    sink.fn = Sink;
    TProgBar bar(sink);
    bar.Start(1, 11);
    EXPECT_EQ(2, g_handled);  // the waiting one, and the sink's own
    bar.ShowFileName("setup.exe");
    PostMessageA(g_wnd, WM_APP, 0, 0);
    bar.ShowFileName("setup.exe");
    EXPECT_EQ(3, g_handled);
    bar.Step("");
    EXPECT_EQ(4, g_handled);
  }
  EXPECT_EQ(5, g_handled);
  const std::vector<std::string> want = {"0:11:1:1: handled=1", "1:0:0:0: handled=3",
                                         "0:0:0:1: handled=4"};
  EXPECT_EQ(want, g_events);
  DestroyWindow(g_wnd);
}

}  // namespace
