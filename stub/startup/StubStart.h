// Program body of the stub: which role a process plays (setup run, span
// starter, plain agent, transient agent), the name of its main window class,
// and the requests the plain agent forwards to the running transient agent.
//
// The portable half (StubStart.cpp) decides from plain values, so every rule
// is tested natively; StubStart_win.cpp gathers the values (own package, own
// path, command line, existing windows) and acts on the decisions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AUCommands.h"  // the agent command "/TEST=" sends
#include "StubOptions.h"
#include "StubWin.h"  // the window messages the plain agent posts

namespace stub {

// Longest window class name the system registers; longer full paths keep
// their last characters (the file name end is what tells them apart).
const size_t kMaxClassName = 255;

enum class StubMode { SetupRun, SpanStarter, PlainAgent, TransientAgent };

// "agent.exe" -> "agent", "a.b.exe" -> "a.b", "noext" -> "noext"; only the
// file name part of a path is looked at.
std::string WithoutLastExtension(const std::string& fileName);

// The update-agent package started under its agent file name (trimmed,
// ignoring case).
bool ThisIs_Plain_AutoUpdate_Exe(bool isAgent, const std::string& exePath,
                                 const std::string& agentFileName);
// The update-agent package started as "X_" + agent file name.
bool ThisIs_X_AutoUpdate_Exe(bool isAgent, const std::string& exePath,
                             const std::string& agentFileName);
// CD-span option set and "/SpanCdLvl=" (default 1) is 1.
bool IsSpanStarter(bool spanCd, const std::string& args);
// "/SpanCdLvl=" (default 1) is 2.
bool IsSpanLevel2(const std::string& args);

// The main window class of this process: for an update-agent package
// ".AutoUpdate." + own file name without its last extension, otherwise the
// own full path (its last kMaxClassName characters when longer).
std::string MainWindowClassName(bool isAgent, const std::string& exePath);
// The class of the transient agent's window (the X_ExeIsRunning test).
std::string TransientAgentClassName(const std::string& agentFileName);
// Folder of `exePath` + "\X_" + its file name.
std::string TransientAgentPath(const std::string& exePath);
// The argument text the plain agent gives its transient copy:
// " /TRANSIENTx=" + transient, or " /SleepX=" + delay instead when a delay
// is given; empty when neither is.
std::string TransientArguments(const std::string& transient, const std::string& delay);

// The first matching row of the mode table.
StubMode ChooseStubMode(bool isAgent, bool spanCd, const std::string& exePath,
                        const std::string& agentFileName, const std::string& args);

// One message the plain agent posts to the transient agent, with its log line.
struct ParamPost {
  unsigned message;
  uint64_t wParam;
  int64_t lParam;
  std::string log;
};

// What HandleParamOK does for the command-line arguments `args`:
//   "/STOP=" n >= 0      wm_ShutDown (n, 0)
//   "/WM_MSG=" w:m       wm_LocalMsg (w, m), both decimal, 0 when not numbers
//   "/TEST=" n >= 0      wm_AgentMsg (31, n); and wm_ShutDown (2, 0) when the
//                        transient agent was not running before and n > 0
// Nothing is posted when the transient agent's file does not exist.
// `transientSettings` receives the value of "/TRANSIENTx=" ("" when none),
// which applies whether or not the file exists.
std::vector<ParamPost> PlanParamPosts(const std::string& args, const std::string& transientPath,
                                      bool transientExists, bool xWasRunning,
                                      std::string* transientSettings);

}  // namespace stub
