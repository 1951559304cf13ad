// The stub's program body: start and end lines, the own package, the run-mode
// dispatch (DoRunStubWin) and the plain agent's forwarded requests.
#include <windows.h>

#include <memory>

#include "GFileInfo.h"
#include "Process.h"
#include "StubHooks.h"
#include "StubRun.h"
#include "StubStart.h"
#include "StubTrace.h"
#include "StubWin.h"
#include "Utils.h"
#include "ZDebug.h"

namespace {

std::unique_ptr<TGFileInfo> g_own;
std::string g_exePath, g_commandLine, g_arguments;
std::string g_className = kInitialClassName;
bool g_isAgent = false;

bool FileExists(const std::string& path) {
  DWORD attr = GetFileAttributesA(path.c_str());
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool TopWindowOfClass(const std::string& cls) { return FindWindowA(cls.c_str(), nullptr) != nullptr; }

void HandleParamOK(bool xWasRunning) {
  StubLog("HandleParamOK() --- Start");
  const std::string xPath = TransientAgentPath(g_exePath);
  std::string transient;
  for (const ParamPost& p :
       PlanParamPosts(g_arguments, xPath, FileExists(xPath), xWasRunning, &transient)) {
    if (!p.log.empty()) StubLog(p.log);
    PostProcessMessage(xPath, true, p.message, (WPARAM)p.wParam, (LPARAM)p.lParam);
  }
  if (!transient.empty()) ApplyTransientSettings(transient);
  StubLog("HandleParamOK() --- End");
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

void DoRunStubWin() {
  StubLog("DoRunStubWin() --- Start");
  const TGFileInfo& own = OwnPackage();
  const std::string agent = own.AgentFileName();
  g_className = MainWindowClassName(g_isAgent, g_exePath);

  const bool xRunning = TopWindowOfClass(TransientAgentClassName(agent));
  const bool plain = ThisIs_Plain_AutoUpdate_Exe(g_isAgent, g_exePath, agent);
  StubLog("X_ExeIsRunning=" + BoolText(xRunning));
  StubLog("ThisIs_Plain_AutoUpdate_Exe=" + BoolText(plain));
  StubLog("ThisIs_X_AutoUpdate_Exe=" + BoolText(ThisIs_X_AutoUpdate_Exe(g_isAgent, g_exePath, agent)));

  // A second start of the same setup file or agent role does nothing more.
  if (!TopWindowOfClass(g_className)) {
    switch (ChooseStubMode(g_isAgent, own.SpanCd(), g_exePath, agent, g_arguments)) {
      case StubMode::PlainAgent:
        CreateAndRun_X_Exe();
        break;
      case StubMode::TransientAgent:
        StubLog("CheckTestMode");
        CheckTestModeAtStart();
        StubLog("WinMain");
        WinMain_Stub();
        StubLog("DeleteMySelf");
        DeleteMySelf(false);
        break;
      case StubMode::SpanStarter:
        StartSpanLevel2();
        break;
      case StubMode::SetupRun:
        WinMain_Stub();
        if (IsSpanLevel2(g_arguments)) DeleteMySelf(true);
        break;
    }
  }
  if (plain) HandleParamOK(xRunning);
  StubLog("DoRunStubWin() --- End");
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
  StubLogSetup(g_isAgent && g_own->AgentLog(),
               ThisIs_X_AutoUpdate_Exe(g_isAgent, exe, g_own->AgentFileName()));
  StubLog("");
  StubLog("");
  StubLog("=== START === " + exe);
  StubLog("CommandLine=" + cmd);
  StubLog("Agent Version=" + StubFileVersion(exe));
  TracePidLine(" ==== ThisIs_AutoUpdateProg=" + BoolText(g_isAgent));

  DoRunStubWin();
  g_own.reset();

  TracePidLine(" ==== STUB END ====> " + cmd + "<");
  TraceTextLine("");
  StubLog("=== EXIT === " + exe);
  StubLog("");
  return StubExitCode();
}
