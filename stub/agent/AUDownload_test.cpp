// The agent's downloads and auto-inform over a world in memory: files and
// web locations in maps, every box, label and dialog recorded, real packages
// with tokens from the package builder.
#include "AUDownload.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "AUInform.h"
#include "AUSafeDownload.h"
#include "AgentFakes.h"
#include "ErrorPage.h"
#include "GFileInfo.h"
#include "InetHTTP.h"
#include "MemoryFiles.h"
#include "PackBuild.h"
#include "PackFixtures.h"
#include "PackFormat.h"
#include "PackOpenSsl.h"
#include "PathsAndArgs.h"
#include "Signature.h"
#include "UserInterface.h"

namespace stub {

namespace {

// The agent's folder: Info() and Original() join it to their file names, and every kept download
// is expected at kFolder plus the file name part.
const char kFolder[] = "C:\\Agent\\";
// The information file's name; the package builder also receives it, so each package names this
// file as its information file.
const char kInfo[] = "kolvar.info.ini";
// Holds the texts of the boxes, such as captions, charset, buttons and the s-keyed messages, as
// BoxesUseTheOriginalFilesTexts sets them.
const char kOriginal[] = "kolvar.original.ini";
// The token of the agent's own package; setups and inform files built with it pass the token
// check, and any other token fails it.
const char kGoodToken[] = "GOOD";
// The fake server answers an absent address with this page and an Ok result, so the tests see
// whether the code tells an error page from real content.
const char kPage404[] =
    "<html>\r\n<head><title>404 Not Found</title></head>\r\n<body>nothing</body></html>";

// One recorded ErrorBox or AttentionBox call; kind is "error" or "attention", and the other fields
// are the call's arguments.
struct Box {
  std::string kind, text, caption;
  int charset;
  std::string buttons;
};

// The arguments of one ShowInform call, stored so a test can compare each of them.
struct Inform {
  std::string title, button, text, address, face;
  int width, height, size, charset;
};

// A package whose settings list carries `token`: the setups of these tests.
std::string SetupWithToken(const std::string& token) {
  // Built packages are cached per token, so every call for one token returns the same bytes and
  // the size written by the fixture's constructor matches what the fake web serves.
  static std::map<std::string, std::string> built;
  std::string& bytes = built[token];
  // An empty entry means not built yet; operator[] has just inserted it.
  if (bytes.empty()) bytes = packfix::PackageWithToken(token, kInfo);
  return bytes;
}

// An inform file: four bar-separated fields and then the text. ShowInform receives only what
// follows the fourth bar, so "x|tok|a|b|Version 7|is out" shows "Version 7|is out".
std::string InformText(const std::string& token, const std::string& text) {
  return "x|" + EncodeToken(token, 7) + "|a|b|" + text;
}

// The tables name contents: "SETUP:<token>" is a setup package with that
// token, "INFORM" an inform file with the agent's token; anything else is
// the content itself.
std::string Content(const std::string& marker) {
  // rfind with position 0 is a prefix test; substr(6) drops "SETUP:", so "SETUP:EVIL" becomes a
  // package with the token EVIL.
  if (marker.rfind("SETUP:", 0) == 0) return SetupWithToken(marker.substr(6));
  // The inform text carries the good token, so it passes the inform token check.
  if (marker == "INFORM") return InformText(kGoodToken, "news");
  return marker;
}

// The agent's world in memory: its folder and the drop folders, web
// locations, the main window, the boxes and the inform dialog.
class FakeWorld : public TNoUserInterface,
                  public TMemoryFileSystem,
                  public TNetwork,
                  public TAgentWindow {
 public:
  // State of the world.
  bool connected = true;
  // When set, Download marks the world aborted and fails with "Download Aborted", as if the user
  // had stopped the transfer.
  bool abortOnDownload = false;
  // When set, WriteFile still records the call but stores nothing and reports failure.
  bool failWrites = false;
  bool informOpens = true;  // what ShowInform answers for non-empty input
  // Maps an address to a Content marker; the marker "!" makes the transfer itself fail.
  std::map<std::string, std::string> web;
  // What the code did.
  std::vector<std::string> urls, calls;
  std::vector<uint64_t> limits;  // of each web download
  std::vector<Box> boxes;
  std::vector<Inform> informs;
  // Each Notify call as (code, detail), in order.
  std::vector<std::pair<int, int32_t>> notes;
  std::string label;
  // Stays -1 until SetStatusText is called.
  int labelCharset = -1;
  // aborted is shared by SetAbort, AbortRequested and abortOnDownload; downloadWithWindow holds
  // the last DownloadProgress choice and is read when Download records its call.
  bool aborted = false, downloadWithWindow = false;
  // shownNow holds the last ShowMainWindow state, showCount counts how often it was shown, and
  // steps counts ProgressStep calls.
  int shownNow = 0, showCount = 0, steps = 0;

  // Every write is recorded before any failure, so a test can prove from calls that no write was
  // even tried.
  bool WriteFile(const std::string& path, const std::string& data, uint32_t date,
                 bool append) override {
    calls.push_back("write " + path);
    // The failure happens before the base class is reached, so a file already at that path keeps
    // its bytes.
    if (failWrites) return false;
    return TMemoryFileSystem::WriteFile(path, data, date, append);
  }
  // Deletions are recorded so tests can see which files the code removed.
  void RemoveFile(const std::string& path) override {
    calls.push_back("delete " + path);
    TMemoryFileSystem::RemoveFile(path);
  }
  // An offline world fails this check, and the folder cases rely on that to keep the web unused.
  TResult InternetConnected() override {
    return connected ? TResult::Ok() : TResult::Fail("offline");
  }
  // -1 means the size is unknown, so the limit is enforced on the body inside Download.
  int64_t HttpFileSize(const std::string&) override { return -1; }
  void SetAbort(bool abort) override { aborted = abort; }
  bool AbortRequested() override { return aborted; }
  // Address, limit and call are recorded before any outcome, so aborted, failed and refused-size
  // transfers are all counted.
  TResult Download(const std::string& url, const std::string& target, std::string& content,
                   const TProgress&, uint64_t maxBytes) override {
    // Each request adds one entry, so the tests count web requests from urls.size().
    urls.push_back(url);
    limits.push_back(maxBytes);
    calls.push_back(std::string("http ") + (downloadWithWindow ? "window " : "") + url + " -> " +
                    target);
    // An abort sets the shared flag as well as failing, so AbortRequested then answers true.
    if (abortOnDownload) {
      aborted = true;
      return TResult::Fail("Download Aborted");
    }
    auto it = web.find(url);
    // An absent address yields the 404 page with an Ok result, as a web server would answer.
    if (it == web.end()) {
      // nginx answers a missing file with its error page.
      if (target.empty())
        content = kPage404;
      else
        files[target] = kPage404;
      return TResult::Ok();
    }
    // Fails with "<name> --- Error downloading file"; the SetupAndInformOutcomes cases match this
    // text by prefix.
    if (it->second == "!")
      return TResult::Fail(DownloadDisplayName(url) + " --- Error downloading file");
    // The client refuses a body beyond the limit (its announced length).
    const std::string body = Content(it->second);
    // The limit is checked before anything is stored. An information body of 65537 bytes against a
    // limit of 65536 fails with "(larger than the 65536 bytes expected)", and content and files
    // stay untouched.
    const TResult size = CheckDownloadSize(body.size(), maxBytes, DownloadDisplayName(url));
    if (!size) return size;
    if (target.empty())
      content = body;
    else
      files[target] = body;
    return TResult::Ok();
  }
  // Records whether the client is given the main window; MainWindowAndProgress looks for calls
  // that begin with "http window ".
  TProgress DownloadProgress(bool showWindow) override {
    downloadWithWindow = showWindow;
    return TProgress();
  }
  // The bool is stored as 0 or 1, and only a show is counted, so a hide after a show leaves
  // shownNow at 0.
  void ShowMainWindow(bool show) override {
    shownNow = show;
    if (show) ++showCount;
  }
  // Keeps only the latest label and its charset, so the tests see the label the code set last.
  void SetStatusText(const std::string& text, const std::string&, int charset, int) override {
    label = text;
    labelCharset = charset;
  }
  // Records the total the progress bar is reset to.
  void ProgressReset(int64_t total, int, int) override {
    calls.push_back("reset " + std::to_string(total));
  }
  void ProgressStep() override { ++steps; }
  void ErrorBox(int, const std::string& text, const std::string& caption, int charset,
                const std::string& buttons) override {
    boxes.push_back({"error", text, caption, charset, buttons});
  }
  void AttentionBox(int, const std::string& text, const std::string& caption, int charset,
                    const std::string& buttons) override {
    boxes.push_back({"attention", text, caption, charset, buttons});
  }
  // Answers false for an empty text with an empty address. An empty text with an address still
  // counts as opened, as the first case of AUInformTest.Outcomes needs.
  bool ShowInform(const std::string& title, const std::string& button, const std::string& text,
                  const std::string& address, int width, int height, const std::string& face,
                  int size, int charset) override {
    informs.push_back({title, button, text, address, face, width, height, size, charset});
    // informOpens lets a test make the dialog answer false even when it has content.
    return informOpens && !(text.empty() && address.empty());
  }
  // AUInformTest checks the exact sequence, for example {41,1} then {41,2}.
  void Notify(int code, int32_t detail) override { notes.push_back({code, detail}); }
  // Quit and destroy requests are ignored, so a test run keeps its world afterwards.
  void PostQuit() override {}
  void PostDestroy() override {}
};

// The agent's own package, with the good token; its own update location is
// a share, so the download folders of these tests may be read.
const char kOwnUpdateURL[] = "\\\\srv\\share";
// The agent's file name; a target with this name in any letter case, or with an X_ prefix, is
// refused as the agent's own file.
const char kAgent[] = "kolvarupd.exe";
// Built once; its own update location is a share, so folders on a drive and folders on that same
// share may be read, as FolderSourcesFollowTheAgentsOwnLocation expects.
const TGFileInfo& OwnPackage() {
  static const std::string bytes =
      packfix::PackageWithToken(kGoodToken, kInfo, kOwnUpdateURL, kAgent);
  // The file info wraps the static bytes, and both live for the whole run.
  static const TGFileInfo own{TMemorySource(bytes)};
  return own;
}
// The same agent whose own update location is a web address.
const TGFileInfo& WebOwnPackage() {
  static const std::string bytes =
      packfix::PackageWithToken(kGoodToken, kInfo, "http://up.test/info", kAgent);
  static const TGFileInfo own{TMemorySource(bytes)};
  return own;
}

// Each test starts from a fresh fixture; the loops inside a test reset fake and the log by hand
// but keep store, so settings persist between cases.
class AUDownloadTest : public ::testing::Test {
 protected:
  // store and transients are declared before settings, so they are built first. The announced
  // SizeOfUpdateFile makes the update limit the good setup's size plus 99.
  AUDownloadTest() : settings(kFolder, kInfo, kOriginal, store, transients) {
    // The setups of these tests, as the information file announces them.
    store.WriteString(Info(), "NewSetup", "SizeOfUpdateFile",
                      std::to_string(SetupWithToken(kGoodToken).size()));
  }
  // Written to the information file, where the download code reads whether confirmations, boxes
  // and the main window apply.
  void SetConfirm(bool on) {
    store.WriteString(Info(), "NewSetup", "RequestConfirmationBeforeDownload", on ? "1" : "0");
  }
  static std::string Info() { return std::string(kFolder) + kInfo; }
  static std::string Original() { return std::string(kFolder) + kOriginal; }
  // Built at each call, so a change to own or manualCheck between cases takes effect; fake plays
  // three roles, the file system, the network and the window.
  TDownloadRoles Roles() {
    return TDownloadRoles{fake, fake, fake, *own, kFolder, testMode, manualCheck};
  }
  // Turns the result into a bool and fills error, which the tests compare.
  bool Download(const std::string& base, const std::string& name, int kind) {
    TDownloadRoles roles = Roles();
    return Outcome(DownloadFileAU(base, name, kind, settings, roles));
  }
  // Whether a download succeeded; `error` gets the words a caller shows the
  // user ("" on success and for a failure without words of its own).
  bool Outcome(const TResult& r) {
    // A result without words of its own leaves error empty, even when it failed.
    error = r.Explained() ? r.Reason() : std::string();
    return static_cast<bool>(r);
  }
  // status receives the code PerformAutoInform reports, for example kAUStatusDownloading once the
  // dialog opened.
  bool AutoInform() {
    TDownloadRoles roles = Roles();
    return PerformAutoInform(settings, roles, fake, status);
  }

  // An in-memory store of the ini files, shared by the fixture, the settings and the tests.
  MemoryIniStore store;
  TransientSettings transients;
  AgentSettings settings;
  FakeTestMode testMode;
  // Captures log lines; the tests clear the static lines between cases and search them with
  // Logged.
  LogCapture log;
  FakeWorld fake;
  // 1 stands for the user's own check: the main window is not shown, and the web client receives
  // the window instead. 0 and 2 behave alike in MainWindowAndProgress.
  int manualCheck = 0;
  // Points at the agent's own package; tests switch it to change the own update location or to add
  // the publisher key.
  const TGFileInfo* own = &OwnPackage();
  // Written by AutoInform through PerformAutoInform.
  int32_t status = 0;
  std::string error;
};

// AUFileName keeps what follows the last slash, backslash or drive colon. ".", "..", a trailing
// separator and the empty string all give "".
TEST(AUDownloadRules, FileNamePart) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"setup.exe", "setup.exe"},
      {"C:\\Agent\\kolvar.info.ini", "kolvar.info.ini"},
      {"dir/sub/setup.exe", "setup.exe"},
      {"..\\..\\Windows\\evil.exe", "evil.exe"},
      {"X:evil.exe", "evil.exe"},
      {"..", ""},
      {"a\\.", ""},
      {"dir\\", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AUFileName(c.in), c.out) << c.in;
  // The length argument keeps the embedded NUL; a name containing a NUL gives "".
  EXPECT_EQ(AUFileName(std::string("a\0b", 3)), "");
}

TEST(AUDownloadRules, FailureNotice) {
  struct {
    const char* source;
    bool aborted;
    const char* notice;
  } cases[] = {
      {"C:\\Updates\\setup.exe", false, "C:\\Updates\\setup.exe<P><P>s4"},
      {"\\\\server\\share\\setup.exe", false, "\\\\server\\share\\setup.exe<P><P>s4"},
      {"http://host/setup.exe", false, "http://host/setup.exe<P><P>s5"},
      {"host/dir/setup.exe", false, "host/dir/setup.exe<P><P>s5"},
      {"\\single\\setup.exe", false, "\\single\\setup.exe<P><P>s5"},
      {"http://host/setup.exe", true, "s3"},
      {"C:\\Updates\\setup.exe", true, "s3"},
  };
  // The three texts are passed in directly, so the case table checks only the choice among them.
  for (const auto& c : cases)
    EXPECT_EQ(AUFailureNotice(c.source, c.aborted, "s3", "s4", "s5"), c.notice) << c.source;
  // Label keys per kind; BoxesUseTheOriginalFilesTexts shows key 33 read as "s33" from the
  // AutoUpdate section, and any other kind gives 0.
  EXPECT_EQ(AUDownloadLabelKey(kAUKindInfo), 31);
  EXPECT_EQ(AUDownloadLabelKey(kAUKindUpdate), 32);
  EXPECT_EQ(AUDownloadLabelKey(kAUKindInform), 33);
  EXPECT_EQ(AUDownloadLabelKey(4), 0);
}

// The information file: from a folder, from the web, never both.
TEST_F(AUDownloadTest, InfoFileSources) {
  // Each row sets test mode, the connection and where the file is, then gives the result, the
  // single address asked and what the information file holds afterwards.
  struct {
    const char* name;
    bool testMode, connected, inFolder;
    const char* web;  // content at the web address, nullptr: not there
    bool result;
    const char* url;      // the one web address asked, "" none
    const char* written;  // the information file afterwards
    bool error404;
  } cases[] = {
      {"folder", false, false, true, nullptr, true, "", "[NewSetup]\r\nVersionNew=5", false},
      {"folder, test mode", true, false, true, nullptr, true, "", "[NewSetup]\r\nVersionNew=5",
       false},
      {"web", false, true, false, "[NewSetup]", true, "http://up.test/kv/kolvar.info.ini",
       "[NewSetup]", false},
      {"web 404 page", false, true, false, nullptr, false, "http://up.test/kv/kolvar.info.ini",
       kPage404, true},
      {"offline", false, false, false, "[NewSetup]", false, "", "", false},
      {"test mode never uses the web", true, true, false, "[NewSetup]", false, "", "", false},
  };
  // Each case starts from a fresh world and log, but FakeTestMode's statics stay set until the
  // next case overwrites them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake = FakeWorld();
    LogCapture::lines.clear();
    // In test mode the source comes from FakeTestMode::url, a folder here, and the web is never
    // asked.
    FakeTestMode::on = c.testMode;
    fake.connected = c.connected;
    const std::string base = c.testMode ? "D:\\TestDrop" : "http://up.test/kv";
    FakeTestMode::url = base;
    if (c.inFolder) fake.files[base + "\\" + kInfo] = "[NewSetup]\r\nVersionNew=5";
    if (c.web) fake.web[std::string("http://up.test/kv/") + kInfo] = c.web;
    // A stale information file is present first. Failed cases expect it empty or absent, while a
    // served 404 page stays as written and the call still fails.
    fake.files[Info()] = "stale";
    // The base handed in is ignored in test mode.
    bool ok = Download(c.testMode ? "http://elsewhere/kv" : base, Info(), kAUKindInfo);
    EXPECT_EQ(ok, c.result);
    // At most one web request per download; a folder source or an offline world makes none.
    EXPECT_EQ(fake.urls.size(), c.url[0] ? 1u : 0u);
    if (c.url[0] && !fake.urls.empty()) {
      EXPECT_EQ(fake.urls[0], c.url);
    }
    // operator[] reads an absent file as "", which matches the cases where nothing was written.
    EXPECT_EQ(fake.files[Info()], c.written);
    // A 404 page taken as the information file is reported with ErrorPageText of the address
    // asked.
    if (c.error404)
      EXPECT_EQ(error, ErrorPageText(c.url));
    else
      EXPECT_EQ(error, "");
    EXPECT_TRUE(fake.boxes.empty());
    // The label is set for every information download, including the failures.
    EXPECT_EQ(fake.label, "Downloading INFO File...");
    EXPECT_TRUE(LogCapture::Logged(std::string("TestMode=") + (c.testMode ? "TRUE" : "FALSE")));
    // An information download never shows the main window when manualCheck is 0.
    EXPECT_EQ(fake.showCount, 0);
  }
}

// A failed transfer of an information file whose name begins with "3" reports no words and leaves
// its target empty; a name beginning with "4" keeps the client's text.
TEST_F(AUDownloadTest, InfoErrorTextBeginningWith3IsDropped) {
  fake.web["http://up.test/kv/3info.ini"] = "!";
  // The fake's client text begins with the display name: make it a "3...".
  EXPECT_FALSE(Download("http://up.test/kv", "C:\\Agent\\3info.ini", kAUKindInfo));
  EXPECT_EQ(fake.urls.size(), 1u);
  EXPECT_EQ(error, "");
  // Nothing remains at the target after the failed transfer.
  EXPECT_EQ(fake.files[std::string(kFolder) + "3info.ini"], "");
  fake.web["http://up.test/kv/4info.ini"] = "!";
  // A bare name with no folder is accepted as the target here.
  EXPECT_FALSE(Download("http://up.test/kv", "4info.ini", kAUKindInfo));
  EXPECT_EQ(error, "4info.ini --- Error downloading file");
}

// A setup or inform file: token checked, wrong ones deleted and reported,
// failures told when confirmations are on.
TEST_F(AUDownloadTest, SetupAndInformOutcomes) {
  // The bytes a kept target must hold when no folder copy exists.
  const std::string good = Content(std::string("SETUP:") + kGoodToken);
  struct {
    const char* name;
    int kind;
    bool confirm, connected, abort;
    const char* folderContent;  // in D:\Drop, nullptr: absent
    const char* webContent;     // "!" a failed transfer, nullptr: 404 page
    bool result;
    bool kept;        // the target exists afterwards
    const char* box;  // "error:<text>" / "attention:<text>" / ""
    const char* errorPrefix;
  } cases[] = {
      {"setup from folder", kAUKindUpdate, true, false, false, "SETUP:GOOD", nullptr, true, true,
       "", ""},
      {"setup from web", kAUKindUpdate, true, true, false, nullptr, "SETUP:GOOD", true, true, "",
       ""},
      {"setup with another token", kAUKindUpdate, true, true, false, nullptr, "SETUP:EVIL", false,
       false, "error:Bad Secret Token!", ""},
      {"setup token wrong, confirmations off", kAUKindUpdate, false, true, false, nullptr,
       "SETUP:EVIL", false, false, "error:Bad Secret Token!", ""},
      {"setup answered by a 404 page", kAUKindUpdate, true, true, false, nullptr, nullptr, false,
       false, "error:<B>404 File Not Found...</B>", ""},
      {"transfer fails, confirmations on", kAUKindUpdate, true, true, false, nullptr, "!", false,
       false, "attention:http://up.test/kv/setup.exe<P><P>Unable to Download File!",
       "setup.exe --- Error"},
      {"transfer fails, confirmations off", kAUKindUpdate, false, true, false, nullptr, "!", false,
       false, "", "setup.exe --- Error"},
      {"aborted", kAUKindUpdate, true, true, true, nullptr, "SETUP:GOOD", false, false,
       "attention:File Download Aborted!", "Download Aborted"},
      {"offline, nothing in the folder", kAUKindUpdate, true, false, false, nullptr, "SETUP:GOOD",
       false, false, "attention:D:\\Drop\\setup.exe<P><P>File not Found!", "setup.exe --- File"},
      {"empty file in the folder", kAUKindUpdate, false, false, false, "", nullptr, false, false,
       "", "setup.exe --- File"},
      {"inform from folder", kAUKindInform, true, false, false, "INFORM", nullptr, true, true, "",
       ""},
      {"inform without any bar", kAUKindInform, true, false, false, "no bars at all", nullptr,
       false, false, "error:Bad Secret Token!", ""},
  };
  // Each case resets the world and the log; SetConfirm rewrites the setting in the store, which
  // the fixture keeps.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake = FakeWorld();
    LogCapture::lines.clear();
    fake.connected = c.connected;
    fake.abortOnDownload = c.abort;
    SetConfirm(c.confirm);
    const std::string target = std::string(kFolder) + "setup.exe";
    // Content turns the marker into bytes, so "SETUP:GOOD" becomes a real package and "INFORM" a
    // tokened inform text.
    if (c.folderContent) {
      fake.files["D:\\Drop\\setup.exe"] = Content(c.folderContent);
    }
    if (c.webContent) fake.web["http://up.test/kv/setup.exe"] = c.webContent;
    // The folder is used when it holds content or the world is offline; otherwise the web is used.
    const std::string base = c.folderContent || !c.connected ? "D:\\Drop" : "http://up.test/kv";
    EXPECT_EQ(Download(base, "setup.exe", c.kind), c.result);
    // A wrong token, an error page or any failure leaves no target; a passing download keeps it.
    EXPECT_EQ(fake.files.count(target) != 0, c.kept);
    if (c.kept) {
      auto drop = fake.files.find("D:\\Drop\\setup.exe");
      // A kept target holds the folder copy when there is one, else the good setup from the web.
      EXPECT_EQ(fake.files[target], drop == fake.files.end() ? good : drop->second);
    }
    std::string box;
    if (!fake.boxes.empty()) box = fake.boxes[0].kind + ":" + fake.boxes[0].text;
    // Box texts are compared by prefix, since texts such as the 404 one continue past what the
    // table gives.
    EXPECT_EQ(box.substr(0, std::string(c.box).size()), c.box);
    EXPECT_EQ(fake.boxes.size(), c.box[0] ? 1u : 0u);
    // errorPrefix matches the start of the client or file error, for example "setup.exe ---
    // Error".
    EXPECT_EQ(error.substr(0, std::string(c.errorPrefix).size()), c.errorPrefix) << error;
    if (c.errorPrefix[0] == 0) {
      EXPECT_EQ(error, "");
    }
    // The label follows the kind even when the download fails.
    EXPECT_EQ(fake.label, c.kind == kAUKindUpdate ? "Downloading UPDATE File..."
                                                  : "Downloading INFORM File...");
  }
}

// Caption, charset, buttons and the s4 and s33 texts come from the original file's MsgBox and
// AutoUpdate sections; the first part runs offline against a share, so the source is absent there.
TEST_F(AUDownloadTest, BoxesUseTheOriginalFilesTexts) {
  store.WriteString(Original(), "MsgBox", "Error", "Fehler");
  store.WriteString(Original(), "MsgBox", "Attention", "Achtung");
  store.WriteString(Original(), "MsgBox", "CharSet", "177");
  store.WriteString(Original(), "MsgBox", "BtnText", "|&Ja|&Nein|");
  store.WriteString(Original(), "AutoUpdate", "s4", "Nicht da!");
  store.WriteString(Original(), "AutoUpdate", "s33", "Lade Hinweis...");
  SetConfirm(true);
  fake.connected = false;
  // With confirmations on, the attention box shows the share path, "<P><P>" and s4, and the log
  // repeats that text.
  EXPECT_FALSE(Download("\\\\srv\\share", "news.txt", kAUKindInform));
  ASSERT_EQ(fake.boxes.size(), 1u);
  EXPECT_EQ(fake.boxes[0].kind, "attention");
  EXPECT_EQ(fake.boxes[0].text, "\\\\srv\\share\\news.txt<P><P>Nicht da!");
  EXPECT_EQ(fake.boxes[0].caption, "Achtung");
  EXPECT_EQ(fake.boxes[0].charset, 177);
  EXPECT_EQ(fake.boxes[0].buttons, "|&Ja|&Nein|");
  EXPECT_EQ(fake.label, "Lade Hinweis...");
  EXPECT_EQ(fake.labelCharset, 177);
  EXPECT_TRUE(LogCapture::Logged("ATTENTION: \\\\srv\\share\\news.txt<P><P>Nicht da!"));

  // Only the world and log are reset; the store keeps the texts, so the error box below has the
  // caption "Fehler".
  fake = FakeWorld();
  LogCapture::lines.clear();
  fake.files["D:\\Drop\\setup.exe"] = Content("SETUP:EVIL");
  EXPECT_FALSE(Download("D:\\Drop", "setup.exe", kAUKindUpdate));
  ASSERT_EQ(fake.boxes.size(), 1u);
  EXPECT_EQ(fake.boxes[0].caption, "Fehler");
  EXPECT_TRUE(LogCapture::Logged("ERROR: Bad Secret Token!"));
  EXPECT_EQ(fake.files.count(std::string(kFolder) + "setup.exe"), 0u);
}

// The main window shows only for a setup download that asks for confirmation
// outside a user's own check; the copy from a folder then steps the bar.
TEST_F(AUDownloadTest, MainWindowAndProgress) {
  // A row is kind, confirmation and manual check, then how often the window shows and whether the
  // web client receives it.
  struct {
    int kind;
    bool confirm;
    int manual;
    int shows;
    bool withWindow;  // the client gets the main window
  } cases[] = {
      {kAUKindUpdate, true, 0, 1, false}, {kAUKindUpdate, true, 2, 1, false},
      {kAUKindUpdate, true, 1, 0, true},  {kAUKindUpdate, false, 0, 0, false},
      {kAUKindInform, true, 0, 0, false}, {kAUKindInfo, true, 1, 0, true},
  };
  for (const auto& c : cases) {
    // Encodes a row's kind, confirm and manual into one number so a failure names the row.
    SCOPED_TRACE(c.kind * 100 + c.confirm * 10 + c.manual);
    SetConfirm(c.confirm);
    fake = FakeWorld();
    LogCapture::lines.clear();
    manualCheck = c.manual;
    fake.files["D:\\Drop\\setup.exe"] = Content("SETUP:GOOD");
    Download("D:\\Drop", "setup.exe", c.kind);
    EXPECT_EQ(fake.showCount, c.shows);
    // Whenever the window was shown, it is hidden again before the call returns.
    EXPECT_EQ(fake.shownNow, 0);  // hidden again at the end
    // A copy from a folder steps the bar 10 times, but only when the window was shown and the kind
    // is not the information file.
    EXPECT_EQ(fake.steps, c.shows && c.kind != kAUKindInfo ? 10 : 0);
    // The second half repeats the row with a web source to see which window the client received.
    fake = FakeWorld();
    LogCapture::lines.clear();
    manualCheck = c.manual;
    fake.web["http://up.test/setup.exe"] = "SETUP:GOOD";
    Download("http://up.test", "setup.exe", c.kind);
    ASSERT_FALSE(fake.calls.empty());
    bool window = false;
    for (const auto& call : fake.calls)
      if (call.rfind("http window ", 0) == 0) window = true;
    // Only manualCheck 1 hands the window to the client, for setup and information downloads
    // alike.
    EXPECT_EQ(window, c.withWindow);
  }
}

// What a download may bring: information and inform files are short texts,
// a setup the size its information file announces (with the size test's
// tolerance). A source beyond it is not read.
TEST_F(AUDownloadTest, SizeLimits) {
  // The setup served in the update row, whose size the limits are derived from.
  const std::string setup = SetupWithToken(kGoodToken);
  EXPECT_EQ(AUDownloadLimit(kAUKindInfo, settings), 65536u);
  EXPECT_EQ(AUDownloadLimit(kAUKindInform, settings), 65536u);
  // 99 bytes of tolerance over the announced size.
  EXPECT_EQ(AUDownloadLimit(kAUKindUpdate, settings), setup.size() + 99);
  store.WriteString(Info(), "NewSetup", "SizeOfUpdateFile", "-5");
  // A negative announced size counts as 0, leaving only the 99 bytes.
  EXPECT_EQ(AUDownloadLimit(kAUKindUpdate, settings), 99u);

  struct {
    const char* name;
    int kind;
    const char* file;
    bool web;
    size_t size;
    const char* error;  // "" the download passes the limit
  } cases[] = {
      {"info at the limit", kAUKindInfo, kInfo, true, 65536, ""},
      {"info beyond, web", kAUKindInfo, kInfo, true, 65537,
       "kolvar.info.ini --- Error downloading file (larger than the 65536 bytes expected)"},
      {"info beyond, folder", kAUKindInfo, kInfo, false, 70000,
       "kolvar.info.ini --- Error downloading file (larger than the 65536 bytes expected)"},
      {"inform beyond, folder", kAUKindInform, "news.txt", false, 65537,
       "news.txt --- Error downloading file (larger than the 65536 bytes expected)"},
      {"setup 100 bytes over, web", kAUKindUpdate, "setup.exe", true, 0,
       "setup.exe --- Error downloading file (larger than the "},
  };
  // Announcing 100 bytes less than the real size puts the limit at size - 100 + 99 = size - 1, one
  // byte short of the setup.
  store.WriteString(Info(), "NewSetup", "SizeOfUpdateFile", std::to_string(setup.size() - 100));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake = FakeWorld();
    // Update rows serve the real setup; the other rows serve c.size bytes of 'x'.
    const std::string body = c.kind == kAUKindUpdate ? setup : std::string(c.size, 'x');
    if (c.web)
      fake.web[std::string("http://up.test/") + c.file] = body;
    else
      fake.files[std::string("D:\\Drop\\") + c.file] = body;
    Download(c.web ? "http://up.test" : "D:\\Drop", c.file, c.kind);
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
    if (c.error[0] == 0) {
      EXPECT_EQ(error, "");
    }
    // The web client receives the same limit that AUDownloadLimit computes for the kind.
    if (c.web) {
      ASSERT_EQ(fake.limits.size(), 1u);
      EXPECT_EQ(fake.limits[0], AUDownloadLimit(c.kind, settings));
    }
    // Inform and setup targets beyond the limit are not kept; the information file rows are not
    // checked here.
    if (c.kind != kAUKindInfo) {
      EXPECT_EQ(fake.files.count(std::string(kFolder) + c.file), 0u) << "kept";
    }
  }
}

// The path in the name is dropped: both the address and the target use the file name part only.
TEST_F(AUDownloadTest, HostileNamesStayInTheAgentFolder) {
  fake.web["http://up.test/evil.exe"] = "SETUP:GOOD";
  EXPECT_TRUE(Download("http://up.test", "..\\..\\Windows\\evil.exe", kAUKindUpdate));
  ASSERT_EQ(fake.urls.size(), 1u);
  EXPECT_EQ(fake.urls[0], "http://up.test/evil.exe");
  EXPECT_EQ(fake.files.count(std::string(kFolder) + "evil.exe"), 1u);

  fake = FakeWorld();
  LogCapture::lines.clear();
  // A name with no file name part fails before any request or write.
  EXPECT_FALSE(Download("http://up.test", "..", kAUKindUpdate));
  EXPECT_EQ(error, "Bad file name: ..");
  EXPECT_TRUE(fake.urls.empty());
  // No write of any kind was attempted.
  for (const auto& call : fake.calls) EXPECT_EQ(call.find("write"), std::string::npos) << call;
}

// A copy that cannot be written must not hand an older file of that name
// to the token check, nor touch that file.
TEST_F(AUDownloadTest, FailedCopyIsAFailure) {
  // The folder holds a good setup and the target an older file, so a passing token check could
  // come only from the old file.
  fake.files["D:\\Drop\\setup.exe"] = Content("SETUP:GOOD");
  fake.files[std::string(kFolder) + "setup.exe"] = "last month's";
  // Recorded as an earlier download, the target is replaceable rather than refused as foreign.
  settings.SetDownloadedFiles("|setup.exe|");  // an earlier download put it there
  fake.failWrites = true;
  EXPECT_FALSE(Download("D:\\Drop", "setup.exe", kAUKindUpdate));
  EXPECT_EQ(error, "setup.exe --- Error writing file");
  // The failed copy leaves the older file as it was.
  EXPECT_EQ(fake.Text(std::string(kFolder) + "setup.exe"), "last month's");
}

// A name from the information file that is one of the agent's own files, or
// a file of the installed program beside it, is refused before anything is
// fetched: nothing is read, written or deleted, and the log says why.
TEST_F(AUDownloadTest, RefusedTargetsTouchNothing) {
  // Files placed in the agent's folder; each case checks that none of them changes.
  const std::map<std::string, std::string> installed = {
      {"kolvar.exe", "the program"},  {"example.ini", "its settings"},
      {kOriginal, "[OriginalSetup]"}, {kAgent, "the agent"},
      {kInfo, "[NewSetup]"},          {"news.txt", "last release's news"}};
  // The reason each refusal must give in the log.
  const char* const kForeign =
      "a file in the agent's folder that no download of the agent put there";
  const char* const kOwn = "a file of the agent itself";
  const struct {
    const char* name;
    int kind;
    const char* why;
  } cases[] = {
      {"kolvar.exe", kAUKindUpdate, kForeign},
      {"example.ini", kAUKindInform, kForeign},
      {"news.txt", kAUKindInform, kForeign},
      {kOriginal, kAUKindUpdate, kOwn},
      {"KOLVARUPD.EXE", kAUKindUpdate, kOwn},
      {"X_kolvarupd.exe", kAUKindUpdate, kOwn},
      {"X_kolvarupd.log", kAUKindInform, kOwn},
      {kInfo, kAUKindInform, kOwn},
      {"kolvar.info.ini.sig", kAUKindUpdate, kOwn},
      {"..\\kolvar.exe", kAUKindUpdate, kForeign},
      {"kolvar.exe.", kAUKindUpdate, "not a name the system keeps as written"},
      {"NUL.exe", kAUKindUpdate, "the name of a device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake = FakeWorld();
    LogCapture::lines.clear();
    SetConfirm(true);
    // Only setup.exe is recorded as downloaded, so every installed file counts as foreign.
    settings.SetDownloadedFiles("|setup.exe|");
    for (const auto& f : installed) fake.files[std::string(kFolder) + f.first] = f.second;
    // The name after path stripping: "..\\kolvar.exe" becomes "kolvar.exe" and is still refused as
    // foreign.
    const std::string name = AUFileName(c.name);
    // Content is served at that address, so the refusal cannot come from a failed fetch.
    fake.web["http://up.test/" + name] = Content(c.kind == kAUKindUpdate ? "SETUP:GOOD" : "INFORM");
    EXPECT_FALSE(Download("http://up.test", c.name, c.kind));
    EXPECT_EQ(error, name + " --- Refused file name");
    EXPECT_TRUE(fake.urls.empty());
    EXPECT_TRUE(fake.boxes.empty());
    // No file was added or removed by the refused download.
    EXPECT_EQ(fake.files.size(), installed.size());
    for (const auto& f : installed) EXPECT_EQ(fake.Text(std::string(kFolder) + f.first), f.second);
    // Log format: "ERROR: Refused file name: <name> (<reason>)".
    EXPECT_TRUE(LogCapture::Logged("ERROR: Refused file name: " + name + " (" + c.why + ")"));
  }
}

// The checks look at a private file: a download that fails them leaves the
// file of its name as it was, one that passes replaces it and is recorded,
// and no temporary file stays behind. A target named after the program's
// base name takes none of the program's files with it.
TEST_F(AUDownloadTest, FilesAreReplacedOnlyAfterTheChecks) {
  // news.txt is the target; the .tmp file is a leftover temporary file, while the .exe shares its
  // stem but must survive.
  const std::string news = std::string(kFolder) + "news.txt";
  const std::string stale = std::string(kFolder) + "~kvdl0000ABCD.tmp";
  const std::string notOurs = std::string(kFolder) + "~kvdl0000ABCD.exe";
  struct {
    const char* what;
    const char* web;  // the inform file on the server
    bool result;
    const char* after;  // news.txt afterwards
  } cases[] = {
      {"another product's news", "x|NotOurs|a|b|evil", false, "old news"},
      {"an error page", kPage404, false, "old news"},
      {"our news", "INFORM", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake = FakeWorld();
    settings.SetDownloadedFiles("|news.txt|");
    fake.files[news] = "old news";
    fake.files[stale] = "left by a run that died";
    fake.files[notOurs] = "not a temporary file";
    fake.web["http://up.test/news.txt"] = Content(c.web);
    EXPECT_EQ(Download("http://up.test", "news.txt", kAUKindInform), c.result);
    // A refused inform file leaves the old news; an accepted one replaces it.
    EXPECT_EQ(fake.Text(news), c.after ? c.after : Content("INFORM"));
    EXPECT_FALSE(fake.FileExists(stale));
    EXPECT_EQ(fake.Text(notOurs), "not a temporary file");
    // The leftover .tmp is gone, and nothing else was added or removed.
    EXPECT_EQ(fake.files.size(), 2u);  // news.txt and notOurs
    // The name stays recorded as downloaded in every case.
    EXPECT_TRUE(IsRecordedDownload(settings.DownloadedFiles(), "news.txt"));
  }

  // Files sharing the stem "kolvar" with other extensions are placed to see that a target named
  // "kolvar" touches none of them.
  fake = FakeWorld();
  settings.SetDownloadedFiles("");
  for (const char* f : {"kolvar.exe", "kolvar.ini", "kolvar.chm"})
    fake.files[std::string(kFolder) + f] = f;
  // An empty record with these files present: "kolvar" is not refused as foreign, since no such
  // file exists yet.
  fake.web["http://up.test/kolvar"] = Content("SETUP:GOOD");
  EXPECT_TRUE(Download("http://up.test", "kolvar", kAUKindUpdate)) << error;
  EXPECT_EQ(fake.Text(std::string(kFolder) + "kolvar"), Content("SETUP:GOOD"));
  for (const char* f : {"kolvar.exe", "kolvar.ini", "kolvar.chm"})
    EXPECT_EQ(fake.Text(std::string(kFolder) + f), f);
  // The three files plus the new target.
  EXPECT_EQ(fake.files.size(), 4u);
  // The record is a bar-delimited list holding only the new name.
  EXPECT_EQ(settings.DownloadedFiles(), "|kolvar|");
}

// A folder named by the information file is read only when the agent's own
// update location is a folder, and a share only when it is the agent's own.
TEST_F(AUDownloadTest, FolderSourcesFollowTheAgentsOwnLocation) {
  // Rows vary the own location and the base; webAsked says whether the web client was used.
  struct {
    const char* what;
    bool webOwn;
    const char* base;
    bool result;
    bool webAsked;
  } cases[] = {
      {"own share, folder on a drive", false, "D:\\Drop", true, false},
      {"own share, same share", false, "\\\\SRV\\share\\v2", true, false},
      {"own share, another server", false, "\\\\evil\\share", false, false},
      {"own web, folder on a drive", true, "D:\\Drop", false, false},
      {"own web, a share", true, "\\\\srv\\share", false, false},
      {"own web, web location", true, "http://up.test", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake = FakeWorld();
    LogCapture::lines.clear();
    // Switches the agent's own package, and with it the own update location.
    own = c.webOwn ? &WebOwnPackage() : &OwnPackage();
    // Both sources hold a good setup, so only the location check decides.
    fake.files[std::string(c.base) + "\\setup.exe"] = Content("SETUP:GOOD");
    fake.web["http://up.test/setup.exe"] = Content("SETUP:GOOD");
    EXPECT_EQ(Download(c.base, "setup.exe", kAUKindUpdate), c.result) << error;
    EXPECT_EQ(!fake.urls.empty(), c.webAsked);
    EXPECT_EQ(fake.files.count(std::string(kFolder) + "setup.exe"), c.result ? 1u : 0u);
    if (!c.result) {
      // A refusal reports the base and file, then " --- Refused location"; nothing is fetched or
      // kept.
      EXPECT_EQ(error, std::string(c.base) + "\\setup.exe --- Refused location");
      EXPECT_TRUE(LogCapture::Logged(std::string("ERROR: Refused location: ") + c.base +
                                     " (a folder the agent's own update location does not allow)"));
    }
  }
}

// ---------------------------------------------------------------- publisher
// An agent whose package carries the publisher's key: the information file
// must be signed, and a setup or inform file must have the size and SHA-256
// the signed information file names.
struct TPublisher {
  // key signs, and other stands for a foreign signer whose signatures must fail.
  TSigningKey key, other;
  std::string keyedOwn;  // the agent's own package, with the public key
  // Keys are generated once and the public key is written to a temporary file, read into the
  // builder's sources and removed again; the package built from that manifest carries the key.
  TPublisher() {
    std::string error;
    EXPECT_TRUE(key.Generate(error)) << error;
    EXPECT_TRUE(other.Generate(error)) << error;
    // The process id keeps concurrent runs from sharing key files.
    const std::string dir = ::testing::TempDir() + "kv_autrust_" + std::to_string(::getpid());
    // Leftovers are removed first, so Save does not meet files of an earlier run.
    std::remove((dir + ".key").c_str());
    std::remove((dir + ".pub").c_str());
    EXPECT_TRUE(key.Save(dir + ".key", dir + ".pub", TPassphrase{TPassphrase::None, ""}, error))
        << error;
    // The PEM text of the public key is read whole into the builder's source map.
    std::ifstream pem(dir + ".pub");
    packfix::Sources()["publisher.pub"] =
        std::string(std::istreambuf_iterator<char>(pem), std::istreambuf_iterator<char>());
    std::remove((dir + ".key").c_str());
    std::remove((dir + ".pub").c_str());
    // A package needs at least one file; a.txt holds it.
    packfix::Sources()["a.txt"] = "payload";
    TManifest m;
    m.FileDate = "2026-12-16 10:00:00";
    // The same token as the agent's other packages, so setups built with kGoodToken still pass.
    m.PackageToken = kGoodToken;
    m.InfoFile = kInfo;
    m.UpdateURL = "http://up.test/info";
    m.AgentFile = kAgent;
    // Names the source entry that holds the public key.
    m.PublicKey = "publisher.pub";
    m.Files.push_back({"a.txt", "a.txt", false, "", "", "test", false, ""});
    std::vector<TPart> parts;
    TBuildReport report;
    EXPECT_TRUE(BuildPackage(m, packfix::Stub(), parts, report, error, packfix::LoadFromMap))
        << error;
    // keyedOwn stays empty if the build failed; the EXPECT above reports that.
    if (!parts.empty()) keyedOwn = parts[0].Bytes;
  }
  // Signs with the publisher's key, or with the other key when asked, and returns the text of a
  // signature file.
  std::string Signature(const std::string& data, bool byOther = false) const {
    TSignatureValue sig;
    std::string error;
    EXPECT_TRUE((byOther ? other : key).Sign(data, sig, error)) << error;
    return SignatureFileText(sig);
  }
};

// Built on first use and kept for the run, so key generation and the build happen once.
const TPublisher& Publisher() {
  static const TPublisher publisher;
  return publisher;
}

// The hex SHA-256 of the bytes, as the signed information file and RefusedInfo hold it.
std::string Sha256Text(const std::string& bytes) {
  const TResultOf<TDigest> d = PackCrypto().Sha256(TMemorySource(bytes));
  EXPECT_TRUE(d) << d.Reason();
  return HexText(d.Value());
}

// An information file naming `setup` (its size and, when `withDigest`, its
// SHA-256) as setup.exe.
std::string SignedInfoText(const std::string& setup, int version, bool withDigest = true) {
  std::string text = "[NewSetup]\r\nVersionNew=" + std::to_string(version) +
                     "\r\nDownloadURL_UPDATE=http://up.test/rel\r\nNameOfUpdateFile=setup.exe\r\n"
                     "SizeOfUpdateFile=" +
                     std::to_string(setup.size()) + "\r\n";
  // Without the digest the file names a size but no SHA-256, which the trust check refuses.
  if (withDigest) text += "SHA256OfUpdateFile=" + Sha256Text(setup) + "\r\n";
  return text;
}

// Uses the keyed package as the agent's own, so signatures and digests are checked.
class AUTrustTest : public AUDownloadTest {
 protected:
  // roleCrypto defaults to the library; a case may set it to nullptr.
  AUTrustTest() : keyed(TMemorySource(Publisher().keyedOwn)) {
    own = &keyed;
    roleCrypto = &PackCrypto();
  }
  // Like Download but with the crypto role set from roleCrypto.
  bool DownloadSigned(const std::string& base, const std::string& name, int kind) {
    TDownloadRoles roles = Roles();
    // A null crypto role stands for "no crypto library".
    roles.crypto = roleCrypto;
    return Outcome(DownloadFileAU(base, name, kind, settings, roles));
  }
  TGFileInfo keyed;
  TSignatureCrypto* roleCrypto;
};

// The information file is kept only with a valid signature from the publisher key, fetched from
// the same address with ".sig" appended.
TEST_F(AUTrustTest, InformationFileSignature) {
  // The keyed package must carry the key, or every case below would test nothing.
  ASSERT_FALSE(PublisherKeyText(keyed).empty());
  const std::string info = SignedInfoText(SetupWithToken(kGoodToken), 5);
  const std::string sig = Publisher().Signature(info);
  std::string badSig = sig;
  // Flips one character between '0' and '1', so the signature text differs in exactly one place.
  badSig[10] = badSig[10] == '0' ? '1' : '0';
  const std::string otherSig = Publisher().Signature(info, true);
  struct {
    const char* what;
    std::string body;
    const char* sig;  // nullptr: none on the server
    bool refusedBefore;
    bool withCrypto;
    const char* check;  // "" taken
  } cases[] = {
      {"good", info, sig.c_str(), false, true, ""},
      {"tampered content", info + "RequestConfirmationBeforeDownload=0\r\n", sig.c_str(), false,
       true, "the signature does not match the publisher key"},
      {"tampered signature", info, badSig.c_str(), false, true,
       "the signature does not match the publisher key"},
      {"signed with another key", info, otherSig.c_str(), false, true,
       "the signature does not match the publisher key"},
      {"unsigned", info, nullptr, false, true, "not signed: no signature file"},
      {"a web page for a signature", info, kPage404, false, true, "not signed: no signature file"},
      {"refused before", info, sig.c_str(), true, true,
       "the file could not be checked: the files it names were refused before; waiting for a new "
       "one"},
      {"no crypto library", info, sig.c_str(), false, false,
       "the file could not be checked: no crypto library"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake = FakeWorld();
    LogCapture::lines.clear();
    // A digest stored in RefusedInfo makes that exact information file refused before any
    // signature check.
    settings.SetRefusedInfo(c.refusedBefore ? Sha256Text(info) : "");
    roleCrypto = c.withCrypto ? &PackCrypto() : nullptr;
    // The information file and its signature sit side by side on the server.
    fake.web["http://up.test/kv/kolvar.info.ini"] = c.body;
    if (c.sig) fake.web["http://up.test/kv/kolvar.info.ini.sig"] = c.sig;
    // An empty check text means the information file must be taken.
    const bool taken = c.check[0] == 0;
    EXPECT_EQ(DownloadSigned("http://up.test/kv", Info(), kAUKindInfo), taken);
    // A refused information file leaves nothing at the target, so bytes never verified are not
    // kept.
    EXPECT_EQ(fake.Text(Info()), taken ? c.body : "") << "unverified bytes kept";
    // The "Verified" line appears exactly when the file is taken.
    EXPECT_EQ(LogCapture::Logged(std::string("Verified ") + kInfo +
                                 ": the signature matches the publisher key"),
              taken);
    if (taken) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_EQ(error, std::string(kInfo) + " --- " + c.check);
      EXPECT_TRUE(LogCapture::Logged(std::string("ERROR: Refused ") + kInfo + ": " + c.check));
    }
  }
}

// A setup is taken only with the size and SHA-256 of the signed information
// file; one that fails leaves the setup already there alone, and marks the
// information file so its release is not offered again.
TEST_F(AUTrustTest, SetupAgainstTheSignedInformation) {
  // The setup must match the size and SHA-256 named by the information file already on disk.
  const std::string good = SetupWithToken(kGoodToken);
  std::string swapped = good;  // the same token and size, other bytes
  // Changes byte 100 and keeps the length, so only the digest can tell the two setups apart.
  swapped[100] = char(swapped[100] ^ 0x55);
  const std::string target = std::string(kFolder) + "setup.exe";
  struct {
    const char* what;
    const std::string* served;
    bool withDigest;
    const char* check;  // "" taken
  } cases[] = {
      {"the signed setup", &good, true, ""},
      {"another build of the same size and token", &swapped, true,
       "the SHA-256 differs from the signed information"},
      {"information without a digest", &good, false,
       "the signed information gives no size and SHA-256 for the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake = FakeWorld();
    LogCapture::lines.clear();
    settings.SetRefusedInfo("");
    settings.SetDownloadedFiles("|setup.exe|");
    // An older setup sits at the target and must survive a refusal.
    fake.files[target] = "last month's setup";
    const std::string info = SignedInfoText(good, 5, c.withDigest);
    // Written directly, as if a verified download had placed it there.
    fake.files[Info()] = info;  // as its verified download wrote it
    fake.web["http://up.test/rel/setup.exe"] = *c.served;
    const bool taken = c.check[0] == 0;
    EXPECT_EQ(DownloadSigned("http://up.test/rel", "setup.exe", kAUKindUpdate), taken) << error;
    EXPECT_EQ(fake.Text(target), taken ? good : "last month's setup");
    // Only the information file and the setup remain; no temporary file stays.
    EXPECT_EQ(fake.files.size(), 2u) << "a temporary file stayed";
    // A refusal stores the information file's digest, so its release is not offered again; a
    // success leaves it empty.
    EXPECT_EQ(settings.RefusedInfo(), taken ? "" : Sha256Text(info));
    EXPECT_EQ(
        LogCapture::Logged("Verified setup.exe: the size and SHA-256 match the signed information"),
        taken);
    if (!taken) {
      EXPECT_TRUE(LogCapture::Logged(std::string("ERROR: Refused setup.exe: ") + c.check));
      ASSERT_EQ(fake.boxes.size(), 1u);
      // The box shows the file name, ": " and the same reason the log gives.
      EXPECT_EQ(fake.boxes[0].text, std::string("setup.exe: ") + c.check);
    }
  }
}

// The information file points at D:\Drop with version 7 and names news.txt; the original file says
// version 3 and gives the font settings.
class AUInformTest : public AUDownloadTest {
 protected:
  // Also called by hand in Outcomes to restore settings that a case overwrote.
  void SetUp() override {
    store.WriteString(Info(), "NewSetup", "DownloadURL_UPDATE", "D:\\Drop");
    store.WriteString(Info(), "NewSetup", "VersionNew", "7");
    store.WriteString(Info(), "AutoInform", "NameOfInformFile", "news.txt");
    store.WriteString(Info(), "AutoInform", "DownloadURL_INFORM", "http://kolvar.test/new");
    store.WriteString(Info(), "AutoInform", "AutoInformW", "500");
    store.WriteString(Info(), "AutoInform", "AutoInformH", "300");
    store.WriteString(Original(), "OriginalSetup", "VersionOriginal", "3");
    store.WriteString(Original(), "MsgBox", "FontName", "Arial");
    store.WriteString(Original(), "MsgBox", "FontSize", "11");
    store.WriteString(Original(), "MsgBox", "CharSet", "204");
  }
  // Becomes 7 once the dialog was shown; it stays 3 otherwise.
  int Version() { return settings.VersionOriginal(); }
};

// The dialog receives fixed title and button texts, the inform text, the address, the size from
// AutoInform and the font from MsgBox.
TEST_F(AUInformTest, ShowsTheTextAndMarksTheRelease) {
  fake.files["D:\\Drop\\news.txt"] = InformText(kGoodToken, "Version 7|is out");
  EXPECT_TRUE(AutoInform());
  ASSERT_EQ(fake.informs.size(), 1u);
  const Inform& d = fake.informs[0];
  EXPECT_EQ(d.title, "New Version");
  EXPECT_EQ(d.button, "Download");
  EXPECT_EQ(d.text, "Version 7|is out");
  EXPECT_EQ(d.address, "http://kolvar.test/new");
  EXPECT_EQ(d.width, 500);
  EXPECT_EQ(d.height, 300);
  EXPECT_EQ(d.face, "Arial");
  EXPECT_EQ(d.size, 11);
  EXPECT_EQ(d.charset, 204);
  EXPECT_EQ(Version(), 7);
  // After the dialog opened, the status reports downloading.
  EXPECT_EQ(status, kAUStatusDownloading);
  // Two notifications with code 41, details 1 and then 2.
  EXPECT_EQ(fake.notes, (std::vector<std::pair<int, int32_t>>{{41, 1}, {41, 2}}));
  EXPECT_TRUE(LogCapture::Logged("PerformAutoInform() - START "));
  EXPECT_TRUE(LogCapture::Logged("PerformAutoInform() - END TRUE"));
  // The last trace line marks the step the routine ended at.
  EXPECT_EQ(LogCapture::trace.back(), LogCapture::WithPid(" ==== PerformAutoInform-4 ===="));
}

// A case names the inform file content, its name and the address, then whether it was shown, how
// many dialogs opened and the version afterwards.
TEST_F(AUInformTest, Outcomes) {
  struct {
    const char* name;
    const char* file;  // inform file in D:\Drop, nullptr: absent
    const char* informName;
    const char* address;
    bool shown;
    size_t dialogs;
    int version;
  } cases[] = {
      {"empty text, address opened", "TOKEN:", "news.txt", "http://kolvar.test/new", true, 1, 7},
      {"empty text, no address", "TOKEN:", "news.txt", "", false, 1, 3},
      {"no bar in the file", "plain news", "news.txt", "http://kolvar.test/new", false, 0, 3},
      {"another token", "EVIL:news", "news.txt", "http://kolvar.test/new", false, 0, 3},
      {"file missing", nullptr, "news.txt", "http://kolvar.test/new", false, 0, 3},
      {"no inform file named", "TOKEN:news", "", "http://kolvar.test/new", false, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the settings overwritten by the previous case before this case writes its own.
    SetUp();
    fake = FakeWorld();
    LogCapture::lines.clear();
    // Offline, so the inform file can come only from D:\Drop.
    fake.connected = false;
    store.WriteString(Info(), "AutoInform", "NameOfInformFile", c.informName);
    store.WriteString(Info(), "AutoInform", "DownloadURL_INFORM", c.address);
    if (c.file) {
      std::string f = c.file;
      // "TOKEN:" and "EVIL:" prefixes are turned into inform texts with those tokens; anything
      // else is used as written.
      if (f.rfind("TOKEN:", 0) == 0)
        f = InformText(kGoodToken, f.substr(6));
      else if (f.rfind("EVIL:", 0) == 0)
        f = InformText("EVIL", f.substr(5));
      fake.files["D:\\Drop\\news.txt"] = f;
    }
    EXPECT_EQ(AutoInform(), c.shown);
    EXPECT_EQ(fake.informs.size(), c.dialogs);
    // The version moves to 7 only when ShowInform answered true.
    EXPECT_EQ(Version(), c.version);
    EXPECT_TRUE(LogCapture::Logged(std::string("PerformAutoInform() - END ") +
                                   (c.shown ? "TRUE" : "FALSE")));
    // With no inform file named, nothing is downloaded or notified.
    if (c.informName[0] == 0) {
      EXPECT_TRUE(fake.notes.empty());
      EXPECT_TRUE(fake.calls.empty());
    }
  }
}

// The text is read from where the download put it, however the name was
// written in the information file.
TEST_F(AUInformTest, ReadsTheFileItDownloaded) {
  // A name with parent steps; only its file name part is used, both for the download from D:\Drop
  // and for the reading.
  store.WriteString(Info(), "AutoInform", "NameOfInformFile", "..\\..\\secret\\news.txt");
  fake.files["D:\\Drop\\news.txt"] = InformText(kGoodToken, "from the drop");
  // A file at the path the name spells out, which must not be read.
  fake.files["C:\\secret\\news.txt"] = InformText(kGoodToken, "not this one");
  EXPECT_TRUE(AutoInform());
  ASSERT_EQ(fake.informs.size(), 1u);
  // The text comes from the copy the download made of D:\Drop\news.txt.
  EXPECT_EQ(fake.informs[0].text, "from the drop");
}

}  // namespace

}  // namespace stub
