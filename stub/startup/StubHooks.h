// Entry points through which the program body and the main window reach the
// work of each run mode. The modules that do that work (setup run, span
// start, transient copy, update agent, test mode) are built in
// later steps; until each lands, its entry point here does nothing (the
// comment says what it will do and which module takes it over).
//
// Real now: the exit code; the download abort flag and HTTP_Unload come from
// the HTTP client (InetHTTP.h).
#pragma once

#include <cstdint>
#include <string>

#include "InetHTTP.h"

// ---- setup run (StubSetup): runs once, on the first timer tick of a setup
// run; extracts the package, starts the setup engine, posts the quit message.
void SetupTimerTick();
// ---- setup run (StubSetup): deletes SetupTempDir and the alternative
// temporary folder with their contents (DestroyMainWindow calls it).
void DeleteSetupTempDirs();
// ---- span starter (StubSetup): copies the stub to the temporary folder and
// starts the copy with "/SpanCdLvl=2".
void StartSpanLevel2();
// ---- transient copy (StubTransient_win.cpp): makes and starts the "X_"
// copy of the plain agent.
void CreateAndRun_X_Exe();
// ---- transient copy: schedules deletion of the own executable (and its
// folder when `removeFolder`) after the process ends.
void DeleteMySelf(bool removeFolder);
// ---- test mode (StubAU): the check at the start of the transient agent.
void CheckTestModeAtStart();
// ---- update agent (StubAU): one tick of the update agent.
void AgentTimerTick();
// ---- update agent (StubAU): the stop countdown set by wm_ShutDown.
void SetAgentStopCountdown(int64_t countdown);
int64_t AgentStopCountdown();
// ---- update agent (StubAU): AutoUpdateTimerCount, set to -n by "/SleepX=".
void SetAutoUpdateTimerCount(int64_t count);
int64_t AutoUpdateTimerCount();
// ---- agent commands (StubAU): the result of wm_AgentMsg; 0 for a command
// it does not define.
int32_t AgentCommand(int32_t command, int32_t value);
// ---- agent settings: applies "/TRANSIENTx=" (the eight transient settings)
// in this process.
void ApplyTransientSettings(const std::string& list);
// ---- HTTP client (InetHTTP.h): HTTP_Unload releases the download library;
// the download abort flag (HTTP_SetAbort, HTTP_Aborted) stops a running
// download.

// The process exit code: 0, or the setup engine's after a setup run.
void SetStubExitCode(int code);
int StubExitCode();
