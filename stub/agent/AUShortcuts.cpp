#include "AUShortcuts.h"

#include "Files.h"

TSetupShortcuts SetupShortcutsOf(const AgentSettings& settings) {
  return TSetupShortcuts{settings.StartUpLink(), settings.CheckforNewUpdateLink()};
}

namespace {
void RemoveShortcut(bool asked, const std::string& path, TFileSystem& files) {
  if (asked && !path.empty() && files.FileExists(path)) files.RemoveFile(path);
}
}  // namespace

void RemoveSetupShortcuts(const TSetupShortcuts& shortcuts, const AgentSettings& settings,
                          TFileSystem& files) {
  RemoveShortcut(settings.RemoveStartUpShortcut(), shortcuts.startUp, files);
  RemoveShortcut(settings.RemoveCheckForNewUpdateShortcut(), shortcuts.checkForUpdate, files);
}
