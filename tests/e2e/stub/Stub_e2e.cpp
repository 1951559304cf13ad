// The stub's program body and main window under Wine: start and end trace
// lines seen by a trace viewer of the test's own, the second start of the
// same setup file, the agent's window messages, closing, and the plain
// agent's requests forwarded to the running transient agent.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Driver.h"

namespace {

const UINT wm_ShutDown = WM_USER + 99;
const UINT wm_LocalMsg = WM_USER + 100;
const UINT wm_AgentMsg = WM_USER + 101;
// The message our notification window registers with the agent.
const UINT kNotifyMsg = WM_APP + 17;

using kv::Narrow;

// ---------------------------------------------------------------- viewer

// A debug viewer of our own: the window class and registered message the
// stub's trace is delivered to. It keeps every delivery in order.
class TraceViewer {
 public:
  TraceViewer() {
    message_ = RegisterWindowMessageA(".Z_DebugMsg.");
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = ".ZDebug.";
    RegisterClassA(&wc);
    wnd_ = CreateWindowExA(0, ".ZDebug.", "trace viewer", WS_POPUP, 0, 0, 10, 10, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
    current_ = this;
  }
  ~TraceViewer() {
    current_ = nullptr;
    DestroyWindow(wnd_);
  }
  bool Ok() const { return wnd_ && message_; }
  std::string Text() const {
    std::string all;
    for (const std::string& d : deliveries_) all += d;
    return all;
  }

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (current_ && m == current_->message_ && wp == 1) {
      char buf[256] = "";
      UINT n = GlobalGetAtomNameA((ATOM)lp, buf, sizeof buf);
      current_->deliveries_.push_back(std::string(buf, n));
      return 1;
    }
    return DefWindowProcA(w, m, wp, lp);
  }
  static TraceViewer* current_;
  HWND wnd_ = nullptr;
  UINT message_ = 0;
  std::vector<std::string> deliveries_;
};
TraceViewer* TraceViewer::current_ = nullptr;

// ---------------------------------------------------------------- notifications

// A window of ours that the agent posts its notifications to.
class NotifyWindow {
 public:
  NotifyWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KvNotifyTarget";
    RegisterClassA(&wc);
    wnd_ = CreateWindowExA(0, "KvNotifyTarget", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    current_ = this;
  }
  ~NotifyWindow() {
    current_ = nullptr;
    DestroyWindow(wnd_);
  }
  HWND Handle() const { return wnd_; }
  struct Note {
    WPARAM code;
    LPARAM detail;
  };
  const std::vector<Note>& Notes() const { return notes_; }
  bool WaitCount(size_t n, DWORD ms) {
    DWORD start = GetTickCount();
    while (notes_.size() < n && GetTickCount() - start < ms) kv::Settle(50);
    return notes_.size() >= n;
  }

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (current_ && m == kNotifyMsg) current_->notes_.push_back({wp, lp});
    return DefWindowProcA(w, m, wp, lp);
  }
  static NotifyWindow* current_;
  HWND wnd_ = nullptr;
  std::vector<Note> notes_;
};
NotifyWindow* NotifyWindow::current_ = nullptr;

// ---------------------------------------------------------------- helpers

// Any top-level window (hidden ones too) of a class and process.
HWND FindAnyWindow(const std::string& cls, DWORD pid) {
  for (HWND w = FindWindowExA(nullptr, nullptr, cls.c_str(), nullptr); w;
       w = FindWindowExA(nullptr, w, cls.c_str(), nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (!pid || owner == pid) return w;
  }
  return nullptr;
}

HWND WaitAnyWindow(const std::string& cls, DWORD pid, DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    if (HWND w = FindAnyWindow(cls, pid)) return w;
    if (GetTickCount() - start >= ms) return nullptr;
    kv::Settle(50);
  }
}

bool WriteText(const std::wstring& path, const std::string& text) {
  return kv::WriteFileText(path, text);
}

// Builds `dir`\`name` from the tree's stub with pack.exe: an update-agent
// package whose agent file name is "agent.exe" (or a plain setup package).
// `packageLines` go into [package], `sections` after the settings.
bool BuildSetup(const std::wstring& dir, const std::wstring& name, bool agent,
                const std::string& packageLines = "", const std::string& sections = "") {
  std::string manifest =
      "[package]\n"
      "file-date = 2024-01-02 03:04:05\n"
      "update-agent = " + std::string(agent ? "1" : "0") + "\n" + packageLines +
      "[settings]\n"
      "update-url = http://127.0.0.1:9/\n"
      "info-file = info.ini\n"
      "agent-file = agent.exe\n"
      "package-token = kv-token\n" + sections +
      // An update agent's package carries only its header texts.
      (agent ? "" : "[file]\nsource = payload.txt\n");
  if (!WriteText(dir + L"\\payload.txt", "payload\r\n")) return false;
  if (!WriteText(dir + L"\\setup.manifest", manifest)) return false;
  kv::Process pack;
  std::wstring args = L"--stub \"" + kv::BinPath(L"stub.exe") + L"\" -o \"" + dir + L"\\" + name +
                      L"\" \"" + dir + L"\\setup.manifest\"";
  if (!pack.Start(kv::BinPath(L"pack.exe"), args, dir)) return false;
  DWORD code = 99;
  return pack.WaitExit(60000, &code) && code == 0;
}

std::string Pid(const kv::Process& p) { return std::to_string(p.Id()); }

// The command line the driver gives a program: "exe" args.
std::string CommandLineOf(const std::wstring& exe, const std::wstring& args) {
  return Narrow(L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args));
}

// ---------------------------------------------------------------- tests

TEST(StubSmoke, BareStubTracesStartAndEndLines) {
  TraceViewer viewer;
  ASSERT_TRUE(viewer.Ok());
  std::wstring dir = kv::ScratchDir(L"stub-bare");
  ASSERT_TRUE(kv::CopyInto(kv::BinPath(L"stub.exe"), dir));
  std::wstring exe = dir + L"\\stub.exe";
  kv::Process p;
  ASSERT_TRUE(p.Start(exe, L"/probe=1"));
  DWORD code = 99;
  // Without a package it runs as a setup run whose package check fails: the
  // damaged-setup box, then the end.
  HWND box = kv::WaitWindow(L"ZMsgBox", nullptr, p.Id(), 30000);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(kv::PressButton(box, L"OK"));
  ASSERT_TRUE(p.WaitExit(30000, &code));
  EXPECT_EQ(code, 2001u);  // the damaged package's exit code
  kv::Settle(100);

  std::string cmd = CommandLineOf(exe, L"/probe=1");
  std::string trace = viewer.Text();
  std::string start = Pid(p) + " ==== STUB START ====> " + cmd + "<\n";
  std::string agent = Pid(p) + " ==== ThisIs_AutoUpdateProg=FALSE\n";
  std::string end = Pid(p) + " ==== STUB END ====> " + cmd + "<\n\n";
  size_t a = trace.find(start), b = trace.find(agent), c = trace.find(end);
  ASSERT_NE(a, std::string::npos) << trace;
  ASSERT_NE(b, std::string::npos) << trace;
  ASSERT_NE(c, std::string::npos) << trace;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
}

// An agent package started under a name other than its agent's runs the
// window and the agent timer until it is closed; a second start of the same
// file writes its lines and ends at once, without a window.
TEST(Stub, SecondStartOfTheSameFileEndsWithoutWindow) {
  std::wstring dir = kv::ScratchDir(L"stub-second");
  ASSERT_TRUE(BuildSetup(dir, L"setup.exe", true));
  std::wstring exe = dir + L"\\setup.exe";
  const std::string cls = ".AutoUpdate.setup";

  kv::Process first;
  ASSERT_TRUE(first.Start(exe));
  HWND firstWnd = WaitAnyWindow(cls, first.Id(), 30000);
  ASSERT_NE(firstWnd, nullptr);

  TraceViewer viewer;
  kv::Process second;
  ASSERT_TRUE(second.Start(exe, L"/again"));
  DWORD code = 99;
  ASSERT_TRUE(second.WaitExit(30000, &code)) << "the second start must not run a window";
  EXPECT_EQ(code, 0u);
  kv::Settle(100);
  std::string trace = viewer.Text();
  std::string cmd = CommandLineOf(exe, L"/again");
  EXPECT_NE(trace.find(Pid(second) + " ==== STUB START ====> " + cmd + "<\n"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find(Pid(second) + " ==== ThisIs_AutoUpdateProg=TRUE\n"), std::string::npos);
  EXPECT_NE(trace.find(Pid(second) + " ==== STUB END ====> " + cmd + "<\n"), std::string::npos);

  EXPECT_TRUE(first.Running());
  EXPECT_TRUE(IsWindow(firstWnd));
  EXPECT_EQ(FindAnyWindow(cls, first.Id()), firstWnd);
}

// The transient agent (the package started as "X_" + agent name): its window
// takes notification registrations and agent commands, and closes on the
// second request only.
class TransientAgent : public ::testing::Test {
 protected:
  void SetUp() override { Start("", ""); }
  void Start(const std::string& packageLines, const std::string& sections) {
    dir_ = kv::ScratchDir(L"stub-agent");
    ASSERT_TRUE(BuildSetup(dir_, L"agent.exe", true, packageLines, sections));
    ASSERT_TRUE(CopyFileW((dir_ + L"\\agent.exe").c_str(), (dir_ + L"\\X_agent.exe").c_str(),
                          FALSE));
    ASSERT_TRUE(agent_.Start(dir_ + L"\\X_agent.exe"));
    wnd_ = WaitAnyWindow(".AutoUpdate.X_agent", agent_.Id(), 30000);
    ASSERT_NE(wnd_, nullptr);
  }
  // Closing twice ends the agent; the first close only sets the abort flag.
  void CloseTwice() {
    TraceViewer viewer;
    PostMessageA(wnd_, WM_CLOSE, 0, 0);
    kv::Settle(700);
    EXPECT_TRUE(IsWindow(wnd_)) << "the first close is refused";
    EXPECT_TRUE(agent_.Running());
    PostMessageA(wnd_, WM_CLOSE, 0, 0);
    DWORD code = 99;
    EXPECT_TRUE(agent_.WaitExit(30000, &code)) << "the second close ends the loop";
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(IsWindow(wnd_));
    kv::Settle(100);
    std::string trace = viewer.Text();
    EXPECT_NE(trace.find("- wm_Destroy -\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find(std::to_string(agent_.Id()) + " ==== STUB END ====> "), std::string::npos);
  }
  std::wstring dir_;
  kv::Process agent_;
  HWND wnd_ = nullptr;
};

// Agent packages whose scenarios set options of their own.
class TransientAgentWithOptions : public TransientAgent {
 protected:
  void SetUp() override {}
};

// Agent commands through wm_AgentMsg: settings read and written in the
// .original file beside the agent, an unknown command gives 0.
TEST_F(TransientAgent, CommandsReadAndWriteTheOriginalFile) {
  auto command = [&](int32_t cmd, int32_t value) {
    DWORD_PTR result = 0xDEAD;
    SendMessageTimeoutA(wnd_, wm_AgentMsg, (WPARAM)cmd, (LPARAM)value, SMTO_ABORTIFHUNG, 10000,
                        &result);
    return (int32_t)result;
  };
  EXPECT_EQ(command(12, -1), 0);  // automatic checks off
  EXPECT_EQ(command(8, 0), -1);
  EXPECT_EQ(command(7, 0), 0);    // idle between ticks
  EXPECT_EQ(command(99, 5), 0);
  char value[64] = "";
  GetPrivateProfileStringA("OriginalSetup", "ProbeSecondsInterval", "", value, sizeof value,
                           Narrow(dir_ + L"\\info.original").c_str());
  EXPECT_STREQ(value, "-1");
  CloseTwice();
}

TEST_F(TransientAgent, LocalMsgRegistersAndNotifies) {
  NotifyWindow notes;
  PostMessageA(wnd_, wm_LocalMsg, (WPARAM)notes.Handle(), kNotifyMsg);
  ASSERT_TRUE(notes.WaitCount(2, 10000));
  EXPECT_EQ(notes.Notes()[0].code, 50u);
  EXPECT_EQ((HWND)notes.Notes()[0].detail, wnd_);
  EXPECT_EQ(notes.Notes()[1].code, 51u);
  EXPECT_EQ(notes.Notes()[1].detail, (LPARAM)wm_AgentMsg);

  // A command the agent does not define answers 0.
  DWORD_PTR result = 12345;
  ASSERT_TRUE(SendMessageTimeoutA(wnd_, wm_AgentMsg, 9999, 7, SMTO_ABORTIFHUNG, 10000, &result));
  EXPECT_EQ(result, 0u);
  // wm_ShutDown is taken without a notification.
  PostMessageA(wnd_, wm_ShutDown, 5, 0);
  kv::Settle(300);
  EXPECT_EQ(notes.Notes().size(), 2u);

  CloseTwice();
  ASSERT_TRUE(notes.WaitCount(3, 5000));
  EXPECT_EQ(notes.Notes()[2].code, 43u);
  EXPECT_EQ(notes.Notes()[2].detail, 0);
}

TEST_F(TransientAgent, LocalMsgWithMessageZeroPostsNothing) {
  NotifyWindow notes;
  PostMessageA(wnd_, wm_LocalMsg, (WPARAM)notes.Handle(), 0);
  kv::Settle(1000);
  CloseTwice();
  kv::Settle(300);
  EXPECT_TRUE(notes.Notes().empty());
}

// The plain agent forwards "/WM_MSG=" to the running transient agent, found
// by the path of its executable.
TEST_F(TransientAgent, PlainAgentForwardsItsRequests) {
  NotifyWindow notes;
  std::wstring args = L"/WM_MSG=" + std::to_wstring((unsigned long long)(uintptr_t)notes.Handle()) +
                      L":" + std::to_wstring(kNotifyMsg);
  kv::Process plain;
  ASSERT_TRUE(plain.Start(dir_ + L"\\agent.exe", args));
  DWORD code = 99;
  ASSERT_TRUE(plain.WaitExit(30000, &code));
  EXPECT_EQ(code, 0u);
  ASSERT_TRUE(notes.WaitCount(2, 10000));
  EXPECT_EQ(notes.Notes()[0].code, 50u);
  EXPECT_EQ((HWND)notes.Notes()[0].detail, wnd_);
  EXPECT_EQ(notes.Notes()[1].code, 51u);
  CloseTwice();
}

// With the agent-log option the transient agent writes the shared log
// "X_agent.log", its lines marked " X ".
TEST_F(TransientAgentWithOptions, AgentLogOfTheTransientAgent) {
  Start("agent-log = 1\n", "");
  CloseTwice();
  std::wstring logPath = dir_ + L"\\X_agent.log";
  FILE* f = _wfopen(logPath.c_str(), L"rb");
  ASSERT_NE(f, nullptr) << "no agent log";
  std::string log;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) log.append(buf, n);
  fclose(f);
  std::string exe = Narrow(dir_ + L"\\X_agent.exe");
  const char* inOrder[] = {
      " X === START === ", " X CommandLine=", " X Agent Version=1.0.0.1\r\n",
      " X DoRunStubWin() --- Start", " X X_ExeIsRunning=FALSE",
      " X ThisIs_Plain_AutoUpdate_Exe=FALSE", " X ThisIs_X_AutoUpdate_Exe=TRUE",
      " X CheckTestMode", " X WinMain", " X .. CloseMainWindow() - Start",
      " X .. DestroyMainWindow() - Start", " X DeleteMySelf", " X DoRunStubWin() --- End",
      " X === EXIT === ",
  };
  size_t at = 0;
  for (const char* line : inOrder) {
    size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found;
  }
  EXPECT_NE(log.find(" X === START === " + exe + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" X === EXIT === " + exe + "\r\n"), std::string::npos) << log;
}

// The window of a right-to-left language: caption from "s0", outer size and
// style, label and activity bar swapped.
TEST_F(TransientAgentWithOptions, RightToLeftLanguageLayout) {
  Start("", "[language English]\nCharset = 177\ns0 = Kv RTL Setup\n");
  EXPECT_EQ(kv::Text(wnd_), L"Kv RTL Setup");
  RECT r;
  ASSERT_TRUE(GetWindowRect(wnd_, &r));
  EXPECT_EQ(r.right - r.left, 492);
  EXPECT_EQ(r.bottom - r.top, 110);
  EXPECT_EQ((DWORD)GetWindowLongA(wnd_, GWL_STYLE) & 0x02C80000u, 0x02C80000u);
  EXPECT_FALSE(IsWindowVisible(wnd_)) << "the agent's window stays hidden";

  struct Found {
    std::vector<std::pair<std::string, RECT>> children;
  } found;
  EnumChildWindows(
      wnd_,
      [](HWND child, LPARAM param) -> BOOL {
        char cls[64] = "";
        GetClassNameA(child, cls, sizeof cls);
        RECT rc;
        GetWindowRect(child, &rc);
        MapWindowPoints(nullptr, GetParent(child), (POINT*)&rc, 2);
        reinterpret_cast<Found*>(param)->children.push_back({cls, rc});
        return TRUE;
      },
      (LPARAM)&found);
  ASSERT_EQ(found.children.size(), 3u);
  EXPECT_EQ(found.children[0].first, "Static");
  EXPECT_EQ(found.children[0].second.left, 122);
  EXPECT_EQ(found.children[0].second.top, 20);
  EXPECT_EQ(found.children[1].second.left, 70);
  EXPECT_EQ(found.children[1].second.top, 38);
  EXPECT_EQ(found.children[2].second.left, 70);
  EXPECT_EQ(found.children[2].second.top, 20);
  CloseTwice();
}

// The plain agent's requests, seen by a recording program that runs from the
// transient agent's path and shows a window of the transient agent's class,
// so the plain agent takes it for a running transient agent: no copy is
// made, "/STOP=" goes first, then the update-cycle command; no stop countdown
// 2, as the agent was not just started.
TEST(PlainAgent, ForwardsStopAndTestToTheRunningTransientAgent) {
  std::wstring dir = kv::ScratchDir(L"stub-plain");
  ASSERT_TRUE(BuildSetup(dir, L"agent.exe", true));
  ASSERT_TRUE(CopyFileW(kv::BinPath(L"process_target.exe").c_str(),
                        (dir + L"\\X_agent.exe").c_str(), FALSE));
  std::wstring record = dir + L"\\received.txt";
  kv::Process target;
  ASSERT_TRUE(target.Start(dir + L"\\X_agent.exe", L"recordclass .AutoUpdate.X_agent " + record));
  ASSERT_NE(WaitAnyWindow("KvProcMain", target.Id(), 30000), nullptr);
  ASSERT_NE(WaitAnyWindow(".AutoUpdate.X_agent", target.Id(), 30000), nullptr);

  kv::Process plain;
  ASSERT_TRUE(plain.Start(dir + L"\\agent.exe", L"/STOP=0 /TEST=5"));
  DWORD code = 99;
  ASSERT_TRUE(plain.WaitExit(30000, &code));
  EXPECT_EQ(code, 0u);
  kv::Settle(500);

  std::string got;
  if (FILE* f = _wfopen(record.c_str(), L"rb")) {
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) got.append(buf, n);
    fclose(f);
  }
  EXPECT_EQ(got, "1123 0 0\r\n1125 31 5\r\n");
  EXPECT_TRUE(target.Running());
}

// An agent in `dir` whose automatic checks are off (`originalExtra` adds
// lines to its .original file), its plain agent started with `args` while
// no agent runs; true once the plain agent has ended with 0.
bool RunPlainAgentWithChecksOff(const std::wstring& dir, const std::string& originalExtra,
                                const std::wstring& args) {
  kv::Process plain;
  DWORD code = 99;
  return BuildSetup(dir, L"agent.exe", true) &&
         WriteText(dir + L"\\info.original",
                   "[OriginalSetup]\r\nVersionOriginal=1\r\nProbeSecondsInterval=-1\r\n" +
                       originalExtra) &&
         plain.Start(dir + L"\\agent.exe", args) && plain.WaitExit(30000, &code) && code == 0;
}

// A plain agent with requests and no transient agent running: it starts
// its copy, waits for the copy's window and only then forwards them. The
// agent's automatic checks are off, so only the forwarded "check now"
// (command 31 with 5) makes it check, and the forwarded stop countdown 2
// ends it afterwards; the copy then deletes itself.
TEST(PlainAgent, RequestsReachTheCopyItJustStarted) {
  TraceViewer viewer;
  ASSERT_TRUE(viewer.Ok());
  std::wstring dir = kv::ScratchDir(L"stub-plain-fresh");
  std::wstring copy = dir + L"\\X_agent.exe";
  ASSERT_TRUE(RunPlainAgentWithChecksOff(dir, "", L"/TEST=5"));
  EXPECT_TRUE(kv::WaitPathGone(copy, 60000)) << "the new agent did not end after its check";
  kv::Settle(300);
  const std::string trace = viewer.Text();
  EXPECT_NE(trace.find(" GetOkToPerformAU=0\n"), std::string::npos) << trace;
}

// The transient settings a restart passes on ("/TRANSIENT=" to the plain
// agent, " /TRANSIENTx=" to its copy) are applied by the copy: with setting
// 0 on, the copy asks before the check it was asked for.
TEST(PlainAgent, TheCopyAppliesTheTransientSettingsItIsGiven) {
  std::wstring dir = kv::ScratchDir(L"stub-plain-transient");
  std::wstring copy = dir + L"\\X_agent.exe";
  ASSERT_TRUE(RunPlainAgentWithChecksOff(dir, "[AutoUpdate]\r\ns22=Check now?\r\n",
                                         L"/TRANSIENT=|1| /TEST=5"));
  HWND agent = WaitAnyWindow(".AutoUpdate.X_agent", 0, 30000);
  ASSERT_NE(agent, nullptr);
  DWORD pid = 0;
  GetWindowThreadProcessId(agent, &pid);
  HWND box = kv::WaitWindow(L"ZMsgBox", nullptr, pid, 30000);
  ASSERT_NE(box, nullptr) << "no question before the check";
  EXPECT_EQ(kv::Text(FindWindowExW(box, nullptr, L"RichEdit20W", nullptr)), L"Check now?");
  ASSERT_TRUE(kv::PressButton(box, L"No"));
  EXPECT_TRUE(kv::WaitPathGone(copy, 60000)) << "the agent did not end";
}

// With no transient agent running, the plain agent copies itself to
// "X_agent.exe", starts the copy (with " /SleepX=" when a delay is asked for,
// which wins over the transient settings) and ends; the copy runs the agent
// window and deletes its own file when it ends.
TEST(PlainAgent, StartsItsTransientCopyWhichDeletesItselfAtTheEnd) {
  TraceViewer viewer;
  ASSERT_TRUE(viewer.Ok());
  std::wstring dir = kv::ScratchDir(L"stub-plain-copy");
  ASSERT_TRUE(BuildSetup(dir, L"agent.exe", true));
  std::wstring copy = dir + L"\\X_agent.exe";
  kv::Process plain;
  ASSERT_TRUE(plain.Start(dir + L"\\agent.exe", L"/TRANSIENT=|1|0| /DELAY=7"));
  DWORD code = 99;
  ASSERT_TRUE(plain.WaitExit(30000, &code));
  EXPECT_EQ(code, 0u);
  HWND agent = nullptr;
  for (int i = 0; i < 300 && !agent; ++i) {
    agent = FindWindowA(".AutoUpdate.X_agent", nullptr);
    if (!agent) kv::Settle(100);
  }
  ASSERT_NE(agent, nullptr) << "the transient copy did not start";
  EXPECT_EQ(GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES, true);
  std::string startLine = "==== STUB START ====> \"" + Narrow(copy) + "\" /SleepX=7<";
  EXPECT_NE(viewer.Text().find(startLine), std::string::npos) << viewer.Text();

  // Closing twice ends it (the first close only stops a download).
  PostMessageA(agent, WM_CLOSE, 0, 0);
  kv::Settle(300);
  PostMessageA(agent, WM_CLOSE, 0, 0);
  bool gone = false;
  for (int i = 0; i < 300 && !gone; ++i) {
    gone = GetFileAttributesW(copy.c_str()) == INVALID_FILE_ATTRIBUTES;
    if (!gone) kv::Settle(100);
  }
  EXPECT_TRUE(gone) << "the transient copy did not delete itself";
}

}  // namespace
