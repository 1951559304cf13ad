// The stub's waits on Win32: they dispatch what is waiting, take as long as
// asked, and leave every quit request for the program's own loop.
#include "MessagePump.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "Clock.h"

namespace stub {

namespace {

int g_seen = 0;
int g_quitSeen = 0;

LRESULT CALLBACK CountingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP) ++g_seen;
  if (m == WM_QUIT) ++g_quitSeen;
  return DefWindowProcA(w, m, wp, lp);
}

HWND CountingWindow() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "PumpTestWindow";
  RegisterClassA(&wc);
  return CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

TEST(WaitPumping, DispatchesAndWaits) {
  HWND main = CountingWindow();
  ASSERT_NE(nullptr, main);
  g_seen = 0;
  PostMessageA(main, WM_APP, 0, 0);
  WaitPumping(0);  // runs at least once
  EXPECT_EQ(1, g_seen);

  LARGE_INTEGER f, a, b;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&a);
  WaitPumping(250);
  QueryPerformanceCounter(&b);
  EXPECT_GE((b.QuadPart - a.QuadPart) * 1000 / f.QuadPart, 249);
  DestroyWindow(main);
}

// One rule for both kinds of quit request (the thread's, and one posted to a
// window as QuitProgram does): every wait puts it back with its exit code
// and dispatches nothing after it.
TEST(WaitPumping, QuitRequestsArePutBack) {
  HWND main = CountingWindow();
  ASSERT_NE(nullptr, main);
  struct Case {
    const char* name;
    bool toWindow;
    void (*wait)();
  } cases[] = {
      {"thread quit, WaitPumping", false, [] { WaitPumping(30); }},
      {"window quit, WaitPumping", true, [] { WaitPumping(30); }},
      {"thread quit, PumpMessages", false, [] { PumpMessages(0); }},
      {"window quit, PumpMessages", true, [] { PumpMessages(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_seen = g_quitSeen = 0;
    if (c.toWindow)
      PostMessageA(main, WM_QUIT, 5, 0);
    else
      PostQuitMessage(5);
    c.wait();
    EXPECT_EQ(0, g_quitSeen);  // never dispatched to a window procedure
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(5u, m.wParam);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  }
  DestroyWindow(main);
}

struct SignalCtx {
  HANDLE event;
  HWND main;
  DWORD after;
};
// After 100 ms a message for the window; then the event, unless never.
DWORD WINAPI SignalLater(LPVOID p) {
  SignalCtx* x = static_cast<SignalCtx*>(p);
  Sleep(100);
  PostMessageA(x->main, WM_APP, 0, 0);
  if (x->after != INFINITE) {
    Sleep(x->after - 100);
    SetEvent(x->event);
  }
  return 0;
}

// A wait on a handle ends the moment the handle is signalled, dispatches
// messages while it waits, keeps a quit request for the program's loop (and
// still ends on the handle then), and ends at its limit otherwise.
TEST(WaitObjectPumping, EndsOnTheHandleNotOnTheClock) {
  HWND main = CountingWindow();
  ASSERT_NE(nullptr, main);
  struct Case {
    const char* name;
    bool quit;
    DWORD signalAfter;  // INFINITE: never
    DWORD limit;
    bool signalled;
  } cases[] = {
      {"signalled while messages arrive", false, 300, INFINITE, true},
      {"signalled after a quit request", true, 300, INFINITE, true},
      {"limit reached", false, INFINITE, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_seen = g_quitSeen = 0;
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SignalCtx ctx{event, main, c.signalAfter};
    HANDLE thread = CreateThread(nullptr, 0, SignalLater, &ctx, 0, nullptr);
    if (c.quit) PostQuitMessage(3);
    const int64_t start = PerfMilliseconds();
    EXPECT_EQ(c.signalled, WaitObjectPumping(event, c.limit));
    const int64_t spent = PerfMilliseconds() - start;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(event);
    const int64_t expected = c.signalled ? c.signalAfter : c.limit;
    EXPECT_GE(spent, expected - 20);
    EXPECT_LT(spent, expected + 250);
    EXPECT_EQ(c.quit ? 0 : 1, g_seen) << "messages after a quit request stay queued";
    EXPECT_EQ(0, g_quitSeen);
    MSG m;
    EXPECT_EQ(c.quit, PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE);
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  EXPECT_FALSE(WaitObjectPumping(nullptr, 10));
  DestroyWindow(main);
}

// A modal loop runs while its window exists and hands back a quit request
// unread.
TEST(ModalLoop, EndsWithItsWindowOrOnAQuit) {
  HWND box = CountingWindow();
  ASSERT_NE(nullptr, box);
  g_seen = 0;
  PostMessageA(box, WM_APP, 0, 0);
  PostMessageA(box, WM_CLOSE, 0, 0);  // DefWindowProc destroys it
  int filtered = 0;
  EXPECT_TRUE(ModalLoop(
      box,
      [](void* count, const MSG&) {
        ++*static_cast<int*>(count);
        return false;
      },
      &filtered));
  EXPECT_FALSE(IsWindow(box));
  EXPECT_EQ(1, g_seen);
  EXPECT_GE(filtered, 2);

  box = CountingWindow();
  PostQuitMessage(9);
  EXPECT_FALSE(ModalLoop(box, nullptr, nullptr));
  EXPECT_TRUE(IsWindow(box));
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(9u, m.wParam);
  DestroyWindow(box);
}

}  // namespace

}  // namespace stub
