// The update agent's engine: the once-a-second tick of the transient agent,
// the check cycle it starts (PerformShot), the installation of a new release
// (PerformAutoUpdate) and the hand-over to a fresh agent afterwards
// (ReStartAutoUpdateExe).
//
// The cycle is portable: everything it does to the world goes through an
// AUCycleHost (the Win32 one is StubAU_win.cpp), the decision through
// AUServices (AUDecision.h), so the order of steps is tested in memory.
#pragma once

#include <cstdint>
#include <string>

#include "AUDecision.h"
#include "AgentSettings.h"

// The tick's own state (besides AUState of the decision).
struct AUTickState {
  int64_t TimerCount = -3;     // AutoUpdateTimerCount; checks only while > 0
  int64_t StopCountdown = -1;  // ticks left before the agent ends; -1 none
  bool Busy = false;           // a tick is being handled
  int32_t Status = 0;          // 0 idle, 1 info file, 2 update/inform file, 3 setup
};
AUTickState& AgentTick();

// Message-box owners of the cycle.
enum AUBoxOwner : int {
  kBoxWithHeader = 0,     // active window, caption header
  kBoxPlain = 1,          // active window, no header
  kBoxPlainNoClose = 2,   // no header, close command disabled
};

class AUCycleHost {
 public:
  // Downloads (kind 1 information file, 2 update file) and auto-inform.
  virtual bool DownloadFileAU(const std::string& base, const std::string& name, int kind,
                              std::string& errorText) = 0;
  virtual void PerformAutoInform() = 0;
  // Notifications 40..42 to the registered window.
  virtual void Notify(int code, int32_t detail) = 0;
  virtual void SetMessageFont(const std::string& face, int points, int charset) = 0;
  virtual void Trace(const std::string& text, bool withPid) = 0;
  virtual void Log(const std::string& text) = 0;
  virtual void PostQuit() = 0;
  // Waits while window messages are dispatched.
  virtual void Pause(int milliseconds) = 0;
  virtual void HideMainWindow() = 0;
  virtual void PostDestroyMainWindow() = 0;
  virtual void ErrorBox(int owner, const std::string& text, const std::string& caption,
                        int charset, const std::string& buttons) = 0;
  virtual void AttentionBox(int owner, const std::string& text, const std::string& caption,
                            int charset, const std::string& buttons) = 0;
  virtual bool ConfirmYesNo(int owner, const std::string& text, const std::string& caption,
                            int charset, const std::string& buttons) = 0;
  virtual bool InternetConnected(std::string& errorText) = 0;
  virtual bool DeveloperMode() = 0;
  // SetInstallFolders(target, shared, auxiliary), then ExpandDirMacros(path).
  virtual std::string ExpandPath(const std::string& path, const std::string& target,
                                 const std::string& shared, const std::string& auxiliary) = 0;
  virtual bool IsProgramRunning(const std::string& path) = 0;
  virtual void CloseProgram(const std::string& path) = 0;
  virtual void QuitProgram(const std::string& path) = 0;
  virtual void TerminateProgram(const std::string& path) = 0;
  virtual void WaitProgramExit(const std::string& path) = 0;
  // The setup run of the new setup (its temporary folder deleted afterwards).
  virtual bool RunUpdateSetup(const std::string& setupFile, const std::string& agentFileName,
                              bool foreground, const std::string& extraParameters) = 0;
  virtual void RemoveFile(const std::string& path) = 0;
  virtual void StartProgram(const std::string& commandLine, bool shown) = 0;
  // The agent's folder with a trailing backslash, its package's agent file
  // name and information source.
  virtual std::string AgentFolder() = 0;
  virtual std::string AgentFileName() = 0;
  virtual std::string UpdateURL() = 0;
  virtual uint32_t ProcessId() = 0;

 protected:
  ~AUCycleHost() = default;
};

// The shut-down method of the information file, compared exactly.
enum class ShutDownKind { IssueMessageBox, Close, Quit, Terminate, DontShutDown, Other };
ShutDownKind ShutDownKindOf(const std::string& method);

// The tick handler and its parts.
void RunAgentTick(AUTickState& tick, AUState& state, AgentSettings& settings,
                  const TransientSettings& transients, AUServices& services, AUCycleHost& host);
bool PerformShot(AUTickState& tick, AUState& state, AgentSettings& settings,
                 const TransientSettings& transients, AUServices& services, AUCycleHost& host);
bool PerformAutoUpdate(AUTickState& tick, const AUState& state, AgentSettings& settings,
                       const TransientSettings& transients, AUCycleHost& host);
void ReStartAutoUpdateExe(const AUTickState& tick, const TransientSettings& transients,
                          AUCycleHost& host);

#ifdef _WIN32
// The tick of the running transient agent (the main window's timer). The
// downloads' environment (AUDownload.h) names the window, the own package and
// the notification sender.
void AgentTimerTickNow();
// Runs a downloaded setup (the setup run, then its temporary folder deleted);
// the program body supplies it, as the setup run is built above the agent.
typedef bool (*AUSetupRunner)(const std::string& setupFile, const std::string& agentFileName,
                              bool foreground, const std::string& extraParameters);
void SetAUSetupRunner(AUSetupRunner runner);
#endif
