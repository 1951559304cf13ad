// The update cycle walked in memory: settings in a memory store, a host that
// records what the agent shows and does, and scripted answers.
#include "StubAU.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "AUCommands.h"
#include "Utils.h"

namespace {

struct FakeServices : AUServices {
  bool testMode = false;
  bool connected = true;
  int64_t localSize = -1;
  bool answer = true;
  std::vector<std::string> questions;
  bool TestMode(bool) override { return testMode; }
  std::string TestModeURL() override { return "\\\\test\\share"; }
  int64_t LocalFileSize(const std::string&) override { return localSize; }
  bool InternetConnected() override { return connected; }
  int64_t HttpFileSize(const std::string&) override { return -1; }
  bool AskYesNo(const std::string& text, const std::string&, int, const std::string&) override {
    questions.push_back(text);
    return answer;
  }
  void Log(const std::string&) override {}
  uint32_t ProcessId() override { return 42; }
};

struct FakeHost : AUCycleHost {
  MemoryIniStore* store = nullptr;
  std::string infoPath;
  std::map<std::string, std::string> infoKeys;  // written into the info file on a fetch
  bool infoFetch = true, updateFetch = true, setupResult = true;
  std::string downloadError, netError;
  bool connected = true, developer = false;
  bool running = false;         // the program at the RunningProcess path
  bool closesOnRequest = true;  // it ends when asked
  std::vector<bool> confirmAnswers;
  std::vector<std::string> events, boxes, traces, logs;

  bool DownloadFileAU(const std::string&, const std::string& name, int kind,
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
  void PerformAutoInform() override { events.push_back("inform"); }
  void Notify(int code, int32_t detail) override {
    events.push_back("notify " + IntText(code) + " " + IntText(detail));
  }
  void SetMessageFont(const std::string&, int, int) override {}
  void Trace(const std::string& text, bool) override { traces.push_back(text); }
  void Log(const std::string& text) override { logs.push_back(text); }
  void PostQuit() override { events.push_back("quit"); }
  void Pause(int) override {}
  void HideMainWindow() override {}
  void PostDestroyMainWindow() override { events.push_back("destroy"); }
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
  bool InternetConnected(std::string& error) override {
    error = netError;
    return connected;
  }
  bool DeveloperMode() override { return developer; }
  std::string ExpandPath(const std::string& path, const std::string&, const std::string&,
                         const std::string&) override {
    return ReplaceAll(path, "<InstallDir>", "C:\\Apps\\K");
  }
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
  bool RunUpdateSetup(const std::string& file, const std::string& agent, bool foreground,
                      const std::string& extra) override {
    events.push_back("setup " + file + " " + agent + " " + BoolText(foreground) + " " + extra);
    return setupResult;
  }
  void RemoveFile(const std::string& path) override { events.push_back("delete " + path); }
  void StartProgram(const std::string& cmd, bool shown) override {
    events.push_back("start " + cmd + (shown ? " shown" : " hidden"));
  }
  std::string AgentFolder() override { return "C:\\Agent\\"; }
  std::string AgentFileName() override { return "agent.exe"; }
  std::string UpdateURL() override { return "http://127.0.0.1/upd"; }
  uint32_t ProcessId() override { return 42; }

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
  FakeServices services;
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
    host.infoKeys = {{"VersionNew", "2"},
                     {"DownloadURL_UPDATE", "http://127.0.0.1/upd"},
                     {"NameOfUpdateFile", "new-setup.exe"},
                     {"SizeOfUpdateFile", "1000"},
                     {"ProgramName", "Kolvar"},
                     {"RunningProcess", "<InstallDir>\\kolvar.exe"},
                     {"ShutDownMethod", "Using WM_CLOSE"},
                     {"Stamp", "5"}};  // a new release: not offered before
    services.localSize = 1000;
  }
  void Original(const char* key, const char* value) {
    store.WriteString(settings.OriginalFilePath(), "OriginalSetup", key, value);
  }
  void Tick() { RunAgentTick(tick, state, settings, transients, services, host); }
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
  ASSERT_EQ(services.questions.size(), 1u) << "the pre-check question";
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "error 0 No connection<P><P>The network is down");
  EXPECT_EQ(state.ManualCheck, 0);
  EXPECT_NE(store.Raw(settings.OriginalFilePath(), "OriginalSetup", "ProbeSecondsLast"), "");
}

TEST_F(StubAUTest, ManualCheckWithNothingNewShowsTheReasonToDevelopers) {
  ManualCheck();
  host.infoKeys["VersionNew"] = "1";  // not higher
  host.developer = true;
  Tick();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "notice 1 Nothing new<P><P>(3 - " + AUReasonText(3) + ")   ");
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
    RunAgentTick(t, st, settings, transients, services, h);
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
