// The stub's program body: start and end lines, the own package, the run-mode
// dispatch (DoRunStubWin) and the plain agent's forwarded requests.
#include <windows.h>

#include "Files.h"
#include "GFileInfo.h"
#include "Process.h"
#include "StubRun.h"
#include "StubSetup.h"
#include "StubStart.h"
#include "StubWin.h"
#include "StubWork.h"
#include "PathsAndArgs.h"
#include "SystemInfo_win.h"
#include "Text.h"
#include "ZDebug.h"

namespace stub {

namespace {

bool TopWindowOfClass(const std::string& cls) { return FindWindowA(cls.c_str(), nullptr) != nullptr; }

void HandleParamOK(TStubWork& work, bool xWasRunning) {
  const TStubOptions& options = work.Options();
  LogLine("HandleParamOK() --- Start");
  const std::string xPath = TransientAgentPath(options.exePath);
  std::string transient;
  for (const ParamPost& p :
       PlanParamPosts(options.arguments, xPath, FileExists(xPath), xWasRunning, &transient)) {
    if (!p.log.empty()) LogLine(p.log);
    PostProcessMessage(xPath, true, p.message, (WPARAM)p.wParam, (LPARAM)p.lParam);
  }
  if (!transient.empty()) work.ApplyAgentTransients(transient);
  LogLine("HandleParamOK() --- End");
}

void ApplyStartTransients(TStubWork& work, const std::string& args) {
  const std::string list = SwitchValueIn(args, "/TRANSIENTx=");
  if (list.empty()) return;
  LogLine("TRANSIENTx=" + list);
  work.ApplyAgentTransients(list);
}

}  // namespace

void DoRunStubWin(TStubWork& work) {
  LogLine("DoRunStubWin() --- Start");
  const TGFileInfo& own = work.Own();
  const TStubOptions& options = work.Options();
  const std::string& exe = options.exePath;
  const bool isAgent = own.IsUpdateAgent();
  const std::string agent = own.AgentFileName();

  const bool xRunning = TopWindowOfClass(TransientAgentClassName(agent));
  const bool plain = ThisIs_Plain_AutoUpdate_Exe(isAgent, exe, agent);
  LogLine("X_ExeIsRunning=" + BoolText(xRunning));
  LogLine("ThisIs_Plain_AutoUpdate_Exe=" + BoolText(plain));
  LogLine("ThisIs_X_AutoUpdate_Exe=" + BoolText(ThisIs_X_AutoUpdate_Exe(isAgent, exe, agent)));

  // A second start of the same setup file or agent role does nothing more.
  work.SetClassName(MainWindowClassName(isAgent, exe));
  if (!TopWindowOfClass(work.ClassName())) {
    switch (ChooseStubMode(isAgent, own.SpanCd(), exe, agent, options.arguments)) {
      case StubMode::PlainAgent:
        CreateAndRun_X_Exe(own, options);
        break;
      case StubMode::TransientAgent:
        // The transient settings the plain agent passes on (" /TRANSIENTx="):
        // a restart after an update carries the ones agent commands 20 to 25
        // set, which would otherwise be lost at every hand-over.
        ApplyStartTransients(work, options.arguments);
        LogLine("CheckTestMode");
        work.RefreshAgentTestMode();
        LogLine("WinMain");
        work.Window().Run(&work, work.HiddenRun());
        // The batch deletes the copy once this process has ended.
        LogLine("DeleteMySelf");
        ScheduleSelfDelete(false);
        break;
      case StubMode::SpanStarter:
        StartSpanLevel2(work.SetupRun());
        break;
      case StubMode::SetupRun:
        work.Window().Run(&work, work.HiddenRun());
        // The level-2 copy deletes itself and its folder.
        if (IsSpanLevel2(options.arguments)) ScheduleSelfDelete(true);
        break;
    }
  }
  if (plain) HandleParamOK(work, xRunning);
  LogLine("DoRunStubWin() --- End");
}

int RunStub(const TStubOptions& options) {
  // The trace sink first: every later module writes trace lines.
  TraceInit();
  const std::string& exe = options.exePath;
  const std::string& cmd = options.commandLine;
  TracePidLine(" ==== STUB START ====> " + cmd + "<");

  // The own package, read once; it lives until the run's work has ended.
  const TGFileInfo own(exe);
  const bool isAgent = own.IsUpdateAgent();
  SetLogEnabled(isAgent && own.AgentLog());
  // The transient agent's lines are marked in the log they share.
  if (ThisIs_X_AutoUpdate_Exe(isAgent, exe, own.AgentFileName())) SetLogMarker(" X ");
  LogLine("");
  LogLine("");
  LogLine("=== START === " + exe);
  LogLine("CommandLine=" + cmd);
  LogLine("Agent Version=" + FileVersionText(exe));
  TracePidLine(" ==== ThisIs_AutoUpdateProg=" + BoolText(isAgent));

  int exitCode = 0;
  {
    TStubWork work(own, options, isAgent);
    DoRunStubWin(work);
    exitCode = work.ExitCode();
  }

  TracePidLine(" ==== STUB END ====> " + cmd + "<");
  TraceTextLine("");
  LogLine("=== EXIT === " + exe);
  LogLine("");
  return exitCode;
}

}  // namespace stub
