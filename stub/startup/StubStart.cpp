// Portable half of the program body: run-mode tests, class names and the
// plain agent's forwarded requests.
#include "StubStart.h"

#include "PathsAndArgs.h"
#include "Text.h"
#include "ZSub.h"

namespace stub {

std::string WithoutLastExtension(const std::string& fileName) {
  std::string name = FileNamePart(fileName);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool ThisIs_Plain_AutoUpdate_Exe(bool isAgent, const std::string& exePath,
                                 const std::string& agentFileName) {
  return isAgent && SameTextTrim(FileNamePart(exePath), agentFileName);
}

bool ThisIs_X_AutoUpdate_Exe(bool isAgent, const std::string& exePath,
                             const std::string& agentFileName) {
  return isAgent && SameTextTrim(FileNamePart(exePath), "X_" + Trim(agentFileName));
}

bool IsSpanStarter(bool spanCd, const std::string& args) {
  return spanCd && SwitchIntIn(args, "/SpanCdLvl=", 1) == 1;
}

bool IsSpanLevel2(const std::string& args) { return SwitchIntIn(args, "/SpanCdLvl=", 1) == 2; }

std::string MainWindowClassName(bool isAgent, const std::string& exePath) {
  if (isAgent) return ".AutoUpdate." + WithoutLastExtension(exePath);
  // A path longer than a class name may be is cut from the front: the end
  // (folder and file name) is what tells two setup files apart.
  if (exePath.size() > kMaxClassName) return exePath.substr(exePath.size() - kMaxClassName);
  return exePath;
}

std::string TransientAgentClassName(const std::string& agentFileName) {
  return ".AutoUpdate.X_" + WithoutLastExtension(Trim(agentFileName));
}

std::string TransientAgentPath(const std::string& exePath) {
  std::string dir = DirPart(exePath);
  return (dir.empty() ? std::string() : dir + "\\") + "X_" + FileNamePart(exePath);
}

std::string TransientArguments(const std::string& transient, const std::string& delay) {
  if (!delay.empty()) return " /SleepX=" + delay;
  if (!transient.empty()) return " /TRANSIENTx=" + transient;
  return "";
}

StubMode ChooseStubMode(bool isAgent, bool spanCd, const std::string& exePath,
                        const std::string& agentFileName, const std::string& args) {
  if (ThisIs_Plain_AutoUpdate_Exe(isAgent, exePath, agentFileName)) return StubMode::PlainAgent;
  if (ThisIs_X_AutoUpdate_Exe(isAgent, exePath, agentFileName)) return StubMode::TransientAgent;
  // An agent package is never a span starter; under another name it runs
  // like a setup run (with the agent's timer).
  if (!isAgent && IsSpanStarter(spanCd, args)) return StubMode::SpanStarter;
  return StubMode::SetupRun;
}

namespace {

// A decimal number of a forwarded list item; 0 when it is not one.
int64_t ItemNumber(const std::string& list, int index) {
  int64_t value = 0;
  if (!ParseInt64(SUB::Item(list, index), value)) return 0;
  return value;
}

}  // namespace

std::vector<ParamPost> PlanParamPosts(const std::string& args, const std::string& transientPath,
                                      bool transientExists, bool xWasRunning,
                                      std::string* transientSettings) {
  std::vector<ParamPost> posts;
  int64_t stop = SwitchIntIn(args, "/STOP=", -1);
  if (stop >= 0 && transientExists)
    posts.push_back({wm_ShutDown, (uint64_t)stop, 0,
                     "PostProcessMessage(wm_ShutDown) to: " + transientPath});

  std::string wmMsg = SwitchValueIn(args, "/WM_MSG=");
  if (!wmMsg.empty() && transientExists) {
    std::string list = ":" + wmMsg + ":";
    // A window handle is a 32-bit value on both pointer sizes; the message a
    // 32-bit number.
    uint64_t window = (uint32_t)ItemNumber(list, 0);
    int64_t message = (int32_t)ItemNumber(list, 1);
    posts.push_back({wm_LocalMsg, window, message,
                     "PostProcessMessage(wm_LocalMsg) to: " + transientPath + " - " + list});
  }

  int64_t test = SwitchIntIn(args, "/TEST=", -1);
  if (test >= 0 && transientExists) {
    int64_t value = (int32_t)test;
    posts.push_back({wm_AgentMsg, (uint64_t)AU_PerformUpdateCycle, value,
                     "PostProcessMessage(wm_AgentMsg) to: " + transientPath + " - " +
                         "AU_PerformUpdateCycle (" + IntText(test) + ")"});
    // A transient agent started just now for this request ends soon after
    // the cycle (stop countdown 2).
    if (!xWasRunning && test > 0) posts.push_back({wm_ShutDown, 2, 0, ""});
  }

  if (transientSettings) *transientSettings = SwitchValueIn(args, "/TRANSIENTx=");
  return posts;
}

}  // namespace stub
