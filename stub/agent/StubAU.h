// The update agent's engine: the once-a-second tick of the transient agent,
// the check cycle it starts (PerformShot), the installation of a new release
// (PerformAutoUpdate) and the hand-over to a fresh agent afterwards
// (ReStartAutoUpdateExe).
//
// The cycle is portable: it acts through the roles in TCycleRoles and the
// decision (AUDecision.h) over the agent's run state (TAgentRuntime, with its
// test mode), so the order of steps is tested in memory. The developer
// switch comes from PathsAndArgs.h, the log and trace lines go to ZDebug.h.
#pragma once

#include <cstdint>
#include <string>

#include "AUDecision.h"
#include "AgentRoles.h"
#include "AgentRuntime.h"
#include "AgentSettings.h"
#include "Result.h"

namespace stub {

class DirValueProvider;
class TFileSystem;
class TGFileInfo;
class TNetwork;
class TProcesses;
class TSignatureCrypto;
class TUserInterface;

// What the cycle acts through, and what it knows of the running agent. The
// downloads (AUDownload.h, AUInform.h) act through the same roles.
struct TCycleRoles {
  TUserInterface& ui;        // boxes, status line, progress, the main window, waits
  TFileSystem& files;        // the agent's folder, download folders, the decision's sizes
  TNetwork& network;         // the connection, downloads, the decision's server sizes
  TProcesses& processes;     // the installed program it shuts down and restarts
  DirValueProvider& dirs;    // the macros of the running program's path
  TAgentWindow& window;      // notifications, the end of the loop
  TSetupRunner& setup;       // the new setup's run
  const TGFileInfo& own;     // the agent's own package: token, key, names, update source
  TSignatureCrypto* crypto;  // the publisher checks (AUDownload.h); null: they all fail
  std::string folder;        // the agent's folder, with its trailing backslash
};

// The shut-down method of the information file, compared exactly.
enum class ShutDownKind { IssueMessageBox, Close, Quit, Terminate, DontShutDown, Other };
ShutDownKind ShutDownKindOf(const std::string& method);

// The tick handler and its parts. `settings` serves the whole tick: the
// decision, the downloads and the update read and write through it.
void RunAgentTick(TAgentRuntime& agent, AgentSettings& settings, TCycleRoles& roles);
bool PerformShot(TAgentRuntime& agent, AgentSettings& settings, TCycleRoles& roles);
// Stages 4 to 13: the download question, the download, the shut-down of
// the running program, the new setup's run and the restart. The value is
// whether a new release was installed: false when the information file
// names none, the user declined, or the update file's download failed
// (DownloadFileAU shows what is shown of that). Fails when the new setup ran
// and did not complete, with what the user is told of it.
TResultOf<bool> PerformAutoUpdate(TAgentRuntime& agent, AgentSettings& settings,
                                  TCycleRoles& roles);
void ReStartAutoUpdateExe(const TAgentRuntime& agent, TCycleRoles& roles);

}  // namespace stub
