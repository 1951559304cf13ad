// The update as its users live it, under Wine against nginx: the calculator
// installed from its setup of release 1, release 2 published the way a
// publisher publishes it (tests/e2e/update/update-fixture, `pack publish`),
// and the installed update agent finding, installing and restarting it.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

#include "Driver.h"

namespace {

using kv::Narrow;

const wchar_t kAgentClass[] = L".AutoUpdate.X_kolvar-update";

// The fixture's folder (KV_UPDATE_DIR, a host path) as Wine sees it.
std::wstring FixtureDir() {
  const char* dir = std::getenv("KV_UPDATE_DIR");
  return dir ? kv::WinePath(dir) : L"";
}

std::wstring TempPath() {
  wchar_t buf[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, buf);
  return buf;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Copies a published release into the update location the way a publisher
// should: the files it names first, the information file and its
// signature last.
bool Publish(const std::wstring& release, const std::wstring& location) {
  std::vector<std::wstring> first, last;
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((release + L"\\*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    std::wstring name = fd.cFileName;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const bool info = name.size() > 5 && (name.rfind(L".info") == name.size() - 5 ||
                                          name.rfind(L".info.sig") == name.size() - 9);
    (info ? last : first).push_back(name);
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  first.insert(first.end(), last.begin(), last.end());
  for (const std::wstring& name : first)
    if (!CopyFileW((release + L"\\" + name).c_str(), (location + L"\\" + name).c_str(), FALSE))
      return false;
  return !last.empty();
}

// "a.b.c.d" of a program's fixed version resource; "" without one.
std::wstring FileVersion(const std::wstring& path) {
  DWORD ignored = 0, size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (!size) return L"";
  std::vector<char> data(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data()) ||
      !VerQueryValueW(data.data(), L"\\", (void**)&fixed, &length) || !fixed)
    return L"";
  return std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
         std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
         std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
         std::to_wstring(LOWORD(fixed->dwFileVersionLS));
}

// The process of a window of `cls` other than `except` (0: any), or 0.
DWORD WaitWindowProcess(const wchar_t* cls, DWORD except, DWORD limitMs) {
  DWORD start = GetTickCount();
  for (;;) {
    for (HWND w = FindWindowExW(nullptr, nullptr, cls, nullptr); w;
         w = FindWindowExW(nullptr, w, cls, nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid && pid != except) return pid;
    }
    if (GetTickCount() - start >= limitMs) return 0;
    kv::Settle(100);
  }
}

bool WaitProcessEnd(DWORD pid, DWORD limitMs) {
  HANDLE p = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!p) return true;
  bool ended = WaitForSingleObject(p, limitMs) == WAIT_OBJECT_0;
  CloseHandle(p);
  return ended;
}

// The agent's boxes are its own windows (class ZMsgBox) whose buttons carry
// the captions of its settings file; the first one of a question is Yes.
bool AnswerYes(DWORD agent, DWORD limitMs) {
  HWND box = kv::WaitWindow(L"ZMsgBox", nullptr, agent, limitMs);
  if (!box) return false;
  HWND yes = FindWindowExW(box, nullptr, L"Button", nullptr);
  if (!yes) return false;
  kv::Click(yes);
  return kv::WaitGone(box, 10000);
}

std::string IniValue(const std::wstring& file, const char* section, const char* key) {
  char buf[256] = "";
  GetPrivateProfileStringA(section, key, "<none>", buf, sizeof buf, Narrow(file).c_str());
  return buf;
}

// Waits for `line` in the agent log, after its first `from` bytes.
bool WaitLogLine(const std::wstring& log, const std::string& line, DWORD limitMs,
                 size_t from = 0) {
  DWORD start = GetTickCount();
  for (;;) {
    const std::string text = kv::ReadFileText(log);
    if (text.size() > from && text.find(line, from) != std::string::npos) return true;
    if (GetTickCount() - start >= limitMs) return false;
    kv::Settle(250);
  }
}

// Sends an agent command to the running agent's window and returns its
// result (one of the messages of the agent's window protocol: wm_AgentMsg).
int32_t AgentCommand(DWORD agent, int32_t command, int32_t value) {
  const UINT wm_AgentMsg = WM_USER + 101;
  for (HWND w = FindWindowExW(nullptr, nullptr, kAgentClass, nullptr); w;
       w = FindWindowExW(nullptr, w, kAgentClass, nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != agent) continue;
    DWORD_PTR result = 0;
    SendMessageTimeoutW(w, wm_AgentMsg, (WPARAM)command, (LPARAM)value, SMTO_ABORTIFHUNG, 10000,
                        &result);
    return (int32_t)result;
  }
  return -12345;
}

class UpdateScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_ = FixtureDir();
    ASSERT_FALSE(fixture_.empty()) << "KV_UPDATE_DIR is not set";
    location_ = fixture_ + L"\\http\\root\\kolvar";
    target_ = kv::ScratchDir(L"update-installed") + L"\\Kolvar";
    log_ = target_ + L"\\X_kolvar-update.log";
  }
  void TearDown() override {
    // Agents started by agents, and the calculator, whatever state the
    // scenario left them in; then the quiet uninstall, and the location
    // emptied for the next scenario.
    kv::KillProcessesIn(target_);
    kv::Process uninstall;
    if (uninstall.Start(target_ + L"\\uninstall.exe", L"/uninstall /quiet", TempPath()))
      uninstall.WaitExit(120000);
    for (const wchar_t* f : {L"kolvar.info", L"kolvar.info.sig", L"kolvar.inform",
                             L"setup-kolvar-2.exe"})
      DeleteFileW((location_ + L"\\" + f).c_str());
  }
  // Release 1, installed without a window, and the calculator started.
  void InstallAndStart(const wchar_t* setupName = L"setup-kolvar-1.exe") {
    kv::Process setup;
    ASSERT_TRUE(setup.Start(fixture_ + L"\\" + setupName, L"/hide /DIR=" + target_, TempPath()));
    DWORD code = 99;
    ASSERT_TRUE(setup.WaitExit(180000, &code));
    ASSERT_EQ(code, 0u);
    ASSERT_EQ(FileVersion(target_ + L"\\kolvar.exe"), L"1.0.0.1");
    ASSERT_TRUE(Exists(target_ + L"\\kolvar-update.exe"));
    ASSERT_TRUE(calc_.Start(target_ + L"\\kolvar.exe"));
    ASSERT_NE(kv::WaitWindow(L"TForm1", nullptr, calc_.Id(), 60000), nullptr);
  }
  // The plain agent with `args`, which ends once it has handed them on;
  // the process id of the transient agent then running.
  DWORD StartAgent(const std::wstring& args) {
    kv::Process plain;
    if (!plain.Start(target_ + L"\\kolvar-update.exe", args)) return 0;
    DWORD code = 99;
    if (!plain.WaitExit(60000, &code)) return 0;
    return WaitWindowProcess(kAgentClass, 0, 30000);
  }
  // Release 1 is still what is installed, and still runs.
  void ExpectRelease1Untouched() {
    EXPECT_EQ(FileVersion(target_ + L"\\kolvar.exe"), L"1.0.0.1");
    EXPECT_EQ(IniValue(target_ + L"\\kolvar.original", "OriginalSetup", "VersionOriginal"), "1");
    EXPECT_TRUE(calc_.Running()) << "the calculator was closed";
  }
  std::wstring fixture_, location_, target_, log_;
  kv::Process calc_;
};

// A user's check while no agent runs: the agent finds the signed release 2,
// verifies it, asks, installs it over the running calculator and restarts
// it. An agent
// started for a request ends after it (the stop countdown the plain agent
// gives a copy it has just started), so it does not hand over to a fresh
// one: its copy deletes itself. The agent of the next logon (the Startup
// shortcut's) does not offer release 2 again.
TEST_F(UpdateScenario, UpdatesTheRunningCalculatorOnAUsersCheck) {
  // Each step is saved as a screenshot when KV_SHOTS names a folder (make
  // demo-update shows them).
  InstallAndStart();
  kv::Settle(1000);
  kv::Screenshot("update-1-release-1-runs");
  ASSERT_TRUE(Publish(fixture_ + L"\\release-2", location_));

  const DWORD agent = StartAgent(L"/TEST=2");
  ASSERT_NE(agent, 0u) << "no agent runs";
  const HWND question = kv::WaitWindow(L"ZMsgBox", nullptr, agent, 60000);
  ASSERT_NE(question, nullptr) << "no question before the check";
  kv::Settle(1500);  // the box draws its buttons after it is shown
  kv::Screenshot("update-2-check-now");
  // The agent's Russian texts (code page 1251, charset 204 in its settings)
  // read right on this English system (code page 1252).
  EXPECT_EQ(kv::Text(question), L"\x041F\x043E\x0434\x0442\x0432\x0435\x0440\x0436\x0434\x0435\x043D\x0438\x0435");
  EXPECT_EQ(kv::Text(FindWindowExW(question, nullptr, L"RichEdit20W", nullptr)),
            L"\x041F\x0440\x043E\x0432\x0435\x0440\x0438\x0442\x044C, \x043D\x0435 "
            L"\x0432\x044B\x0448\x043B\x0430 \x043B\x0438 \x043D\x043E\x0432\x0430\x044F "
            L"\x0432\x0435\x0440\x0441\x0438\x044F \x043F\x0440\x043E\x0433\x0440\x0430\x043C\x043C\x044B "
            L"\x041A\x043E\x043B\x044C\x0432\x0430\x0440 (\x043F\x043E\x0442\x0440\x0435\x0431\x0443\x0435\x0442\x0441\x044F "
            L"\x043F\x043E\x0434\x043A\x043B\x044E\x0447\x0435\x043D\x0438\x0435 \x043A "
            L"\x0418\x043D\x0442\x0435\x0440\x043D\x0435\x0442\x0443)?");
  ASSERT_TRUE(AnswerYes(agent, 1000));
  EXPECT_TRUE(calc_.WaitExit(180000)) << "the calculator was not closed for the update";
  ASSERT_NE(kv::WaitWindow(L"ZMsgBox", nullptr, agent, 240000), nullptr)
      << "no restart question after the installation" << kv::ReadFileText(log_);
  kv::Settle(1500);  // the box draws its buttons after it is shown
  kv::Screenshot("update-3-installed-restart");
  ASSERT_TRUE(AnswerYes(agent, 1000));

  // Release 2 runs.
  const DWORD restarted = WaitWindowProcess(L"TForm1", 0, 60000);
  EXPECT_NE(restarted, 0u) << "the calculator was not restarted";
  // Its window can exist a while before it is shown (a loaded machine draws
  // late); the screenshot waits for the shown one.
  EXPECT_TRUE(restarted && kv::WaitWindow(L"TForm1", nullptr, restarted, 60000))
      << "the restarted calculator is not shown";
  kv::Settle(1500);
  kv::Screenshot("update-4-release-2-runs");
  EXPECT_EQ(FileVersion(target_ + L"\\kolvar.exe"), L"1.0.0.2");
  EXPECT_EQ(IniValue(target_ + L"\\kolvar.original", "OriginalSetup", "VersionOriginal"), "2");
  EXPECT_FALSE(Exists(target_ + L"\\setup-kolvar-2.exe")) << "the downloaded setup stayed";
  // The setup carries the publisher key: the agent took the release only
  // once the signature and the setup's digest were checked.
  const std::string log = kv::ReadFileText(log_);
  for (const char* verified : {"Verified kolvar.info: the signature matches the publisher key",
                               "Verified setup-kolvar-2.exe: the size and SHA-256 match the "
                               "signed information"})
    EXPECT_NE(log.find(verified), std::string::npos) << verified << "\n" << log;

  // The agent ends after the requested cycle and its copy goes.
  EXPECT_TRUE(WaitProcessEnd(agent, 60000)) << "the agent still runs";
  EXPECT_TRUE(kv::WaitPathGone(target_ + L"\\X_kolvar-update.exe", 60000));

  // The next logon's agent: release 2 is not offered again (it was offered
  // with this stamp just now, and the re-ask time has not passed).
  const DWORD next = StartAgent(L"");
  ASSERT_NE(next, 0u);
  const size_t from = kv::ReadFileText(log_).size();
  StartAgent(L"/TEST=5");
  EXPECT_TRUE(WaitLogLine(log_, "GetOkToPerformAU = 2 - Too early for retesting", 60000, from))
      << kv::ReadFileText(log_);
  EXPECT_EQ(WaitWindowProcess(kAgentClass, 0, 1000), next);
}

// The agent of a logon finds release 2 at its first due check, asks before
// installing, updates and restarts the calculator, and hands over: about
// 10 s later a fresh agent runs from a new copy that the old one's
// self-deletion left alone.
TEST_F(UpdateScenario, TheLogonAgentUpdatesAndHandsOver) {
  InstallAndStart();
  ASSERT_TRUE(Publish(fixture_ + L"\\release-2", location_));
  const DWORD agent = StartAgent(L"");
  ASSERT_NE(agent, 0u);
  ASSERT_TRUE(AnswerYes(agent, 120000)) << "no install question" << kv::ReadFileText(log_);
  EXPECT_TRUE(calc_.WaitExit(180000)) << "the calculator was not closed for the update";
  ASSERT_TRUE(AnswerYes(agent, 240000)) << "no restart question" << kv::ReadFileText(log_);
  EXPECT_NE(WaitWindowProcess(L"TForm1", 0, 60000), 0u) << "the calculator was not restarted";
  EXPECT_EQ(FileVersion(target_ + L"\\kolvar.exe"), L"1.0.0.2");

  EXPECT_TRUE(WaitProcessEnd(agent, 60000)) << "the old agent still runs";
  const DWORD fresh = WaitWindowProcess(kAgentClass, agent, 60000);
  ASSERT_NE(fresh, 0u) << "no fresh agent after the update" << kv::ReadFileText(log_);
  kv::Settle(3000);  // the old copy's self-deletion batch has run by now
  EXPECT_TRUE(Exists(target_ + L"\\X_kolvar-update.exe")) << "the new copy was deleted";
  EXPECT_EQ(WaitWindowProcess(kAgentClass, 0, 1000), fresh) << "the fresh agent ended";
}

// An announcement: the agent shows the inform dialog with its text and
// button, installs nothing, and counts as announced only once shown.
TEST_F(UpdateScenario, AnAnnouncementIsShownAndMarkedOnlyOnceShown) {
  InstallAndStart();
  ASSERT_TRUE(Publish(fixture_ + L"\\inform-2", location_));
  const DWORD agent = StartAgent(L"/TEST=5");
  ASSERT_NE(agent, 0u);
  HWND dialog = kv::WaitWindow(L"ZRichEditBox", nullptr, agent, 120000);
  ASSERT_NE(dialog, nullptr) << kv::ReadFileText(log_);
  // Its text and button are made just after the window.
  for (int i = 0; i < 100 && !FindWindowExW(dialog, nullptr, L"Button", nullptr); ++i)
    kv::Settle(100);
  // The publisher's text, as written (the dialog shows it unchanged).
  EXPECT_EQ(kv::Text(FindWindowExW(dialog, nullptr, L"RichEdit20W", nullptr)),
            L"<B>Kolvar 2</B> is out.");
  EXPECT_NE(FindWindowExW(dialog, nullptr, L"Button", nullptr), nullptr) << "no button";
  // While it is shown the release is not yet marked.
  EXPECT_EQ(IniValue(target_ + L"\\kolvar.original", "OriginalSetup", "VersionOriginal"), "1");
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  ASSERT_TRUE(kv::WaitGone(dialog, 30000));
  EXPECT_TRUE(WaitLogLine(log_, "PerformAutoInform() - END TRUE", 30000)) << kv::ReadFileText(log_);
  EXPECT_EQ(IniValue(target_ + L"\\kolvar.original", "OriginalSetup", "VersionOriginal"), "2");
  EXPECT_EQ(FileVersion(target_ + L"\\kolvar.exe"), L"1.0.0.1") << "an announcement installed";
  EXPECT_TRUE(calc_.Running());
}

// A failed check: offline, a 404 page for the information file, and an
// information file whose setup is missing: nothing changes, the calculator
// keeps running, and the log says why.
TEST_F(UpdateScenario, AFailedCheckChangesNothing) {
  const struct {
    const char* what;
    const wchar_t* setup;
    bool publishInfoOnly;  // publish the information file without its setup
    const char* logged;
  } cases[] = {
      {"offline", L"setup-kolvar-1-offline.exe", false,
       "GetOkToPerformAU = 0 - Error downloading .INFO file"},
      {"404 page", L"setup-kolvar-1.exe", false,
       "GetOkToPerformAU = 0 - Error downloading .INFO file"},
      {"setup missing", L"setup-kolvar-1.exe", true, "GetOkToPerformAU = 5 - Download file size error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstallAndStart(c.setup);
    if (c.publishInfoOnly) {
      for (const wchar_t* f : {L"kolvar.info.sig", L"kolvar.info"})
        ASSERT_TRUE(CopyFileW((fixture_ + L"\\release-2\\" + f).c_str(),
                              (location_ + L"\\" + f).c_str(), FALSE));
    }
    const DWORD agent = StartAgent(L"/TEST=5");
    ASSERT_NE(agent, 0u);
    EXPECT_TRUE(WaitLogLine(log_, c.logged, 120000)) << kv::ReadFileText(log_);
    // The forwarded stop countdown ends the agent after its check.
    EXPECT_TRUE(WaitProcessEnd(agent, 60000));
    ExpectRelease1Untouched();
    EXPECT_FALSE(Exists(target_ + L"\\setup-kolvar-2.exe"));
    TearDown();
  }
}

// An update that fails on the user's machine: a file of the calculator held
// open without sharing by another program, or a drive without room for
// release 2. Release 1 stays whole (VersionOriginal 1) and runs again; the
// agent logs the engine's exit code and the file it named and tells the
// user who asked, in its own (Russian) texts. The same release is not
// offered again before its time; republished with a new stamp, the next
// check installs it whole once the file is free or there is room.
// (Runs under the Russian code page, as update_failed_e2e: the agent's
// Russian texts go through the ANSI interface.)
TEST_F(UpdateScenario, AFailedUpdateKeepsRelease1UntilTheReleaseIsRepublished) {
  const struct {
    const char* what;
    bool diskFull;
    const char* shot;
  } cases[] = {{"held file", false, "update-failed-held-file"},
               {"disk full", true, "update-failed-disk-full"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring filler = L"S:\\filler.bin";
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.diskFull) {
      if (!Exists(L"S:\\")) {
        ADD_FAILURE() << "no small S: drive (scripts/small-drive needs root)";
        continue;
      }
      target_ = L"S:\\Kolvar";
      log_ = target_ + L"\\X_kolvar-update.log";
    }
    InstallAndStart();
    ASSERT_TRUE(Publish(fixture_ + L"\\release-2", location_));
    std::wstring named;
    if (c.diskFull) {
      // Room for the downloaded setup (under 1 MiB), not for release 2.
      ULARGE_INTEGER free{};
      ASSERT_TRUE(GetDiskFreeSpaceExW(L"S:\\", &free, nullptr, nullptr));
      ASSERT_GT(free.QuadPart, 1800000ull);
      ASSERT_TRUE(kv::WriteFileText(filler, std::string(free.QuadPart - 1800000, '\0')));
      named = target_ + L": ";
    } else {
      named = target_ + L"\\help.chm: ";
      held = CreateFileW((target_ + L"\\help.chm").c_str(), GENERIC_READ, 0, nullptr,
                         OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }

    // The user's check: the question before it, the calculator closed, the
    // setup failing, and the agent saying so.
    DWORD agent = StartAgent(L"/TEST=2");
    ASSERT_NE(agent, 0u);
    ASSERT_TRUE(AnswerYes(agent, 60000)) << "no question before the check";
    EXPECT_TRUE(calc_.WaitExit(180000)) << "the calculator was not closed for the update";
    HWND box = kv::WaitWindow(L"ZMsgBox", nullptr, agent, 240000);
    ASSERT_NE(box, nullptr) << "the user was not told" << kv::ReadFileText(log_);
    kv::Settle(1500);  // the box draws its buttons after it is shown
    kv::Screenshot(c.shot);
    const std::wstring told = kv::Text(FindWindowExW(box, nullptr, L"RichEdit20W", nullptr));
    EXPECT_NE(told.find(L"\u0423\u0441\u0442\u0430\u043d\u043e\u0432\u0438\u0442\u044c "
                        L"\u043d\u043e\u0432\u0443\u044e \u0432\u0435\u0440\u0441\u0438\u044e "
                        L"\u043d\u0435 \u0443\u0434\u0430\u043b\u043e\u0441\u044c"),
              std::wstring::npos)
        << Narrow(told);
    EXPECT_NE(told.find(named), std::wstring::npos) << Narrow(told);
    ASSERT_TRUE(AnswerYes(agent, 1000));
    EXPECT_TRUE(WaitLogLine(log_, "Setup exit code 2. Failed: " + Narrow(named), 30000))
        << kv::ReadFileText(log_);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    DeleteFileW(filler.c_str());
    EXPECT_TRUE(WaitProcessEnd(agent, 60000));

    // Release 1 is whole and runs again (the agent restarted it).
    EXPECT_EQ(FileVersion(target_ + L"\\kolvar.exe"), L"1.0.0.1");
    EXPECT_EQ(IniValue(target_ + L"\\kolvar.original", "OriginalSetup", "VersionOriginal"), "1");
    for (const wchar_t* left : {L"install.journal", L"help.chm.backup", L"kolvar.exe.staged"})
      EXPECT_FALSE(Exists(target_ + L"\\" + left)) << Narrow(left);
    const DWORD again = WaitWindowProcess(L"TForm1", 0, 60000);
    EXPECT_NE(again, 0u) << "release 1 does not run";

    // Not offered again with the same stamp before the re-ask time.
    size_t from = kv::ReadFileText(log_).size();
    agent = StartAgent(L"/TEST=5");
    EXPECT_TRUE(WaitLogLine(log_, "GetOkToPerformAU = 2 - Too early for retesting", 60000, from))
        << kv::ReadFileText(log_);
    EXPECT_TRUE(WaitProcessEnd(agent, 60000));

    // Republished with a new stamp: the next check installs release 2 whole.
    ASSERT_TRUE(Publish(fixture_ + L"\\release-2-stamp", location_));
    agent = StartAgent(L"/TEST=5");
    ASSERT_NE(agent, 0u);
    ASSERT_TRUE(AnswerYes(agent, 120000)) << "no install question" << kv::ReadFileText(log_);
    ASSERT_TRUE(AnswerYes(agent, 240000)) << "no restart question" << kv::ReadFileText(log_);
    EXPECT_EQ(FileVersion(target_ + L"\\kolvar.exe"), L"1.0.0.2");
    EXPECT_EQ(IniValue(target_ + L"\\kolvar.original", "OriginalSetup", "VersionOriginal"), "2");
    EXPECT_NE(WaitWindowProcess(L"TForm1", again, 60000), 0u) << "release 2 does not run";
    TearDown();
  }
}

// A No to the install question: installs nothing; the question
// comes back at the next due check (made due here by setting back the times
// of the last check and the last offer, as a day passing would).
TEST_F(UpdateScenario, ANoToTheInstallQuestionComesBackAtTheNextDueCheck) {
  InstallAndStart();
  ASSERT_TRUE(Publish(fixture_ + L"\\release-2", location_));
  // No request: the agent's own first check, due at once after an install.
  const DWORD agent = StartAgent(L"");
  ASSERT_NE(agent, 0u);
  size_t from = 0;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    HWND box = kv::WaitWindow(L"ZMsgBox", nullptr, agent, 180000);
    ASSERT_NE(box, nullptr) << "no install question" << kv::ReadFileText(log_);
    HWND yes = FindWindowExW(box, nullptr, L"Button", nullptr);
    HWND no = yes ? FindWindowExW(box, yes, L"Button", nullptr) : nullptr;
    ASSERT_NE(no, nullptr);
    kv::Click(no);
    ASSERT_TRUE(kv::WaitGone(box, 10000));
    ASSERT_TRUE(WaitLogLine(log_, "PerformAutoUpdate() - END    Result=FALSE", 30000, from));
    kv::Settle(1500);
    ExpectRelease1Untouched();
    // A day later: the last check and the last offer set back.
    from = kv::ReadFileText(log_).size();
    EXPECT_EQ(AgentCommand(agent, 14, 0), 0);
    EXPECT_EQ(AgentCommand(agent, 15, 0), 0);
  }
}

}  // namespace
