// The stub's main window hosted in a test program: children and their
// places, progress callback, status text, agent messages, AutoPlay answer,
// and the two-step close that ends the loop.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include "GFileInfo.h"
#include "InetHTTP.h"
#include "StubStart.h"
#include "StubWin.h"
#include "StubWork.h"
#include "SystemInfo_win.h"
#include "ZMsgBox.h"

namespace stub {

namespace {

bool g_checked = false;
HWND g_main = nullptr;
// The work the window under test reaches: an agent's, whose first ticks
// only count (the window's own tick is stopped anyway), and whose network's
// abort flag the window's close sets.
TStubWork* g_work = nullptr;

// The test program's own package (none) and command line.
const std::string g_exe = ExePath(false);
const TGFileInfo g_own(g_exe);
const TStubOptions g_options = StubOptionsOf(GetCommandLineA(), g_exe);

std::string ClassOf(HWND w) {
  char buf[64] = "";
  GetClassNameA(w, buf, sizeof buf);
  return buf;
}

RECT PlaceIn(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), (POINT*)&r, 2);
  return r;
}

int RangeHigh(HWND bar) {
  PBRANGE range = {};
  SendMessageA(bar, PBM_GETRANGE, FALSE, (LPARAM)&range);
  return range.iHigh;
}

int Pos(HWND bar) { return (int)SendMessageA(bar, PBM_GETPOS, 0, 0); }

// Runs inside the window's loop, from a one-shot thread timer `id`: the
// window under test, with its own one-second tick stopped so that it starts
// no work.
HWND TakeMainWindow(UINT_PTR id) {
  KillTimer(nullptr, id);
  HWND main = g_work->Window().Handle();
  if (main) KillTimer(main, 1);
  g_checked = true;
  return main;
}

// Runs inside the window's loop, 200 ms after the start.
void CALLBACK CheckWindow(HWND, UINT, UINT_PTR id, DWORD) {
  g_main = TakeMainWindow(id);
  ASSERT_NE(g_main, nullptr);

  EXPECT_EQ(ClassOf(g_main), kInitialClassName);
  char title[64] = "";
  GetWindowTextA(g_main, title, sizeof title);
  EXPECT_STREQ(title, "Zorvan Installation Suite");
  EXPECT_EQ((DWORD)GetWindowLongA(g_main, GWL_STYLE) & kStubWinStyle, kStubWinStyle);
  EXPECT_FALSE(IsWindowVisible(g_main));
  RECT r, work;
  GetWindowRect(g_main, &r);
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(r.right - r.left, kStubWinWidth);
  EXPECT_EQ(r.bottom - r.top, kStubWinHeight);
  EXPECT_EQ(r.left, work.left + (work.right - work.left - kStubWinWidth) / 2);
  EXPECT_EQ(r.top, work.top + (work.bottom - work.top - kStubWinHeight) / 2);

  HWND label = GetWindow(g_main, GW_CHILD);
  HWND progress = GetWindow(label, GW_HWNDNEXT);
  HWND activity = GetWindow(progress, GW_HWNDNEXT);
  ASSERT_TRUE(label && progress && activity);
  EXPECT_EQ(label, g_work->Window().StatusLabel());
  EXPECT_EQ(ClassOf(label), "Static");
  EXPECT_EQ(ClassOf(progress), "msctls_progress32");
  EXPECT_EQ(ClassOf(activity), "msctls_progress32");
  struct Place {
    HWND wnd;
    int x, y, w, h;
  } places[] = {{label, 70, 20, 340, 18}, {progress, 70, 38, 392, 13}, {activity, 416, 20, 46, 13}};
  for (const Place& p : places) {
    RECT c = PlaceIn(p.wnd);
    EXPECT_EQ(c.left, p.x);
    EXPECT_EQ(c.top, p.y);
    EXPECT_EQ(c.right - c.left, p.w);
    EXPECT_EQ(c.bottom - c.top, p.h);
  }
  EXPECT_FALSE(IsWindowVisible(activity));
  g_work->Window().ShowActivityBar();
  EXPECT_TRUE(GetWindowLongA(activity, GWL_STYLE) & WS_VISIBLE);

  // Progress: reset, then steps; the activity bar counts 1..5 and back to 0.
  g_work->Window().ProgressReset(100, 5, 10);
  EXPECT_EQ(RangeHigh(progress), 100);
  EXPECT_EQ(Pos(progress), 10);
  EXPECT_EQ(RangeHigh(activity), 5);
  const int activityAfter[] = {1, 2, 3, 4, 5, 0, 1};
  for (int expected : activityAfter) {
    g_work->Window().ProgressStep();
    EXPECT_EQ(Pos(activity), expected);
  }
  EXPECT_EQ(Pos(progress), 10 + 7 * 5);
  // More steps than a 16-bit range holds still get their own range.
  g_work->Window().ProgressReset(70000, 1, 65535);
  EXPECT_EQ(RangeHigh(progress), 70000);
  g_work->Window().ProgressStep();
  EXPECT_EQ(Pos(progress), 65536);
  EXPECT_EQ(Pos(activity), 1);

  // Status text: right-to-left for Hebrew and Arabic, left otherwise.
  struct StatusCase {
    int charset;
    DWORD align;
    DWORD exStyle;
  } statuses[] = {{177, SS_RIGHT, WS_EX_RTLREADING}, {0, SS_LEFT, 0}, {178, SS_RIGHT, WS_EX_RTLREADING},
                  {204, SS_LEFT, 0}};
  for (const StatusCase& c : statuses) {
    g_work->Window().SetStatusText("Extracting", "Tahoma", c.charset, 8);
    EXPECT_EQ((DWORD)GetWindowLongA(label, GWL_STYLE) & SS_TYPEMASK, c.align) << c.charset;
    EXPECT_EQ((DWORD)GetWindowLongA(label, GWL_EXSTYLE) & WS_EX_RTLREADING, c.exStyle) << c.charset;
    EXPECT_TRUE(GetWindowLongA(label, GWL_STYLE) & WS_VISIBLE);
  }
  char text[32] = "";
  GetWindowTextA(label, text, sizeof text);
  EXPECT_STREQ(text, "Extracting");
  HFONT font = (HFONT)SendMessageA(label, WM_GETFONT, 0, 0);
  LOGFONTA lf = {};
  ASSERT_TRUE(font && GetObjectA(font, sizeof lf, &lf));
  EXPECT_EQ(lf.lfCharSet, 204);
  EXPECT_STREQ(lf.lfFaceName, "Tahoma");

  // Agent messages: an undefined command answers 0; the AutoPlay query 1.
  EXPECT_EQ(SendMessageA(g_main, wm_AgentMsg, 9999, 1), 0);
  EXPECT_EQ(SendMessageA(g_main, AutoPlayMessage(), 0, 0), 1);

  // First close: refused, the download abort flag set.
  g_work->Network().SetAbort(false);
  EXPECT_EQ(SendMessageA(g_main, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(IsWindow(g_main));
  EXPECT_TRUE(g_work->Network().AbortRequested());
  // Second close: destroyed; the loop ends.
  PostMessageA(g_main, WM_CLOSE, 0, 0);
}

TEST(StubWin, WindowProgressStatusAndClose) {
  SuppressAutoPlay();
  ASSERT_NE(AutoPlayMessage(), 0u);
  ASSERT_NE(SetTimer(nullptr, 0, 200, CheckWindow), 0u);
  DWORD start = GetTickCount();
  TStubWork work(g_own, g_options, true);
  g_work = &work;
  work.Window().Run(&work, false);
  g_work = nullptr;
  EXPECT_TRUE(g_checked) << "the loop ended before the checks ran";
  EXPECT_FALSE(IsWindow(g_main));
  EXPECT_LT(GetTickCount() - start, 20000u);
}

// A hidden run's window: the status line but no bars until it is shown;
// then they show what was set before.
void CALLBACK CheckHiddenRunWindow(HWND, UINT, UINT_PTR id, DWORD) {
  g_main = TakeMainWindow(id);
  ASSERT_NE(g_main, nullptr);
  HWND label = GetWindow(g_main, GW_CHILD);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label, g_work->Window().StatusLabel());
  EXPECT_EQ(GetWindow(label, GW_HWNDNEXT), nullptr);

  g_work->Window().ShowActivityBar();
  g_work->Window().ProgressReset(70000, 5, 10);
  for (int i = 0; i < 3; ++i) g_work->Window().ProgressStep();
  EXPECT_EQ(GetWindow(label, GW_HWNDNEXT), nullptr) << "made before the window was shown";

  ShowWindow(g_main, SW_SHOWNOACTIVATE);
  HWND progress = GetWindow(label, GW_HWNDNEXT);
  HWND activity = progress ? GetWindow(progress, GW_HWNDNEXT) : nullptr;
  ASSERT_TRUE(progress && activity);
  EXPECT_EQ(ClassOf(progress), "msctls_progress32");
  EXPECT_EQ(RangeHigh(progress), 70000);
  EXPECT_EQ(Pos(progress), 10 + 3 * 5);
  EXPECT_TRUE(IsWindowVisible(activity));
  EXPECT_EQ(RangeHigh(activity), 5);
  EXPECT_EQ(Pos(activity), 3);
  // Made once: a second show adds nothing, and the bars go on from there.
  ShowWindow(g_main, SW_HIDE);
  ShowWindow(g_main, SW_SHOWNOACTIVATE);
  EXPECT_EQ(GetWindow(activity, GW_HWNDNEXT), nullptr);
  g_work->Window().ProgressStep();
  EXPECT_EQ(Pos(progress), 10 + 4 * 5);
  EXPECT_EQ(Pos(activity), 4);

  g_work->Network().SetAbort(true);  // a set abort flag lets the first close through
  PostMessageA(g_main, WM_CLOSE, 0, 0);
}

TEST(StubWin, HiddenRunMakesItsBarsWhenShown) {
  g_checked = false;
  // The quit request an earlier window of this process left behind.
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  ASSERT_NE(SetTimer(nullptr, 0, 200, CheckHiddenRunWindow), 0u);
  TStubWork work(g_own, g_options, true);
  g_work = &work;
  work.Window().Run(&work, true);
  g_work = nullptr;
  EXPECT_TRUE(g_checked) << "the loop ended before the checks ran";
  EXPECT_FALSE(IsWindow(g_main));
}

}  // namespace

}  // namespace stub
