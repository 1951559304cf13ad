// The update agent's engine: the once-a-second tick of the transient agent,
// the check cycle it starts (PerformShot), the installation of a new release
// (PerformAutoUpdate) and the hand-over to a fresh agent afterwards
// (ReStartAutoUpdateExe).
//
// The cycle is portable: it acts through the roles in TCycleRoles and the
// decision (AUDecision.h), so the order of steps is tested in memory. Test
// mode comes from TestMode.h, the developer switch from Utils.h, the log and
// trace lines go to ZDebug.h.
#pragma once

#include <cstdint>
#include <string>

#include "AUDecision.h"
#include "AgentRoles.h"
#include "AgentSettings.h"

class DirValueProvider;
class TFileSystem;
class TNetwork;
class TProcesses;
class TUserInterface;

// The tick's own state (besides AUState of the decision).
struct AUTickState {
  int64_t TimerCount = -3;     // AutoUpdateTimerCount; checks only while > 0
  int64_t StopCountdown = -1;  // ticks left before the agent ends; -1 none
  bool Busy = false;           // a tick is being handled
  int32_t Status = 0;          // 0 idle, 1 info file, 2 update/inform file, 3 setup
};
AUTickState& AgentTick();

// What the cycle acts through, and what it knows of the running agent.
struct TCycleRoles {
  TUserInterface& ui;          // boxes, the main window, waits
  TFileSystem& files;          // the update file, the decision's folder sizes
  TNetwork& network;           // the connection, the decision's server sizes
  TProcesses& processes;       // the installed program it shuts down and restarts
  DirValueProvider& dirs;      // the macros of the running program's path
  TAgentWindow& window;        // notifications, the end of the loop
  TAgentDownloads& downloads;  // the information file, the update, auto-inform
  TSetupRunner& setup;         // the new setup's run
  std::string folder;          // the agent's folder, with its trailing backslash
  std::string agentFileName;   // the own package's agent file name
  std::string updateURL;       // the own package's information source
};

// The shut-down method of the information file, compared exactly.
enum class ShutDownKind { IssueMessageBox, Close, Quit, Terminate, DontShutDown, Other };
ShutDownKind ShutDownKindOf(const std::string& method);

// The tick handler and its parts.
void RunAgentTick(AUTickState& tick, AUState& state, AgentSettings& settings,
                  const TransientSettings& transients, TCycleRoles& roles);
bool PerformShot(AUTickState& tick, AUState& state, AgentSettings& settings,
                 const TransientSettings& transients, TCycleRoles& roles);
// Stages 4 to 13: the download question, the download, the shut-down of
// the running program, the new setup's run and the restart.
bool PerformAutoUpdate(AUTickState& tick, const AUState& state, AgentSettings& settings,
                       TCycleRoles& roles);
void ReStartAutoUpdateExe(const AUTickState& tick, const TransientSettings& transients,
                          TCycleRoles& roles);
