// The work of the stub's run modes as the main window reaches it, and the
// roles that work acts through. The program body makes one TStubWork for the
// process and hands it to the main window; the setup run, the web install
// and the update agent get their roles from it explicitly, never from a
// global.
//
// The roles of a running stub:
//   user interface   the main window (status line, bars, visibility), the
//                    message boxes, the inform dialog and the waits
//   network          the HTTP client (TInetNetwork) with the process's
//                    download abort flag, which the main window sets
//   files, processes, directory macros
//                    the system's (SystemFiles, SystemProcesses,
//                    SystemDirProvider)
//   agent window     notifications to the registered window, the end of
//                    the loop, the hand-over to a fresh agent
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <string>

#include "AgentRoles.h"
#include "AgentRuntime.h"
#include "InetHTTP.h"
#include "StubSetup.h"
#include "StubWin.h"
#include "UserInterface.h"
#include "ZProgBar.h"

namespace stub {

class TGFileInfo;
struct TStubOptions;

// The user interface of a running stub: its main window (StubWin.h), its
// message boxes (ZMsgBox.h), the inform dialog and the message pump.
class TMainWindowUI : public TUserInterface {
 public:
  explicit TMainWindowUI(TMainWindow& window);
  void ErrorBox(int owner, const std::string& text, const std::string& caption, int charset,
                const std::string& buttons) override;
  void AttentionBox(int owner, const std::string& text, const std::string& caption, int charset,
                    const std::string& buttons) override;
  bool ConfirmYesNo(int owner, const std::string& text, const std::string& caption, int charset,
                    const std::string& buttons) override;
  bool ConfirmOkCancel(int owner, const std::string& text, const std::string& caption, int charset,
                       const std::string& buttons) override;
  void SetMessageFont(const std::string& face, int points, int charset) override;
  void SuppressAutoPlay() override;
  bool ShowInform(const std::string& title, const std::string& buttonCaption,
                  const std::string& text, const std::string& webAddress, int width, int height,
                  const std::string& face, int sizePoints, int charset) override;
  void ShowMainWindow(bool show) override;
  void SetStatusText(const std::string& text, const std::string& face, int charset,
                     int sizePoints) override;
  void ShowActivityBar() override;
  void ProgressReset(int64_t total, int step, int position) override;
  void ProgressStep() override;
  TProgress DownloadProgress(bool showWindow) override;
  void Pump() override;
  void Wait(int milliseconds) override;
  bool WindowClosed() override;

 private:
  static void ToMainWindow(void* context, int kind, int64_t count, int64_t position, int step,
                           const std::string& text);

  TMainWindow& window_;
  // The progress object of every download of the process.
  TProgBar downloadBar_;
  bool showOnStart_ = false;
};

class TStubWork : public TWindowWork {
 public:
  // `own` is the reader of the own package, `options` the command line's;
  // both outlive this object. `isAgent`: the own package's agent byte.
  TStubWork(const TGFileInfo& own, const TStubOptions& options, bool isAgent);

  const TGFileInfo& Own() const override { return own_; }
  const TStubOptions& Options() const { return options_; }
  // The main window class of this process: kInitialClassName until
  // DoRunStubWin has set the mode's (MainWindowClassName).
  const std::string& ClassName() const override { return className_; }
  void SetClassName(const std::string& name) { className_ = name; }

  // The main window's 1000 ms timer: the setup run's single tick, or the
  // agent's tick.
  void TimerTick(HWND window) override;
  // wm_AgentMsg: the agent command's result (AUCommands.h).
  int32_t AgentCommand(int32_t command, int32_t value) override;
  // wm_ShutDown: the agent ends after `ticks` more ticks (-1: no limit).
  void SetAgentStopCountdown(int64_t ticks) override { agent_.tick.StopCountdown = ticks; }
  // "/SleepX=": the agent's first check waits `seconds` more ticks.
  void DelayAgentStart(int64_t seconds) override { agent_.tick.TimerCount = -seconds; }
  // "/TRANSIENTx=": the transient settings the plain agent passes on.
  void ApplyAgentTransients(const std::string& list) { agent_.transients.Apply(list); }
  // The transient agent's start: test mode read from the registry.
  void RefreshAgentTestMode() { agent_.testMode.Refresh(true); }
  // The process exit code: 0, or the setup run's (the engine's, or its own
  // failure code, StubSetup.h).
  int ExitCode() const { return setupRun_.exitCode; }
  // A hidden setup run (/hide or the package's hidden setup): its window is
  // never shown, so its single tick need not wait for the first second of
  // the timer, and nothing made only for the display is made before a show.
  bool HiddenRun() const;

  TUserInterface& UserInterface() { return ui_; }
  TMainWindow& Window() { return window_; }
  // The network of every download of the process: the main window stops a
  // running one through its abort flag.
  TNetwork& Network() override { return network_; }
  TSetupRun& SetupRun() { return setupRun_; }

 private:
  // The agent's window as the update cycle sees it.
  class TAgentWindowOfMain : public TAgentWindow {
   public:
    explicit TAgentWindowOfMain(TMainWindow& window) : window_(window) {}
    void Notify(int code, int32_t detail) override;
    void PostQuit() override;
    void PostDestroy() override;

   private:
    TMainWindow& window_;
  };

  void AgentTimerTick();
  // The settings files in the agent's folder `folder`, with the agent's
  // transient settings.
  AgentSettings AgentSettingsIn(const std::string& folder);

  const TGFileInfo& own_;
  const TStubOptions& options_;
  const bool isAgent_;
  std::string className_;
  TMainWindow window_;
  TMainWindowUI ui_;
  TInetNetwork network_;
  // The agent's run state, from the first tick to the last.
  TAgentRuntime agent_;
  TSetupRun setupRun_;
  TUpdateSetupRunner updateRunner_;
  TAgentWindowOfMain agentWindow_;
};

}  // namespace stub
#endif
