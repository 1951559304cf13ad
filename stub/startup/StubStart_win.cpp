// The stub's program body: start and end lines, the own package, the run-mode
// dispatch (DoRunStubWin) and the plain agent's forwarded requests.
#include <windows.h>

#include <memory>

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

namespace {

std::unique_ptr<TGFileInfo> g_own;
std::string g_exePath, g_commandLine, g_arguments;
std::string g_className = kInitialClassName;
bool g_isAgent = false;

bool TopWindowOfClass(const std::string& cls) { return FindWindowA(cls.c_str(), nullptr) != nullptr; }

void HandleParamOK(TStubWork& work, bool xWasRunning) {
  LogLine("HandleParamOK() --- Start");
  const std::string xPath = TransientAgentPath(g_exePath);
  std::string transient;
  for (const ParamPost& p :
       PlanParamPosts(g_arguments, xPath, FileExists(xPath), xWasRunning, &transient)) {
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

const TGFileInfo& OwnPackage() {
  // Outside RunStub (tests hosting the window): a reader on the own file.
  if (!g_own) g_own.reset(new TGFileInfo(OwnExePath()));
  return *g_own;
}

const std::string& OwnExePath() {
  if (g_exePath.empty()) g_exePath = ExePath(false);
  return g_exePath;
}

const std::string& StubCommandLine() {
  if (g_commandLine.empty()) g_commandLine = GetCommandLineA();
  return g_commandLine;
}

const std::string& StubArguments() {
  if (g_arguments.empty())
    g_arguments = ArgumentsTextOf(StubCommandLine(), FileNamePart(OwnExePath()), OwnExePath());
  return g_arguments;
}

bool ThisIs_AutoUpdateProg() { return g_isAgent; }
const std::string& MainClassName() { return g_className; }

void DoRunStubWin(TStubWork& work) {
  LogLine("DoRunStubWin() --- Start");
  const TGFileInfo& own = OwnPackage();
  const std::string agent = own.AgentFileName();
  g_className = MainWindowClassName(g_isAgent, g_exePath);

  const bool xRunning = TopWindowOfClass(TransientAgentClassName(agent));
  const bool plain = ThisIs_Plain_AutoUpdate_Exe(g_isAgent, g_exePath, agent);
  LogLine("X_ExeIsRunning=" + BoolText(xRunning));
  LogLine("ThisIs_Plain_AutoUpdate_Exe=" + BoolText(plain));
  LogLine("ThisIs_X_AutoUpdate_Exe=" +
          BoolText(ThisIs_X_AutoUpdate_Exe(g_isAgent, g_exePath, agent)));

  // A second start of the same setup file or agent role does nothing more.
  if (!TopWindowOfClass(g_className)) {
    switch (ChooseStubMode(g_isAgent, own.SpanCd(), g_exePath, agent, g_arguments)) {
      case StubMode::PlainAgent:
        CreateAndRun_X_Exe();
        break;
      case StubMode::TransientAgent:
        // The transient settings the plain agent passes on (" /TRANSIENTx="):
        // a restart after an update carries the ones agent commands 20 to 25
        // set, which would otherwise be lost at every hand-over.
        ApplyStartTransients(work, g_arguments);
        LogLine("CheckTestMode");
        work.RefreshAgentTestMode();
        LogLine("WinMain");
        WinMain_Stub(&work, work.HiddenRun());
        // The batch deletes the copy once this process has ended.
        LogLine("DeleteMySelf");
        ScheduleSelfDelete(false);
        break;
      case StubMode::SpanStarter:
        StartSpanLevel2(OwnExePath(), StubArguments());
        break;
      case StubMode::SetupRun:
        WinMain_Stub(&work, work.HiddenRun());
        // The level-2 copy deletes itself and its folder.
        if (IsSpanLevel2(g_arguments)) ScheduleSelfDelete(true);
        break;
    }
  }
  if (plain) HandleParamOK(work, xRunning);
  LogLine("DoRunStubWin() --- End");
}

int RunStub() {
  // The trace sink first: every later module writes trace lines.
  TraceInit();
  const std::string& exe = OwnExePath();
  const std::string& cmd = StubCommandLine();
  StubArguments();
  TracePidLine(" ==== STUB START ====> " + cmd + "<");

  g_own.reset(new TGFileInfo(exe));
  g_isAgent = g_own->IsUpdateAgent();
  SetLogEnabled(g_isAgent && g_own->AgentLog());
  // The transient agent's lines are marked in the log they share.
  if (ThisIs_X_AutoUpdate_Exe(g_isAgent, exe, g_own->AgentFileName())) SetLogMarker(" X ");
  LogLine("");
  LogLine("");
  LogLine("=== START === " + exe);
  LogLine("CommandLine=" + cmd);
  LogLine("Agent Version=" + FileVersionText(exe));
  TracePidLine(" ==== ThisIs_AutoUpdateProg=" + BoolText(g_isAgent));

  int exitCode = 0;
  {
    TStubWork work(*g_own, exe, g_isAgent);
    DoRunStubWin(work);
    exitCode = work.ExitCode();
  }
  g_own.reset();

  TracePidLine(" ==== STUB END ====> " + cmd + "<");
  TraceTextLine("");
  LogLine("=== EXIT === " + exe);
  LogLine("");
  return exitCode;
}
