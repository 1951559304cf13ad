// The stub's main window: three children, the 1000 ms timer that runs the
// mode's work, the agent's window messages, closing and progress. A Unicode
// window: its caption and status line are converted from their code page
// where they reach the system.
#include "StubWin.h"

#include <commctrl.h>
#include <windows.h>

#include "AUCommands.h"
#include "ByteSource.h"
#include "GFileInfo.h"
#include "InetHTTP.h"
#include "LangKeys.h"
#include "ScopedWin.h"
#include "SystemIds_win.h"
#include "StubAU.h"
#include "Library_win.h"
#include "PathsAndArgs.h"
#include "SystemInfo_win.h"
#include "Unicode.h"
#include "ZDebug.h"
#include "ZMsgBox.h"

namespace stub {

namespace {

const UINT_PTR kTimerId = 1;

HWND MakeChild(HWND parent, const wchar_t* cls, DWORD style, const ChildPlace& p) {
  return CreateWindowExW(0, cls, L"", WS_CHILD | style, p.x, p.y, p.width, p.height, parent,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

HFONT MakeFont(const std::string& face, int charset, int height) {
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, (BYTE)charset,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE,
                     WideFromCodePage(face, kSystemCodePage).c_str());
}

void OnPaint(HWND wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  RECT r;
  GetClientRect(wnd, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), L"MainIcon"))
    DrawIcon(dc, kIconX, kIconY, icon);
  EndPaint(wnd, &ps);
}

}  // namespace

// The label keeps the font it is given; the one before is deleted.
void TMainWindow::SetLabelFont(HFONT font) {
  if (!label_ || !font) return;
  SendMessageW(label_, WM_SETFONT, (WPARAM)font, TRUE);
  labelFont_.Reset(font);
}

void TMainWindow::ApplyProgress() {
  if (!progress_ || !progressSet_) return;
  ProgressRange range = RangeFor(progressTotal_);
  if (range.wide)
    SendMessageW(progress_, PBM_SETRANGE32, 0, range.max);
  else
    SendMessageW(progress_, PBM_SETRANGE, 0, MAKELPARAM(0, range.max));
  SendMessageW(progress_, PBM_SETPOS, (WPARAM)progressPos_, 0);
  SendMessageW(progress_, PBM_SETSTEP, (WPARAM)progressStep_, 0);
}

void TMainWindow::ApplyActivity() {
  if (!activity_ || !progressSet_) return;
  SendMessageW(activity_, PBM_SETRANGE, 0, MAKELPARAM(0, 5));
  SendMessageW(activity_, PBM_SETPOS, (WPARAM)activityCounter_, 0);
  SendMessageW(activity_, PBM_SETSTEP, 1, 0);
}

// The two bars, with what was set before they existed.
void TMainWindow::MakeDisplayParts(HWND wnd) {
  if (partsMade_) return;
  partsMade_ = true;
  // comctl32 is bound by name from the system directory: a static import
  // would be resolved from the setup file's own folder first, where a
  // planted copy could wait.
  typedef BOOL(WINAPI * InitFn)(const INITCOMMONCONTROLSEX*);
  InitFn init = reinterpret_cast<InitFn>(
      reinterpret_cast<void*>(LoadProc("comctl32.dll", "InitCommonControlsEx")));
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS};
  if (init) init(&icc);
  StubWinLayout l = ChildLayout(charset_);
  progress_ = MakeChild(wnd, PROGRESS_CLASSW, WS_VISIBLE, l.progress);
  activity_ = MakeChild(wnd, PROGRESS_CLASSW, activityShown_ ? WS_VISIBLE : 0, l.activity);
  ApplyProgress();
  ApplyActivity();
}

void TMainWindow::OnCreate(HWND wnd) {
  main_ = wnd;
  // The label is a system class: it costs no library.
  label_ = MakeChild(wnd, L"Static", WS_VISIBLE, ChildLayout(charset_).label);
  SetLabelFont(MakeFont("Tahoma", DEFAULT_CHARSET, -11));
  if (!partsOnShow_) MakeDisplayParts(wnd);
  SetTimer(wnd, kTimerId, 1000, nullptr);
}

void TMainWindow::Destroyed() {
  LogLine(".. DestroyMainWindow() - Start");
  if (work_) work_->Network().SetAbort(true);
  PostQuitMessage(0);
  destroyed_ = true;
  LogLine(".. DestroyMainWindow() - End");
}

// True when the close may go on (default handling destroys the window).
bool TMainWindow::MayClose() {
  LogLine(".. CloseMainWindow() - Start");
  // Without work there is no download to stop: the window closes at once.
  TNetwork* network = work_ ? &work_->Network() : nullptr;
  bool abort = network ? network->AbortRequested() : true;
  bool close = MayCloseMainWindow(&abort);
  if (network) network->SetAbort(abort);
  LogLine(".. CloseMainWindow() - End");
  return close;
}

void TMainWindow::Notify(int code, intptr_t detail) {
  if (notifyWnd_ && notifyMsg_) PostMessageW(notifyWnd_, notifyMsg_, (WPARAM)code, (LPARAM)detail);
}

void TMainWindow::ShowActivityBar() {
  activityShown_ = true;
  if (activity_) ShowWindow(activity_, SW_SHOW);
}

void TMainWindow::SetStatusText(const std::string& text, const std::string& face, int charset,
                                int sizePoints) {
  if (!label_) return;
  if (IsRightToLeftCharset(charset)) {
    SetWindowLongW(label_, GWL_STYLE, WS_CHILD | WS_VISIBLE | SS_RIGHT);
    SetWindowLongW(label_, GWL_EXSTYLE, WS_EX_RTLREADING);
  } else {
    SetWindowLongW(label_, GWL_STYLE, WS_CHILD | WS_VISIBLE | SS_LEFT);
    SetWindowLongW(label_, GWL_EXSTYLE, 0);
  }
  SetLabelFont(MakeFont(face, charset, -PointsToPixels(sizePoints)));
  SetWindowTextW(label_, WideFromCodePage(text, TextCodePage(charset)).c_str());
}

void TMainWindow::ProgressReset(int64_t total, int step, int position) {
  progressSet_ = true;
  progressTotal_ = total;
  progressStep_ = step;
  progressPos_ = position;
  activityCounter_ = 0;
  ApplyProgress();
  ApplyActivity();
}

void TMainWindow::ProgressStep() {
  // The bar itself wraps past its end; the kept position is only for a bar
  // made later, which shows it clamped.
  progressPos_ += progressStep_;
  if (progress_) SendMessageW(progress_, PBM_STEPIT, 0, 0);
  activityCounter_ = NextActivity(activityCounter_);
  if (activity_) SendMessageW(activity_, PBM_SETPOS, (WPARAM)activityCounter_, 0);
}

LRESULT CALLBACK TMainWindow::Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  TMainWindow* self = reinterpret_cast<TMainWindow*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
  return self ? self->OnMessage(wnd, msg, wParam, lParam) : DefWindowProcW(wnd, msg, wParam, lParam);
}

LRESULT TMainWindow::OnMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      OnCreate(wnd);
      break;
    case WM_PAINT:
      OnPaint(wnd);
      break;
    case WM_SHOWWINDOW:
      if (wParam) MakeDisplayParts(wnd);
      break;
    case WM_CLOSE:
      if (!MayClose()) return 0;
      break;
    case WM_DESTROY:
      TraceTextLine("- wm_Destroy -");
      Destroyed();
      break;
    case WM_QUIT:
      TraceTextLine("- wm_Quit -");
      Destroyed();
      break;
    case WM_TIMER:
      if (work_) work_->TimerTick(wnd);
      break;
    case wm_ShutDown:
      if (work_) work_->SetAgentStopCountdown(StopCountdownOf(wParam));
      break;
    case wm_LocalMsg:
      notifyWnd_ = (HWND)wParam;
      notifyMsg_ = (UINT)lParam;
      Notify(50, (intptr_t)wnd);
      Notify(51, wm_AgentMsg);
      break;
    case wm_AgentMsg:
      // Values of the agent protocol are signed 32-bit on both pointer sizes.
      return work_ ? (LRESULT)work_->AgentCommand((int32_t)wParam, (int32_t)lParam) : 0;
    default:
      // Stops AutoPlay for a disk inserted while the stub runs.
      if (msg != 0 && msg == AutoPlayMessage()) return 1;
      break;
  }
  return DefWindowProcW(wnd, msg, wParam, lParam);
}

void TMainWindow::Run(TWindowWork* work, bool hiddenRun) {
  // Nothing of an earlier window of the process (a test hosting several),
  // not even the handles of its bars, which a new window may reuse.
  destroyed_ = partsMade_ = activityShown_ = progressSet_ = false;
  progress_ = activity_ = nullptr;
  work_ = work;
  partsOnShow_ = hiddenRun;

  HINSTANCE inst = GetModuleHandleW(nullptr);
  // A window hosted without work has the first class name and the texts of
  // no package.
  const TGFileInfo none{TMemorySource(std::string())};
  const TGFileInfo& own = work ? work->Own() : none;
  // The class name is a path in the system's code page: other programs find
  // the window by it through the ANSI calls, which read it the same way.
  const std::wstring cls = WideFromCodePage(
      work ? work->ClassName() : std::string(kInitialClassName), kSystemCodePage);
  WNDCLASSW wc = {};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = Proc;
  wc.hInstance = inst;
  wc.hIcon = LoadIconW(inst, L"MainIcon");
  wc.hCursor = LoadCursorW(nullptr, kCursorArrow);
  wc.lpszClassName = cls.c_str();
  RegisterClassW(&wc);

  int left = 0, top = 0;
  CenterInWorkArea(kStubWinWidth, kStubWinHeight, left, top);
  // The first text lookup of the process: it fixes the language entry.
  std::string caption = own.LangText(lang::kCaption.name, lang::kCaption.fallback);
  charset_ = own.Charset();
  HWND wnd = CreateWindowExW(0, cls.c_str(),
                             WideFromCodePage(caption, TextCodePage(charset_)).c_str(),
                             kStubWinStyle, left, top, kStubWinWidth, kStubWinHeight, nullptr,
                             nullptr, inst, this);
  SetMessageFont(own.FontName(), own.FontSize(), own.Charset());

  if (wnd) {
    ShowWindow(wnd, SW_HIDE);
    // A hidden setup run has no display to pace: its one tick comes at once
    // (a timer's shortest period is still about 10 ms).
    if (hiddenRun) PostMessageW(wnd, WM_TIMER, kTimerId, 0);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (destroyed_) break;
    }
  }
  if (main_) KillTimer(main_, kTimerId);
  // The work ends with this call: a message dispatched later reaches none.
  work_ = nullptr;
  if (work) work->Network().SetAbort(true);
  HTTP_Unload();
  Notify(AUN_LoopEnded, 0);
}

}  // namespace stub
