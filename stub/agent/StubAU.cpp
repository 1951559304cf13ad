#include "StubAU.h"

#include "AUCommands.h"
#include "Utils.h"

namespace {

std::string ProgName(const std::string& text, const std::string& name) {
  return ReplaceAll(text, "PROG_NAME", name);
}

std::string FileNameOnly(const std::string& name) {
  size_t cut = name.find_last_of("\\/:");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

void Stage(AUCycleHost& host, int n) {
  host.Trace(" ==== PerformAutoUpdate-" + IntText(n) + " ====", true);
}

}  // namespace

AUTickState& AgentTick() {
  static AUTickState tick;
  return tick;
}

ShutDownKind ShutDownKindOf(const std::string& method) {
  if (method == "Issue a Message Box") return ShutDownKind::IssueMessageBox;
  if (method == "Using WM_CLOSE") return ShutDownKind::Close;
  if (method == "Using WM_QUIT") return ShutDownKind::Quit;
  if (method == "Using Terminate Process") return ShutDownKind::Terminate;
  if (method == "Don't Shut Down") return ShutDownKind::DontShutDown;
  return ShutDownKind::Other;
}

void RunAgentTick(AUTickState& tick, AUState& state, AgentSettings& settings,
                  const TransientSettings& transients, AUServices& services, AUCycleHost& host) {
  if (tick.Busy) return;
  tick.Busy = true;
  if (JustDownloadInfoRequested()) {
    host.Trace("-------------- JustDownloadInfoFile ---------------", false);
    JustDownloadInfoRequested() = false;
    host.Notify(40, 1);
    std::string ignored;
    host.DownloadFileAU(host.UpdateURL(), settings.InfoFilePath(), 1, ignored);
    host.Notify(40, 2);
  } else {
    host.SetMessageFont(settings.FontName(), (int)settings.FontSize(), (int)settings.CharSet());
    tick.Status = 0;
    if (state.ManualCheck == 2) state.ManualCheck = 1;
    if (state.ManualCheck == 1) tick.TimerCount = 0;
    if (tick.StopCountdown == 0) host.PostQuit();
    if (tick.StopCountdown >= 0) --tick.StopCountdown;
    ++tick.TimerCount;
    host.Trace(" AutoUpdateTimerCount=" + IntText(tick.TimerCount), true);
    if (tick.TimerCount > 0) {
      services.TestMode(false);
      int status = ShotTimeStatus(state, settings, services);
      host.Trace(" ShotTimeStatus=" + IntText(status), true);
      if (status == kShotDueOnce) state.AutoCheck = false;
      if (status > 0 &&
          (state.ManualCheck == 1 || transients.value[TransientSettings::AskBeforeCheck] == 1))
        AskBeforeCheck(status, settings, host.UpdateURL(), services);
      if (status > 0) PerformShot(tick, state, settings, transients, services, host);
      if (state.ManualCheck == 1) state.ManualCheck = 0;
    }
  }
  tick.Status = 0;
  tick.Busy = false;
}

bool PerformShot(AUTickState& tick, AUState& state, AgentSettings& settings,
                 const TransientSettings& transients, AUServices& services, AUCycleHost& host) {
  host.Trace(" Fire  " + DateTimeText(NowLocal()), true);
  bool testMode = services.TestMode(true);
  bool performed = false;
  tick.Status = 1;
  host.Notify(40, 1);
  std::string downloadError;
  bool fetched = host.DownloadFileAU(host.UpdateURL(), settings.InfoFilePath(), 1, downloadError);
  host.Notify(40, 2);
  settings.SetProbeSecondsLast(NowSeconds());
  int code = 0;
  std::string reason;
  if (GetOkToPerformAU(fetched, code, reason, settings, state, services)) {
    host.Trace(" ==== PerformShot-1 ====", true);
    performed = true;
    settings.SetReAskSecondsLast(NowSeconds());
    settings.SetStamp(settings.NewStamp());
    if (settings.AutoInform() == 1) {
      host.PerformAutoInform();
    } else if (PerformAutoUpdate(tick, state, settings, transients, host)) {
      ReStartAutoUpdateExe(tick, transients, host);
    }
    host.Trace(" ==== PerformShot-2 ====", true);
  }
  if (state.ManualCheck == 1) {
    host.Pause(1000);
    host.HideMainWindow();
    if (!performed) {
      std::string netError;
      bool connected = host.InternetConnected(netError);
      host.Trace(" TestMode=" + BoolText(testMode) + " InternetConnected=" + BoolText(connected),
                 true);
      const int charset = (int)settings.CharSet();
      const std::string buttons = settings.BtnText();
      if (!testMode && !connected) {
        std::string text = settings.MessageText(2);
        if (!netError.empty()) text += "<P><P>" + netError;
        host.ErrorBox(kBoxWithHeader, text, settings.ErrorCaption(), charset, buttons);
      } else if (!testMode && !downloadError.empty()) {
        host.ErrorBox(kBoxWithHeader, downloadError, settings.ErrorCaption(), charset, buttons);
      } else {
        std::string text = settings.MessageText(21);
        if (host.DeveloperMode()) text += "<P><P>(" + IntText(code) + " - " + reason + ")   ";
        host.AttentionBox(kBoxPlain, text, settings.AttentionCaption(), charset, buttons);
      }
    }
  }
  return performed;
}

bool PerformAutoUpdate(AUTickState& tick, const AUState& state, AgentSettings& s,
                       const TransientSettings& transients, AUCycleHost& host) {
  (void)transients;
  host.Log("PerformAutoUpdate() - START");
  Stage(host, 4);
  bool result = false;
  const int charset = (int)s.CharSet();
  const std::string buttons = s.BtnText();
  const bool manual = state.ManualCheck == 1;
  const std::string name = s.NewProgramName();
  if (!s.DownloadURL_UPDATE().empty() && !s.NameOfUpdateFile().empty()) {
    // Stage 5: the download message.
    Stage(host, 5);
    const bool confirmInstall = s.RequestConfirmationBeforeInstall();
    const bool downloadForce = s.RequestConfirmationBeforeDownloadForce();
    int second = downloadForce ? (confirmInstall ? 19 : 18) : (confirmInstall ? 13 : 12);
    std::string text = ProgName(s.MessageText(11) + s.MessageText(second), name);
    bool go = true;
    if (s.RequestConfirmationBeforeDownload() && !manual) {
      if (downloadForce)
        host.AttentionBox(kBoxPlainNoClose, text, s.AttentionCaption(), charset, buttons);
      else
        go = host.ConfirmYesNo(kBoxWithHeader, text, s.ConfirmCaption(), charset, buttons);
      host.Pause(500);
    }
    if (go) {
      // Stage 6: the download.
      Stage(host, 6);
      tick.Status = 2;
      host.Notify(41, 1);
      std::string error;
      bool downloaded = host.DownloadFileAU(s.DownloadURL_UPDATE(), s.NameOfUpdateFile(), 2, error);
      host.Notify(41, 2);
      const bool installForce = s.RequestConfirmationBeforeInstallForce();
      std::string install = ProgName(s.MessageText(installForce ? 20 : 14), name);
      go = downloaded;
      if (downloaded && confirmInstall && !manual) {
        if (installForce)
          host.AttentionBox(kBoxPlainNoClose, install, s.AttentionCaption(), charset, buttons);
        else
          go = host.ConfirmYesNo(kBoxWithHeader, install, s.ConfirmCaption(), charset, buttons);
        host.Pause(100);
      }
      if (go) {
        // Stage 7: closing the running program.
        Stage(host, 7);
        const std::string path =
            host.ExpandPath(s.RunningProcess(), s.TargetDir(), s.SharedDir(), s.AuxiliaryDir());
        const bool wasRunning = host.IsProgramRunning(path);
        const std::string method = s.ShutDownMethod();
        host.Log("Shut Down Process() - START  (" + path + ")  Method: " + method);
        const ShutDownKind kind = ShutDownKindOf(method);
        if (kind == ShutDownKind::IssueMessageBox) {
          std::string close = ProgName(s.MessageText(15), FileNameOnly(path));
          host.Trace("s1=" + close + "<", false);
          while (host.IsProgramRunning(path))
            host.AttentionBox(kBoxWithHeader, close, s.AttentionCaption(), charset, buttons);
        }
        Stage(host, 8);
        if (kind == ShutDownKind::Close) host.CloseProgram(path);
        if (kind == ShutDownKind::Quit) host.QuitProgram(path);
        if (kind == ShutDownKind::Terminate) host.TerminateProgram(path);
        if (kind != ShutDownKind::DontShutDown) host.WaitProgramExit(path);
        Stage(host, 9);
        host.Log("Shut Down Process() - END");
        int closed = wasRunning ? 1 : 0;
        if (closed == 1 && !host.IsProgramRunning(path)) closed = 2;
        const bool restart = s.RestartProcess() && closed == 2;

        // Stage 10: the new setup. Only the file-name part of the name is
        // used: the name comes from a downloaded file.
        Stage(host, 10);
        const std::string updateFile = host.AgentFolder() + FileNameOnly(s.NameOfUpdateFile());
        tick.Status = 3;
        host.Notify(42, 1);
        result = host.RunUpdateSetup(updateFile, host.AgentFileName(), !s.BackgroundUpdate(),
                                     "/OriginalInfoFile=\"" + s.InfoFilePath() + "\"");
        Stage(host, 11);
        host.Notify(42, 2);

        if (result) s.SetVersionOriginal(s.VersionNew());
        host.RemoveFile(updateFile);
        bool answer = true;
        if (result && (s.InformFinish() || manual)) {
          std::string finish = ProgName(s.MessageText(16), name);
          if (restart)
            answer = host.ConfirmYesNo(kBoxPlain, finish + s.MessageText(17), s.ConfirmCaption(),
                                       charset, buttons);
          else
            host.AttentionBox(kBoxPlain, finish, s.AttentionCaption(), charset, buttons);
        }
        Stage(host, 12);
        host.Trace(BoolText(restart) + " " + BoolText(answer) + " >" + path + "<", false);
        if (restart && answer) host.StartProgram("\"" + path + "\"", true);
      }
    }
  }
  Stage(host, 13);
  host.Log("PerformAutoUpdate() - END    Result=" + BoolText(result));
  return result;
}

void ReStartAutoUpdateExe(const AUTickState& tick, const TransientSettings& transients,
                          AUCycleHost& host) {
  host.Log(".. ReStartAutoUpdateExe() - Start");
  if (tick.StopCountdown <= 0) {
    std::string command = "\"" + host.AgentFolder() + host.AgentFileName() +
                          "\" /_ZZ=99 /WAIT=10 /TRANSIENT=" + transients.ListText();
    host.Log(".. WinExec - " + command);
    host.StartProgram(command, false);
    host.Pause(1000);
    host.Log(".. PostMessage(WM_DESTROY)");
    host.PostDestroyMainWindow();
  }
  host.Log(".. ReStartAutoUpdateExe() - End");
}
