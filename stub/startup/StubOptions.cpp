/*
 * Builds the run's options from the raw command line once, looking up each switch only in the
 * arguments left after the program's own name.
 */
#include "StubOptions.h"

#include "PathsAndArgs.h"

namespace stub {

TStubOptions StubOptionsOf(const std::string& commandLine, const std::string& exePath) {
  TStubOptions o;
  o.exePath = exePath;
  o.commandLine = commandLine;
  o.arguments = ArgumentsTextOf(commandLine, FileNamePart(exePath), exePath);
  o.hide = HasSwitchIn(o.arguments, "/hide");
  o.spanDiskFile = SwitchValueIn(o.arguments, "/SpanDiskFName1=");
  // An absent or non-numeric value, such as "/SleepX=soon", gives -1.
  o.sleepTicks = SwitchIntIn(o.arguments, "/SleepX=", -1);
  return o;
}

}  // namespace stub
