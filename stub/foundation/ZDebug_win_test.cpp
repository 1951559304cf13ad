// The trace viewer protocol, the trace file and the agent log, through the
// real Win32 calls.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZDebug.h"
#include "Clock.h"
#include "Text.h"

namespace stub {

using std::string;

namespace {

// A small debug viewer of our own, on a thread of its own as a real viewer
// would be in a process of its own: it records each text it receives and
// whether the atom was still readable while the message was handled.
class TViewer {
 public:
  TViewer() {
    ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    WaitForSingleObject(ready_, 10000);
  }
  ~TViewer() {
    PostMessageA(hwnd_, WM_CLOSE, 0, 0);
    WaitForSingleObject(thread_, 10000);
    CloseHandle(thread_);
    CloseHandle(ready_);
  }
  std::vector<string> texts;
  std::vector<WPARAM> wparams;
  std::vector<ATOM> atoms;

 private:
  static DWORD WINAPI Run(void* self) {
    static_cast<TViewer*>(self)->Loop();
    return 0;
  }
  void Loop() {
    message_ = RegisterWindowMessageA(".Z_DebugMsg.");
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = ".ZDebug.";
    RegisterClassA(&wc);
    hwnd_ = CreateWindowA(".ZDebug.", "viewer", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                          wc.hInstance, nullptr);
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetEvent(ready_);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    UnregisterClassA(".ZDebug.", wc.hInstance);
  }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    TViewer* self = reinterpret_cast<TViewer*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && msg == self->message_) {
      char buf[512] = {};
      const UINT n = GlobalGetAtomNameA(static_cast<ATOM>(lp), buf, sizeof buf);
      self->texts.emplace_back(buf, n);
      self->wparams.push_back(wp);
      self->atoms.push_back(static_cast<ATOM>(lp));
      return 0;
    }
    if (msg == WM_CLOSE) {
      DestroyWindow(hwnd);
      return 0;
    }
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  HANDLE ready_ = nullptr, thread_ = nullptr;
  HWND hwnd_ = nullptr;
  UINT message_ = 0;
};

string TempFile(const char* name) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  return string(dir) + name;
}

string ReadAll(const string& path) {
  string data;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  char buf[4096];
  DWORD n;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n) data.append(buf, n);
  CloseHandle(h);
  return data;
}

bool Exists(const string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

TEST(ZDebugWin, ViewerReceivesEachDeliveryThroughAnAtom) {
  TraceInit();
  ASSERT_NE(0u, TraceViewerMessageId());
  TViewer viewer;
  const string line = string(100, 'a') + string(100, 'b') + string(100, 'c');
  TraceOut << line;
  WriteLine();
  ASSERT_EQ(3u, viewer.texts.size());
  EXPECT_EQ(128u, viewer.texts[0].size());
  EXPECT_EQ(128u, viewer.texts[1].size());
  EXPECT_EQ(45u, viewer.texts[2].size());
  EXPECT_EQ(line + "\n", viewer.texts[0] + viewer.texts[1] + viewer.texts[2]);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(1u, viewer.wparams[i]);
    // Deleted after the send returned: the name no longer resolves.
    char buf[8];
    EXPECT_EQ(0u, GlobalGetAtomNameA(viewer.atoms[i], buf, sizeof buf)) << i;
  }
  // The viewer sees line breaks exactly as written.
  TraceOut << "x\ry";
  WriteLine();
  EXPECT_EQ("x\ry\n", viewer.texts.back());
  // A delivery is handed on as a zero-terminated text: it ends at a NUL, and
  // one that starts with a NUL sends nothing.
  TraceOut << string("ab\0cd", 5);
  WriteLine();
  EXPECT_EQ("ab", viewer.texts.back());
  const size_t before = viewer.texts.size();
  TraceDeliver("\0x", 2);
  EXPECT_EQ(before, viewer.texts.size());
  TraceOut.Attach(nullptr);
}

TEST(ZDebugWin, WithoutViewerNothingHappens) {
  TraceInit();
  ASSERT_EQ(nullptr, FindWindowA(".ZDebug.", nullptr));
  const string marker = "no-viewer-marker-text";
  TraceOut << marker;
  WriteLine();
  EXPECT_EQ(0u, TraceOut.Pending());
  EXPECT_EQ(0, GlobalFindAtomA((marker + "\n").c_str()));  // no atom left behind
  // With the viewer-only target (the shipped setting) the fixed trace file
  // stays untouched.
  if (TraceTarget == 0) {
    EXPECT_FALSE(Exists(kTraceFilePath));
  }
  TraceOut.Attach(nullptr);
}

TEST(ZDebugWin, FileTargetsNormaliseLineBreaksAndAppend) {
  const string path = TempFile("kv_trace_test.txt");
  DeleteFileA(path.c_str());
  TraceForward("a\rb\nc\r\nd", 0, path.c_str());  // viewer only: no file
  EXPECT_FALSE(Exists(path));
  TraceForward("x", 3, path.c_str());  // discarded
  EXPECT_FALSE(Exists(path));
  TraceForward("a\rb\nc\r\nd", 1, path.c_str());
  EXPECT_EQ("a\r\nb\r\nc\r\nd", ReadAll(path));
  TraceForward("\n", 2, path.c_str());
  EXPECT_EQ("a\r\nb\r\nc\r\nd\r\n", ReadAll(path));
  // Another writer holding the file open does not stop the append.
  HANDLE other = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, other);
  TraceForward("z", 1, path.c_str());
  CloseHandle(other);
  EXPECT_EQ("a\r\nb\r\nc\r\nd\r\nz", ReadAll(path));
  // A folder that does not exist: silently nothing.
  TraceForward("z", 1, (TempFile("no_such_dir_kv") + "\\f.txt").c_str());
  DeleteFileA(path.c_str());
}

TEST(ZDebugWin, LogLineFileNameAndLayout) {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  const string exePath = exe;
  const string dir = exePath.substr(0, exePath.rfind('\\') + 1);
  string base = exePath.substr(dir.size());
  base.resize(base.rfind('.'));
  const string logPath = dir + "X_" + base + ".log";
  DeleteFileA(logPath.c_str());

  ResetLog();
  LogLine("not written");
  EXPECT_FALSE(Exists(logPath));
  EXPECT_EQ("", LogFilePath());  // not even computed

  SetLogEnabled(true);
  LogLine("first");
  SetLogMarker(" X ");
  LogLine("second");
  EXPECT_EQ(logPath, LogFilePath());
  const string data = ReadAll(logPath);
  ResetLog();
  DeleteFileA(logPath.c_str());

  // "dd/mm/yy HH:NN:SS" + " " + 5-column thread id + marker + text + CR LF.
  const string tid = PadLeft(UIntText(GetCurrentThreadId()), 5, ' ');
  const size_t eol = data.find("\r\n");
  ASSERT_NE(string::npos, eol);
  const string line1 = data.substr(0, eol + 2), line2 = data.substr(eol + 2);
  EXPECT_EQ(" " + tid + "   first\r\n", line1.substr(17));
  EXPECT_EQ(" " + tid + " X second\r\n", line2.substr(17));
  const string stamp = line1.substr(0, 17);
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 9u, 10u, 12u, 13u, 15u, 16u})
    EXPECT_TRUE(stamp[i] >= '0' && stamp[i] <= '9') << stamp;
  EXPECT_EQ(' ', stamp[8]);
  const SDateTime now = NowLocal();
  EXPECT_EQ(ZeroPad(now.Year % 100, 2), stamp.substr(6, 2));
}

}  // namespace stub
