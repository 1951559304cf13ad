// Installing: the files of the extraction folder into the target folder,
// the uninstaller and its record beside them, the remembered folder, the
// Start-menu shortcut and the per-user uninstall entry.
#pragma once

#include <functional>
#include <string>

#include "InstallRecord.h"
#include "InstallScript.h"

namespace engine {

// Per-user uninstall entries live under this key of HKEY_CURRENT_USER.
extern const wchar_t kUninstallRoot[];

struct InstallRequest {
  const InstallScript* script = nullptr;
  std::wstring sourceDir;   // the extraction folder (the engine's own)
  std::wstring engineName;  // the engine's file name there
  std::wstring target;      // absolute folder
  bool update = false;      // an update run: the update agent has ended the program already
  // Status line of a visible run: the text key and the file it is about.
  std::function<void(const wchar_t* key, const std::wstring& file)> status;
};

// True when everything was installed. On failure `error` names the file or
// folder and the system's reason; files copied so far stay.
bool Install(const InstallRequest& request, std::wstring& error);

// The folder remembered by the last install under HKCU\`registryKey`
// ("InstallDir"), "" when none.
std::wstring RememberedFolder(const std::wstring& registryKey);

}  // namespace engine
