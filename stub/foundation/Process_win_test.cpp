// Process handling against real processes: copies of process_target.exe are
// started from a scratch folder with a long name, then found, signalled,
// terminated and waited for.
#include "Process.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace stub {

namespace {

// Message id posted to the target with wParam 4 and lParam 5; the test expects exit code 304005
// afterwards.
const UINT kTargetPing = WM_USER + 5;

// Folder of the running test executable, found by cutting its module path at the last backslash;
// process_target.exe is copied from there.
std::string OwnDir() {
  char buf[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
  std::string p(buf, n);
  return p.substr(0, p.find_last_of('\\'));
}

// A started target; killed on destruction so a failed test leaves nothing.
class Target {
 public:
  ~Target() { Kill(); }
  // The exe is quoted in the command line so the long name with spaces stays one argument.
  // CreateProcessA may write into the command buffer, so it gets &cmd[0] and not c_str().
  bool Start(const std::string& exe, const std::string& args) {
    std::string cmd = "\"" + exe + "\" " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
      return false;
    // Only the process handle is kept, for waits and termination.
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
    // The result is ignored; callers that need windows still poll with WaitWindow.
    WaitForInputIdle(process_, 5000);
    return true;
  }
  HANDLE Handle() const { return process_; }
  // A top-level window of this process and class, waiting up to 10 s.
  HWND WaitWindow(const char* cls) {
    // 500 rounds with a 20 ms pause gives about 10 s. Windows are matched by process id, so
    // another instance's window of the same class is skipped.
    for (int i = 0; i < 500; ++i) {
      for (HWND w = FindWindowExA(nullptr, nullptr, cls, nullptr); w;
           w = FindWindowExA(nullptr, w, cls, nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == pid_) return w;
      }
      Sleep(20);
    }
    return nullptr;
  }
  // Exit code once ended within `ms`, or -1.
  long long ExitCode(DWORD ms) {
    // -1 marks a timeout or a missing process, and no real exit code takes that value once widened
    // from DWORD.
    if (!process_ || WaitForSingleObject(process_, ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
  }
  // A zero-time wait: WAIT_TIMEOUT means the process has not ended.
  bool Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
  DWORD Id() const { return pid_; }
  void Kill() {
    if (!process_) return;
    // The wait lets a terminated process finish before its handle is closed. A still-running image
    // would keep exe_ locked, and the next SetUp copies over it.
    if (Running()) {
      TerminateProcess(process_, 255);
      WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
    process_ = nullptr;
  }

 private:
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

class ProcessTest : public ::testing::Test {
 protected:
  // The long folder and file names contain spaces, which exercises quoting and short (8.3) path
  // forms. CreateDirectoryA failing on an existing folder is ignored, and CopyFileA overwrites
  // copies left by an earlier run. other_ is never started, so it is a not-running program in the
  // same folder.
  void SetUp() override {
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    dir_ = std::string(tmp) + "kv-process Long Folder Name";
    CreateDirectoryA(dir_.c_str(), nullptr);
    exe_ = dir_ + "\\Process Target Long Name.exe";
    other_ = dir_ + "\\Process Target Other.exe";
    std::string source = OwnDir() + "\\process_target.exe";
    ASSERT_TRUE(CopyFileA(source.c_str(), exe_.c_str(), FALSE)) << source;
    ASSERT_TRUE(CopyFileA(source.c_str(), other_.c_str(), FALSE));
  }
  std::string dir_, exe_, other_;
  // Bare file name of exe_, for lookups that match by name only (second argument false).
  const std::string name_ = "Process Target Long Name.exe";
};

// Empty when there is no short form. 0 means failure, and a result of MAX_PATH or more is the size
// a larger buffer would need, so only n < MAX_PATH means the path fit.
std::string ShortOf(const std::string& path) {
  char buf[MAX_PATH];
  DWORD n = GetShortPathNameA(path.c_str(), buf, MAX_PATH);
  return n && n < MAX_PATH ? std::string(buf, n) : std::string();
}

// Upper-cases the path in place, to show that path lookup ignores case.
std::string Upper(std::string s) {
  CharUpperBuffA(&s[0], (DWORD)s.size());
  return s;
}

TEST_F(ProcessTest, FindsByPathNameAndQuotes) {
  Target t;
  ASSERT_TRUE(t.Start(exe_, "hidden"));
  ASSERT_NE(t.WaitWindow("KvProcHidden"), nullptr);

  EXPECT_EQ(FindProgramProcess(exe_, true), t.Id());
  EXPECT_EQ(FindProgramProcess(Upper(exe_), true), t.Id());
  EXPECT_EQ(FindProgramProcess(name_, false), t.Id());
  EXPECT_EQ(FindProgramProcess(name_, true), 0u) << "a bare name is no full path";
  std::string shortPath = ShortOf(exe_);
  ASSERT_FALSE(shortPath.empty());
  EXPECT_NE(shortPath, exe_);
  EXPECT_EQ(FindProgramProcess(shortPath, true), t.Id()) << shortPath;

  struct Case {
    std::string path;
    bool running;
  } cases[] = {
      {exe_, true},
      {name_, true},
      {"  \"" + exe_ + "\"  ", true},
      {"\"" + name_ + "\"", true},
      {other_, false},  // same folder, not started
      {dir_ + "\\missing.exe", false},
      {"", false},
  };
  // Blanks and quotes around the path, and bare names, are all accepted by IsProgramRunning.
  for (const Case& c : cases) EXPECT_EQ(IsProgramRunning(c.path), c.running) << c.path;

  // Quoted paths are used unchanged by the posting and terminating calls.
  EXPECT_FALSE(PostProcessMessage("\"" + exe_ + "\"", false, kTargetPing, 1, 2));
  EXPECT_FALSE(TerminateProgram("\"" + exe_ + "\"", true));
  EXPECT_FALSE(TerminateProgram(name_, true));
  // Proves that none of the failed calls above ended the target.
  EXPECT_TRUE(t.Running());
}

TEST_F(ProcessTest, MainWindowOwnsTheDialog) {
  Target t;
  ASSERT_TRUE(t.Start(exe_, "main"));
  HWND main = t.WaitWindow("KvProcMain");
  ASSERT_NE(main, nullptr);
  // Both the main window and the dialog must exist, so FindMainWindow has to choose between them.
  ASSERT_NE(t.WaitWindow("KvProcDialog"), nullptr);
  EXPECT_EQ(FindMainWindow(exe_, true), main);
  EXPECT_EQ(FindMainWindow(name_, false), main);
  EXPECT_TRUE(PostProcessMessage(exe_, true, kTargetPing, 4, 5));
  EXPECT_EQ(t.ExitCode(10000), 304005);
}

TEST_F(ProcessTest, CloseAndQuitReachTheMainWindow) {
  struct Case {
    // Each case starts a fresh Target, which is killed at the end of its round if it is still
    // running. Each call is expected to end the target with its own exit code.
    bool (*call)(const std::string&, bool);
    long long exitCode;
  } cases[] = {
      {CloseProgram, 100000 + 15 * 1000 + 255},
      {QuitProgram, 200000 + 15 * 1000 + 255},
  };
  for (const Case& c : cases) {
    Target t;
    ASSERT_TRUE(t.Start(exe_, "main"));
    ASSERT_NE(t.WaitWindow("KvProcMain"), nullptr);
    ASSERT_NE(t.WaitWindow("KvProcDialog"), nullptr);
    EXPECT_TRUE(c.call(exe_, true));
    EXPECT_EQ(t.ExitCode(10000), c.exitCode);
  }
}

TEST_F(ProcessTest, HiddenUntitledWindowIsNoMainWindow) {
  Target t;
  ASSERT_TRUE(t.Start(exe_, "hidden"));
  ASSERT_NE(t.WaitWindow("KvProcHidden"), nullptr);
  EXPECT_EQ(FindMainWindow(exe_, true), nullptr);
  EXPECT_FALSE(CloseProgram(exe_, true));
  EXPECT_FALSE(QuitProgram(exe_, true));
  // Gives any message posted by mistake time to take effect before the Running check.
  Sleep(300);
  EXPECT_TRUE(t.Running()) << "nothing may have been posted to the hidden window";
}

TEST_F(ProcessTest, TwoInstancesTheLastOneIsFound) {
  Target first, second;
  ASSERT_TRUE(first.Start(exe_, "main"));
  ASSERT_NE(first.WaitWindow("KvProcMain"), nullptr);
  // The second instance starts only after the first one's window exists, so their start order is
  // fixed.
  ASSERT_TRUE(second.Start(exe_, "main"));
  HWND secondMain = second.WaitWindow("KvProcMain");
  ASSERT_NE(secondMain, nullptr);
  ASSERT_NE(second.WaitWindow("KvProcDialog"), nullptr);

  // The system lists processes in the order they started, so the last
  // match is the newer instance.
  DWORD found = FindProgramProcess(exe_, true);
  // Checked before the exact match, so a failure shows whether one of the two was found at all.
  EXPECT_TRUE(found == first.Id() || found == second.Id()) << found;
  EXPECT_EQ(found, second.Id());
  EXPECT_EQ(FindMainWindow(exe_, true), secondMain);
  EXPECT_TRUE(CloseProgram(exe_, true));
  EXPECT_EQ(second.ExitCode(10000), 115255);
  // Only the newer instance was closed, and the older one becomes the one found.
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(FindProgramProcess(exe_, true), first.Id());
}

TEST_F(ProcessTest, TerminateAndWait) {
  Target t;
  // The "none" mode has no window to wait for, so a fixed pause lets the process start.
  ASSERT_TRUE(t.Start(exe_, "none"));
  Sleep(300);
  ASSERT_TRUE(IsProgramRunning(exe_));

  // A running program: the wait gives up after its limit.
  DWORD start = GetTickCount();
  WaitProgramExit(exe_, 1500);
  DWORD waited = GetTickCount() - start;
  // The wait lasts at least its 1500 ms limit. The 6000 ms bound leaves room for the polling
  // interval.
  EXPECT_GE(waited, 1500u);
  EXPECT_LT(waited, 6000u);
  EXPECT_TRUE(t.Running());

  EXPECT_TRUE(TerminateProgram(exe_, true));
  EXPECT_EQ(t.ExitCode(10000), 0);
  EXPECT_FALSE(IsProgramRunning(exe_));
  EXPECT_FALSE(TerminateProgram(exe_, true)) << "nothing left to terminate";

  // Not running: returns after the first one-second pause.
  start = GetTickCount();
  // A quoted path with the program gone.
  WaitProgramExit("\"" + exe_ + "\"", 0);
  EXPECT_LT(GetTickCount() - start, 3000u);
}

TEST_F(ProcessTest, WaitProgramExitReturnsWhenTheProgramEnds) {
  Target t;
  ASSERT_TRUE(t.Start(exe_, "none 2500"));
  Sleep(300);
  ASSERT_TRUE(IsProgramRunning(exe_));
  DWORD start = GetTickCount();
  WaitProgramExit(" \"" + exe_ + "\" ", 0);  // no limit: returns only at the end
  FILETIME returned;
  GetSystemTimeAsFileTime(&returned);
  DWORD waited = GetTickCount() - start;
  EXPECT_EQ(t.ExitCode(0), 3);
  EXPECT_LT(waited, 8000u);
  // Seen at its end through the process handle, not at the next poll.
  FILETIME created, exited, kernel, user;
  ASSERT_TRUE(GetProcessTimes(t.Handle(), &created, &exited, &kernel, &user));
  // FILETIME counts 100 ns units, so dividing by 10000 gives milliseconds. Both times come from
  // the system clock, so their difference is the delay between the exit and the return.
  const auto ticks = [](const FILETIME& f) {
    return (int64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime) / 10000;
  };
  EXPECT_LT(ticks(returned) - ticks(exited), 400) << "ms between the end and the return";
}

// Windows of the test's own thread, for the owner chain and the window wait.
LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(w, m, wp, lp);
}

// The class is registered once per process through the static flag. The second argument becomes
// the window title, and the class is always KvProcTestOwn.
HWND MakeWindow(const char* cls, HWND owner) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KvProcTestOwn";
    RegisterClassA(&wc);
    registered = true;
  }
  return CreateWindowExA(0, "KvProcTestOwn", cls, WS_POPUP, 0, 0, 10, 10, owner, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

TEST(ProcessWindows, RootOwnerFollowsTheChain) {
  HWND a = MakeWindow("a", nullptr);
  HWND b = MakeWindow("b", a);
  // Ownership chain c → b → a. a has no owner, so RootOwner(a) is expected to be null.
  HWND c = MakeWindow("c", b);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(RootOwner(c), a);
  EXPECT_EQ(RootOwner(b), a);
  EXPECT_EQ(RootOwner(a), nullptr);
  EXPECT_EQ(RootOwner(nullptr), nullptr);
  // Owned windows are destroyed before their owners, so no handle is destroyed twice.
  DestroyWindow(c);
  DestroyWindow(b);
  DestroyWindow(a);
}

TEST(ProcessWindows, WaitWindowGoneKeepsDispatching) {
  // The window is destroyed by a timer of this thread: the wait only ends if
  // it dispatches this thread's messages.
  HWND w = MakeWindow("kv-wait-gone-title", nullptr);
  ASSERT_NE(w, nullptr);
  // Static because the timer callback is a captureless lambda, which converts to a TIMERPROC
  // pointer and cannot capture w.
  static HWND target;
  target = w;
  // A timer with no window belongs to this thread. Its WM_TIMER only runs the lambda when this
  // thread's messages are dispatched. KillTimer makes it fire once.
  UINT_PTR timer = SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    DestroyWindow(target);
  });
  ASSERT_NE(timer, 0u);
  DWORD start = GetTickCount();
  WaitWindowGone("KvProcTestOwn", "kv-wait-gone-title");
  EXPECT_FALSE(IsWindow(w));
  EXPECT_LT(GetTickCount() - start, 5000u);
}

}  // namespace

}  // namespace stub
