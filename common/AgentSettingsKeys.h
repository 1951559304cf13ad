// The update agent's settings file, the ".original" file beside the agent:
// the sections and keys named both by the agent, which reads and writes the
// file, and by the setup engine, which installs it, carries the agent's
// record into a new release's file and removes the agent's shortcuts. One
// spelling for both programs; each name comes as narrow text for the stub
// and as wide text for the engine's wide system calls.
#pragma once

struct TAgentSettingsName {
  const char* text;
  const wchar_t* wide;
};

// Both forms from one literal.
#define KV_AGENT_SETTINGS_NAME(literal) TAgentSettingsName{literal, L"" literal}

namespace agentkeys {

constexpr TAgentSettingsName kExtension = KV_AGENT_SETTINGS_NAME(".original");

// [OriginalSetup]: the installed release and the agent's record of its
// checks and offers.
constexpr TAgentSettingsName kOriginalSetup = KV_AGENT_SETTINGS_NAME("OriginalSetup");
constexpr TAgentSettingsName kProbeSecondsLast = KV_AGENT_SETTINGS_NAME("ProbeSecondsLast");
constexpr TAgentSettingsName kReAskSecondsLast = KV_AGENT_SETTINGS_NAME("ReAskSecondsLast");
constexpr TAgentSettingsName kStamp = KV_AGENT_SETTINGS_NAME("Stamp");
// A time the agent records has a readable copy under its key with this
// prefix ("__ProbeSecondsLast" beside "ProbeSecondsLast").
constexpr char kReadableCopyPrefix[] = "__";
// The agent's record that a release's settings file does not replace: these
// times with their readable copies, and the stamp.
constexpr TAgentSettingsName kRecordTimes[] = {kProbeSecondsLast, kReAskSecondsLast};

// [Directories] TargetDir: the installed folder.
constexpr TAgentSettingsName kDirectories = KV_AGENT_SETTINGS_NAME("Directories");
constexpr TAgentSettingsName kTargetDir = KV_AGENT_SETTINGS_NAME("TargetDir");

// [UnInstall]: the agent's start-up and check-for-update shortcuts.
constexpr TAgentSettingsName kUnInstall = KV_AGENT_SETTINGS_NAME("UnInstall");
constexpr TAgentSettingsName kStartUpLink = KV_AGENT_SETTINGS_NAME("StartUpLink");
constexpr TAgentSettingsName kCheckforNewUpdateLink = KV_AGENT_SETTINGS_NAME("CheckforNewUpdateLink");
constexpr TAgentSettingsName kShortcuts[] = {kStartUpLink, kCheckforNewUpdateLink};

}  // namespace agentkeys
