// The setup run's system side: the timer tick that runs it once, the
// span-disk setting in the registry, and the update cycle's setup runner.
// The run itself (StubSetup.cpp) acts only through the roles of TSetupRun.
#include <windows.h>

#include "GFileInfo.h"
#include "Registry_win.h"
#include "StubSetup.h"

namespace stub {

namespace {

const char kSpanDiskKey[] = "HKEY_CURRENT_USER\\Software\\Morvath\\Zorvan\\SpanDisk";

}  // namespace

bool ForcePromptSetting() {
  return RegReadValue(kSpanDiskKey, "ForcePrompt", "0", Registry64View) == "1";
}

void SetupTimerTick(TSetupRun& run, HWND window) {
  KillTimer(window, 1);
  run.forcePrompt = ForcePromptSetting();
  RunOwnSetup(run);
  PostQuitMessage(0);
}

bool TUpdateSetupRunner::RunSetup(const std::string& setupFile, const std::string& agentFileName,
                                  bool foreground, const std::string& extraParameters) {
  run_.forcePrompt = ForcePromptSetting();
  TSetupFolders folders(run_.files, run_.ui, run_.ownExePath, run_.processId);
  return stub::RunSetup(run_, folders, PackageOf(run_.files, setupFile), setupFile, agentFileName,
                    foreground, extraParameters);
}

}  // namespace stub
