// The stub's main window: three children, the 1000 ms timer that runs the
// mode's work, the agent's window messages, closing and progress.
#include "StubWin.h"

#include <commctrl.h>
#include <windows.h>

#include "AUCommands.h"
#include "ByteSource.h"
#include "GFileInfo.h"
#include "InetHTTP.h"
#include "LangKeys.h"
#include "ScopedWin.h"
#include "StubAU.h"
#include "Library_win.h"
#include "PathsAndArgs.h"
#include "SystemInfo_win.h"
#include "ZDebug.h"
#include "ZMsgBox.h"

namespace {

struct StubWinState {
  TWindowWork* work = nullptr;
  HWND main = nullptr;
  HWND label = nullptr;
  HWND progress = nullptr;
  HWND activity = nullptr;
  TScopedFont labelFont;
  bool destroyed = false;
  HWND notifyWnd = nullptr;
  UINT notifyMsg = 0;
  int activityCounter = 0;
  // A hidden run makes the bars when the window is first shown; until then
  // their state is kept here (and kept up to date after).
  bool partsOnShow = false;
  bool partsMade = false;
  bool activityShown = false;
  bool progressSet = false;
  int64_t progressTotal = 0;
  int progressStep = 1;
  int64_t progressPos = 0;
  // The charset of the language entry chosen for the process: the sides
  // of the label and the activity bar.
  int charset = 0;
};
StubWinState g;

const UINT_PTR kTimerId = 1;

HWND MakeChild(HWND parent, const char* cls, DWORD style, const ChildPlace& p) {
  return CreateWindowExA(0, cls, "", WS_CHILD | style, p.x, p.y, p.width, p.height, parent,
                         nullptr, GetModuleHandleA(nullptr), nullptr);
}

HFONT MakeFont(const std::string& face, int charset, int height) {
  return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, (BYTE)charset,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

// The label keeps the font it is given; the one before is deleted.
void SetLabelFont(HFONT font) {
  if (!g.label || !font) return;
  SendMessageA(g.label, WM_SETFONT, (WPARAM)font, TRUE);
  g.labelFont.Reset(font);
}

void ApplyProgress() {
  if (!g.progress || !g.progressSet) return;
  ProgressRange range = RangeFor(g.progressTotal);
  if (range.wide)
    SendMessageA(g.progress, PBM_SETRANGE32, 0, range.max);
  else
    SendMessageA(g.progress, PBM_SETRANGE, 0, MAKELPARAM(0, range.max));
  SendMessageA(g.progress, PBM_SETPOS, (WPARAM)g.progressPos, 0);
  SendMessageA(g.progress, PBM_SETSTEP, (WPARAM)g.progressStep, 0);
}

void ApplyActivity() {
  if (!g.activity || !g.progressSet) return;
  SendMessageA(g.activity, PBM_SETRANGE, 0, MAKELPARAM(0, 5));
  SendMessageA(g.activity, PBM_SETPOS, (WPARAM)g.activityCounter, 0);
  SendMessageA(g.activity, PBM_SETSTEP, 1, 0);
}

// The two bars, with what was set before they existed.
void MakeDisplayParts(HWND wnd) {
  if (g.partsMade) return;
  g.partsMade = true;
  // comctl32 is bound by name from the system directory: a static import
  // would be resolved from the setup file's own folder first, where a
  // planted copy could wait.
  typedef BOOL(WINAPI * InitFn)(const INITCOMMONCONTROLSEX*);
  InitFn init = reinterpret_cast<InitFn>(
      reinterpret_cast<void*>(LoadProc("comctl32.dll", "InitCommonControlsEx")));
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS};
  if (init) init(&icc);
  StubWinLayout l = ChildLayout(g.charset);
  g.progress = MakeChild(wnd, PROGRESS_CLASSA, WS_VISIBLE, l.progress);
  g.activity = MakeChild(wnd, PROGRESS_CLASSA, g.activityShown ? WS_VISIBLE : 0, l.activity);
  ApplyProgress();
  ApplyActivity();
}

void OnCreate(HWND wnd) {
  g.main = wnd;
  // The label is a system class: it costs no library.
  g.label = MakeChild(wnd, "Static", WS_VISIBLE, ChildLayout(g.charset).label);
  SetLabelFont(MakeFont("Tahoma", DEFAULT_CHARSET, -11));
  if (!g.partsOnShow) MakeDisplayParts(wnd);
  SetTimer(wnd, kTimerId, 1000, nullptr);
}

void OnPaint(HWND wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  RECT r;
  GetClientRect(wnd, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (HICON icon = LoadIconA(GetModuleHandleA(nullptr), "MainIcon")) DrawIcon(dc, kIconX, kIconY, icon);
  EndPaint(wnd, &ps);
}

void DestroyMainWindow() {
  LogLine(".. DestroyMainWindow() - Start");
  if (g.work) g.work->Network().SetAbort(true);
  PostQuitMessage(0);
  g.destroyed = true;
  LogLine(".. DestroyMainWindow() - End");
}

// True when the close may go on (default handling destroys the window).
bool CloseMainWindow() {
  LogLine(".. CloseMainWindow() - Start");
  // Without work there is no download to stop: the window closes at once.
  TNetwork* network = g.work ? &g.work->Network() : nullptr;
  bool abort = network ? network->AbortRequested() : true;
  bool close = MayCloseMainWindow(&abort);
  if (network) network->SetAbort(abort);
  LogLine(".. CloseMainWindow() - End");
  return close;
}

}  // namespace

HWND MainWindow() { return g.main; }
bool MainWindowClosed() { return g.destroyed; }
HWND StatusLabel() { return g.label; }

void Notify(int code, intptr_t detail) {
  if (g.notifyWnd && g.notifyMsg) PostMessageA(g.notifyWnd, g.notifyMsg, (WPARAM)code, (LPARAM)detail);
}

void ShowActivityBar() {
  g.activityShown = true;
  if (g.activity) ShowWindow(g.activity, SW_SHOW);
}

void SetStatusText(HWND label, const std::string& text, const std::string& face, int charset,
                   int sizePoints) {
  if (!label) return;
  if (IsRightToLeftCharset(charset)) {
    SetWindowLongA(label, GWL_STYLE, WS_CHILD | WS_VISIBLE | SS_RIGHT);
    SetWindowLongA(label, GWL_EXSTYLE, WS_EX_RTLREADING);
  } else {
    SetWindowLongA(label, GWL_STYLE, WS_CHILD | WS_VISIBLE | SS_LEFT);
    SetWindowLongA(label, GWL_EXSTYLE, 0);
  }
  HFONT font = MakeFont(face, charset, -PointsToPixels(sizePoints));
  if (label == g.label) {
    SetLabelFont(font);
  } else if (font) {
    SendMessageA(label, WM_SETFONT, (WPARAM)font, TRUE);
  }
  SetWindowTextA(label, text.c_str());
}

void ProgressReset(int64_t total, int step, int position) {
  g.progressSet = true;
  g.progressTotal = total;
  g.progressStep = step;
  g.progressPos = position;
  g.activityCounter = 0;
  ApplyProgress();
  ApplyActivity();
}

void ProgressStep() {
  // The bar itself wraps past its end; the kept position is only for a bar
  // made later, which shows it clamped.
  g.progressPos += g.progressStep;
  if (g.progress) SendMessageA(g.progress, PBM_STEPIT, 0, 0);
  g.activityCounter = NextActivity(g.activityCounter);
  if (g.activity) SendMessageA(g.activity, PBM_SETPOS, (WPARAM)g.activityCounter, 0);
}

LRESULT CALLBACK StubWinProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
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
      if (!CloseMainWindow()) return 0;
      break;
    case WM_DESTROY:
      TraceTextLine("- wm_Destroy -");
      DestroyMainWindow();
      break;
    case WM_QUIT:
      TraceTextLine("- wm_Quit -");
      DestroyMainWindow();
      break;
    case WM_TIMER:
      if (g.work) g.work->TimerTick(wnd);
      break;
    case wm_ShutDown:
      if (g.work) g.work->SetAgentStopCountdown(StopCountdownOf(wParam));
      break;
    case wm_LocalMsg:
      g.notifyWnd = (HWND)wParam;
      g.notifyMsg = (UINT)lParam;
      Notify(50, (intptr_t)wnd);
      Notify(51, wm_AgentMsg);
      break;
    case wm_AgentMsg:
      // Values of the agent protocol are signed 32-bit on both pointer sizes.
      return g.work ? (LRESULT)g.work->AgentCommand((int32_t)wParam, (int32_t)lParam) : 0;
    default:
      // Stops AutoPlay for a disk inserted while the stub runs.
      if (msg != 0 && msg == AutoPlayMessage()) return 1;
      break;
  }
  return DefWindowProcA(wnd, msg, wParam, lParam);
}

void WinMain_Stub(TWindowWork* work, bool hiddenRun) {
  // Nothing of an earlier window of the process (a test hosting several),
  // not even the handles of its bars, which a new window may reuse.
  g.destroyed = g.partsMade = g.activityShown = g.progressSet = false;
  g.progress = g.activity = nullptr;
  g.work = work;
  g.partsOnShow = hiddenRun;

  HINSTANCE inst = GetModuleHandleA(nullptr);
  // A window hosted without work has the first class name and the texts of
  // no package.
  const TGFileInfo none{TMemorySource(std::string())};
  const TGFileInfo& own = work ? work->Own() : none;
  const std::string cls = work ? work->ClassName() : std::string(kInitialClassName);
  WNDCLASSA wc = {};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = StubWinProc;
  wc.hInstance = inst;
  wc.hIcon = LoadIconA(inst, "MainIcon");
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = cls.c_str();
  RegisterClassA(&wc);

  int left = 0, top = 0;
  CenterInWorkArea(kStubWinWidth, kStubWinHeight, left, top);
  // The first text lookup of the process: it fixes the language entry.
  std::string caption = own.LangText(lang::kCaption.name, lang::kCaption.fallback);
  g.charset = own.Charset();
  HWND wnd = CreateWindowExA(0, cls.c_str(), caption.c_str(), kStubWinStyle, left, top,
                             kStubWinWidth, kStubWinHeight, nullptr, nullptr, inst, nullptr);
  SetMessageFont(own.FontName(), own.FontSize(), own.Charset());

  if (wnd) {
    ShowWindow(wnd, SW_HIDE);
    // A hidden setup run has no display to pace: its one tick comes at once
    // (a timer's shortest period is still about 10 ms).
    if (hiddenRun) PostMessageA(wnd, WM_TIMER, kTimerId, 0);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      if (g.destroyed) break;
    }
  }
  if (g.main) KillTimer(g.main, kTimerId);
  // The work ends with this call: a message dispatched later reaches none.
  g.work = nullptr;
  if (work) work->Network().SetAbort(true);
  HTTP_Unload();
  Notify(AUN_LoopEnded, 0);
}
