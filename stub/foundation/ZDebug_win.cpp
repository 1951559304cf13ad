// Win32 half of ZDebug: the delivery sink, the viewer protocol, the trace file
// and the agent log file.
#include <windows.h>

#include "ScopedWin.h"
#include "ZDebug.h"
#include "Clock.h"
#include "SystemInfo_win.h"

namespace stub {

namespace {

UINT g_viewerMessage = 0;
CRITICAL_SECTION g_lock;
bool g_lockReady = false;

class TLock {
 public:
  TLock() {
    if (g_lockReady) EnterCriticalSection(&g_lock);
  }
  ~TLock() {
    if (g_lockReady) LeaveCriticalSection(&g_lock);
  }
  TLock(const TLock&) = delete;
  TLock& operator=(const TLock&) = delete;
};

}  // namespace

void TraceInit() {
  g_viewerMessage = RegisterWindowMessageA(kTraceViewerMessage);
  if (!g_lockReady) {
    InitializeCriticalSection(&g_lock);
    g_lockReady = true;
  }
  TraceOut.Attach(TraceDeliver);
}

unsigned TraceViewerMessageId() { return g_viewerMessage; }

bool AppendTextShared(const char* path, const std::string& text) {
  // OPEN_ALWAYS: open the existing file or create it in one step, so two
  // writers cannot empty each other's file between a check and a create.
  TScopedHandle h(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return false;
  bool ok = SetFilePointer(h.Get(), 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER ||
            GetLastError() == NO_ERROR;
  DWORD written = 0;
  if (ok && !text.empty())
    ok = WriteFile(h.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
  return ok;
}

void TraceForward(const std::string& text, int target, const char* filePath) {
  if (text.empty()) return;
  if (target == 1 || target == 2) AppendTextShared(filePath, NormalizeLineBreaks(text));
  if (target == 0 || target == 2) {
    HWND viewer = FindWindowA(kTraceViewerClass, nullptr);
    if (!viewer) return;
    // The viewer reads the text through the atom while it handles the
    // message; the send is synchronous, so the atom can go right after.
    const ATOM atom = GlobalAddAtomA(text.c_str());
    if (!atom) return;
    SendMessageA(viewer, g_viewerMessage, 1, static_cast<LPARAM>(atom));
    GlobalDeleteAtom(atom);
  }
}

void TraceDeliver(const char* text, size_t length) {
  TLock lock;
  if (!text || length == 0) return;
  if (length > kTraceCopyLimit) length = kTraceCopyLimit;
  // A zero-terminated copy: the text ends at its first NUL.
  size_t n = 0;
  while (n < length && text[n] != '\0') ++n;
  TraceForward(std::string(text, n), TraceTarget, kTraceFilePath);
}

void LogLine(const std::string& text) {
  if (!LogEnabled()) return;
  if (LogWriter writer = AttachedLogWriter()) {
    writer(text);
    return;
  }
  const std::string line =
      LogLineText(NowLocal(), LocaleDateSeparator(), LocaleTimeSeparator(), GetCurrentThreadId(),
                  LogMarker(), text);
  const std::string& path = LogFilePathOnce(ExePath(false));
  if (!path.empty()) AppendTextShared(path.c_str(), line);
}

void LogLine(const char* text) {
  if (LogEnabled()) LogLine(std::string(text));
}

}  // namespace stub
