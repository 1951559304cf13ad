// The shortcuts a completed setup removes when its information file asks
// for it ([NewSetup] RemoveStartUpShortcut, RemoveCheckForNewUpdateShortcut):
// the start-up shortcut and the check-for-update shortcut the .original file
// names ([UnInstall] StartUpLink, CheckforNewUpdateLink). The update agent
// removes them after it has installed a release; a setup run started by
// hand beside the agent's settings files does the same.
#pragma once

#include <string>

#include "AgentSettings.h"
#include "Result.h"

namespace stub {

class TFileSystem;

// The shortcut paths, read before the setup runs: its engine may rewrite
// the .original file.
struct TSetupShortcuts {
  std::string startUp;
  std::string checkForUpdate;
};
TSetupShortcuts SetupShortcutsOf(const AgentSettings& settings);

// After a completed setup: each shortcut whose switch in the information
// file is on, when its path is not empty and the file exists. Fails when
// one of them is still there afterwards: "Shortcut not removed: <path>"
// (the start-up shortcut's when both stay).
stub::TResult RemoveSetupShortcuts(const TSetupShortcuts& shortcuts, const AgentSettings& settings,
                                   TFileSystem& files);

}  // namespace stub
