/*
 * Maps a command number and a value onto the agent's settings files and run state: read commands
 * return a setting or the status, write commands store the value and return 0, and the
 * update-cycle commands only leave flags that the agent acts on at its next tick. With either
 * target missing, every command returns 0 and touches nothing.
 */
#include "AUCommands.h"

namespace stub {

int32_t RunAgentCommand(int32_t command, int32_t value, const AUCommandTargets& t) {
  // Both targets are checked before the switch, so even a read command such as AU_GetVersionNew
  // gives 0 when only the settings are present.
  if (!t.settings || !t.agent) return 0;
  AgentSettings* s = t.settings;
  TAgentRuntime* a = t.agent;
  switch (command) {
    case AU_GetVersionOriginal:
      return s->VersionOriginal();
    case AU_GetVersionNew:
      return s->VersionNew();
    case AU_GetStatus:
      return a->tick.Status;
    case AU_GetProbeSecondsInterval:
      // The casts keep the low 32 bits of the 64-bit settings, so a stored 3900000000 comes back
      // as -394967296.
      return (int32_t)s->ProbeSecondsInterval();
    case AU_GetReAskSecondsInterval:
      return (int32_t)s->ReAskSecondsInterval();
    case AU_GetProbeSecondsLast:
      return (int32_t)s->ProbeSecondsLast();
    case AU_GetReAskSecondsLast:
      return (int32_t)s->ReAskSecondsLast();
    case AU_SetProbeSecondsInterval:
      s->SetProbeSecondsInterval(value);
      return 0;
    case AU_SetReAskSecondsInterval:
      s->SetReAskSecondsInterval(value);
      return 0;
    case AU_SetProbeSecondsLast:
      s->SetProbeSecondsLast(value);
      return 0;
    case AU_SetReAskSecondsLast:
      s->SetReAskSecondsLast(value);
      return 0;
    case AU_SetAskBeforeCheck:
    case AU_SetConfirmDownload:
    case AU_SetConfirmInstall:
    case AU_SetBackgroundUpdate:
    case AU_SetInformFinish:
    case AU_SetRestartProcess:
      // The six setters 20..25 are consecutive, so the subtraction gives slots 0..5; only the low
      // byte is kept, e.g. value 0x114 stores 20.
      a->transients.value[command - AU_SetAskBeforeCheck] = (uint8_t)(value & 0xFF);
      return 0;
    case AU_SetStopCountdown:
      a->tick.StopCountdown = value;
      return 0;
    case AU_PerformUpdateCycle:
      a->state.ForcedCheck = true;
      // Value 2 marks the check as asked for by a user; any other value only forces it.
      if (value == 2) a->state.ManualCheck = 2;
      if (a->tick.TimerCount < 1) a->tick.TimerCount = 1;
      return 0;
    case AU_JustDownloadInfoFile:
      a->justDownloadInfo = true;
      return 0;
    default:
      return 0;
  }
}

}  // namespace stub
