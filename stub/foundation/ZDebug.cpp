// Portable half of ZDebug: the trace stream and the texts of the agent log.
#include "ZDebug.h"
#include "Clock.h"
#include "PathsAndArgs.h"
#include "Text.h"

#include <cstring>

namespace stub {

const char kTraceViewerClass[] = ".ZDebug.";
const char kTraceViewerMessage[] = ".Z_DebugMsg.";
const char kTraceFilePath[] = "C:\\ProgramData\\_zdebug.txt";

// The single stream shared by all callers.
TTraceStream TraceOut;

namespace {
const char kStartMarker[] = "   ";
bool g_logEnabled = false;
// Restored by ResetLog. An empty g_logPath means the path has not been computed yet.
std::string g_logMarker = kStartMarker;
LogWriter g_logWriter = nullptr;
std::string g_logPath;
}  // namespace

void TTraceStream::Attach(TraceSink sink) {
  sink_ = sink;
  pos_ = 0;
}

// Put copies one character at a time and delivers whenever the buffer fills, so pos_ is always
// below kTraceBufferSize on return. For example, 300 characters give two deliveries of 128, and 44
// stay pending.
void TTraceStream::Put(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    buf_[pos_++] = text[i];
    if (pos_ == kTraceBufferSize) Deliver();
  }
}

void TTraceStream::Deliver() {
  // The buffer is emptied whatever the sink does with it, so a failing
  // delivery loses only its own text.
  const size_t n = pos_;
  pos_ = 0;
  if (sink_ && n) sink_(buf_, n);
}

TTraceStream& TTraceStream::operator<<(const std::string& text) {
  Put(text.data(), text.size());
  return *this;
}
TTraceStream& TTraceStream::operator<<(const char* text) {
  if (text) Put(text, std::strlen(text));
  return *this;
}
TTraceStream& TTraceStream::operator<<(char c) {
  Put(&c, 1);
  return *this;
}
// Signed overloads go through IntText and unsigned ones through UIntText, so large unsigned values
// are not shown as negative.
TTraceStream& TTraceStream::operator<<(bool value) { return *this << BoolText(value); }
TTraceStream& TTraceStream::operator<<(int value) { return *this << IntText(value); }
TTraceStream& TTraceStream::operator<<(unsigned value) { return *this << UIntText(value); }
TTraceStream& TTraceStream::operator<<(long value) { return *this << IntText(value); }
TTraceStream& TTraceStream::operator<<(unsigned long value) { return *this << UIntText(value); }
TTraceStream& TTraceStream::operator<<(long long value) { return *this << IntText(value); }
TTraceStream& TTraceStream::operator<<(unsigned long long value) {
  return *this << UIntText(value);
}

// If the LF is the 128th character, Put has already delivered it, and Deliver then finds nothing
// pending and calls no sink.
void TTraceStream::WriteLine() {
  Put("\n", 1);
  Deliver();
}

void WriteLine() { TraceOut.WriteLine(); }

void TracePidLine(const std::string& text) {
  // No separator is added between the id and the text.
  TraceOut << CurrentProcessId() << text;
  WriteLine();
}

void TracePidLine(const char* text) {
  TraceOut << CurrentProcessId() << text;
  WriteLine();
}

void TraceTextLine(const std::string& text) {
  TraceOut << text;
  WriteLine();
}

std::string NormalizeLineBreaks(const std::string& text) {
  std::string out;
  // The extra eighth only gives room for added CRs; the string still grows past it when needed.
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      // A CR followed by an LF is consumed as one break, so "\n\r" gives two breaks.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string LogLineText(const SDateTime& now, char dateSep, char timeSep,
                        unsigned long threadId, const std::string& marker,
                        const std::string& text) {
  return ShortDateTimeText(now, dateSep, timeSep) + " " + PadLeft(UIntText(threadId), 5, ' ') +
         marker + text + "\r\n";
}

// The "X_" check runs on the file name before its extension is cut. rfind on the name alone
// ignores dots in folder names, so "a.b.exe" gives "X_a.b.log".
std::string LogFilePathFor(const std::string& exePath) {
  std::string name = FileNamePart(exePath);
  if (name.compare(0, 2, "X_") != 0) name = "X_" + name;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  name += ".log";
  const std::string dir = exePath.substr(0, exePath.size() - FileNamePart(exePath).size());
  // A bare file name leaves dir empty, so no backslash is added and "agent.exe" gives
  // "X_agent.log".
  return AdjustTrailingBackslash(dir, !dir.empty()) + name;
}

bool LogEnabled() { return g_logEnabled; }
void SetLogEnabled(bool enabled) { g_logEnabled = enabled; }
void SetLogMarker(const std::string& marker) { g_logMarker = marker; }
const std::string& LogMarker() { return g_logMarker; }
const std::string& LogFilePath() { return g_logPath; }

void ResetLog() {
  g_logEnabled = false;
  g_logMarker = kStartMarker;
  g_logPath.clear();
  // The attached writer is dropped too, so later lines go to the platform again.
  g_logWriter = nullptr;
}

void AttachLogWriter(LogWriter writer) { g_logWriter = writer; }
LogWriter AttachedLogWriter() { return g_logWriter; }

#ifndef _WIN32
void LogLine(const std::string& text) {
  // Here the text reaches the writer as it is, without the LogLineText layout. With no writer the
  // line is dropped.
  if (LogEnabled() && g_logWriter) g_logWriter(text);
}

void LogLine(const char* text) {
  if (LogEnabled()) LogLine(std::string(text));
}
#endif

const std::string& LogFilePathOnce(const std::string& exePath) {
  // The first exePath wins; later arguments are ignored until ResetLog clears the path.
  if (g_logPath.empty()) g_logPath = LogFilePathFor(exePath);
  return g_logPath;
}

}  // namespace stub
