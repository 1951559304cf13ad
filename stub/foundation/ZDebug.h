// Trace output and the update-agent log.
//
// Every module writes its trace through one process-wide stream, TraceOut:
//
//   TraceOut << GetCurrentProcessId() << " ==== STUB START ====> " << cmd << "<";
//   WriteLine();
//
// The stream keeps a 128-character buffer and hands it to its sink whenever
// it is full and after every line end (a lone LF). TraceInit (Windows)
// attaches the sink TraceDeliver, which forwards each delivery to a debug
// viewer window and/or the trace file, as the build setting TraceTarget says.
// Before TraceInit, or after TraceOut.Attach(nullptr), text is dropped.
//
// LogLine writes the time-stamped update-agent log beside the executable when
// LogEnabled is on (or hands the line to an attached writer). Tracing and
// logging never report failures to the caller.
//
// All state here (the stream's buffer and sink, LogEnabled, the marker, the
// log path and writer) is process-wide; ResetLog and TraceOut.Attach put it
// back to its start values for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Clock.h"

// Build setting: 0 = viewer window only, 1 = trace file only, 2 = both, any
// other value = trace discarded.
#ifndef KV_TRACE_TARGET
#define KV_TRACE_TARGET 0
#endif

namespace stub {

constexpr int TraceTarget = KV_TRACE_TARGET;

constexpr size_t kTraceBufferSize = 128;
// At most this many characters of one delivery are forwarded.
constexpr size_t kTraceCopyLimit = 10241;
extern const char kTraceViewerClass[];    // ".ZDebug."
extern const char kTraceViewerMessage[];  // ".Z_DebugMsg."
extern const char kTraceFilePath[];       // fixed, never from the environment

// Receives the buffered characters (not zero-terminated).
typedef void (*TraceSink)(const char* text, size_t length);

class TTraceStream {
 public:
  // Connects the stream to `sink` (nullptr: drop everything) and empties the
  // buffer without delivering it.
  void Attach(TraceSink sink);
  TraceSink Sink() const { return sink_; }
  size_t Pending() const { return pos_; }

  TTraceStream& operator<<(const std::string& text);
  TTraceStream& operator<<(const char* text);  // nullptr writes nothing
  TTraceStream& operator<<(char c);
  TTraceStream& operator<<(bool value);  // "TRUE" / "FALSE"
  TTraceStream& operator<<(int value);
  TTraceStream& operator<<(unsigned value);
  TTraceStream& operator<<(long value);
  TTraceStream& operator<<(unsigned long value);
  TTraceStream& operator<<(long long value);
  TTraceStream& operator<<(unsigned long long value);

  // Appends one LF and delivers the buffer.
  void WriteLine();

 private:
  void Put(const char* text, size_t length);
  void Deliver();

  char buf_[kTraceBufferSize] = {};  // all members initialised: constant-initialised, usable by any static constructor
  size_t pos_ = 0;
  TraceSink sink_ = nullptr;
};

extern TTraceStream TraceOut;
// TraceOut.WriteLine().
void WriteLine();
// One trace line: the process id in decimal, then `text` (which by
// convention begins with a blank).
void TracePidLine(const std::string& text);
void TracePidLine(const char* text);
// `text` as one trace line, without the process id.
void TraceTextLine(const std::string& text);

// Every CR LF, lone CR and lone LF becomes CR LF (the trace file's form).
std::string NormalizeLineBreaks(const std::string& text);

// ---------------------------------------------------------------- agent log
// One log line: "dd/mm/yy HH:NN:SS" (with the given locale separators), a
// blank, the thread id right-aligned in 5 columns (longer ids whole), the
// marker, the text, CR LF.
std::string LogLineText(const SDateTime& now, char dateSep, char timeSep,
                        unsigned long threadId, const std::string& marker,
                        const std::string& text);
// The log file of an executable: its folder, "X_" unless its name already
// begins with "X_" (case-sensitive), its name with the extension replaced by
// ".log". "C:\p\agent.exe" and "C:\p\X_agent.exe" both give "C:\p\X_agent.log".
std::string LogFilePathFor(const std::string& exePath);

bool LogEnabled();
void SetLogEnabled(bool enabled);
// Column between the thread id and the text; "   " at start, " X " in the
// transient agent.
void SetLogMarker(const std::string& marker);
const std::string& LogMarker();
// The log path once the first line has been written; empty before.
const std::string& LogFilePath();
// LogEnabled off, marker "   ", path forgotten.
void ResetLog();
// Used by LogLine: computes the path on first use and keeps it.
const std::string& LogFilePathOnce(const std::string& exePath);

// Where the lines of LogLine go. Without a writer of its own the log goes to
// the platform: on Windows LogLineText appended to the log file beside the
// executable, elsewhere nowhere. A test attaches a writer to read the lines;
// nullptr puts the platform's back.
typedef void (*LogWriter)(const std::string& text);
void AttachLogWriter(LogWriter writer);
LogWriter AttachedLogWriter();
// One line of the update-agent log, written only when LogEnabled.
void LogLine(const std::string& text);
// The same for a fixed text (most lines): the line's string is made only
// when the log is on, not at every caller.
void LogLine(const char* text);

#ifdef _WIN32
// Registers the viewer message, creates the delivery lock and attaches
// TraceOut to TraceDeliver. Safe to call again (tests): the stream is emptied.
void TraceInit();
// The sink: forwards at most kTraceCopyLimit characters (up to the first NUL)
// under the delivery lock, as TraceTarget says.
void TraceDeliver(const char* text, size_t length);
// One forward to an explicit target and trace file; TraceDeliver uses
// TraceTarget and kTraceFilePath. Exposed so the file and viewer paths can be
// exercised without rebuilding with another TraceTarget.
void TraceForward(const std::string& text, int target, const char* filePath);
// The registered viewer message id (0 before TraceInit).
unsigned TraceViewerMessageId();
// Appends `text` to a file opened with all sharing, creating it when missing.
// Returns whether every byte was written.
bool AppendTextShared(const char* path, const std::string& text);
#endif

}  // namespace stub
