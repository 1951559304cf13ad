// Trace and log lines of the program body, over ZDebug; the own file version.
#include <windows.h>

#include "StubTrace.h"
#include "Utils.h"
#include "ZDebug.h"

void TracePidLine(const std::string& text) {
  TraceOut << (unsigned long)GetCurrentProcessId() << text;
  WriteLine();
}

void TraceTextLine(const std::string& text) {
  TraceOut << text;
  WriteLine();
}

void StubLog(const std::string& text) { LogLine(text); }

void StubLogSetup(bool enabled, bool transientAgent) {
  SetLogEnabled(enabled);
  if (transientAgent) SetLogMarker(" X ");
}

std::string StubFileVersion(const std::string& path) { return FileVersionText(path); }
