// The running stub's roles over its main window, and the work of the run
// modes the main window's timer and messages reach.
#include "StubWork.h"

#include "AUCommands.h"
#include "AgentSettings.h"
#include "Files.h"
#include "GFileInfo.h"
#include "InetHTTP.h"
#include "MessagePump.h"
#include "PathsAndArgs.h"
#include "Process.h"
#include "ShellDir.h"
#include "Signature.h"
#include "StubAU.h"
#include "StubInformDlg.h"
#include "StubOptions.h"
#include "StubWin.h"
#include "SystemInfo_win.h"
#include "Text.h"
#include "ZMsgBox.h"

namespace stub {

// ---------------------------------------------------------------- TMainWindowUI

TMainWindowUI::TMainWindowUI(TMainWindow& window)
    : window_(window), downloadBar_(TProgress{ToMainWindow, this}) {}

// The stub:: qualification is needed in each forwarder: unqualified, the name would find this
// member first and call itself.
void TMainWindowUI::ErrorBox(int owner, const std::string& text, const std::string& caption,
                             int charset, const std::string& buttons) {
  stub::ErrorBox(owner, text, caption, charset, buttons);
}
void TMainWindowUI::AttentionBox(int owner, const std::string& text, const std::string& caption,
                                 int charset, const std::string& buttons) {
  stub::AttentionBox(owner, text, caption, charset, buttons);
}
bool TMainWindowUI::ConfirmYesNo(int owner, const std::string& text, const std::string& caption,
                                 int charset, const std::string& buttons) {
  return stub::ConfirmYesNo(owner, text, caption, charset, buttons);
}
bool TMainWindowUI::ConfirmOkCancel(int owner, const std::string& text, const std::string& caption,
                                    int charset, const std::string& buttons) {
  return stub::ConfirmOkCancel(owner, text, caption, charset, buttons);
}
void TMainWindowUI::SetMessageFont(const std::string& face, int points, int charset) {
  stub::SetMessageFont(face, points, charset);
}
void TMainWindowUI::SuppressAutoPlay() { stub::SuppressAutoPlay(); }
bool TMainWindowUI::ShowInform(const std::string& title, const std::string& buttonCaption,
                               const std::string& text, const std::string& webAddress, int width,
                               int height, const std::string& face, int sizePoints, int charset) {
  // The owner is the main window's handle, which may be null before the window exists.
  return ShowInformDialog(window_.Handle(), title, buttonCaption, text, webAddress, width, height, face,
                          sizePoints, charset);
}
void TMainWindowUI::ShowMainWindow(bool show) {
  // Does nothing while the main window has no handle.
  if (HWND main = window_.Handle()) ShowWindow(main, show ? SW_SHOW : SW_HIDE);
}
void TMainWindowUI::SetStatusText(const std::string& text, const std::string& face, int charset,
                                  int sizePoints) {
  window_.SetStatusText(text, face, charset, sizePoints);
}
void TMainWindowUI::ShowActivityBar() { window_.ShowActivityBar(); }
void TMainWindowUI::ProgressReset(int64_t total, int step, int position) {
  window_.ProgressReset(total, step, position);
}
void TMainWindowUI::ProgressStep() { window_.ProgressStep(); }

TProgress TMainWindowUI::DownloadProgress(bool showWindow) {
  // The flag is kept until the next call; every download reports through the same downloadBar_
  // callback, so the latest call decides for all of them.
  showOnStart_ = showWindow;
  return downloadBar_.Callback();
}

void TMainWindowUI::ToMainWindow(void* context, int kind, int64_t count, int64_t position, int step,
                                 const std::string&) {
  // context is the this pointer handed to downloadBar_ in the constructor; the text argument and
  // any other kind are ignored.
  TMainWindowUI& ui = *static_cast<TMainWindowUI*>(context);
  if (kind == kProgressReset) {
    // The window a download asked for is shown once the transfer starts.
    if (ui.showOnStart_ && count > 0) ui.ShowMainWindow(true);
    // position is narrowed to int here.
    ui.ProgressReset(count, step, static_cast<int>(position));
  } else if (kind == kProgressStep) {
    ui.ProgressStep();
  }
}

void TMainWindowUI::Pump() { PumpMessages(0); }
void TMainWindowUI::Wait(int milliseconds) { WaitPumping(milliseconds); }
bool TMainWindowUI::WindowClosed() { return window_.Closed(); }

// ---------------------------------------------------------------- TStubWork

TStubWork::TStubWork(const TGFileInfo& own, const TStubOptions& options, bool isAgent)
    : own_(own),
      options_(options),
      isAgent_(isAgent),
      className_(kInitialClassName),
      ui_(window_),
      setupRun_(ui_, SystemFiles(), network_, SystemProcesses(), SystemSignatureCrypto(),
                SystemIniStore()),
      updateRunner_(setupRun_),
      agentWindow_(window_) {
  // The members used above (window_, ui_, network_) are declared before setupRun_ and agentWindow_
  // and so are built first; reordering the declarations would hand out references to unbuilt
  // members.
  setupRun_.ownPackage = &own_;
  setupRun_.ownExePath = options.exePath;
  setupRun_.processId = CurrentProcessId();
  // The setup run and the agent's tick both run on this thread.
  setupRun_.threadToken = "_" + UIntText(GetCurrentThreadId());
  setupRun_.updateAgent = isAgent_;
  setupRun_.arguments = options.arguments;
  // HiddenRun reads isAgent_, options_ and own_, all of which are already set at this point.
  setupRun_.hidden = HiddenRun();
  setupRun_.spanDiskFile = options.spanDiskFile;
  // A transient agent started with a delay waits that many ticks longer
  // before its first cycle.
  if (options.sleepTicks >= 0) DelayAgentStart(options.sleepTicks);
}

void TStubWork::TimerTick(HWND window) {
  // isAgent_ is fixed at construction, so every tick of one process takes the same branch.
  if (isAgent_)
    AgentTimerTick();
  else
    SetupTimerTick(setupRun_, window);
}

// An agent is never hidden; a setup run is hidden when /hide was given or the package asks for a
// hidden setup.
bool TStubWork::HiddenRun() const { return !isAgent_ && (options_.hide || own_.HiddenSetup()); }

AgentSettings TStubWork::AgentSettingsIn(const std::string& folder) {
  // A fresh AgentSettings over the files in `folder`, built anew on each call.
  return AgentSettings(folder, own_.InfoFileName(), own_.OriginalFileName(), SystemIniStore(),
                       agent_.transients);
}

void TStubWork::AgentTimerTick() {
  std::string folder = ExeDir(true);
  // The settings are built before folder is moved into roles, because after the move folder no
  // longer holds the path.
  AgentSettings settings = AgentSettingsIn(folder);
  TCycleRoles roles{ui_,
                    SystemFiles(),
                    network_,
                    SystemProcesses(),
                    SystemDirProvider(),
                    agentWindow_,
                    updateRunner_,
                    own_,
                    &SystemSignatureCrypto(),
                    std::move(folder)};
  // agent_ keeps the run state from one tick to the next; settings and roles live only for this
  // tick.
  RunAgentTick(agent_, settings, roles);
}

int32_t TStubWork::AgentCommand(int32_t command, int32_t value) {
  // The settings files lie in the agent's folder; every command opens them
  // afresh, so a change by the installed program is seen at once.
  AgentSettings settings = AgentSettingsIn(ExeDir(true));
  // Only the settings and the agent's state are filled in here.
  AUCommandTargets targets;
  targets.settings = &settings;
  targets.agent = &agent_;
  return RunAgentCommand(command, value, targets);
}

void TStubWork::TAgentWindowOfMain::Notify(int code, int32_t detail) {
  // Forwards straight to the main window.
  window_.Notify(code, detail);
}
// Posts WM_QUIT on the calling thread, the thread the agent's tick and the window run on.
void TStubWork::TAgentWindowOfMain::PostQuit() { PostQuitMessage(0); }
void TStubWork::TAgentWindowOfMain::PostDestroy() {
  // WM_DESTROY is posted, not sent, so the window handles it after the current tick returns;
  // nothing is posted while the window has no handle.
  if (HWND main = window_.Handle()) PostMessageA(main, WM_DESTROY, 0, 0);
}

}  // namespace stub
