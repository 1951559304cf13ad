// The update cycle walked in memory: settings in a memory store, a host that
// records what the agent shows and does, and scripted answers.
#include "StubAU.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "AUCommands.h"
#include "AgentFakes.h"
#include "InetHTTP.h"
#include "MemoryFiles.h"
#include "Process.h"
#include "ShellDir.h"
#include "UserInterface.h"
#include "Utils.h"

namespace {

// No machine behind the directory macros: every value is empty, paths are
// taken as they are.
struct NoDirs : DirValueProvider {
  std::string LoggedUserName() override { return ""; }
  std::string RegisteredOwner() override { return ""; }
  std::string RegisteredOrganization() override { return ""; }
  std::string ComputerName() override { return ""; }
  std::string UserDomainName() override { return ""; }
  std::string WindowsDir() override { return ""; }
  std::string SystemDir() override { return ""; }
  std::string TempDir() override { return ""; }
  std::string ExePath() override { return ""; }
  std::string CommandLine() override { return ""; }
  std::string RegValue(const std::string&, const std::string&) override { return ""; }
  bool DirExists(const std::string&) override { return false; }
  bool ShellFolder(int, bool, std::string&) override { return false; }
  std::string FullPath(const std::string& path) override { return path; }
  std::string MonthName(int) override { return ""; }
  char DateSeparator() override { return '/'; }
  char TimeSeparator() override { return ':'; }
};

// The agent's world: its downloads scripted, the program it replaces, the
// setup run, its window and the boxes recorded in order.
struct FakeHost : TNoUserInterface,
                  TMemoryFileSystem,
                  TNetwork,
                  TProcesses,
                  TAgentWindow,
                  TAgentDownloads,
                  TSetupRunner {
  MemoryIniStore* store = nullptr;
  std::string infoPath;
  std::map<std::string, std::string> infoKeys;  // written into the info file on a fetch
  bool infoFetch = true, updateFetch = true, setupResult = true;
  std::string downloadError, netError;
  bool connected = true;
  int64_t localSize = 1000;     // every file in a download folder
  bool running = false;         // the program at the RunningProcess path
  bool closesOnRequest = true;  // it ends when asked
  std::vector<bool> confirmAnswers;
  std::vector<std::string> events, boxes;
  NoDirs dirs;

  // ---- the downloads
  bool DownloadFile(const std::string&, const std::string& name, int kind,
                    std::string& error) override {
    events.push_back("download " + IntText(kind) + " " + name);
    if (kind == 1) {
      if (!infoFetch) {
        error = downloadError;
        return false;
      }
      for (auto& k : infoKeys) store->WriteString(infoPath, "NewSetup", k.first, k.second);
      return true;
    }
    return updateFetch;
  }
  void AutoInform() override { events.push_back("inform"); }
  // ---- the window
  void Notify(int code, int32_t detail) override {
    events.push_back("notify " + IntText(code) + " " + IntText(detail));
  }
  void PostQuit() override { events.push_back("quit"); }
  void PostDestroy() override { events.push_back("destroy"); }
  // ---- the boxes; every yes/no question, the pre-check one too, is answered
  // from the script (yes when it runs out)
  void ErrorBox(int owner, const std::string& text, const std::string&, int,
                const std::string&) override {
    boxes.push_back("error " + IntText(owner) + " " + text);
  }
  void AttentionBox(int owner, const std::string& text, const std::string&, int,
                    const std::string&) override {
    boxes.push_back("notice " + IntText(owner) + " " + text);
    if (closesOnRequest) running = false;  // the user closes the program
  }
  bool ConfirmYesNo(int owner, const std::string& text, const std::string&, int,
                    const std::string&) override {
    boxes.push_back("question " + IntText(owner) + " " + text);
    bool a = confirmAnswers.empty() ? true : confirmAnswers.front();
    if (!confirmAnswers.empty()) confirmAnswers.erase(confirmAnswers.begin());
    return a;
  }
  // ---- files and network: the sizes the decision asks for
  int64_t FileSize(const std::string&) override { return localSize; }
  void RemoveFile(const std::string& path) override { events.push_back("delete " + path); }
  bool InternetConnected(std::string& error) override {
    error = netError;
    return connected;
  }
  int64_t HttpFileSize(const std::string&) override { return -1; }
  void Download(const std::string&, const std::string&, std::string&, const TProgress&,
                std::string& error) override {
    error = "the cycle downloads through its downloads";
  }
  void SetAbort(bool) override {}
  bool AbortRequested() override { return false; }
  // ---- the program it replaces
  bool IsProgramRunning(const std::string&) override { return running; }
  void CloseProgram(const std::string&) override {
    events.push_back("close");
    if (closesOnRequest) running = false;
  }
  void QuitProgram(const std::string&) override { events.push_back("quit-program"); }
  void TerminateProgram(const std::string&) override {
    events.push_back("terminate");
    running = false;
  }
  void WaitProgramExit(const std::string&) override { events.push_back("wait"); }
  bool StartProgram(const std::string& cmd, bool shown) override {
    events.push_back("start " + cmd + (shown ? " shown" : " hidden"));
    return true;
  }
  // ---- the setup run
  bool RunSetup(const std::string& file, const std::string& agent, bool foreground,
                const std::string& extra) override {
    events.push_back("setup " + file + " " + agent + " " + BoolText(foreground) + " " + extra);
    return setupResult;
  }

  TCycleRoles Roles() {
    return TCycleRoles{*this, *this, *this, *this, dirs, *this, *this, *this,
                       "C:\\Agent\\", "agent.exe", "http://127.0.0.1/upd"};
  }

  bool Has(const std::string& prefix) const {
    for (const auto& e : events)
      if (e.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }
};

class StubAUTest : public ::testing::Test {
 protected:
  MemoryIniStore store;
  TransientSettings transients;
  AgentSettings settings{"C:\\Agent\\", "app.setup.info", "app.original", store, transients};
  AUState state;
  AUTickState tick;
  FakeTestMode testMode;
  LogCapture log;
  FakeHost host;

  void SetUp() override {
    JustDownloadInfoRequested() = false;
    host.store = &store;
    host.infoPath = settings.InfoFilePath();
    Original("VersionOriginal", "1");
    Original("ProbeSecondsInterval", "86400");
    store.WriteString(settings.OriginalFilePath(), "AutoUpdate", "s2", "No connection");
    store.WriteString(settings.OriginalFilePath(), "AutoUpdate", "s21", "Nothing new");
    store.WriteString(settings.OriginalFilePath(), "AutoUpdate", "s16", "PROG_NAME updated");
    store.WriteString(settings.OriginalFilePath(), "AutoUpdate", "s17", " Restart?");
    store.WriteString(settings.OriginalFilePath(), "Directories", "TargetDir", "C:\\Apps\\K");
    host.infoKeys = {{"VersionNew", "2"},
                     {"DownloadURL_UPDATE", "http://127.0.0.1/upd"},
                     {"NameOfUpdateFile", "new-setup.exe"},
                     {"SizeOfUpdateFile", "1000"},
                     {"ProgramName", "Kolvar"},
                     {"RunningProcess", "<InstallDir>\\kolvar.exe"},
                     {"ShutDownMethod", "Using WM_CLOSE"},
                     {"Stamp", "5"}};  // a new release: not offered before
  }
  void TearDown() override {
    SetEnvReader(nullptr);
    ResetDeveloperMode();
    ResetDirMacroState();
  }
  void Original(const char* key, const char* value) {
    store.WriteString(settings.OriginalFilePath(), "OriginalSetup", key, value);
  }
  void Tick() {
    TCycleRoles roles = host.Roles();
    RunAgentTick(tick, state, settings, transients, roles);
  }
  void ManualCheck() {
    state.ForcedCheck = true;
    state.ManualCheck = 2;
    tick.TimerCount = 1;
  }
};

TEST_F(StubAUTest, NoTicksCountBeforeTheStartDelay) {
  Tick();
  Tick();
  EXPECT_EQ(tick.TimerCount, -1);
  EXPECT_FALSE(host.Has("download"));
  Tick();
  Tick();  // count 1: the first check is due (never checked before)
  EXPECT_TRUE(host.Has("download 1"));
}

TEST_F(StubAUTest, StopCountdownEndsTheAgentAtTheThirdTick) {
  tick.StopCountdown = 2;
  Tick();
  Tick();
  EXPECT_FALSE(host.Has("quit"));
  Tick();
  EXPECT_TRUE(host.Has("quit"));
  EXPECT_EQ(tick.StopCountdown, -1);
}

TEST_F(StubAUTest, ManualCheckOfflineTellsWhy) {
  ManualCheck();
  host.infoFetch = false;
  host.connected = false;
  host.netError = "The network is down";
  Tick();
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[0].rfind("question 1 ", 0), 0u) << "the pre-check question";
  EXPECT_EQ(host.boxes[1], "error 0 No connection<P><P>The network is down");
  EXPECT_EQ(state.ManualCheck, 0);
  EXPECT_NE(store.Raw(settings.OriginalFilePath(), "OriginalSetup", "ProbeSecondsLast"), "");
}

TEST_F(StubAUTest, ManualCheckWithNothingNewShowsTheReasonToDevelopers) {
  ManualCheck();
  host.infoKeys["VersionNew"] = "1";  // not higher
  SetEnvReader(
      [](const char* name) -> const char* { return std::string(name) == "DVX" ? "746" : nullptr; });
  ResetDeveloperMode();
  Tick();
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[0].rfind("question 1 ", 0), 0u) << "the pre-check question";
  EXPECT_EQ(host.boxes[1], "notice 1 Nothing new<P><P>(3 - " + AUReasonText(3) + ")   ");
}

TEST_F(StubAUTest, UpdateClosesRunsAndRestartsTheProgram) {
  host.infoKeys["RestartProcess"] = "1";
  host.running = true;
  Tick();
  Tick();
  Tick();
  Tick();
  EXPECT_TRUE(host.Has("close"));
  EXPECT_TRUE(host.Has("setup C:\\Agent\\new-setup.exe agent.exe TRUE "
                       "/OriginalInfoFile=\"C:\\Agent\\app.setup.info\""));
  EXPECT_TRUE(host.Has("delete C:\\Agent\\new-setup.exe"));
  // InformFinish off, no manual check: restarted without asking.
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(host.Has("start \"C:\\Apps\\K\\kolvar.exe\" shown"));
  EXPECT_EQ(settings.VersionOriginal(), 2);
  // Then the agent hands over to a fresh one through the plain agent.
  EXPECT_TRUE(host.Has("start \"C:\\Agent\\agent.exe\" /_ZZ=99 /WAIT=10 /TRANSIENT=|255|"));
  EXPECT_TRUE(host.Has("destroy"));
  const std::vector<std::string> order = {"notify 41 1", "notify 41 2", "notify 42 1",
                                          "notify 42 2"};
  size_t at = 0;
  for (const auto& e : host.events)
    if (at < order.size() && e == order[at]) ++at;
  EXPECT_EQ(at, order.size());
}

TEST_F(StubAUTest, NoRestartForAProgramThatWasNotRunning) {
  host.infoKeys["RestartProcess"] = "1";
  host.infoKeys["InformFinish"] = "1";
  host.running = false;
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_FALSE(host.Has("start \"C:\\Apps"));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "notice 1 Kolvar updated");  // a notice, not the restart question
}

TEST_F(StubAUTest, FailedSetupKeepsTheVersionButRestartsTheProgram) {
  host.infoKeys["RestartProcess"] = "1";
  host.setupResult = false;
  host.running = true;
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(settings.VersionOriginal(), 1);
  EXPECT_TRUE(host.Has("delete C:\\Agent\\new-setup.exe"));
  EXPECT_TRUE(host.Has("start \"C:\\Apps\\K\\kolvar.exe\" shown"));
  EXPECT_FALSE(host.Has("destroy"));
}

TEST_F(StubAUTest, ShutDownMethodsMatchExactly) {
  const struct {
    const char* method;
    const char* action;  // expected action, or "" for none
    bool waits;
  } cases[] = {
      {"Using WM_CLOSE", "close", true},        {"using wm_close", "", true},
      {"Using WM_QUIT", "quit-program", true},  {"Using Terminate Process", "terminate", true},
      {"Don't Shut Down", "", false},           {"", "", true},
  };
  for (const auto& c : cases) {
    FakeHost h;
    h.store = &store;
    h.infoPath = settings.InfoFilePath();
    h.infoKeys = host.infoKeys;
    h.infoKeys["ShutDownMethod"] = c.method;
    h.running = true;
    Original("Stamp", "0");
    Original("VersionOriginal", "1");
    AUState st;
    st.ForcedCheck = true;
    AUTickState t;
    t.TimerCount = 1;
    TCycleRoles roles = h.Roles();
    RunAgentTick(t, st, settings, transients, roles);
    for (const char* a : {"close", "quit-program", "terminate"})
      EXPECT_EQ(h.Has(a), std::string(c.action) == a) << c.method << " / " << a;
    EXPECT_EQ(h.Has("wait"), c.waits) << c.method;
  }
}

TEST_F(StubAUTest, JustDownloadInfoFileDoesNothingElse) {
  JustDownloadInfoRequested() = true;
  tick.TimerCount = 5;
  Tick();
  EXPECT_EQ(host.events, (std::vector<std::string>{"notify 40 1",
                                                   "download 1 C:\\Agent\\app.setup.info",
                                                   "notify 40 2"}));
  EXPECT_EQ(tick.TimerCount, 5);
  EXPECT_FALSE(JustDownloadInfoRequested());
}

}  // namespace
