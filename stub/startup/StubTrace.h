// The trace and log lines of the program body and the main window, over the
// foundation's trace stream and agent log.
#pragma once

#include <string>

// Process id in decimal, then `text` (which by convention begins with a blank).
void TracePidLine(const std::string& text);
// `text` as one trace line without process id.
void TraceTextLine(const std::string& text);
// One line of the update-agent log (written only when the log is enabled).
void StubLog(const std::string& text);
// Switches the agent log on or off for this process, and marks the
// transient agent's lines with " X ".
void StubLogSetup(bool enabled, bool transientAgent);
// File version of `path` as four decimal numbers joined by points.
std::string StubFileVersion(const std::string& path);
