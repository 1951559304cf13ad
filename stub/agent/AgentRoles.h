// The roles only the update agent has, beside the general ones it shares
// with the setup run (user interface, files, network, processes): its window
// and those who listen to it, and the setup run that installs a release. The
// program body implements them over the running stub; a test over memory.
#pragma once

#include <cstdint>
#include <string>

namespace stub {

// The agent's window and the programs that listen to it.
class TAgentWindow {
 public:
  // Notification `code` (40..43, AUCommands.h) with `detail` to the window
  // registered with wm_LocalMsg.
  virtual void Notify(int code, int32_t detail) = 0;
  // Ends the message loop after this tick (the stop countdown ran out).
  virtual void PostQuit() = 0;
  // Closes the window: a fresh agent takes over.
  virtual void PostDestroy() = 0;

 protected:
  ~TAgentWindow() = default;
};

// Runs a downloaded setup like any setup run; true when the installation
// completed. The setup run is built in the layer above the agent.
class TSetupRunner {
 public:
  virtual bool RunSetup(const std::string& setupFile, const std::string& agentFileName,
                        bool foreground, const std::string& extraParameters) = 0;
  // The setup engine's exit code of the last run (0 when it was not read).
  virtual int ExitCode() const = 0;

 protected:
  ~TSetupRunner() = default;
};

}  // namespace stub
