#include "AUShortcuts.h"

#include "Files.h"
#include "PathsAndArgs.h"
#include "ShortcutRule.h"

namespace stub {

TSetupShortcuts SetupShortcutsOf(const AgentSettings& settings) {
  return TSetupShortcuts{settings.StartUpLink(), settings.CheckforNewUpdateLink()};
}

namespace {
// Removes the shortcut when it is to go; true when it is still there. One
// that is not a shortcut into `folder` (ShortcutRule.h) is not the
// installation's: it is left alone, and not reported.
bool Stays(bool asked, const std::string& path, const std::string& folder, TFileSystem& files) {
  if (!asked || path.empty() || !files.FileExists(path)) return false;
  if (!shortcut_rule::MayRemoveShortcut(path, files.ShortcutTarget(path), folder)) return false;
  files.RemoveFile(path);
  return files.FileExists(path);
}
}  // namespace

stub::TResult RemoveSetupShortcuts(const TSetupShortcuts& shortcuts, const AgentSettings& settings,
                                   TFileSystem& files) {
  // The settings file lies in the installed folder.
  const std::string folder = DirPart(settings.OriginalFilePath());
  const bool startUpStays =
      Stays(settings.RemoveStartUpShortcut(), shortcuts.startUp, folder, files);
  const bool checkStays =
      Stays(settings.RemoveCheckForNewUpdateShortcut(), shortcuts.checkForUpdate, folder, files);
  if (!startUpStays && !checkStays) return stub::TResult::Ok();
  return stub::TResult::Fail("Shortcut not removed: " +
                             (startUpStays ? shortcuts.startUp : shortcuts.checkForUpdate));
}

}  // namespace stub
