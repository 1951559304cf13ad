// The update decision over settings in memory, a fixed clock and a scripted
// outside world.
#include "AUDecision.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AgentFakes.h"
#include "InetHTTP.h"
#include "MemoryFiles.h"
#include "UserInterface.h"
#include "Clock.h"
#include "ZDebug.h"

namespace stub {

using std::string;

namespace {

// Sizes in download folders and on web servers, and the user's answer.
class FakeWorld : public TNoUserInterface, public TMemoryFileSystem, public TNetwork {
 public:
  // These defaults mean online and answering yes, so each test changes only what it is about.
  bool connected = true, answer = true;
  // The keys are the exact locations the code builds, so a wrong separator ("\\" for a folder, "/"
  // for the web) misses and gives -1.
  std::map<string, int64_t> localSizes, server;  // location -> size
  // httpAsked records every server size query, letting tests prove the server was never asked.
  std::vector<string> httpAsked, asked;
  string askedCaption, askedButtons;
  int askedCharset = -1, askedOwner = -1;

  int64_t FileSize(const string& path) override {
    auto it = localSizes.find(path);
    return it == localSizes.end() ? -1 : it->second;
  }
  // Offline is reported as a failed result; SizeTestHolds then skips the server and takes the size
  // -1.
  TResult InternetConnected() override { return connected ? TResult::Ok() : TResult::Fail("offline"); }
  int64_t HttpFileSize(const string& url) override {
    httpAsked.push_back(url);
    auto it = server.find(url);
    return it == server.end() ? -1 : it->second;
  }
  // Downloads always fail here, since the decision only compares sizes.
  TResult Download(const string&, const string&, string&, const TProgress&, uint64_t) override {
    return TResult::Fail("no downloads here");
  }
  void SetAbort(bool) override {}
  bool AbortRequested() override { return false; }
  // Every argument is recorded so tests can check that the caption, character set, buttons and
  // owner pass through unchanged.
  bool ConfirmYesNo(int owner, const string& text, const string& caption, int charset,
                    const string& buttons) override {
    asked.push_back(text);
    askedOwner = owner;
    askedCaption = caption;
    askedCharset = charset;
    askedButtons = buttons;
    return answer;
  }
};

// Fields not set keep the SDateTime defaults; every call returns the same moment, so now stays
// constant through a test.
SDateTime FixedNow() {
  SDateTime t;
  t.Year = 2026;
  t.Month = 3;
  t.Day = 14;
  t.Hour = 10;
  return t;
}

const char kFolder[] = "C:\\Agent\\";

// Settings files in memory, the agent's state and the outside world.
struct Agent {
  MemoryIniStore store;
  TransientSettings transients;
  AgentSettings settings{kFolder, "kolvar.info", "kolvar.original", store, transients};
  AUState state;
  FakeWorld world;
  // This is read when Agent is built, so it takes the fixed clock only if FixedClock's constructor
  // has already run.
  int64_t now = NowSeconds();

  void Original(const char* section, const char* key, const string& value) {
    store.WriteString(settings.OriginalFilePath(), section, key, value);
  }
  void Info(const char* section, const char* key, const string& value) {
    store.WriteString(settings.InfoFilePath(), section, key, value);
  }
};

// The clock stands still, test mode is scripted, the trace and the log are
// captured.
struct FixedClock : ::testing::Test {
  // FixedClock installs the fixed source and resets it with nullptr at the end, so the next test
  // is not left with it.
  FixedClock() { SetNowSource(FixedNow); }
  ~FixedClock() override { SetNowSource(nullptr); }
  FakeTestMode testMode;
  LogCapture log;
};

// FixedClock is listed first because bases are built in declaration order, so FixedNow is
// installed before Agent reads now; swapping them would take now from the real clock.
struct Decision : FixedClock, Agent {};

// ------------------------------------------------------------ due check

TEST_F(Decision, ShotTimeStatus) {
  const int64_t kMax = INT64_MAX;
  const struct {
    const char* what;
    bool autoCheck, forced, testMode;
    // sinceLast = now puts the last probe at 0, i.e. never checked; a negative sinceLast puts it
    // in the future, as after setting the clock back.
    int64_t interval, sinceLast;  // last check = now - sinceLast
    int expected;
  } cases[] = {
      {"interval reached", true, false, false, 3600, 3600, kShotDue},
      {"one second early", true, false, false, 3600, 3599, kShotNone},
      {"never checked", true, false, false, 86400, now, kShotDue},
      {"one check per run", true, false, false, 0, 1, kShotDueOnce},
      {"one check per run, clock set back", true, false, false, 0, -10, kShotNone},
      {"no automatic checks", true, false, false, -1, now, kShotNone},
      {"no automatic checks, forced", true, true, false, -1, now, kShotDue},
      {"forced before time", true, true, false, 86400, 10, kShotDue},
      {"forced in a one-check run", true, true, false, 0, 1, kShotDue},
      {"test mode: every 5 s", true, false, true, 86400, 5, kShotDue},
      {"test mode: 4 s is early", true, false, true, 86400, 4, kShotNone},
      {"test mode keeps -1 off", true, false, true, -1, 100, kShotNone},
      {"automatic switch off", false, false, false, 3600, 7200, kShotNone},
      {"automatic switch off, forced", false, true, false, 3600, 0, kShotDue},
      {"huge interval never wraps", true, false, false, kMax, 0, kShotNone},
  };
  // For "one check per run", interval 0 and a last probe at now-1 give now >= now-1, so the check
  // is due; the configured 0 turns that into kShotDueOnce. With sinceLast -10, now >= now+10
  // fails.
  for (const auto& c : cases) {
    settings.SetProbeSecondsInterval(c.interval);
    settings.SetProbeSecondsLast(now - c.sinceLast);
    state.AutoCheck = c.autoCheck;
    state.ForcedCheck = c.forced;
    // FakeTestMode::on is shared by every FakeTestMode object, so each row sets it explicitly.
    FakeTestMode::on = c.testMode;
    EXPECT_EQ(c.expected, ShotTimeStatus(state, settings, testMode)) << c.what;
    EXPECT_FALSE(state.ForcedCheck) << c.what;  // cleared by every evaluation
    // ShotTimeStatus never changes AutoCheck; only ForcedCheck is cleared.
    EXPECT_EQ(c.autoCheck, state.AutoCheck) << c.what;
  }
}

TEST_F(Decision, ForcedCheckServesOneEvaluation) {
  settings.SetProbeSecondsInterval(-1);
  settings.SetProbeSecondsLast(now);
  state.ForcedCheck = true;
  EXPECT_EQ(kShotDue, ShotTimeStatus(state, settings, testMode));
  // The second call finds ForcedCheck already cleared and the interval at -1, so it is not due.
  EXPECT_EQ(kShotNone, ShotTimeStatus(state, settings, testMode));
}

// ------------------------------------------------------------ pre-check question

TEST_F(Decision, PreCheckQuestionText) {
  Original("AutoUpdate", "s22", "Check for PROG_NAME?");
  Original("AutoUpdate", "s23", " Online.");
  Original("AutoUpdate", "s24", " (PROG_NAME)");
  Original("OriginalSetup", "ProgramName", "Kolvar");
  const string note = "<P><P><T><B>PLEASE NOTE</B> - You are now running in <B>Test Mode</B>!";
  // "\\\\server\\share" has a backslash as its second character, not a colon, so it counts as a
  // network source and gets s23; "C" is too short and counts as a drive path.
  const struct {
    const char* source;
    bool testMode;
    string expected;
  } cases[] = {
      {"http://updates.example/kolvar", false, "Check for Kolvar? Online. (Kolvar)"},
      {"\\\\server\\share", false, "Check for Kolvar? Online. (Kolvar)"},
      {"C:\\Updates", false, "Check for Kolvar? (Kolvar)"},
      {"C", false, "Check for Kolvar? (Kolvar)"},
      {"", false, "Check for Kolvar? (Kolvar)"},
      {"D:\\Test", true, "Check for Kolvar? (Kolvar)" + note},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, PreCheckQuestionText(settings, c.source, c.testMode)) << c.source;
}

TEST_F(Decision, AskBeforeCheck) {
  Original("AutoUpdate", "s22", "A");
  Original("AutoUpdate", "s23", "B");
  Original("AutoUpdate", "s24", "C");
  Original("MsgBox", "Confirm", "Vopros");
  Original("MsgBox", "CharSet", "204");
  Original("MsgBox", "BtnText", "|OK|Otmena|Da|Net|");

  // With a yes answer, a due status is kept as it was.
  int status = kShotDue;
  world.answer = true;
  AskBeforeCheck(status, settings, "http://u/x", testMode, world);
  EXPECT_EQ(kShotDue, status);
  ASSERT_EQ(1u, world.asked.size());
  EXPECT_EQ("ABC", world.asked[0]);
  EXPECT_EQ("Vopros", world.askedCaption);
  EXPECT_EQ(204, world.askedCharset);
  EXPECT_EQ("|OK|Otmena|Da|Net|", world.askedButtons);

  // With a no answer, kShotDueOnce is reset to kShotNone just as kShotDue is.
  status = kShotDueOnce;
  world.answer = false;
  AskBeforeCheck(status, settings, "http://u/x", testMode, world);
  EXPECT_EQ(kShotNone, status);

  // In test mode the test folder is the source (a drive path: no middle
  // part), and the state is read afresh for the question, although the
  // clock of the last reading has not moved.
  FakeTestMode::on = true;
  FakeTestMode::url = "D:\\Test";
  // tickStep 0 keeps the test mode's clock still, and reads counts how often its state is read.
  FakeTestMode::tickStep = 0;
  FakeTestMode::reads = 0;
  AskBeforeCheck(status, settings, "http://u/x", testMode, world);
  // "D:\\Test" is a drive path, so s23 ("B") is left out and the test-mode note is appended.
  EXPECT_EQ("AC<P><P><T><B>PLEASE NOTE</B> - You are now running in <B>Test Mode</B>!",
            world.asked.back());
  EXPECT_GT(FakeTestMode::reads, 0);
  // kBoxPlain as owner means the box is shown without the caption header.
  EXPECT_EQ(kBoxPlain, world.askedOwner);  // no caption header
}

TEST_F(Decision, DecliningKeepsTheCheckDue) {
  settings.SetProbeSecondsInterval(3600);
  settings.SetProbeSecondsLast(now - 7200);
  world.answer = false;
  for (int tick = 0; tick < 2; ++tick) {
    int status = ShotTimeStatus(state, settings, testMode);
    EXPECT_EQ(kShotDue, status) << tick;
    AskBeforeCheck(status, settings, "http://u/x", testMode, world);
    EXPECT_EQ(kShotNone, status) << tick;
  }
  EXPECT_EQ(2u, world.asked.size());
  // Declining does not write ProbeSecondsLast, so the check is due again at the next tick and the
  // user is asked again.
  EXPECT_EQ(now - 7200, settings.ProbeSecondsLast());
}

// ------------------------------------------------------------ GetOkToPerformAU

TEST(AUReasons, TextsInCodeOrder) {
  const char* const expected[] = {"Error downloading .INFO file",
                                  "Error reading .ORIGINAL file",
                                  "Too early for retesting",
                                  "New version is not higher then old version",
                                  "\"Valid for version\" mismatch",
                                  "Download file size error",
                                  "OK"};
  // Codes 0..kAUOk index kAUReasons directly, so this order must match the enum.
  for (int code = 0; code <= kAUOk; ++code) EXPECT_EQ(expected[code], AUReasonText(code));
}

TEST(AUTests, ValidVersions) {
  // "9, 10" fails because the blank makes ", 10," rather than ",10,"; "1,0" holds for 0 because
  // ",1,0," contains ",0,".
  const struct {
    const char* list;
    int32_t version;
    bool holds;
  } cases[] = {
      {"", 10, true},         {"10", 10, true},      {"9,10,11", 10, true},
      {"100,101", 10, false}, {"9, 10", 10, false},  // no blanks are removed
      {"110", 10, false},     {"-3,4", -3, true},    {"1,0", 0, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.holds, ValidVersionsHold(c.list, c.version)) << c.list << " / " << c.version;
}

// A release that passes every test; each row changes one thing.
struct Release : Agent {
  FakeTestMode testMode;
  bool fetched = true;
  Release() {
    // Test mode state is shared across instances and tests, so every Release starts with it off
    // and without a URL.
    FakeTestMode::on = false;
    FakeTestMode::url.clear();
    // The baseline passes each test: installed version 10 is set, stamp 5 differs from the new
    // stamp 6, version 11 is higher, ValidVersions is absent, and the server size equals the
    // announced one.
    settings.SetVersionOriginal(10);
    settings.SetStamp(5);
    Info("NewSetup", "Stamp", "6");
    Info("NewSetup", "VersionNew", "11");
    Info("NewSetup", "SizeOfUpdateFile", "1000000");
    Info("NewSetup", "NameOfUpdateFile", "setups/kolvar-setup.exe");
    Info("NewSetup", "DownloadURL_UPDATE", "http://h/up");
    world.server["http://h/up/kolvar-setup.exe"] = 1000000;
  }
  std::string ownUpdateURL = "http://h/info";  // the agent's own package's
  int Decide(string* reason = nullptr) {
    int code = -1;
    string r;
    // world plays both the file system and the network.
    bool ok =
        GetOkToPerformAU(fetched, code, r, settings, state, testMode, world, world, ownUpdateURL);
    // Every row also checks that the return value and the reason agree with the code.
    EXPECT_EQ(code == kAUOk, ok);
    EXPECT_EQ(AUReasonText(code), r);
    if (reason) *reason = r;
    return code;
  }
};

// FixedClock again comes first, so Release's now is read from the fixed clock.
struct OkToPerform : FixedClock, Release {};

TEST_F(OkToPerform, EachTestInTurn) {
  const struct {
    const char* what;
    std::function<void(Release&)> change;
    int code;
  } cases[] = {
      {"all pass", [](Release&) {}, kAUOk},
      {"no information file", [](Release& f) { f.fetched = false; }, kAUInfoMissing},
      {"no installed version", [](Release& f) { f.settings.SetVersionOriginal(0); },
       kAUOriginalMissing},
      {"same stamp, no re-ask", [](Release& f) { f.settings.SetStamp(6); }, kAUTooEarly},
      {"same stamp, manual check",
       [](Release& f) {
         f.settings.SetStamp(6);
         // ManualCheck 1 is a user's check served in this tick, which passes the too-early test
         // despite the equal stamps.
         f.state.ManualCheck = 1;
       },
       kAUOk},
      {"same stamp, manual check asked but not yet served",
       [](Release& f) {
         f.settings.SetStamp(6);
         // ManualCheck 2 is only asked for, so equal stamps still stop the decision at
         // kAUTooEarly.
         f.state.ManualCheck = 2;
       },
       kAUTooEarly},
      {"same stamp, re-ask time passed",
       [](Release& f) {
         f.settings.SetStamp(6);
         f.settings.SetReAskSecondsInterval(100);
         // now > now - 101 + 100 holds, so the re-ask is due.
         f.settings.SetReAskSecondsLast(f.now - 101);
       },
       kAUOk},
      {"same stamp, re-ask time just reached",
       [](Release& f) {
         f.settings.SetStamp(6);
         f.settings.SetReAskSecondsInterval(100);
         // now > now - 100 + 100 is false, so the re-ask is one second short.
         f.settings.SetReAskSecondsLast(f.now - 100);
       },
       kAUTooEarly},
      {"same version", [](Release& f) { f.Info("NewSetup", "VersionNew", "10"); }, kAUNotHigher},
      {"older version", [](Release& f) { f.Info("NewSetup", "VersionNew", "-11"); }, kAUNotHigher},
      {"not for this version", [](Release& f) { f.Info("NewSetup", "ValidVersions", "100,101"); },
       kAUVersionMismatch},
      {"for this version", [](Release& f) { f.Info("NewSetup", "ValidVersions", "9,10"); }, kAUOk},
      {"server size 99 over",
       [](Release& f) { f.world.server["http://h/up/kolvar-setup.exe"] = 1000099; }, kAUOk},
      {"server size 100 over",
       [](Release& f) { f.world.server["http://h/up/kolvar-setup.exe"] = 1000100; }, kAUSizeError},
      {"server size 100 under",
       [](Release& f) { f.world.server["http://h/up/kolvar-setup.exe"] = 999900; }, kAUSizeError},
      {"server unreachable", [](Release& f) { f.world.connected = false; }, kAUSizeError},
      {"server unreachable, tiny announced size",
       [](Release& f) {
         f.world.connected = false;
         // Offline gives -1, and -1 - 98 = -99 is inside the window.
         f.Info("NewSetup", "SizeOfUpdateFile", "98");
       },
       kAUOk},
      {"sizes far apart do not wrap",
       [](Release& f) {
         f.world.connected = false;
         // -1 - 2147483647 = -2147483648, far outside the window.
         f.Info("NewSetup", "SizeOfUpdateFile", "2147483647");
       },
       kAUSizeError},
      {"update in a download folder",
       [](Release& f) {
         // The own location differs from the update share only in letter case and names the same
         // share, and the row expects it to be allowed.
         f.ownUpdateURL = "\\\\SRV\\up\\info";
         f.Info("NewSetup", "DownloadURL_UPDATE", "\\\\srv\\up");
         f.world.localSizes["\\\\srv\\up\\kolvar-setup.exe"] = 1000050;
         // Offline, so the local 1000050 is the size compared: 50 bytes over, which passes.
         f.world.connected = false;
       },
       kAUOk},
      // A folder named by the information file is opened only when the
      // agent's own update location is a folder, a share only when it is
      // the agent's own share: not even a tiny announced size passes then.
      {"share of another server",
       [](Release& f) {
         f.ownUpdateURL = "\\\\srv\\up";
         f.Info("NewSetup", "DownloadURL_UPDATE", "\\\\evil\\up");
         f.Info("NewSetup", "SizeOfUpdateFile", "50");
         // The share is refused before its size is read, so even a matching size of 50 fails.
         f.world.localSizes["\\\\evil\\up\\kolvar-setup.exe"] = 50;
       },
       kAUSizeError},
      {"drive folder, own location on the web",
       [](Release& f) {
         f.Info("NewSetup", "DownloadURL_UPDATE", "D:\\Drop");
         // The own location is on the web, so a drive folder named by the information file is
         // refused.
         f.world.localSizes["D:\\Drop\\kolvar-setup.exe"] = 1000000;
       },
       kAUSizeError},
      {"drive folder, own location a folder",
       [](Release& f) {
         f.ownUpdateURL = "C:\\Updates";
         f.Info("NewSetup", "DownloadURL_UPDATE", "D:\\Drop");
         // With a folder as the own location, a drive folder is allowed and its size matches.
         f.world.localSizes["D:\\Drop\\kolvar-setup.exe"] = 1000000;
       },
       kAUOk},
      {"inform file instead of the update",
       [](Release& f) {
         // AutoInform 1 swaps in the inform file's name and size, so the server is asked for
         // news.htm.
         f.Info("General", "AutoInform", "1");
         f.Info("AutoInform", "NameOfInformFile", "news.htm");
         f.Info("AutoInform", "SizeOfInformFile", "2000");
         f.world.server["http://h/up/news.htm"] = 2000;
       },
       kAUOk},
      {"test mode: the test folder is the base",
       [](Release& f) {
         FakeTestMode::on = true;
         FakeTestMode::url = "D:\\Test";
         // In test mode the test folder replaces DownloadURL_UPDATE as the base.
         f.world.localSizes["D:\\Test\\kolvar-setup.exe"] = 1000000;
       },
       kAUOk},
      {"test mode: the server is never asked",
       [](Release&) {
         FakeTestMode::on = true;
         // With no file in the test folder and the server never asked, the size stays -1 against
         // 1000000.
         FakeTestMode::url = "D:\\Test";
       },
       kAUSizeError},
  };
  for (const auto& c : cases) {
    // Each row gets a fresh Release, so one row's changes cannot leak into the next; the
    // constructor also resets the shared test mode state.
    Release f;
    c.change(f);
    EXPECT_EQ(c.code, f.Decide()) << c.what;
    if (FakeTestMode::on) {
      // In test mode no row may reach the server, whatever its result.
      EXPECT_TRUE(f.world.httpAsked.empty()) << c.what;
    }
  }
}

TEST_F(OkToPerform, TraceAndLogTellTheOutcome) {
  // 1000100 is exactly 100 over, one past the window.
  world.server["http://h/up/kolvar-setup.exe"] = 1000100;
  string reason;
  EXPECT_EQ(kAUSizeError, Decide(&reason));
  EXPECT_EQ("Download file size error", reason);
  ASSERT_EQ(1u, LogCapture::trace.size());
  EXPECT_EQ(LogCapture::WithPid(" GetOkToPerformAU=5"), LogCapture::trace[0]);
  const std::vector<string> expected = {"  InfoSize=1000000", "  HttpSize=1000100",
                                        "  URL=http://h/up/kolvar-setup.exe",
                                        "GetOkToPerformAU = 5 - Download file size error"};
  // The size lines come before the decision line because SizeTestHolds logs while GetOkToPerformAU
  // is still running.
  EXPECT_EQ(expected, LogCapture::lines);

  LogCapture::lines.clear();
  world.server["http://h/up/kolvar-setup.exe"] = 1000000;
  EXPECT_EQ(kAUOk, Decide());
  // A passing size test logs nothing of its own.
  EXPECT_EQ(std::vector<string>{"GetOkToPerformAU = 6 - OK"}, LogCapture::lines);
}

TEST_F(OkToPerform, EarlierFailureSkipsLaterTests) {
  // The current stamp 6 now equals the new stamp 6, so the decision stops before the version
  // tests.
  settings.SetStamp(6);  // too early: neither the versions nor the server matter
  world.server.clear();
  EXPECT_EQ(kAUTooEarly, Decide());
  // An empty query list shows the size test never ran.
  EXPECT_TRUE(world.httpAsked.empty());
}

}  // namespace

}  // namespace stub
