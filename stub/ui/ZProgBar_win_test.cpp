// TProgBar on Windows: an event lets the thread's waiting messages run
// before the sink sees it, and again after, so a message the sink posts (a
// repaint, a timer) is handled before the transfer goes on; a burst of
// events looks at the queue at most once per kPumpThrottleMs.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MessagePump.h"
#include "Clock.h"
#include "ZProgBar.h"

namespace stub {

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

// The clock the pump reads, in milliseconds; it moves only when the test
// (or the sink, by g_sinkMs) moves it.
uint64_t g_nowMs = 1000;
int g_sinkMs = 0;
uint64_t FakeCounter() { return g_nowMs; }
uint64_t FakeFrequency() { return 1000; }
void PastInterval() { g_nowMs += 3 * kPumpThrottleMs; }

void Sink(void*, int kind, int64_t count, int64_t position, int step, const std::string& text) {
  g_events.push_back(std::to_string(kind) + ":" + std::to_string(count) + ":" +
                     std::to_string(position) + ":" + std::to_string(step) + ":" + text +
                     " handled=" + std::to_string(g_handled));
  PostMessageA(g_wnd, WM_APP, 0, 0);
  g_nowMs += g_sinkMs;
}

TEST(TProgBarWin, MessagesRunAroundEventsAtMostOncePerInterval) {
  SetCounterSource(FakeCounter, FakeFrequency);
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
    // A sink that takes longer than the interval: messages run before it (the
    // waiting one) and after it (its own).
    g_sinkMs = 3 * kPumpThrottleMs;
    bar.Start(1, 11);
    EXPECT_EQ(2, g_handled);
    g_sinkMs = 0;

    PostMessageA(g_wnd, WM_APP, 0, 0);
    PastInterval();
    bar.Step("");
    EXPECT_EQ(3, g_handled);  // the waiting one; the sink's own waits

    // A burst of steps within one interval does not look at the queue again,
    // and loses nothing: the first event after the interval dispatches
    // everything still waiting.
    for (int i = 0; i < 1000; ++i) bar.Step("");
    EXPECT_EQ(3, g_handled);
    PastInterval();
    bar.ShowFileName("setup.exe");
    EXPECT_EQ(1004, g_handled);
    PastInterval();
  }
  // The end display: nothing was waiting before it, its own message waits.
  EXPECT_EQ(1004, g_handled);
  ASSERT_EQ(1003u, g_events.size());
  EXPECT_EQ("0:11:1:1: handled=1", g_events[0]);
  EXPECT_EQ("1:0:0:0: handled=3", g_events[1]);
  EXPECT_EQ("1:0:0:0: handled=3", g_events[1001]);
  EXPECT_EQ("0:0:0:1: handled=1004", g_events.back());
  DestroyWindow(g_wnd);
  SetCounterSource(nullptr, nullptr);
}

}  // namespace

}  // namespace stub
