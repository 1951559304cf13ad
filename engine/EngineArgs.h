// The engine's command line, as the stub, the update agent, the list of
// installed programs and the user give it.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct EngineArgs {
  std::wstring token;      // "/TH_ID=" value
  std::wstring dir;        // "/DIR=" value: target folder (install) or folder to remove
  std::wstring originExe;  // "/OriginExe=" value (quotes removed)
  bool hide = false;       // "/hide" or "/quiet": no windows, no questions
  bool update = false;     // "/AutoUpdateProg"
  bool uninstall = false;  // "/uninstall"
  bool removeSettings = false;  // "/RemoveSettings": the uninstaller removes kept files too
  bool recover = false;    // "/recover": only finish a run cut on the folder
};

// Splits a command line into arguments as the system's CommandLineToArgvW
// does: the program's name first (up to its closing quote, or the first
// blank), then blank-separated arguments where quotes group and vanish, "\\\""
// gives a quote, 2n backslashes before a quote give n, and others stay.
// Done here, so that a silent run need not load the shell's library.
std::vector<std::wstring> SplitCommandLine(const std::wstring& line);

// Reads the switches from already split arguments (argv without the program);
// switch names are matched without regard to case, unknown ones are ignored.
EngineArgs ParseEngineArgs(const std::vector<std::wstring>& args);

}  // namespace engine
