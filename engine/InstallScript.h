// The reference setup engine's install script: a small UTF-8 text carried in
// the package beside Engine.exe, one "key=value" per line.
//
//   Product=Кольвар            shown in the engine's dialog
//   Program=kolvar.exe         the installed program (target of the shortcut)
//   Folder=Kolvar              default folder under the user's program files
//   Shortcut=Кольвар           Start-menu shortcut name (empty: none)
//   RegistryKey=Software\Kolvar  HKEY_CURRENT_USER key that remembers the folder
//
// Blank lines and lines starting with "#" or ";" are ignored; keys are matched
// without regard to case; a UTF-8 byte-order mark is skipped.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct InstallScript {
  std::wstring product;
  std::wstring program;
  std::wstring folder;
  std::wstring shortcut;
  std::wstring registryKey;
};

// Parses the script text. False, with `error` saying why, when a line is not
// "key=value", a key is unknown, or Program or Folder is missing or is not a
// plain name (a value that could point outside the target folder is refused).
bool ParseInstallScript(const std::string& utf8, InstallScript& out, std::string& error);

// True for a single path component that cannot leave its folder: not empty,
// no "\", "/" or ":", not "." or "..".
bool IsPlainName(const std::wstring& name);

// The files of the extraction folder that the engine installs: every name
// except the engine itself and the script, compared without regard to case.
std::vector<std::wstring> FilesToInstall(const std::vector<std::wstring>& folderFiles,
                                         const std::wstring& engineName,
                                         const std::wstring& scriptName);

// The engine's command line, as the stub and the user give it.
struct EngineArgs {
  std::wstring token;      // "/TH_ID=" value
  std::wstring dir;        // "/DIR=" value: target folder for a silent install
  std::wstring originExe;  // "/OriginExe=" value (quotes removed)
  bool hide = false;       // "/hide"
  bool update = false;     // "/AutoUpdateProg"
};

// Reads the switches from already split arguments (argv without the program);
// switch names are matched without regard to case, unknown ones are ignored.
EngineArgs ParseEngineArgs(const std::vector<std::wstring>& args);

}  // namespace engine
