// Entry points of the run modes' work. See StubHooks.h: the ones marked there
// as later steps do nothing yet; the abort flag and the exit code are real.
#include "StubHooks.h"

#include <windows.h>

#include "StubWin.h"

#ifdef KV_AGENT_SETTINGS
#include "AgentSettings.h"
#endif

namespace {
bool g_abort = false;
int g_exitCode = 0;
int64_t g_stopCountdown = -1;
int64_t g_timerCount = 0;
}  // namespace

void SetupTimerTick() {
  // Until the setup run lands, the tick ends the run the way the setup run
  // ends it: the timer stops and the quit message ends the loop.
  KillTimer(MainWindow(), 1);
  PostQuitMessage(0);
}
void DeleteSetupTempDirs() {}
void StartSpanLevel2() {}
void CreateAndRun_X_Exe() {}
void DeleteMySelf(bool) {}
void CheckTestModeAtStart() {}
void AgentTimerTick() {}
void SetAgentStopCountdown(int64_t countdown) { g_stopCountdown = countdown; }
int64_t AgentStopCountdown() { return g_stopCountdown; }
void SetAutoUpdateTimerCount(int64_t count) { g_timerCount = count; }
int64_t AutoUpdateTimerCount() { return g_timerCount; }
int32_t AgentCommand(int32_t, int32_t) { return 0; }
void HTTP_Unload() {}

void ApplyTransientSettings(const std::string& list) {
#ifdef KV_AGENT_SETTINGS
  Transients().Apply(list);
#else
  (void)list;
#endif
}

void HTTP_SetAbort(bool abort) { g_abort = abort; }
bool HTTP_Aborted() { return g_abort; }

void SetStubExitCode(int code) { g_exitCode = code; }
int StubExitCode() { return g_exitCode; }
