// Uninstalling one installation: the folder named by its uninstall record.
//
// Nothing is removed from a folder that does not hold the product's own
// record (the caller checks with ReadRecord), and only what the record
// lists is removed: its files, the user's kept files when asked, the
// shortcuts it made that still point into the folder (also the update
// agent's start-up and check-for-update shortcuts named in an agent
// settings file "*.original" of the folder), then the uninstall entry and
// the remembered folder when they name this folder, the record, the
// uninstaller and the folder itself when it is empty.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "InstallRecord.h"

namespace engine {

struct UninstallRequest {
  std::wstring folder;
  const InstallRecord* record = nullptr;
  bool removeSettings = false;
  // The uninstaller running now is the folder's own: it cannot delete its
  // own file, so the caller schedules that after the process ends.
  bool runningFromFolder = false;
  std::function<void(const wchar_t* key, const std::wstring& file)> status;
};

struct UninstallResult {
  bool complete = false;       // everything listed is gone
  bool settingsKept = false;   // kept files of the user stay in the folder
  std::wstring error;          // the files that stayed, with the system's reasons
};

UninstallResult Uninstall(const UninstallRequest& request);

// The kept files of the record that exist in the folder.
std::vector<std::wstring> ExistingKeptFiles(const std::wstring& folder, const InstallRecord& record);

}  // namespace engine
