// Entry points of the run modes' work. See StubHooks.h: the ones marked there
// as later steps do nothing yet; the exit code is real.
#include "StubHooks.h"

#include <windows.h>

#include "Files.h"
#include "StubRun.h"
#include "StubSetup.h"
#include "StubWin.h"
#include "TestMode.h"

#include "AUCommands.h"
#include "AUDownload.h"
#include "StubAU.h"
#include "AgentSettings.h"
#include "GFileInfo.h"
#include "Utils.h"

namespace {
int g_exitCode = 0;
}  // namespace

namespace {
void SetupStatus(const std::string& text, const std::string& face, int charset, int size) {
  SetStatusText(StatusLabel(), text, face, charset, size);
}
void SetupProgressReset(int64_t total) { ProgressReset(total, 1, 0); }

// What a setup run needs of this program: the own package, the window, its
// status line and bars, and the exit code (the engine's becomes ours).
void SetUpSetupRun() {
  TSetupEnv env;
  env.ownPackage = &OwnPackage();
  env.ownExePath = OwnExePath();
  env.updateAgent = ThisIs_AutoUpdateProg();
  env.mainWindow = MainWindow();
  env.setStatusText = SetupStatus;
  env.showActivityBar = ShowActivityBar;
  env.progressReset = SetupProgressReset;
  env.progressResetFull = ProgressReset;
  env.progressStep = ProgressStep;
  env.setExitCode = SetStubExitCode;
  SetSetupEnv(env);
}
}  // namespace

void SetupTimerTick() {
  SetUpSetupRun();
  SetupTimerTick(MainWindow());
}
// DeleteSetupTempDirs: the setup run's own (StubSetup).
void StartSpanLevel2() { StartSpanLevel2(OwnExePath(), StubArguments()); }
// CreateAndRun_X_Exe: StubTransient_win.cpp.
// The batch deletes the executable (and with `removeFolder` its folder) once
// this process has ended; the program ends right after this call.
void DeleteMySelf(bool removeFolder) { ScheduleSelfDelete(removeFolder); }
void CheckTestModeAtStart() { TestModeRefresh(true); }
namespace {
void AgentStatus(int status) { AgentTick().Status = status; }

// A downloaded setup runs like any setup, in its own temporary folder, which
// goes afterwards.
bool RunDownloadedSetup(const std::string& setupFile, const std::string& agentFileName,
                        bool foreground, const std::string& extraParameters) {
  bool ok = RunSetup(SetupTempDir(), setupFile, agentFileName, foreground, extraParameters);
  DeleteTree(SetupTempDir(), false);
  return ok;
}
}  // namespace

void AgentTimerTick() {
  // The window and the own package stay the same for the whole run: tell the
  // downloads and the setup run about them once, at the first tick.
  static bool wired = false;
  if (!wired) {
    wired = true;
    TAUDownloadEnv env;
    env.ownPackage = &OwnPackage();
    env.mainWindow = MainWindow();
    env.setStatusText = SetupStatus;
    env.progressReset = ProgressReset;
    env.progressStep = ProgressStep;
    env.notify = Notify;
    env.setAgentStatus = AgentStatus;
    SetAUDownloadEnv(env);
    SetUpSetupRun();
    SetAUSetupRunner(RunDownloadedSetup);
  }
  AgentTimerTickNow();
}
void SetAgentStopCountdown(int64_t countdown) { AgentTick().StopCountdown = countdown; }
int64_t AgentStopCountdown() { return AgentTick().StopCountdown; }
void SetAutoUpdateTimerCount(int64_t count) { AgentTick().TimerCount = count; }
int64_t AutoUpdateTimerCount() { return AgentTick().TimerCount; }
int32_t AgentCommand(int32_t command, int32_t value) {
  // The settings files lie in the agent's folder; every command opens them
  // afresh, so a change by the installed program is seen at once.
  const TGFileInfo& own = OwnPackage();
  AgentSettings settings(ExeDir(true), own.InfoFileName(), own.OriginalFileName());
  AUCommandTargets targets;
  targets.settings = &settings;
  targets.transients = &Transients();
  targets.state = &AgentState();
  targets.stopCountdown = &AgentTick().StopCountdown;
  targets.timerCount = &AgentTick().TimerCount;
  targets.status = AgentTick().Status;
  targets.justDownloadInfo = &JustDownloadInfoRequested();
  return RunAgentCommand(command, value, targets);
}

void ApplyTransientSettings(const std::string& list) { Transients().Apply(list); }

void SetStubExitCode(int code) { g_exitCode = code; }
int StubExitCode() { return g_exitCode; }
