// The update agent's run state: what it keeps from one tick to the next,
// from the start of the transient agent to its end. The program body owns
// one (its TStubWork) and hands it to the tick (StubAU.h), to the agent
// commands (AUCommands.h) and, for the stop countdown and the start delay,
// to the main window's messages; a test makes its own. Nothing of it is
// process-wide.
#pragma once

#include <cstdint>

#include "AUDecision.h"
#include "AgentSettings.h"
#include "TestMode.h"

namespace stub {

// The tick's own state (besides AUState of the decision).
struct AUTickState {
  int64_t TimerCount = -3;     // AutoUpdateTimerCount; checks only while > 0
  int64_t StopCountdown = -1;  // ticks left before the agent ends; -1 none
  bool Busy = false;           // a tick is being handled
  int32_t Status = 0;          // 0 idle, 1 info file, 2 update/inform file, 3 setup
};

struct TAgentRuntime {
  AUTickState tick;
  AUState state;                 // the decision's schedule
  TTestMode testMode;            // the registry's test mode, as last read
  TransientSettings transients;  // "/TRANSIENTx=" and agent commands 20 to 25
  // A request an agent command leaves for the next tick: fetch the
  // information file and do nothing else (command 32).
  bool justDownloadInfo = false;
  // The installed folder was looked at for a setup run cut there (the
  // first tick does it once, before any check).
  bool cutSetupLookedFor = false;
};

}  // namespace stub
