#include "AUCommands.h"

int32_t RunAgentCommand(int32_t command, int32_t value, const AUCommandTargets& t) {
  AgentSettings* s = t.settings;
  TAgentRuntime* a = t.agent;
  switch (command) {
    case AU_GetVersionOriginal:
      return s ? s->VersionOriginal() : 0;
    case AU_GetVersionNew:
      return s ? s->VersionNew() : 0;
    case AU_GetStatus:
      return a ? a->tick.Status : 0;
    case AU_GetProbeSecondsInterval:
      return s ? (int32_t)s->ProbeSecondsInterval() : 0;
    case AU_GetReAskSecondsInterval:
      return s ? (int32_t)s->ReAskSecondsInterval() : 0;
    case AU_GetProbeSecondsLast:
      return s ? (int32_t)s->ProbeSecondsLast() : 0;
    case AU_GetReAskSecondsLast:
      return s ? (int32_t)s->ReAskSecondsLast() : 0;
    case AU_SetProbeSecondsInterval:
      if (s) s->SetProbeSecondsInterval(value);
      return 0;
    case AU_SetReAskSecondsInterval:
      if (s) s->SetReAskSecondsInterval(value);
      return 0;
    case AU_SetProbeSecondsLast:
      if (s) s->SetProbeSecondsLast(value);
      return 0;
    case AU_SetReAskSecondsLast:
      if (s) s->SetReAskSecondsLast(value);
      return 0;
    case AU_SetAskBeforeCheck:
    case AU_SetConfirmDownload:
    case AU_SetConfirmInstall:
    case AU_SetBackgroundUpdate:
    case AU_SetInformFinish:
    case AU_SetRestartProcess:
      if (a) a->transients.value[command - AU_SetAskBeforeCheck] = (uint8_t)(value & 0xFF);
      return 0;
    case AU_SetStopCountdown:
      if (a) a->tick.StopCountdown = value;
      return 0;
    case AU_PerformUpdateCycle:
      if (a) {
        a->state.ForcedCheck = true;
        if (value == 2) a->state.ManualCheck = 2;
        if (a->tick.TimerCount < 1) a->tick.TimerCount = 1;
      }
      return 0;
    case AU_JustDownloadInfoFile:
      if (a) a->justDownloadInfo = true;
      return 0;
    default:
      return 0;
  }
}
