// Test support for the agent's tests: test mode from a script instead of
// the registry, and the agent log and trace lines collected in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TestMode.h"
#include "Clock.h"
#include "PathsAndArgs.h"
#include "Text.h"
#include "ZDebug.h"

namespace stub {

// A test mode that reads `on` and `url` (dated today) instead of the
// registry, and every refresh reads them again (the tick moves `tickStep`, a
// minute, per call; with 0 only a forced refresh reads). `reads` counts the
// reads. The values are the test's: a new FakeTestMode starts them afresh.
struct FakeTestMode : TTestMode {
  static inline bool on = false;
  static inline std::string url;
  static inline int reads = 0;
  static inline uint32_t tickStep = 60000;

  explicit FakeTestMode(bool testMode = false, const std::string& testURL = std::string())
      : TTestMode(Read, Tick) {
    on = testMode;
    url = testURL;
    reads = 0;
    tickStep = 60000;
  }
  FakeTestMode(const FakeTestMode&) = delete;
  FakeTestMode& operator=(const FakeTestMode&) = delete;

  static TestModeValues Read() {
    ++reads;
    TestModeValues v;
    v.mode = on ? "1" : "0";
    v.date = DateText(NowLocal());
    v.url = url;
    return v;
  }
  static uint32_t Tick() {
    static uint32_t t = 0;
    return t += tickStep;
  }
};

// While alive, the agent log is on and its lines are kept in `lines`, and
// the trace lines (without their line ends) in `trace`.
struct LogCapture {
  static inline std::vector<std::string> lines;
  static inline std::vector<std::string> trace;
  static inline std::string pending;

  LogCapture() {
    lines.clear();
    trace.clear();
    pending.clear();
    ResetLog();
    SetLogEnabled(true);
    AttachLogWriter(Log);
    TraceOut.Attach(Trace);
  }
  ~LogCapture() {
    ResetLog();
    TraceOut.Attach(nullptr);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  static void Log(const std::string& text) { lines.push_back(text); }
  static void Trace(const char* text, size_t length) {
    pending.append(text, length);
    for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1))
      trace.push_back(pending.substr(0, nl));
  }
  static bool Logged(const std::string& line) {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }
  // A trace line as TracePidLine writes it.
  static std::string WithPid(const std::string& text) {
    return UIntText(CurrentProcessId()) + text;
  }
};

}  // namespace stub
