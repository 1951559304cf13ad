// Test mode: a per-user registry switch, valid only on the day written beside
// it, that shortens the agent's check interval and sends every download of
// the agent to a test folder. This module keeps the switch and its refresh
// rule; the decision and download code read it.
//
// Registry (HKEY_CURRENT_USER\Software\Morvath\Zorvan\AutoUpdate):
//   TestMode      "1" asks for test mode
//   TestModeDate  the day it counts, as DateText ("05-MAR-2004")
//   TestModeURL   the test folder that replaces every download location
#pragma once

#include <cstdint>
#include <string>

struct TestModeValues {
  std::string mode;  // TestMode
  std::string date;  // TestModeDate
  std::string url;   // TestModeURL
};

// Re-reads the registry when `forced`, or when more than 30 seconds passed
// since the last call (forced or not); returns the state after the call.
bool TestModeRefresh(bool forced);
// The state and the kept TestModeURL, as of the last refresh.
bool TestModeOn();
std::string TestModeURL();

// Where the values and the millisecond tick come from. The defaults read the
// registry and the system tick count (Windows); tests pass their own.
typedef TestModeValues (*TestModeReader)();
typedef uint32_t (*TickSource)();
void SetTestModeSources(TestModeReader reader, TickSource tick);
// Back to the start state (off, no URL, last refresh 0) and the defaults.
void ResetTestMode();

// The registry reader of the platform (Windows only).
TestModeValues ReadTestModeRegistry();
