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

namespace stub {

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
}  // namespace stub

#ifdef _WIN32
#include <windows.h>

#include "ScopedWin.h"

namespace stub {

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

// The stub's main window and what it shows: one per process, owned by the
// program's work (TStubWork), which hands it to the user interface. Status,
// progress and the activity bar set before the window or its bars exist are
// kept and shown once they do.
class TMainWindow {
 public:
  TMainWindow() = default;
  TMainWindow(const TMainWindow&) = delete;
  TMainWindow& operator=(const TMainWindow&) = delete;

  // Creates the window, runs the loop until the quit message or the
  // window's destruction, then stops the timer, releases the download
  // library and tells the notification window 43. Returns when the loop has
  // ended. The window's timer and the agent's messages reach `work` (null:
  // nothing runs, an agent command answers 0). A hidden run's window gets
  // its one tick at once, and its bars (with the common-controls library)
  // are made only when the window is first shown, from what was set until
  // then.
  void Run(TWindowWork* work, bool hiddenRun);

  // The window and its status line (nullptr before Run).
  HWND Handle() const { return main_; }
  HWND StatusLabel() const { return label_; }
  // True once the window has been destroyed (closed for good).
  bool Closed() const { return destroyed_; }

  // Status line: right-to-left and right-aligned for charsets 177 and 178;
  // font of `face` and `charset` at `sizePoints`; then the text.
  void SetStatusText(const std::string& text, const std::string& face, int charset,
                     int sizePoints);
  // Shows the activity bar (the package's ShowActivityBar option).
  void ShowActivityBar();

  // Posts the registered notification message to the registered
  // notification window with wParam = code and lParam = detail; nothing
  // when either is not registered.
  void Notify(int code, intptr_t detail);

  // Progress of extraction and downloads: Reset(total, step, position) sets
  // the bar's range, position and step and restarts the activity bar; Step
  // advances both (kept for the bars until they are made).
  void ProgressReset(int64_t total, int step, int position);
  void ProgressStep();

 private:
  // Finds the window's object through the handle (set at WM_NCCREATE).
  static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void OnCreate(HWND wnd);
  void MakeDisplayParts(HWND wnd);
  void SetLabelFont(HFONT font);
  void ApplyProgress();
  void ApplyActivity();
  void Destroyed();
  bool MayClose();

  TWindowWork* work_ = nullptr;
  HWND main_ = nullptr;
  HWND label_ = nullptr;
  HWND progress_ = nullptr;
  HWND activity_ = nullptr;
  TScopedFont labelFont_;
  bool destroyed_ = false;
  HWND notifyWnd_ = nullptr;
  UINT notifyMsg_ = 0;
  int activityCounter_ = 0;
  // A hidden run makes the bars when the window is first shown; until then
  // their state is kept here (and kept up to date after).
  bool partsOnShow_ = false;
  bool partsMade_ = false;
  bool activityShown_ = false;
  bool progressSet_ = false;
  int64_t progressTotal_ = 0;
  int progressStep_ = 1;
  int64_t progressPos_ = 0;
  // The charset of the language entry chosen for the process: the sides
  // of the label and the activity bar.
  int charset_ = 0;
};

}  // namespace stub
#endif
