// The plain agent's hand-over to its transient copy. The plain agent never
// does the update work itself: it copies itself to "X_" + its name, starts
// the copy and ends, so its own file is free while an update replaces it.
#include <windows.h>

#include "GFileInfo.h"
#include "MessagePump.h"
#include "Process.h"
#include "ScopedWin.h"
#include "StubRun.h"
#include "StubStart.h"
#include "PathsAndArgs.h"
#include "Text.h"
#include "ZDebug.h"

namespace stub {

namespace {

// A top-level window (hidden ones too) of class `cls` that belongs to `pid`.
bool HasWindowOfProcess(const std::string& cls, DWORD pid) {
  for (HWND w = FindWindowExA(nullptr, nullptr, cls.c_str(), nullptr); w;
       w = FindWindowExA(nullptr, w, cls.c_str(), nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == pid) return true;
  }
  return false;
}

}  // namespace

void CreateAndRun_X_Exe(const TGFileInfo& own, const TStubOptions& options) {
  LogLine("CreateAndRun_X_Exe() --- Start");
  const std::string& args = options.arguments;
  const std::string& exe = options.exePath;
  const std::string zz = SwitchValueIn(args, "/_ZZ=");
  TracePidLine(" CreateAndRun_X_Exe-1 " + zz);
  const std::string agent = own.AgentFileName();
  // A running transient agent is left alone, unless the restart flow asks
  // for its replacement ("/_ZZ=99").
  const bool xRunning = FindWindowA(TransientAgentClassName(agent).c_str(), nullptr) != nullptr;
  if (own.IsUpdateAgent() && !(xRunning && zz != "99") && SameTextTrim(FileNamePart(exe), agent)) {
    TracePidLine(" CreateAndRun_X_Exe-2");
    int64_t wait = SwitchIntIn(args, "/WAIT=", 0);
    LogLine("Wait " + IntText(static_cast<int>(wait)) + " SEC");
    if (wait > 0) WaitPumping((int)(wait * 1000));
    const std::string x = TransientAgentPath(exe);
    // When the copy fails (the file is in use or read-only) the old copy, if
    // any, is started.
    CopyFileA(exe.c_str(), x.c_str(), FALSE);
    LogLine("Create X_ File ");
    const std::string xArgs =
        TransientArguments(SwitchValueIn(args, "/TRANSIENT="), SwitchValueIn(args, "/DELAY="));
    LogLine("WinExec: " + x + xArgs);
    TScopedHandle child(StartProcess("\"" + x + "\"" + xArgs, SW_HIDE));
    // Requests on the command line go to the new agent's window: give it up
    // to three seconds to appear. The process is listed as soon as it is
    // created, long before it has a window, so waiting for the process would
    // post the requests into nothing; wait for the copy's own window.
    if (!args.empty() && child.Valid()) {
      const std::string cls = TransientAgentClassName(agent);
      const DWORD pid = GetProcessId(child.Get());
      DWORD start = GetTickCount();
      while (!HasWindowOfProcess(cls, pid) && GetTickCount() - start < 3000 &&
             WaitForSingleObject(child.Get(), 0) == WAIT_TIMEOUT)
        WaitPumping(50);
    }
  }
  LogLine("CreateAndRun_X_Exe() --- End");
}

}  // namespace stub
