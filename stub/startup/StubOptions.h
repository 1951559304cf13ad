// StubOptions: the command line of the stub's process, read once at the
// start into one object that the program body hands down.
#pragma once

#include <cstdint>
#include <string>

namespace stub {

// What the command line asks of this process, read once at the start and
// handed to every part of the run that needs it.
struct TStubOptions {
  std::string exePath;      // full path of the own executable
  std::string commandLine;  // the whole line, for the start and end lines
  // Without the program's own name: what the engine, the level-2 copy and
  // the plain agent's forwarded requests get.
  std::string arguments;
  bool hide = false;         // "/hide": a setup run without a window
  std::string spanDiskFile;  // "/SpanDiskFName1=": the first part of a disk set
  // "/SleepX=": the transient agent's ticks before its first cycle; -1: none.
  int64_t sleepTicks = -1;
};
// The options of `commandLine`, the line that started `exePath`.
TStubOptions StubOptionsOf(const std::string& commandLine, const std::string& exePath);

}  // namespace stub
