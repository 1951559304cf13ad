// StubWin: the stub's main window and message loop. Every mode that does
// real work runs one small window (status line, progress bar, optional
// activity bar); its 1000 ms timer runs the work, and it is the address of
// the agent's window messages (wm_ShutDown, wm_LocalMsg, wm_AgentMsg).
//
// The portable half (StubWin.cpp) holds the layout and the progress and
// closing rules; StubWin_win.cpp the window itself.
#pragma once

#include <cstdint>
#include <string>

// ---------------------------------------------------------------- portable

// Window messages of the stub's main window (other programs post them; the plain
// agent's requests, StubStart.h).
const unsigned wm_ShutDown = 1123;  // WM_USER + 99: wParam = agent stop countdown
const unsigned wm_LocalMsg = 1124;  // WM_USER + 100: wParam = window, lParam = message
const unsigned wm_AgentMsg = 1125;  // WM_USER + 101: wParam = command, lParam = value

struct ChildPlace {
  int x, y, width, height;
};

struct StubWinLayout {
  ChildPlace label, progress, activity;
};

// Hebrew (177) and Arabic (178) read right to left.
bool IsRightToLeftCharset(int charset);
// Client positions of the three children for the language's charset.
StubWinLayout ChildLayout(int charset);

// The class name every main window has before the mode decides its own.
extern const char kInitialClassName[];  // "ZorvanStub"

// Outer size of the main window and its style (caption, system menu, clip
// children).
const int kStubWinWidth = 492;
const int kStubWinHeight = 110;
const uint32_t kStubWinStyle = 0x02C80000;
// Where "MainIcon" is painted.
const int kIconX = 18, kIconY = 20;

// Activity counter after one more step: 0..5, back to 0 after 5.
int NextActivity(int counter);

// The range a progress bar gets for `total` steps: the 16-bit range message
// holds up to 65535; larger totals need the 32-bit one (clamped to its
// largest value).
struct ProgressRange {
  bool wide;    // use the 32-bit range message
  int32_t max;  // upper end of the range
};
ProgressRange RangeFor(int64_t total);

// Closing the main window while work runs: the first request only sets the
// download abort flag (stopping a running download) and is refused; once the
// flag is set, closing goes on. Returns whether the window may close, and
// sets *abortFlag.
bool MayCloseMainWindow(bool* abortFlag);

// The stop countdown a wm_ShutDown carries: a signed 32-bit number whatever
// the width of the sender's or the receiver's WPARAM, so the -1 ("no limit")
// of a 32-bit sender is not read as 4294967295 ticks.
int64_t StopCountdownOf(uint64_t wParam);

// ---------------------------------------------------------------- Win32
#ifdef _WIN32
#include <windows.h>

class TGFileInfo;
class TNetwork;

// What the main window hands on: its timer, the agent's window messages and
// the download a close request stops. The running stub's is TStubWork.
class TWindowWork {
 public:
  // The 1000 ms timer.
  virtual void TimerTick(HWND window) = 0;
  // wm_AgentMsg: the agent command's result.
  virtual int32_t AgentCommand(int32_t command, int32_t value) = 0;
  // wm_ShutDown: the agent ends after `ticks` more ticks (-1: no limit).
  virtual void SetAgentStopCountdown(int64_t ticks) = 0;
  // "/SleepX=": the agent's first check waits `seconds` more ticks.
  virtual void DelayAgentStart(int64_t seconds) = 0;
  // The network whose abort flag closing the window sets.
  virtual TNetwork& Network() = 0;
  // The package whose texts the window shows, and the window's class name.
  virtual const TGFileInfo& Own() const = 0;
  virtual const std::string& ClassName() const = 0;

 protected:
  ~TWindowWork() = default;
};

// Creates the window, runs the loop until the quit message or the window's
// destruction, then stops the timer, releases the download library and
// tells the notification window 43. Returns when the loop has ended. The
// window's timer and the agent's messages reach `work` (null: nothing runs,
// an agent command answers 0). A hidden run's window gets its one tick at
// once, and its bars (with the common-controls library) are made only when
// the window is first shown, from what was set until then.
void WinMain_Stub(TWindowWork* work, bool hiddenRun);

// The main window and its children (nullptr before WinMain_Stub / after;
// the bars also before a hidden run's window is first shown).
HWND MainWindow();
// True once the main window has been destroyed (closed for good).
bool MainWindowClosed();

// Status line: right-to-left and right-aligned for charsets 177 and 178;
// font of `face` and `charset` at `sizePoints`; then the text.
void SetStatusText(HWND label, const std::string& text, const std::string& face, int charset,
                   int sizePoints);
HWND StatusLabel();
// Shows the activity bar (the package's ShowActivityBar option).
void ShowActivityBar();

// Posts the registered notification message to the registered notification
// window with wParam = code and lParam = detail; nothing when either is not
// registered.
void Notify(int code, intptr_t detail);

// Progress of extraction and downloads: Reset(total, step, position) sets
// the bar's range, position and step and restarts the activity bar; Step
// advances both (kept for the bars until they are made).
void ProgressReset(int64_t total, int step, int position);
void ProgressStep();

// The window procedure, exposed for tests that host it in their own window.
LRESULT CALLBACK StubWinProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
#endif
