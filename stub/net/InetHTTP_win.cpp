// Win32 half of the HTTP client: WinINet bound by name, the URL handle as a
// download source, the temporary file and the text as sinks.
#include "InetHTTP.h"

#include <wininet.h>

#include "Files.h"
#include "MessagePump.h"
#include "ScopedWin.h"
#include "Clock.h"
#include "Library_win.h"
#include "PathsAndArgs.h"
#include "SystemInfo_win.h"
#include "Text.h"
#include "ZDebug.h"

namespace stub {

namespace {

// ------------------------------------------------------------ binding
// Every entry point, including the option and response-text calls, is bound
// by name from the system directory: an import-table link would let a
// WinINet.dll planted beside a downloaded setup file be loaded instead.
enum TInetProc {
  ipGetConnectedState,
  ipCloseHandle,
  ipOpen,
  ipOpenUrl,
  ipQueryInfo,
  ipReadFile,
  ipSetOption,
  ipGetLastResponseInfo,
  ipCount
};
const char* const kProcNames[ipCount] = {
    "InternetGetConnectedState", "InternetCloseHandle", "InternetOpenA",
    "InternetOpenUrlA",          "HttpQueryInfoA",      "InternetReadFile",
    "InternetSetOptionA",        "InternetGetLastResponseInfoA"};

// The one module-level state of the client: the library, loaded at its
// first use and held until HTTP_Unload, and its bound entry points. It stays
// at module level because the library is one per process whoever asks (the
// setup run's web install, the agent, a test), and its handle must outlive
// every network object until the stub ends.
struct TInetBinding {
  HMODULE library = nullptr;
  FARPROC procs[ipCount] = {};
  const char* name = kInetLibrary;  // another name only in tests (SetInetLibraryName)
};
TInetBinding g_inet;

// The entry point, loading the library when no handle is held yet. A missing
// library or name gives nullptr and is tried again on the next call.
template <typename Fn>
Fn Bound(TInetProc which) {
  if (!g_inet.procs[which]) {
    if (!g_inet.library) g_inet.library = LoadSystemLibrary(g_inet.name);
    if (g_inet.library) g_inet.procs[which] = GetProcAddress(g_inet.library, kProcNames[which]);
  }
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(g_inet.procs[which]));
}

typedef BOOL(WINAPI* GetConnectedStateFn)(LPDWORD, DWORD);
typedef HINTERNET(WINAPI* OpenFn)(LPCSTR, DWORD, LPCSTR, LPCSTR, DWORD);
typedef HINTERNET(WINAPI* OpenUrlFn)(HINTERNET, LPCSTR, LPCSTR, DWORD, DWORD, DWORD_PTR);
typedef BOOL(WINAPI* QueryInfoFn)(HINTERNET, DWORD, LPVOID, LPDWORD, LPDWORD);
typedef BOOL(WINAPI* ReadFileFn)(HINTERNET, LPVOID, DWORD, LPDWORD);
typedef BOOL(WINAPI* SetOptionFn)(HINTERNET, DWORD, LPVOID, DWORD);
typedef BOOL(WINAPI* GetLastResponseInfoFn)(LPDWORD, LPSTR, LPDWORD);

// A session or URL handle, closed through the bound InternetCloseHandle.
TScopedInternet Owned(HINTERNET h) {
  return TScopedInternet(h, Bound<TScopedInternet::CloseFn>(ipCloseHandle));
}

// Session with the system's preconfigured proxy settings.
HINTERNET OpenSession(const char* agent) {
  OpenFn f = Bound<OpenFn>(ipOpen);
  return f ? f(agent, INTERNET_OPEN_TYPE_PRECONFIG, "", nullptr, 0) : nullptr;
}

HINTERNET OpenUrl(HINTERNET session, const std::string& url, DWORD flags) {
  OpenUrlFn f = Bound<OpenUrlFn>(ipOpenUrl);
  return f ? f(session, url.c_str(), nullptr, 0, flags, 0) : nullptr;
}

// Seven time-outs of 180 s, in this order: connect, receive, send, receive,
// send, data receive, data send.
void SetTimeouts(HINTERNET session) {
  static const DWORD kOptions[] = {
      INTERNET_OPTION_CONNECT_TIMEOUT,  INTERNET_OPTION_RECEIVE_TIMEOUT,
      INTERNET_OPTION_SEND_TIMEOUT,     INTERNET_OPTION_RECEIVE_TIMEOUT,
      INTERNET_OPTION_SEND_TIMEOUT,     INTERNET_OPTION_DATA_RECEIVE_TIMEOUT,
      INTERNET_OPTION_DATA_SEND_TIMEOUT};
  static_assert(INTERNET_OPTION_CONNECT_TIMEOUT == 2 && INTERNET_OPTION_RECEIVE_TIMEOUT == 6 &&
                    INTERNET_OPTION_SEND_TIMEOUT == 5 &&
                    INTERNET_OPTION_DATA_RECEIVE_TIMEOUT == 8 &&
                    INTERNET_OPTION_DATA_SEND_TIMEOUT == 7,
                "the time-out options the server side of the tests expects");
  SetOptionFn f = Bound<SetOptionFn>(ipSetOption);
  if (!f) return;
  for (DWORD option : kOptions) {
    DWORD ms = 180000;
    f(session, option, &ms, sizeof ms);
  }
}

// Content-Length; kUnknownSize when the header is missing.
uint32_t QuerySize(HINTERNET url) {
  DWORD size = kUnknownSize;
  DWORD length = sizeof size;
  if (QueryInfoFn f = Bound<QueryInfoFn>(ipQueryInfo))
    f(url, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &size, &length, nullptr);
  return size;
}

// Last-Modified as a DOS date-time (date in the high word); 0 when unknown.
uint32_t QueryStamp(HINTERNET url) {
  SYSTEMTIME st = {};
  DWORD length = sizeof st;
  QueryInfoFn f = Bound<QueryInfoFn>(ipQueryInfo);
  if (!f || !f(url, HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, &st, &length, nullptr))
    return 0;
  static const SYSTEMTIME kZero = {};
  if (memcmp(&st, &kZero, sizeof st) == 0) return 0;
  FILETIME ft;
  WORD date = 0, time = 0;
  if (!SystemTimeToFileTime(&st, &ft) || !FileTimeToDosDateTime(&ft, &date, &time)) return 0;
  return (static_cast<uint32_t>(date) << 16) | time;
}

// The system's (or WinINet's own) message for `code`, else WinINet's last
// response text; "" when neither says anything.
std::string ReadFailureReason(DWORD code) {
  if (code != 0) {
    char buf[512];
    DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    if (g_inet.library) flags |= FORMAT_MESSAGE_FROM_HMODULE;
    const DWORD n = FormatMessageA(flags, g_inet.library, code, 0, buf, sizeof buf, nullptr);
    const std::string text = TrimMessageTail(std::string(buf, n < sizeof buf ? n : 0));
    if (!text.empty()) return text;
  }
  GetLastResponseInfoFn f = Bound<GetLastResponseInfoFn>(ipGetLastResponseInfo);
  if (!f) return std::string();
  char buf[1024] = {};
  DWORD error = 0;
  DWORD length = sizeof buf;
  if (!f(&error, buf, &length)) return std::string();
  return Trim(std::string(buf, length < sizeof buf ? length : 0));
}

// LastErrorText, or "" when no error code was set ("Success" says nothing).
std::string SystemReason() { return GetLastError() != 0 ? LastErrorText() : std::string(); }

class TUrlSource : public TDownloadSource {
 public:
  explicit TUrlSource(HINTERNET url) : url_(url), sizer_(kDownloadBufferSize) {}
  // A read waits until it has all it asked for (or the body ends), so it asks
  // for what the line brings in a moment (TReadSizer): the abort flag is
  // still seen within a fraction of a second on a slow line. The system's
  // count of waiting bytes is no guide: it names only what its own small
  // buffer holds.
  TResultOf<uint32_t> Read(char* buffer, uint32_t max) override {
    ReadFileFn f = Bound<ReadFileFn>(ipReadFile);
    const uint32_t ask = sizer_.Ask() < max ? sizer_.Ask() : max;
    const int64_t started = PerfMilliseconds();
    DWORD n = 0;
    if (!f || !f(url_, buffer, ask, &n)) return TResult::Fail(ReadFailureReason(GetLastError()));
    sizer_.Took(n, PerfMilliseconds() - started);
    return uint32_t(n);
  }

 private:
  HINTERNET url_;
  TReadSizer sizer_;
};

// Appends every chunk to the temporary file, so nothing of the body is held
// in memory. The file stays open from the first chunk until Close (opening
// it for every chunk cost more than the transfer itself).
class TFileSink : public TDownloadSink {
 public:
  explicit TFileSink(const std::string& path) : path_(path) {}
  TResult Data(const char* data, size_t size) override {
    SetLastError(0);
    if (!file_) {
      file_.Reset(CreateFileA(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file_) return TResult::Fail(SystemReason());
    }
    DWORD written = 0;
    if (!WriteFile(file_.Get(), data, static_cast<DWORD>(size), &written, nullptr) ||
        written != size)
      return TResult::Fail(SystemReason());
    return TResult::Ok();
  }
  void Close() { file_.Close(); }

 private:
  std::string path_;
  TScopedHandle file_;
};

class TTextSink : public TDownloadSink {
 public:
  explicit TTextSink(std::string& text) : text_(text) {}
  TResult Data(const char* data, size_t size) override {
    text_.append(data, size);
    return TResult::Ok();
  }

 private:
  std::string& text_;
};

// Waiting messages run between reads, without sleeping: the next read waits
// for data itself.
void PauseBetweenChunks() { PumpMessages(0); }

// Deletes earlier temporary download files of `target` (target + "." +
// anything), hidden and system ones too, read-only ones left alone. Matches
// are filtered by name, so the wildcard's looser rules (a pattern "a.exe.*"
// also matching "a.exe", short names) never reach the target itself.
void DeleteStaleTemps(const std::string& target) {
  const std::string dir = DirPart(target);
  const std::string name = FileNamePart(target);
  WIN32_FIND_DATAA fd;
  TScopedFind find(FindFirstFileA((target + ".*").c_str(), &fd));
  if (!find) return;
  do {
    if (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) continue;
    if (!IsTempDownloadOf(name, fd.cFileName)) continue;
    const std::string path = dir.empty() ? fd.cFileName : dir + "\\" + fd.cFileName;
    DeleteFileA(path.c_str());
  } while (FindNextFileA(find.Get(), &fd));
}

TResult Download(HWND window, const std::string& url, const std::string& targetFile,
                 std::string& content, const TProgress& progress, uint64_t maxBytes,
                 const bool& abort) {
  if (targetFile.find('\0') != std::string::npos) {
    // Every file call would see only the part before the NUL: another file.
    return TResult::Fail(DownloadDisplayName(url) +
                         " --- Error downloading file (invalid file name)");
  }
  if (targetFile.empty()) content.clear();
  TScopedInternet session = Owned(OpenSession("HTTP_Connect_3"));
  if (!session) return TResult::Fail(std::string("Unable to initialize \"") + kInetLibrary + "\"");
  SetTimeouts(session.Get());
  TScopedInternet handle = Owned(OpenUrl(session.Get(), WithHttpScheme(url), INTERNET_FLAG_RELOAD));
  if (!handle) return TResult::Fail("Unable to open Internet Connection: " + url);
  const uint32_t size = QuerySize(handle.Get());
  const uint32_t stamp = QueryStamp(handle.Get());
  if (size == 0) return TResult::Fail(url + " --- File Not Found !");
  TResult status = CheckDownloadSize(size, maxBytes, DownloadDisplayName(url));
  if (!status) return status;

  if (reinterpret_cast<UINT_PTR>(window) > 10) ShowWindow(window, SW_SHOW);
  const bool fileMode = !targetFile.empty();
  const std::string temp = fileMode ? TempDownloadName(targetFile, size, stamp) : std::string();
  if (fileMode) DeleteStaleTemps(targetFile);
  const std::string displayName = DownloadDisplayName(url);

  TUrlSource source(handle.Get());
  TFileSink fileSink(temp);
  TTextSink textSink(content);
  TCappedSink sink(fileMode ? static_cast<TDownloadSink&>(fileSink) : textSink, maxBytes);
  status =
      TransferBody(source, sink, size, displayName, progress, PauseBetweenChunks, abort).status;
  fileSink.Close();

  if (fileMode && RegularFileSize(temp) == static_cast<int64_t>(size)) {
    DeleteFileA(targetFile.c_str());
    if (!MoveFileA(temp.c_str(), targetFile.c_str()) && status) {
      // A target that cannot be replaced (locked, read-only) would otherwise
      // look like a finished download holding the old file.
      const std::string reason = SystemReason();
      status = TResult::Fail(displayName + " --- Error downloading file" +
                             (reason.empty() ? std::string() : " (" + reason + ")"));
    }
  }
  return status;
}

}  // namespace

TResult HTTP_DownloadFile_Incremental(HWND window, const std::string& url,
                                      const std::string& targetFile, std::string& content,
                                      const TProgress& progress, uint64_t maxBytes,
                                      const bool* abort) {
  static const bool kNoAbort = false;
  TResult status =
      Download(window, url, targetFile, content, progress, maxBytes, abort ? *abort : kNoAbort);
  if (!status) TracePidLine(" HTTP_DownloadFile_Incremental: " + status.Reason());
  return status;
}

int32_t HTTP_GetFileSize(const std::string& url) {
  {
    // A throw-away open first; nothing is read from it.
    TScopedInternet session = Owned(OpenSession("HTTP_Connect_2"));
    if (session) TScopedInternet first = Owned(OpenUrl(session.Get(), url, 0));
  }
  TScopedInternet session = Owned(OpenSession("HTTP_Connect_2"));
  if (!session) return -1;
  TScopedInternet handle = Owned(OpenUrl(session.Get(), url, 0));
  if (!handle) return -1;
  const int32_t size = static_cast<int32_t>(QuerySize(handle.Get()));
  TraceOut << "HTTP_GetFileSize=" << size << "  " << url;
  WriteLine();
  return size;
}


void HTTP_Unload() {
  if (g_inet.library) FreeLibrary(g_inet.library);
  g_inet.library = nullptr;
  for (FARPROC& p : g_inet.procs) p = nullptr;
}

bool HTTP_Loaded() { return g_inet.library != nullptr; }

void SetInetLibraryName(const char* name) {
  HTTP_Unload();
  g_inet.name = name ? name : kInetLibrary;
}

TResult TInetNetwork::InternetConnected() {
  GetConnectedStateFn f = Bound<GetConnectedStateFn>(ipGetConnectedState);
  DWORD flags = 0;
  if (f && f(&flags, 0)) return TResult::Ok();
  return TResult::Fail(LastErrorText());
}

int64_t TInetNetwork::HttpFileSize(const std::string& url) { return HTTP_GetFileSize(url); }

TResult TInetNetwork::Download(const std::string& url, const std::string& targetFile,
                               std::string& content, const TProgress& progress,
                               uint64_t maxBytes) {
  return HTTP_DownloadFile_Incremental(nullptr, url, targetFile, content, progress, maxBytes,
                                       &abort_);
}

}  // namespace stub
