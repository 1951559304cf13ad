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
#include "AgentSettings.h"
#include "GFileInfo.h"
#include "Utils.h"

namespace {
int g_exitCode = 0;
int64_t g_stopCountdown = -1;
int64_t g_timerCount = 0;
}  // namespace

namespace {
void SetupStatus(const std::string& text, const std::string& face, int charset, int size) {
  SetStatusText(StatusLabel(), text, face, charset, size);
}
void SetupProgressReset(int64_t total) { ProgressReset(total, 1, 0); }
}  // namespace

void SetupTimerTick() {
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
  SetupTimerTick(MainWindow());
}
// DeleteSetupTempDirs: the setup run's own (StubSetup).
void StartSpanLevel2() { StartSpanLevel2(OwnExePath(), StubArguments()); }
// CreateAndRun_X_Exe: StubTransient_win.cpp.
// The batch deletes the executable (and with `removeFolder` its folder) once
// this process has ended; the program ends right after this call.
void DeleteMySelf(bool removeFolder) { ScheduleSelfDelete(removeFolder); }
void CheckTestModeAtStart() { TestModeRefresh(true); }
void AgentTimerTick() {}
void SetAgentStopCountdown(int64_t countdown) { g_stopCountdown = countdown; }
int64_t AgentStopCountdown() { return g_stopCountdown; }
void SetAutoUpdateTimerCount(int64_t count) { g_timerCount = count; }
int64_t AutoUpdateTimerCount() { return g_timerCount; }
int32_t AgentCommand(int32_t command, int32_t value) {
  // The settings files lie in the agent's folder; every command opens them
  // afresh, so a change by the installed program is seen at once.
  const TGFileInfo& own = OwnPackage();
  AgentSettings settings(ExeDir(true), own.InfoFileName(), own.OriginalFileName());
  AUCommandTargets targets;
  targets.settings = &settings;
  targets.transients = &Transients();
  targets.state = &AgentState();
  targets.stopCountdown = &g_stopCountdown;
  targets.timerCount = &g_timerCount;
  targets.justDownloadInfo = &JustDownloadInfoRequested();
  return RunAgentCommand(command, value, targets);
}

void ApplyTransientSettings(const std::string& list) { Transients().Apply(list); }

void SetStubExitCode(int code) { g_exitCode = code; }
int StubExitCode() { return g_exitCode; }
