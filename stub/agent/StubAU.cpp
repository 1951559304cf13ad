#include "StubAU.h"

#include "AUCommands.h"
#include "AUDownload.h"
#include "AUInform.h"
#include "AUShortcuts.h"
#include "Files.h"
#include "GFileInfo.h"
#include "InetHTTP.h"
#include "Process.h"
#include "ShellDir.h"
#include "TestMode.h"
#include "UserInterface.h"
#include "Clock.h"
#include "PathsAndArgs.h"
#include "Text.h"
#include "ZDebug.h"

namespace stub {

namespace {

std::string ProgName(const std::string& text, const std::string& name) {
  return ReplaceAll(text, "PROG_NAME", name);
}

void Stage(int n) { TracePidLine(" ==== PerformAutoUpdate-" + IntText(n) + " ===="); }

// The downloads act through the cycle's roles and the agent's test mode; a
// web download shows its window unless a user's own check is served.
TDownloadRoles DownloadRoles(TAgentRuntime& agent, TCycleRoles& roles) {
  return TDownloadRoles{roles.ui,     roles.files,    roles.network,           roles.own,
                        roles.folder, agent.testMode, agent.state.ManualCheck, roles.crypto};
}

// The information file from the agent's own information source.
TResult DownloadInfoFile(TAgentRuntime& agent, AgentSettings& settings, TCycleRoles& roles) {
  TDownloadRoles downloads = DownloadRoles(agent, roles);
  return DownloadFileAU(roles.own.UpdateURL(), settings.InfoFilePath(), kAUKindInfo, settings,
                        downloads);
}

// What every box of one update shows besides its text, and the choices
// read once at its start.
struct TUpdateBoxes {
  int charset;
  std::string buttons;
  std::string programName;  // the new release's, for PROG_NAME
  bool manual;              // a user's own check: no confirmations
  bool confirmInstall;      // RequestConfirmationBeforeInstall
};

// A notice in the update's boxes.
void Notice(int owner, const std::string& text, const AgentSettings& s, const TUpdateBoxes& b,
            TCycleRoles& roles) {
  roles.ui.AttentionBox(owner, text, s.AttentionCaption(), b.charset, b.buttons);
}

// A forced notice (no close command) or a yes/no question with the caption
// header, then a pause; false when the user answered no.
bool AskOrTell(bool force, const std::string& text, const AgentSettings& s, const TUpdateBoxes& b,
               int pauseMs, TCycleRoles& roles) {
  bool go = true;
  if (force)
    Notice(kBoxPlainNoClose, text, s, b, roles);
  else
    go = roles.ui.ConfirmYesNo(kBoxWithHeader, text, s.ConfirmCaption(), b.charset, b.buttons);
  roles.ui.Wait(pauseMs);
  return go;
}

// Stage 5: the download message. False when the user declined.
bool AnnounceDownload(const AgentSettings& s, const TUpdateBoxes& b, TCycleRoles& roles) {
  Stage(5);
  const bool downloadForce = s.RequestConfirmationBeforeDownloadForce();
  const int second = downloadForce ? (b.confirmInstall ? 19 : 18) : (b.confirmInstall ? 13 : 12);
  const std::string text = ProgName(s.MessageText(11) + s.MessageText(second), b.programName);
  if (!s.RequestConfirmationBeforeDownload() || b.manual) return true;
  return AskOrTell(downloadForce, text, s, b, 500, roles);
}

// Stage 6: the download, then the install question. False when there is
// nothing to install.
bool DownloadUpdate(TAgentRuntime& agent, AgentSettings& s, const TUpdateBoxes& b,
                    TCycleRoles& roles) {
  Stage(6);
  agent.tick.Status = 2;
  roles.window.Notify(AUN_UpdateFile, 1);
  TDownloadRoles downloads = DownloadRoles(agent, roles);
  const bool downloaded = static_cast<bool>(
      DownloadFileAU(s.DownloadURL_UPDATE(), s.NameOfUpdateFile(), kAUKindUpdate, s, downloads));
  roles.window.Notify(AUN_UpdateFile, 2);
  if (!downloaded || !b.confirmInstall || b.manual) return downloaded;
  const bool installForce = s.RequestConfirmationBeforeInstallForce();
  const std::string install = ProgName(s.MessageText(installForce ? 20 : 14), b.programName);
  return AskOrTell(installForce, install, s, b, 100, roles);
}

// Stages 7 to 9: the running program (its path expanded into `path`) shut
// down the way the information file says. Returns 0 when it was not
// running, 1 when it still runs, 2 when it ran and has ended.
int ShutDownRunningProgram(const AgentSettings& s, const TUpdateBoxes& b, TCycleRoles& roles,
                           std::string& path) {
  Stage(7);
  const TInstallFolders folders{s.TargetDir(), s.SharedDir(), s.AuxiliaryDir()};
  path = ExpandDirMacrosWith(s.RunningProcess(), "\\", folders, roles.dirs);
  TProcesses& processes = roles.processes;
  const bool wasRunning = processes.IsProgramRunning(path);
  const std::string method = s.ShutDownMethod();
  LogLine("Shut Down Process() - START  (" + path + ")  Method: " + method);
  const ShutDownKind kind = ShutDownKindOf(method);
  if (kind == ShutDownKind::IssueMessageBox) {
    const std::string close = ProgName(s.MessageText(15), FileNamePart(path));
    TraceTextLine("s1=" + close + "<");
    while (processes.IsProgramRunning(path))
      Notice(kBoxWithHeader, close, s, b, roles);
  }
  Stage(8);
  if (kind == ShutDownKind::Close) processes.CloseProgram(path);
  if (kind == ShutDownKind::Quit) processes.QuitProgram(path);
  if (kind == ShutDownKind::Terminate) processes.TerminateProgram(path);
  if (kind != ShutDownKind::DontShutDown) processes.WaitProgramExit(path);
  Stage(9);
  LogLine("Shut Down Process() - END");
  int closed = wasRunning ? 1 : 0;
  if (closed == 1 && !processes.IsProgramRunning(path)) closed = 2;
  return closed;
}

// Stages 10 and 11: the new setup's run, then the update file goes. Only
// the file-name part of its name is used: the name comes from a downloaded
// file. After a completed installation the shortcuts the information file
// names go. Fails when the installation did not complete, with what the
// user is told: the agent's text for it (s25), then why.
TResult RunNewSetup(AUTickState& tick, AgentSettings& s, TCycleRoles& roles) {
  Stage(10);
  const std::string updateFile = roles.folder + FileNamePart(s.NameOfUpdateFile());
  const TSetupShortcuts shortcuts = SetupShortcutsOf(s);
  tick.Status = 3;
  roles.window.Notify(AUN_SetupRun, 1);
  const bool installed =
      roles.setup.RunSetup(updateFile, roles.own.AgentFileName(), !s.BackgroundUpdate(),
                           "/OriginalInfoFile=\"" + s.InfoFilePath() + "\"");
  Stage(11);
  roles.window.Notify(AUN_SetupRun, 2);
  TResult outcome;
  if (installed) {
    s.SetVersionOriginal(s.VersionNew());
    const TResult removed = RemoveSetupShortcuts(shortcuts, s, roles.files);
    if (!removed) LogLine("ERROR: " + removed.Reason());
  } else {
    // The installed release is as it was. The log gets the engine's exit
    // code and its own account of the failure, which ends its log (the file
    // and the system's reason); the user gets that account after the
    // agent's text, or the exit code when the engine gave none.
    const std::string code = "Setup exit code " + IntText(roles.setup.ExitCode()) + ".";
    const std::string log = roles.files.ReadFile(roles.folder + "install.log", 1 << 16, 0);
    const size_t at = log.find("Failed: ");
    const std::string account = at == std::string::npos ? std::string() : log.substr(at + 8);
    LogLine(account.empty() ? code : code + " Failed: " + account);
    outcome = TResult::Fail(s.MessageText(25) + (account.empty() ? code : account));
  }
  roles.files.RemoveFile(updateFile);
  return outcome;
}

// Stage 12: the finish message and the program's restart.
void FinishUpdate(bool installed, bool restart, const std::string& path, const AgentSettings& s,
                  const TUpdateBoxes& b, TCycleRoles& roles) {
  bool answer = true;
  if (installed && (s.InformFinish() || b.manual)) {
    const std::string finish = ProgName(s.MessageText(16), b.programName);
    if (restart)
      answer = roles.ui.ConfirmYesNo(kBoxPlain, finish + s.MessageText(17), s.ConfirmCaption(),
                                     b.charset, b.buttons);
    else
      Notice(kBoxPlain, finish, s, b, roles);
  }
  Stage(12);
  TraceTextLine(BoolText(restart) + " " + BoolText(answer) + " >" + path + "<");
  if (restart && answer) roles.processes.StartProgram("\"" + path + "\"", true);
}

// The check's outcome for a user who asked for it and got no update.
void TellWhyNoUpdate(bool testMode, const std::string& downloadError, int code,
                     const std::string& reason, const AgentSettings& settings, TCycleRoles& roles) {
  const TResult connection = roles.network.InternetConnected();
  const bool connected = static_cast<bool>(connection);
  TracePidLine(" TestMode=" + BoolText(testMode) + " InternetConnected=" + BoolText(connected));
  const int charset = (int)settings.CharSet();
  const std::string buttons = settings.BtnText();
  const bool offline = !testMode && !connected;
  if (offline || (!testMode && !downloadError.empty())) {
    std::string text = offline ? settings.MessageText(2) : downloadError;
    if (offline) {
      text += "<P><P>";
      text += connection.Reason();
    }
    roles.ui.ErrorBox(kBoxWithHeader, text, settings.ErrorCaption(), charset, buttons);
  } else {
    std::string text = settings.MessageText(21);
    if (DeveloperMode()) text += "<P><P>(" + IntText(code) + " - " + reason + ")   ";
    roles.ui.AttentionBox(kBoxPlain, text, settings.AttentionCaption(), charset, buttons);
  }
}

}  // namespace

ShutDownKind ShutDownKindOf(const std::string& method) {
  if (method == "Issue a Message Box") return ShutDownKind::IssueMessageBox;
  if (method == "Using WM_CLOSE") return ShutDownKind::Close;
  if (method == "Using WM_QUIT") return ShutDownKind::Quit;
  if (method == "Using Terminate Process") return ShutDownKind::Terminate;
  if (method == "Don't Shut Down") return ShutDownKind::DontShutDown;
  return ShutDownKind::Other;
}

void RunAgentTick(TAgentRuntime& agent, AgentSettings& settings, TCycleRoles& roles) {
  AUTickState& tick = agent.tick;
  AUState& state = agent.state;
  if (tick.Busy) return;
  tick.Busy = true;
  // The reference engine installs a release in one step and keeps a journal
  // in the folder while it does; a run cut there (the machine switched off)
  // is finished by its uninstaller, before any check.
  if (!agent.cutSetupLookedFor) {
    agent.cutSetupLookedFor = true;
    if (roles.files.FileExists(roles.folder + "install.journal")) {
      const std::string uninstaller = "\"" + roles.folder + "uninstall.exe\"";
      roles.processes.StartProgram(uninstaller + " /recover", false);
      roles.processes.WaitProgramExit(uninstaller);
    }
  }
  if (agent.justDownloadInfo) {
    TraceTextLine("-------------- JustDownloadInfoFile ---------------");
    agent.justDownloadInfo = false;
    roles.window.Notify(AUN_InfoFile, 1);
    // Only the file is wanted here.
    static_cast<void>(DownloadInfoFile(agent, settings, roles));
    roles.window.Notify(AUN_InfoFile, 2);
  } else {
    tick.Status = 0;
    if (state.ManualCheck == 2) state.ManualCheck = 1;
    if (state.ManualCheck == 1) tick.TimerCount = 0;
    if (tick.StopCountdown == 0) roles.window.PostQuit();
    if (tick.StopCountdown >= 0) --tick.StopCountdown;
    ++tick.TimerCount;
    if (tick.TimerCount > 0) {
      agent.testMode.Refresh(false);
      int status = ShotTimeStatus(state, settings, agent.testMode);
      if (status == kShotDueOnce) state.AutoCheck = false;
      // The agent waits through nearly every tick of its life: a tick with
      // no check due reads the due time and nothing else (no font, no trace
      // line, each a round of file or window look-ups).
      if (status > 0) {
        TracePidLine(" AutoUpdateTimerCount=" + IntText(tick.TimerCount) +
                     " ShotTimeStatus=" + IntText(status));
        // The boxes of this check show in the font the settings name now.
        roles.ui.SetMessageFont(settings.FontName(), (int)settings.FontSize(),
                                (int)settings.CharSet());
        if (state.ManualCheck == 1 ||
            agent.transients.value[TransientSettings::AskBeforeCheck] == 1)
          AskBeforeCheck(status, settings, roles.own.UpdateURL(), agent.testMode, roles.ui);
        if (status > 0) PerformShot(agent, settings, roles);
      }
      if (state.ManualCheck == 1) state.ManualCheck = 0;
    }
  }
  tick.Status = 0;
  tick.Busy = false;
}

bool PerformShot(TAgentRuntime& agent, AgentSettings& settings, TCycleRoles& roles) {
  AUTickState& tick = agent.tick;
  const AUState& state = agent.state;
  TracePidLine(" Fire  " + DateTimeText(NowLocal()));
  const bool testMode = agent.testMode.Refresh(true);
  bool performed = false;
  tick.Status = 1;
  roles.window.Notify(AUN_InfoFile, 1);
  const TResult info = DownloadInfoFile(agent, settings, roles);
  const bool fetched = static_cast<bool>(info);
  // What the user who asked is told of a failed download, when the failure
  // has words (a failed setup below puts its own there).
  std::string downloadError = info.Explained() ? info.Reason() : std::string();
  roles.window.Notify(AUN_InfoFile, 2);
  settings.SetProbeSecondsLast(NowSeconds());
  int code = 0;
  std::string reason;
  if (GetOkToPerformAU(fetched, code, reason, settings, state, agent.testMode, roles.files,
                       roles.network, roles.own.UpdateURL())) {
    TracePidLine(" ==== PerformShot-1 ====");
    performed = true;
    settings.SetReAskSecondsLast(NowSeconds());
    settings.SetStamp(settings.NewStamp());
    if (settings.AutoInform() == 1) {
      TDownloadRoles downloads = DownloadRoles(agent, roles);
      PerformAutoInform(settings, downloads, roles.window, tick.Status);
    } else {
      const TResultOf<bool> update = PerformAutoUpdate(agent, settings, roles);
      if (!update)
        downloadError = update.Reason();
      else if (update.Value())
        ReStartAutoUpdateExe(agent, roles);
    }
    TracePidLine(" ==== PerformShot-2 ====");
  }
  if (state.ManualCheck == 1) {
    roles.ui.Wait(1000);
    roles.ui.ShowMainWindow(false);
    // A setup that failed is told as a download error is, test mode or not.
    if (!performed || !downloadError.empty())
      TellWhyNoUpdate(testMode && !performed, downloadError, code, reason, settings, roles);
  }
  return performed;
}

TResultOf<bool> PerformAutoUpdate(TAgentRuntime& agent, AgentSettings& s, TCycleRoles& roles) {
  AUTickState& tick = agent.tick;
  LogLine("PerformAutoUpdate() - START");
  Stage(4);
  TResultOf<bool> installed = false;
  if (!s.DownloadURL_UPDATE().empty() && !s.NameOfUpdateFile().empty()) {
    const TUpdateBoxes boxes = {(int)s.CharSet(), s.BtnText(), s.NewProgramName(),
                                agent.state.ManualCheck == 1, s.RequestConfirmationBeforeInstall()};
    if (AnnounceDownload(s, boxes, roles) && DownloadUpdate(agent, s, boxes, roles)) {
      std::string path;
      const int closed = ShutDownRunningProgram(s, boxes, roles, path);
      const bool restart = s.RestartProcess() && closed == 2;
      const TResult setup = RunNewSetup(tick, s, roles);
      installed = setup ? TResultOf<bool>(true) : TResultOf<bool>(setup);
      FinishUpdate(static_cast<bool>(setup), restart, path, s, boxes, roles);
    }
  }
  Stage(13);
  LogLine("PerformAutoUpdate() - END    Result=" + BoolText(installed && installed.Value()));
  return installed;
}

void ReStartAutoUpdateExe(const TAgentRuntime& agent, TCycleRoles& roles) {
  LogLine(".. ReStartAutoUpdateExe() - Start");
  if (agent.tick.StopCountdown <= 0) {
    std::string command = "\"" + roles.folder + roles.own.AgentFileName() +
                          "\" /_ZZ=99 /WAIT=10 /TRANSIENT=" + agent.transients.ListText();
    LogLine(".. WinExec - " + command);
    roles.processes.StartProgram(command, false);
    roles.ui.Wait(1000);
    LogLine(".. PostMessage(WM_DESTROY)");
    roles.window.PostDestroy();
  }
  LogLine(".. ReStartAutoUpdateExe() - End");
}

}  // namespace stub
