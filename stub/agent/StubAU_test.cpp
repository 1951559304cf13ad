// The update cycle walked in memory: settings in a memory store, a host that
// records what the agent shows and does, and scripted answers.
#include "StubAU.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "AUCommands.h"
#include "AgentFakes.h"
#include "GFileInfo.h"
#include "InetHTTP.h"
#include "MemoryFiles.h"
#include "PackFixtures.h"
#include "PackFormat.h"
#include "Process.h"
#include "ShellDir.h"
#include "UserInterface.h"
#include "Clock.h"
#include "PathsAndArgs.h"
#include "Text.h"

namespace stub {

namespace {

const char kToken[] = "GOOD";
const char kUpdateURL[] = "http://127.0.0.1/upd";
const char kInfoName[] = "app.setup.info";
// What the agent fetches from its server.
const std::string kInfoDownload = std::string("download ") + kUpdateURL + "/" + kInfoName;
const std::string kUpdateDownload = std::string("download ") + kUpdateURL + "/new-setup.exe";

// The agent's own package: its token, its agent file name and its
// information source.
const TGFileInfo& AgentPackage() {
  static const std::string bytes =
      packfix::PackageWithToken(kToken, kInfoName, kUpdateURL, "agent.exe");
  static const TGFileInfo own{TMemorySource(bytes)};
  return own;
}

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

// The agent's world: its server (the information file, a setup and an
// inform file carrying the agent's token), the program it replaces, the
// setup run, its window and the boxes recorded in order.
struct FakeHost : TNoUserInterface,
                  TMemoryFileSystem,
                  TNetwork,
                  TProcesses,
                  TAgentWindow,
                  TSetupRunner {
  MemoryIniStore* store = nullptr;
  std::string infoPath;
  std::map<std::string, std::string> infoKeys;  // the information file's, written on its arrival
  std::string originalPath;
  std::map<std::string, std::string> originalAfterSetup;  // [UnInstall] keys the setup writes
  bool infoFetch = true, updateFetch = true, setupResult = true;
  bool infoEmpty = false;  // without infoFetch: the server answers with nothing, no error
  std::string netError;
  bool connected = true;
  int64_t localSize = 1000;     // the size the server announces for every file
  std::string locked;           // a file that stays when it is removed
  bool running = false;         // the program at the RunningProcess path
  bool closesOnRequest = true;  // it ends when asked
  int noticesIgnored = 0;       // close notices the user dismisses before closing it
  std::vector<bool> confirmAnswers;
  std::vector<std::string> events, boxes;
  NoDirs dirs;

  // ---- the server: every location by its file name
  TResult Download(const std::string& url, const std::string& target, std::string& content,
                   const TProgress&, uint64_t) override {
    events.push_back("download " + url);
    const std::string name = FileNamePart(url);
    std::string body;
    if (name == kInfoName) {
      if (infoFetch) body = "[NewSetup]\r\n";
    } else if (name.find(".inform") != std::string::npos) {
      body = "x|" + EncodeToken(kToken, 7) + "|a|b|news";
    } else if (updateFetch) {
      static const std::string setup = packfix::PackageWithToken(kToken, kInfoName);
      body = setup;
    }
    if (body.empty() && !(infoEmpty && name == kInfoName))
      return TResult::Fail(name + " --- Error downloading file");
    if (target.empty())
      content = body;
    else
      files[target] = body;
    return TResult::Ok();
  }
  // The information file's keys come into the settings as it arrives.
  bool WriteFile(const std::string& path, const std::string& data, uint32_t date,
                 bool append) override {
    if (path == infoPath && !data.empty())
      for (auto& k : infoKeys) store->WriteString(infoPath, "NewSetup", k.first, k.second);
    return TMemoryFileSystem::WriteFile(path, data, date, append);
  }
  bool ShowInform(const std::string&, const std::string&, const std::string& text,
                  const std::string&, int, int, const std::string&, int, int) override {
    events.push_back("inform " + text);
    return true;
  }
  // ---- the font of the boxes
  void SetMessageFont(const std::string& face, int points, int charset) override {
    events.push_back("font " + face + " " + IntText(points) + " " + IntText(charset));
  }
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
    if (noticesIgnored > 0)
      --noticesIgnored;
    else if (closesOnRequest)
      running = false;  // the user closes the program
  }
  bool ConfirmYesNo(int owner, const std::string& text, const std::string&, int,
                    const std::string&) override {
    boxes.push_back("question " + IntText(owner) + " " + text);
    bool a = confirmAnswers.empty() ? true : confirmAnswers.front();
    if (!confirmAnswers.empty()) confirmAnswers.erase(confirmAnswers.begin());
    return a;
  }
  // ---- files and network: what goes, the connection, the sizes the decision asks for
  void RemoveFile(const std::string& path) override {
    events.push_back("delete " + path);
    if (path != locked) TMemoryFileSystem::RemoveFile(path);
  }
  TResult InternetConnected() override {
    return connected ? TResult::Ok() : TResult::Fail(netError);
  }
  int64_t HttpFileSize(const std::string&) override { return localSize; }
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
  // The cycle starts no engine itself: its setup runner does.
  stub::TResultOf<std::unique_ptr<TStartedProgram>> StartWatched(const std::string&,
                                                                 bool) override {
    return stub::TResult::Fail("not the cycle's");
  }
  void WaitWindowGone(const std::string&) override {}
  void PutAtom(const std::string&) override {}
  bool TakeAtom(const std::string&) override { return false; }
  // ---- the setup run
  bool RunSetup(const std::string& file, const std::string& agent, bool foreground,
                const std::string& extra) override {
    events.push_back("setup " + file + " " + agent + " " + BoolText(foreground) + " " + extra);
    // The engine writes the .original file of the new release.
    for (auto& k : originalAfterSetup)
      store->WriteString(originalPath, "UnInstall", k.first, k.second);
    return setupResult;
  }
  int ExitCode() const override { return setupResult ? 0 : 2; }

  TCycleRoles Roles() {
    return TCycleRoles{*this, *this, *this,          *this,   dirs,
                       *this, *this, AgentPackage(), nullptr, "C:\\Agent\\"};
  }

  bool Has(const std::string& prefix) const {
    for (const auto& e : events)
      if (e.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }
};

// A settings store that notes every key read ("section key").
struct RecordingIniStore : IniStore {
  explicit RecordingIniStore(IniStore& inner) : inner(inner) {}
  std::string ReadString(const std::string& file, const std::string& section,
                         const std::string& key, const std::string& def) override {
    reads.push_back(section + " " + key);
    return inner.ReadString(file, section, key, def);
  }
  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override {
    return inner.WriteString(file, section, key, value);
  }
  IniStore& inner;
  std::vector<std::string> reads;
};

class StubAUTest : public ::testing::Test {
 protected:
  MemoryIniStore store;
  TAgentRuntime agent;
  TransientSettings& transients = agent.transients;
  AUState& state = agent.state;
  AUTickState& tick = agent.tick;
  AgentSettings settings{"C:\\Agent\\", "app.setup.info", "app.original", store, transients};
  FakeTestMode testMode;
  LogCapture log;
  FakeHost host;

  void SetUp() override {
    agent.testMode = testMode;
    host.store = &store;
    host.infoPath = settings.InfoFilePath();
    host.originalPath = settings.OriginalFilePath();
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
    RunAgentTick(agent, settings, roles);
  }
  void ManualCheck() {
    state.ForcedCheck = true;
    state.ManualCheck = 2;
    tick.TimerCount = 1;
  }
  // One forced check while release 1 is installed: the update runs its setup.
  void UpdateFromRelease1() {
    Original("Stamp", "0");
    Original("VersionOriginal", "1");
    state.ForcedCheck = true;
    tick.TimerCount = 1;
    Tick();
  }
};

TEST_F(StubAUTest, NoTicksCountBeforeTheStartDelay) {
  Tick();
  Tick();
  EXPECT_EQ(tick.TimerCount, -1);
  EXPECT_FALSE(host.Has("download"));
  Tick();
  Tick();  // count 1: the first check is due (never checked before)
  EXPECT_TRUE(host.Has(kInfoDownload));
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

// The agent waits through nearly every tick of its life: such a tick reads
// the due time and nothing else, shows nothing and traces nothing.
TEST_F(StubAUTest, AWaitingTickReadsOnlyTheDueTime) {
  Original("ProbeSecondsLast", IntText(NowSeconds()).c_str());  // checked just now
  RecordingIniStore recording(store);
  AgentSettings watched{"C:\\Agent\\", "app.setup.info", "app.original", recording, transients};
  tick.TimerCount = 5;
  TCycleRoles roles = host.Roles();
  RunAgentTick(agent, watched, roles);
  EXPECT_EQ(recording.reads, (std::vector<std::string>{"OriginalSetup ProbeSecondsInterval",
                                                       "OriginalSetup ProbeSecondsLast"}));
  EXPECT_TRUE(host.events.empty());
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(LogCapture::trace.empty());
  EXPECT_EQ(tick.TimerCount, 6);
}

// The boxes of a check show in the font the settings file names at that
// check, also when it changed since the agent started.
TEST_F(StubAUTest, ACheckTakesTheFontOfTheSettingsAtThatCheck) {
  const std::string original = settings.OriginalFilePath();
  host.infoFetch = false;
  host.connected = false;
  for (const char* face : {"Arial", "Tahoma"}) {
    SCOPED_TRACE(face);
    host.events.clear();
    host.boxes.clear();
    store.WriteString(original, "MsgBox", "FontName", face);
    store.WriteString(original, "MsgBox", "FontSize", "10");
    store.WriteString(original, "MsgBox", "CharSet", "204");
    ManualCheck();
    Tick();
    ASSERT_FALSE(host.events.empty());
    EXPECT_EQ(host.events[0], std::string("font ") + face + " 10 204") << "set before the check";
    EXPECT_EQ(host.boxes.size(), 2u) << "the pre-check question and the reason";
  }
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

// A user's own check whose information file does not arrive: the client's
// words go into the error box; a reply with nothing in it has none, and the
// user hears only that there is nothing new.
TEST_F(StubAUTest, ManualCheckTellsWhyTheInformationFileDidNotArrive) {
  const struct {
    bool emptyReply;
    const char* box;
  } cases[] = {
      {false, "error 0 app.setup.info --- Error downloading file"},
      {true, "notice 1 Nothing new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    host.boxes.clear();
    host.infoFetch = false;
    host.infoEmpty = c.emptyReply;
    ManualCheck();
    Tick();
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].rfind("question 1 ", 0), 0u) << "the pre-check question";
    EXPECT_EQ(host.boxes[1], c.box);
  }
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

// A setup that did not complete: its engine's exit code and its own
// account of the failure (the line of its log naming the file and the
// reason) go into the agent's log; a user who asked for the check is told,
// in the agent's texts. The installed release is kept, so it is offered
// again under the usual rules.
TEST_F(StubAUTest, AFailedSetupIsLoggedAndToldToTheUserWhoAsked) {
  store.WriteString(settings.OriginalFilePath(), "AutoUpdate", "s25", "Not installed. ");
  host.files["C:\\Agent\\install.log"] =
      "2026-12-17 10:00:00 Update of Kolvar 2 into C:\\Apps\\K\r\n"
      "2026-12-17 10:00:01 Failed: C:\\Apps\\K\\help.chm: Access is denied.";
  host.setupResult = false;
  for (bool manual : {false, true}) {
    SCOPED_TRACE(manual ? "a user's check" : "a due check");
    host.boxes.clear();
    LogCapture::lines.clear();
    Original("Stamp", "0");
    if (manual) {
      ManualCheck();
    } else {
      state.ForcedCheck = true;
      tick.TimerCount = 1;
    }
    Tick();
    ASSERT_TRUE(host.Has("setup "));
    EXPECT_TRUE(LogCapture::Logged(
        "Setup exit code 2. Failed: C:\\Apps\\K\\help.chm: Access is denied."));
    EXPECT_EQ(settings.VersionOriginal(), 1);
    const std::string told =
        "error 0 Not installed. C:\\Apps\\K\\help.chm: Access is denied.";
    EXPECT_EQ(std::count(host.boxes.begin(), host.boxes.end(), told), manual ? 1 : 0)
        << ::testing::PrintToString(host.boxes);
  }
  // An engine that left no account of its own: the user gets its exit code.
  host.files.erase("C:\\Agent\\install.log");
  host.boxes.clear();
  Original("Stamp", "0");
  ManualCheck();
  Tick();
  EXPECT_EQ(std::count(host.boxes.begin(), host.boxes.end(),
                       std::string("error 0 Not installed. Setup exit code 2.")),
            1)
      << ::testing::PrintToString(host.boxes);
}

// The first tick of an agent finishes a setup run cut in its folder (the
// reference engine's journal is there) with the engine's uninstaller, and
// waits for it, before anything else; later ticks do not look again.
TEST_F(StubAUTest, TheFirstTickFinishesASetupRunCutInTheFolder) {
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "a journal" : "no journal");
    TAgentRuntime fresh;
    if (cut) host.files["C:\\Agent\\install.journal"] = "State=Replacing\r\n";
    host.events.clear();
    TCycleRoles roles = host.Roles();
    state.ForcedCheck = true;
    fresh.tick.TimerCount = 1;
    RunAgentTick(fresh, settings, roles);
    const std::vector<std::string> recovery = {
        "start \"C:\\Agent\\uninstall.exe\" /recover hidden", "wait"};
    ASSERT_GE(host.events.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(host.events.begin(), host.events.begin() + 2) == recovery,
              cut);
    EXPECT_EQ(host.Has("start \"C:\\Agent\\uninstall.exe"), cut);
    host.events.clear();
    RunAgentTick(fresh, settings, roles);
    EXPECT_FALSE(host.Has("start \"C:\\Agent\\uninstall.exe")) << "looked again";
  }
}

// After a completed update the shortcuts the information file names go,
// those the .original file named before the setup ran (its engine may
// rewrite the file); a setup that did not complete leaves them, and one
// that stays in place is logged.
TEST_F(StubAUTest, CompletedUpdateRemovesTheNamedShortcuts) {
  const std::string startUp = "C:\\Users\\u\\Start\\Kolvar.lnk";
  const std::string check = "C:\\Users\\u\\Kolvar check.lnk";
  host.infoKeys["RemoveStartUpShortcut"] = "1";
  host.infoKeys["RemoveCheckForNewUpdateShortcut"] = "0";
  host.originalAfterSetup = {{"StartUpLink", "C:\\New\\Kolvar.lnk"}};
  const struct {
    const char* name;
    bool completes, locked;
  } runs[] = {{"not completed", false, false},
              {"completed", true, false},
              {"completed, the shortcut cannot go", true, true}};
  for (const auto& r : runs) {
    SCOPED_TRACE(r.name);
    host.events.clear();
    LogCapture::lines.clear();
    store.WriteString(settings.OriginalFilePath(), "UnInstall", "StartUpLink", startUp);
    store.WriteString(settings.OriginalFilePath(), "UnInstall", "CheckforNewUpdateLink", check);
    host.setupResult = r.completes;
    host.locked = r.locked ? startUp : "";
    // Shortcuts in memory hold their targets: the agent in its folder.
    host.files[startUp] = "C:\\Agent\\kolvar-update.exe";
    host.files[check] = "C:\\Agent\\kolvar-update.exe";
    host.files["C:\\New\\Kolvar.lnk"] = "C:\\Agent\\kolvar-update.exe";
    UpdateFromRelease1();
    ASSERT_TRUE(host.Has("setup "));
    EXPECT_EQ(host.FileExists(startUp), !r.completes || r.locked);
    EXPECT_EQ(LogCapture::Logged("ERROR: Shortcut not removed: " + startUp),
              r.completes && r.locked);
    EXPECT_TRUE(host.FileExists(check)) << "a shortcut not named for removal went";
    EXPECT_TRUE(host.FileExists("C:\\New\\Kolvar.lnk")) << "read after the setup ran";
  }
  // What is not a shortcut into the installed folder is not the
  // installation's: a document the settings file names, a shortcut a later
  // install pointed elsewhere. Both stay, and neither is an error.
  const struct {
    const char* path;
    const char* content;
  } foreign[] = {{"C:\\Users\\u\\Documents\\notes.txt", "C:\\Agent\\kolvar-update.exe"},
                 {startUp.c_str(), "D:\\Other\\kolvar-update.exe"}};
  for (const auto& f : foreign) {
    SCOPED_TRACE(f.path);
    LogCapture::lines.clear();
    store.WriteString(settings.OriginalFilePath(), "UnInstall", "StartUpLink", f.path);
    host.setupResult = true;
    host.locked = "";
    host.files[f.path] = f.content;
    UpdateFromRelease1();
    ASSERT_TRUE(host.Has("setup "));
    EXPECT_TRUE(host.FileExists(f.path));
    EXPECT_FALSE(LogCapture::Logged(std::string("ERROR: Shortcut not removed: ") + f.path));
  }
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
    TAgentRuntime run;
    run.testMode = testMode;
    run.state.ForcedCheck = true;
    run.tick.TimerCount = 1;
    TCycleRoles roles = h.Roles();
    RunAgentTick(run, settings, roles);
    for (const char* a : {"close", "quit-program", "terminate"})
      EXPECT_EQ(h.Has(a), std::string(c.action) == a) << c.method << " / " << a;
    EXPECT_EQ(h.Has("wait"), c.waits) << c.method;
  }
}

// The cycle's decisions for one release on offer, each seen in the boxes the
// user meets (in order) and in what the agent does. Every case starts from a
// new release (a new Stamp) found at a due check, the program running and
// closed on request, restart and finish messages off unless a case says so.
TEST_F(StubAUTest, DecisionsOfTheUpdateCycle) {
  const std::string kDownloaded = kUpdateDownload;
  const char* const kInstalled = "setup ";
  const char* const kRestarted = "start \"C:\\Apps\\K\\kolvar.exe\" shown";
  const char* const kHandedOver = "start \"C:\\Agent\\agent.exe\" /_ZZ=99";
  struct Case {
    const char* name;
    std::map<std::string, std::string> info;  // keys of [NewSetup] changed or added
    bool manual;                              // the user's own check (command 31 with 2)
    std::vector<bool> answers;                // yes/no answers in order (yes after)
    int noticesIgnored;
    int64_t stopCountdown;
    std::vector<std::string> boxes;  // exactly these, in order
    std::vector<std::string> done;   // events that happen
    std::vector<std::string> notDone;
  };
  const std::string q = "question 0 ", n2 = "notice 2 ";
  const Case cases[] = {
      {"no to the download question: nothing fetched or installed",
       {{"RequestConfirmationBeforeDownload", "1"}}, false, {false}, 0, -1,
       {q + "Get Kolvar [12]"}, {}, {kDownloaded, kInstalled, "close", kHandedOver}},
      {"the download question names the install question to come",
       {{"RequestConfirmationBeforeDownload", "1"}, {"RequestConfirmationBeforeInstall", "1"}},
       false, {true, false}, 0, -1,
       {q + "Get Kolvar [13]", q + "Install Kolvar?"}, {kDownloaded},
       {kInstalled, "close", kHandedOver}},
      {"no to the install question: fetched, not installed, program left alone",
       {{"RequestConfirmationBeforeInstall", "1"}}, false, {false}, 0, -1,
       {q + "Install Kolvar?"}, {kDownloaded}, {kInstalled, "close", kRestarted}},
      {"forced download notice, no install question: s18, no choice",
       {{"RequestConfirmationBeforeDownload", "1"},
        {"RequestConfirmationBeforeDownloadForce", "1"}},
       false, {false}, 0, -1, {n2 + "Get Kolvar [18]"}, {kDownloaded, kInstalled}, {}},
      {"forced download notice before an install question: s19",
       {{"RequestConfirmationBeforeDownload", "1"},
        {"RequestConfirmationBeforeDownloadForce", "1"},
        {"RequestConfirmationBeforeInstall", "1"}},
       false, {}, 0, -1, {n2 + "Get Kolvar [19]", q + "Install Kolvar?"},
       {kDownloaded, kInstalled}, {}},
      {"forced install notice: s20, installed whatever the answer script says",
       {{"RequestConfirmationBeforeInstall", "1"}, {"RequestConfirmationBeforeInstallForce", "1"}},
       false, {false}, 0, -1, {n2 + "Installing Kolvar"}, {kDownloaded, kInstalled}, {}},
      {"Force alone asks nothing: the notice needs the confirmation",
       {{"RequestConfirmationBeforeDownloadForce", "1"},
        {"RequestConfirmationBeforeInstallForce", "1"}},
       false, {}, 0, -1, {}, {kDownloaded, kInstalled}, {}},
      {"the user's own check skips both questions, then reports the finish",
       {{"RequestConfirmationBeforeDownload", "1"}, {"RequestConfirmationBeforeInstall", "1"}},
       true, {}, 0, -1, {"question 1 Look for a new Kolvar?", "notice 1 Kolvar updated"},
       {kDownloaded, kInstalled}, {}},
      {"AutoInform=1 announces instead of installing",
       {{"AutoInform", "1"}}, false, {}, 0, -1, {}, {"inform news"},
       {kDownloaded, kInstalled, "close"}},
      {"Issue a Message Box: the close notice comes back while the program runs",
       {{"ShutDownMethod", "Issue a Message Box"}}, false, {}, 2, -1,
       {"notice 0 Close kolvar.exe", "notice 0 Close kolvar.exe", "notice 0 Close kolvar.exe"},
       {kInstalled, "wait"}, {"close"}},
      {"BackgroundUpdate runs the setup hidden",
       {{"BackgroundUpdate", "1"}}, false, {}, 0, -1, {},
       {"setup C:\\Agent\\new-setup.exe agent.exe FALSE "}, {}},
      {"a declined restart question leaves the program closed",
       {{"RestartProcess", "1"}, {"InformFinish", "1"}}, false, {false}, 0, -1,
       {"question 1 Kolvar updated Restart?"}, {kInstalled, "close"}, {kRestarted}},
      {"a restart question answered yes starts it again",
       {{"RestartProcess", "1"}, {"InformFinish", "1"}}, false, {true}, 0, -1,
       {"question 1 Kolvar updated Restart?"}, {kInstalled, kRestarted}, {}},
      {"no hand-over while the stop countdown runs",
       {}, false, {}, 0, 5, {}, {kInstalled}, {kHandedOver, "destroy"}},
      {"the hand-over after an update, with the countdown off",
       {}, false, {}, 0, -1, {}, {kInstalled, kHandedOver, "destroy"}, {}},
  };
  const struct {
    const char* key;
    const char* text;
  } texts[] = {{"s11", "Get PROG_NAME"}, {"s12", " [12]"}, {"s13", " [13]"},
               {"s18", " [18]"},         {"s19", " [19]"}, {"s14", "Install PROG_NAME?"},
               {"s20", "Installing PROG_NAME"}, {"s15", "Close PROG_NAME"},
               {"s22", "Look for a new PROG_NAME?"}};
  for (const auto& t : texts)
    store.WriteString(settings.OriginalFilePath(), "AutoUpdate", t.key, t.text);
  Original("ProgramName", "Kolvar");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost h;
    h.store = &store;
    h.infoPath = settings.InfoFilePath();
    h.infoKeys = host.infoKeys;
    // The information file is shared by the cases: every switch is written.
    for (const char* key :
         {"RequestConfirmationBeforeDownload", "RequestConfirmationBeforeDownloadForce",
          "RequestConfirmationBeforeInstall", "RequestConfirmationBeforeInstallForce",
          "BackgroundUpdate", "InformFinish", "RestartProcess"})
      h.infoKeys[key] = "0";
    for (const auto& k : c.info) h.infoKeys[k.first] = k.second;
    h.running = true;
    h.confirmAnswers = c.answers;
    h.noticesIgnored = c.noticesIgnored;
    const bool inform = c.info.count("AutoInform") != 0;
    store.WriteString(h.infoPath, "General", "AutoInform", inform ? "1" : "0");
    store.WriteString(h.infoPath, "AutoInform", "NameOfInformFile", "new.inform");
    store.WriteString(h.infoPath, "AutoInform", "SizeOfInformFile", "1000");
    Original("Stamp", "0");
    Original("VersionOriginal", "1");
    TAgentRuntime run;
    run.testMode = testMode;
    run.state.ForcedCheck = true;
    if (c.manual) run.state.ManualCheck = 2;
    run.tick.TimerCount = 1;
    run.tick.StopCountdown = c.stopCountdown;
    TCycleRoles roles = h.Roles();
    RunAgentTick(run, settings, roles);
    EXPECT_EQ(h.boxes, c.boxes);
    for (const std::string& e : c.done) EXPECT_TRUE(h.Has(e)) << e;
    for (const std::string& e : c.notDone) EXPECT_FALSE(h.Has(e)) << e;
    // Installed or announced: the release is not offered again.
    EXPECT_EQ(settings.VersionOriginal(), h.Has(kInstalled) || inform ? 2 : 1);
  }
}

TEST_F(StubAUTest, JustDownloadInfoFileDoesNothingElse) {
  agent.justDownloadInfo = true;
  tick.TimerCount = 5;
  Tick();
  EXPECT_EQ(host.events, (std::vector<std::string>{"notify 40 1", kInfoDownload, "notify 40 2"}));
  EXPECT_EQ(tick.TimerCount, 5);
  EXPECT_FALSE(agent.justDownloadInfo);
}

}  // namespace

}  // namespace stub
