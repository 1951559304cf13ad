// Test mode: a per-user registry switch, valid only on the day written beside
// it, that shortens the agent's check interval and sends every download of
// the agent to a test folder. A TTestMode keeps the switch as last read and
// its refresh rule; the agent keeps one for its run (TAgentRuntime) and hands
// it to the decision and the downloads.
//
// Registry (HKEY_CURRENT_USER\Software\Morvath\Zorvan\AutoUpdate):
//   TestMode      "1" asks for test mode
//   TestModeDate  the day it counts, as DateText ("05-MAR-2004")
//   TestModeURL   the test folder that replaces every download location
#pragma once

#include <cstdint>
#include <string>

namespace stub {

struct TestModeValues {
  std::string mode;  // TestMode
  std::string date;  // TestModeDate
  std::string url;   // TestModeURL
};

// Where the values and the millisecond tick come from. The defaults read the
// registry and the system tick count (Windows); tests pass their own.
typedef TestModeValues (*TestModeReader)();
typedef uint32_t (*TickSource)();

class TTestMode {
 public:
  // Off, no URL, last refresh 0; `reader` and `tick` null: the defaults.
  explicit TTestMode(TestModeReader reader = nullptr, TickSource tick = nullptr);

  // Re-reads the values when `forced`, or when more than 30 seconds passed
  // since the last call (forced or not); returns the state after the call.
  bool Refresh(bool forced);
  // The state and the kept TestModeURL, as of the last refresh.
  bool On() const { return on_; }
  const std::string& URL() const { return url_; }

 private:
  TestModeReader reader_;
  TickSource tick_;
  bool on_ = false;
  std::string url_;
  uint32_t lastRequest_ = 0;
};

// The registry reader of the platform (Windows only).
TestModeValues ReadTestModeRegistry();

}  // namespace stub
