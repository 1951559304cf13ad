#include "AUShortcuts.h"

#include "Files.h"

TSetupShortcuts SetupShortcutsOf(const AgentSettings& settings) {
  return TSetupShortcuts{settings.StartUpLink(), settings.CheckforNewUpdateLink()};
}

namespace {
// Removes the shortcut when it is to go; true when it is still there.
bool Stays(bool asked, const std::string& path, TFileSystem& files) {
  if (!asked || path.empty() || !files.FileExists(path)) return false;
  files.RemoveFile(path);
  return files.FileExists(path);
}
}  // namespace

stub::TResult RemoveSetupShortcuts(const TSetupShortcuts& shortcuts, const AgentSettings& settings,
                                   TFileSystem& files) {
  const bool startUpStays = Stays(settings.RemoveStartUpShortcut(), shortcuts.startUp, files);
  const bool checkStays =
      Stays(settings.RemoveCheckForNewUpdateShortcut(), shortcuts.checkForUpdate, files);
  if (!startUpStays && !checkStays) return stub::TResult::Ok();
  return stub::TResult::Fail("Shortcut not removed: " +
                             (startUpStays ? shortcuts.startUp : shortcuts.checkForUpdate));
}
