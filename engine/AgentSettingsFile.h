// The update agent's settings file (the ".original" file beside the agent)
// as the engine installs it: the release's file from the package, with what
// only the installation knows filled in, and the agent's own state of an
// earlier install of the same folder kept.
//
// The file is an INI file in the system's code page, read by the agent with
// the private-profile functions. It is edited here as bytes, so the texts of
// the release's file (code page 1251 for a Russian release) reach the
// installed file unchanged whatever the code page of the installing user.
#pragma once

#include <string>

namespace engine {

// The value of `key` in the first section `section` of an INI text, as the
// profile functions find it (names compared ignoring ASCII case and the
// blanks around them, the value trimmed). False when absent.
bool IniValue(const std::string& text, const std::string& section, const std::string& key,
              std::string& value);
// The text with `key` of `section` set to `value`: the first such line
// replaced, else a line added at the end of the section, else the section
// added at the end. Lines end with CR LF.
std::string WithIniValue(const std::string& text, const std::string& section,
                         const std::string& key, const std::string& value);

// What only the installation knows, in the system's code page (a path that
// code page cannot spell is given as "").
struct AgentInstallValues {
  std::string targetDir;    // [Directories] TargetDir: the installed folder
  std::string startUpLink;  // [UnInstall] StartUpLink: the agent's start-up shortcut, or ""
  std::string checkLink;    // [UnInstall] CheckforNewUpdateLink, or ""
};

// The settings file to install: `release` (the package's file) with the
// install values set, and, when an earlier install left `existing`, its
// record of the agent's checks and offers (ProbeSecondsLast,
// ReAskSecondsLast, their readable copies and Stamp) kept, so an update
// neither makes a check due at once nor offers the release just declined
// again before its time. Everything else, the installed version
// (VersionOriginal) and the schedule included, comes from the release.
std::string MergeAgentSettings(const std::string& release, const std::string* existing,
                               const AgentInstallValues& values);

}  // namespace engine
