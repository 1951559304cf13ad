// The agent's command protocol: other programs (the installed program, the
// plain agent) send wm_AgentMsg with a command number and a value to the
// transient agent's window, and get a signed 32-bit result back. Commands only
// read or write settings and flags; whatever they ask for happens at the
// agent's next tick.
#pragma once

#include <cstdint>

#include "AgentRuntime.h"
#include "AgentSettings.h"

namespace stub {

enum AUCommand : int32_t {
  AU_GetVersionOriginal = 4,
  AU_GetVersionNew = 5,
  AU_GetStatus = 7,
  AU_GetProbeSecondsInterval = 8,
  AU_GetReAskSecondsInterval = 9,
  AU_GetProbeSecondsLast = 10,
  AU_GetReAskSecondsLast = 11,
  AU_SetProbeSecondsInterval = 12,
  AU_SetReAskSecondsInterval = 13,
  AU_SetProbeSecondsLast = 14,
  AU_SetReAskSecondsLast = 15,
  AU_SetAskBeforeCheck = 20,
  AU_SetConfirmDownload = 21,
  AU_SetConfirmInstall = 22,
  AU_SetBackgroundUpdate = 23,
  AU_SetInformFinish = 24,
  AU_SetRestartProcess = 25,
  AU_SetStopCountdown = 30,
  AU_PerformUpdateCycle = 31,
  AU_JustDownloadInfoFile = 32,
};

// Notification codes posted to the window registered with wm_LocalMsg.
enum AUNotification : int {
  AUN_InfoFile = 40,     // detail 1 before, 2 after the information file
  AUN_UpdateFile = 41,   // detail 1 before, 2 after the update or inform file
  AUN_SetupRun = 42,     // detail 1 before, 2 after the new setup runs
  AUN_LoopEnded = 43,    // detail 0
};

// What the commands reach: the settings files and the agent's run state
// (its transient settings, schedule, stop countdown, timer count, status
// and the requests left for the next tick). Without both, every command
// does nothing and gives 0.
struct AUCommandTargets {
  AgentSettings* settings = nullptr;
  TAgentRuntime* agent = nullptr;
};

// Runs one command; unknown commands do nothing and give 0. 64-bit settings
// are read as their low 32 bits and written sign-extended.
int32_t RunAgentCommand(int32_t command, int32_t value, const AUCommandTargets& targets);

}  // namespace stub
