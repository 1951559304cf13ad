// Installing: the files of the extraction folder into the target folder,
// the uninstaller and its record beside them, the remembered folder, the
// Start-menu shortcut and the per-user uninstall entry; all files in one
// step (Transaction.h), the rest once they are in place.
#pragma once

#include <functional>
#include <string>

#include "InstallRecord.h"
#include "InstallScript.h"
#include "Journal.h"
#include "Transaction.h"

namespace engine {

// Per-user uninstall entries live under this key of HKEY_CURRENT_USER.
extern const wchar_t kUninstallRoot[];

struct InstallRequest {
  const InstallScript* script = nullptr;
  std::wstring sourceDir;   // the extraction folder (the engine's own)
  std::wstring engineName;  // the engine's file name there
  std::wstring target;      // absolute folder
  bool update = false;      // an update run: the update agent has ended the program already
  // The extraction folder is the stub's, removed after the run: its files
  // may be moved out of it (on the same volume) instead of copied.
  bool moveFiles = false;
  // Status line of a visible run: the text key and the file it is about.
  std::function<void(const wchar_t* key, const std::wstring& file)> status;
  // A line for the engine's log.
  std::function<void(const std::wstring& line)> log;
};

struct InstallOutcome {
  bool ok = false;
  // The folder held no installation of this product before the run (a
  // failed fresh install leaves nothing, not even its folder).
  bool fresh = false;
  std::wstring error;  // the file or folder and the system's reason
};

// Installs; on failure the folder is as it was before the run.
InstallOutcome Install(const InstallRequest& request);

struct RecoveryOutcome {
  RecoveryResult result = RecoveryResult::kNothing;
  std::wstring error;  // with kFailed: the file that could not be restored and why
};

// Finishes a run cut on `folder` (the journal's recovery); `log` hears what
// was done.
RecoveryOutcome RecoverFolder(const std::wstring& folder,
                              const std::function<void(const std::wstring&)>& log);

// The folder remembered by the last install under HKCU\`registryKey`
// ("InstallDir"), "" when none.
std::wstring RememberedFolder(const std::wstring& registryKey);

}  // namespace engine
