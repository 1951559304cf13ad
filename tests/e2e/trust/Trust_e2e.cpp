// Trusted updates end to end: a transient update agent against nginx on
// 127.0.0.1 with releases the host package builder made and signed
// (prepare-releases). Every hostile scenario ends with the installed files
// byte for byte unchanged and the release's engine never run; the good one
// installs the signed release. A swapped part of a multi-part set is refused
// by the setup run itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Driver.h"

namespace {

using kv::KillProcessesIn;
using kv::Narrow;

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The fixture folder of the web server (KV_HTTP_DIR), as a Wine path.
std::wstring ServerDir() {
  const char* dir = getenv("KV_HTTP_DIR");
  return dir ? kv::WinePath(dir) : std::wstring();
}

std::wstring RecorderLog() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + L"kv-recorder.txt";
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The installed program as the agent finds it: its files, its settings and
// the agent's own files, each with content of its own.
const std::map<std::wstring, std::string>& InstalledFiles() {
  static const std::map<std::wstring, std::string> files = {
      {L"kolvar.exe", "the installed program"},
      {L"example.ini", "[Settings]\r\nUnits=metric\r\n"},
      {L"app.original", "[OriginalSetup]\r\nVersionOriginal=1\r\nProbeSecondsInterval=0\r\n"},
  };
  return files;
}

class TrustedUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = ServerDir();
    ASSERT_FALSE(server_.empty()) << "KV_HTTP_DIR is not set";
    ASSERT_TRUE(Exists(server_ + L"\\agents\\keyed.exe")) << "prepare-releases did not run";
    DeleteFileW(RecorderLog().c_str());
  }
  void TearDown() override {
    if (!app_.empty()) KillProcessesIn(app_);
  }

  // Installs `agent` (keyed or plain) with the program's files, serves the
  // information file of `variant`, runs one check and waits for its end.
  void RunCheck(const wchar_t* agent, const std::string& variant,
                const std::string& versionOriginal = "1") {
    Install(agent, variant, versionOriginal);
    if (HasFatalFailure()) return;
    Check(variant);
  }

  // The installed program in a folder of its own, with the agent.
  void Install(const wchar_t* agent, const std::string& folder,
               const std::string& versionOriginal) {
    app_ = kv::ScratchDir(L"trust-" + Wide(folder));
    versionOriginal_ = versionOriginal;
    for (const auto& f : InstalledFiles()) {
      std::string text = f.second;
      if (f.first == L"app.original" && versionOriginal != "1")
        text = "[OriginalSetup]\r\nVersionOriginal=" + versionOriginal +
               "\r\nProbeSecondsInterval=0\r\n";
      ASSERT_TRUE(kv::WriteFileText(app_ + L"\\" + f.first, text));
    }
    ASSERT_TRUE(CopyFileW((server_ + L"\\agents\\" + agent + L".exe").c_str(),
                          (app_ + L"\\agent.exe").c_str(), FALSE));
    before_.clear();
    for (const wchar_t* name : {L"kolvar.exe", L"example.ini", L"app.original", L"agent.exe"})
      before_[name] = kv::ReadFileText(app_ + L"\\" + name);
  }

  // Serves the information file of `variant` and runs one check of the
  // installed agent (its transient copy, as the plain agent starts it).
  void Check(const std::string& variant) {
    boxes_.clear();
    // What the server offers: current/ holds the variant's files only.
    const std::wstring current = server_ + L"\\root\\current";
    for (const wchar_t* name : {L"app.setup.info", L"app.setup.info.sig"})
      DeleteFileW((current + L"\\" + name).c_str());
    const std::wstring from = server_ + L"\\variants\\" + Wide(variant);
    ASSERT_TRUE(CopyFileW((from + L"\\app.setup.info").c_str(),
                          (current + L"\\app.setup.info").c_str(), FALSE));
    CopyFileW((from + L"\\app.setup.info.sig").c_str(), (current + L"\\app.setup.info.sig").c_str(),
              FALSE);

    // A copy that ended on its own left a batch that deletes it: the next
    // copy is made once that one is gone, so the batch cannot take it.
    // (The batch tries about once a second.)
    const std::wstring transient = app_ + L"\\X_agent.exe";
    if (Exists(transient)) {
      for (int i = 0; i < 150 && Exists(transient) && !DeleteFileW(transient.c_str()); ++i)
        kv::Settle(200);
      ASSERT_FALSE(Exists(transient)) << "the last transient agent is still there";
      kv::Settle(2500);
    }
    ASSERT_TRUE(CopyFileW((app_ + L"\\agent.exe").c_str(), transient.c_str(), FALSE));
    // The log of this check alone.
    const std::wstring log = app_ + L"\\X_agent.log";
    DeleteFileW(log.c_str());

    kv::Process process;
    ASSERT_TRUE(process.Start(transient, L"/SleepX=0"));
    // The check has ended when the decision is logged and, for a positive
    // one, the update's end.
    for (int i = 0; i < 300; ++i) {
      // An error box of the agent waits for its user: note it and close it.
      if (HWND box = kv::WaitWindow(L"ZMsgBox", nullptr, process.Id(), 1)) {
        HWND text = FindWindowExW(box, nullptr, L"RichEdit20W", nullptr);
        boxes_.push_back(text ? Narrow(kv::Text(text)) : std::string());
        kv::PressButton(box, L"OK");
      }
      log_ = kv::ReadFileText(log);
      const size_t decided = log_.find("GetOkToPerformAU = ");
      if (decided != std::string::npos &&
          (log_.compare(decided, 20, "GetOkToPerformAU = 6") != 0 ||
           log_.find("PerformAutoUpdate() - END") != std::string::npos))
        break;
      kv::Settle(200);
    }
    kv::Settle(1000);
    log_ = kv::ReadFileText(log);
    KillProcessesIn(app_);
    ASSERT_NE(log_.find("GetOkToPerformAU = "), std::string::npos) << "no check was made:\n"
                                                                   << log_;
  }

  std::string InstalledVersion() const {
    char version[16] = "";
    GetPrivateProfileStringA("OriginalSetup", "VersionOriginal", "", version, sizeof version,
                             Narrow(app_ + L"\\app.original").c_str());
    return version;
  }

  bool Logged(const std::string& text) const { return log_.find(text) != std::string::npos; }

  // Nothing was run, the installed files are as they were, and no download
  // stayed behind.
  void ExpectNothingChanged() {
    EXPECT_FALSE(Exists(RecorderLog())) << "the release's engine ran";
    // The .original file is the agent's own record (check times, the offered
    // stamp): it changes, but the installed version must not.
    for (const auto& f : before_) {
      if (f.first == L"app.original") continue;
      EXPECT_EQ(kv::ReadFileText(app_ + L"\\" + f.first), f.second) << Narrow(f.first);
    }
    EXPECT_EQ(InstalledVersion(), versionOriginal_);
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((app_ + L"\\*").c_str(), &fd);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L".." || before_.count(name) || name == L"X_agent.exe" ||
          name == L"X_agent.log" || name == L"app.setup.info")
        continue;
      ADD_FAILURE() << "left in the agent's folder: " << Narrow(name);
    } while (FindNextFileW(find, &fd));
    FindClose(find);
  }

  std::wstring server_, app_;
  std::string versionOriginal_;
  std::map<std::wstring, std::string> before_;
  std::string log_;
  std::vector<std::string> boxes_;  // texts of the agent's boxes
};

TEST_F(TrustedUpdate, SignedReleaseIsVerifiedAndInstalled) {
  RunCheck(L"keyed", "good");
  EXPECT_TRUE(Logged("GetOkToPerformAU = 6 - OK")) << log_;
  EXPECT_TRUE(Logged("PerformAutoUpdate() - END    Result=TRUE")) << log_;
  EXPECT_TRUE(Exists(RecorderLog())) << "the signed release did not run";
  EXPECT_EQ(InstalledVersion(), "2");
  for (const wchar_t* name : {L"kolvar.exe", L"example.ini", L"agent.exe"})
    EXPECT_EQ(kv::ReadFileText(app_ + L"\\" + name), before_[name]) << Narrow(name);
  EXPECT_FALSE(Exists(app_ + L"\\new-setup.exe")) << "the setup was left behind";
}

// A keyed agent refuses the information file itself: nothing of it is kept.
TEST_F(TrustedUpdate, TamperedOrUnsignedInformationIsRefused) {
  const struct {
    const char* variant;
    const char* logged;
  } cases[] = {
      {"tampered-info", "ERROR: Refused app.setup.info: the signature does not match the publisher key"},
      {"unsigned", "ERROR: Refused app.setup.info: not signed: no signature file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    RunCheck(L"keyed", c.variant);
    EXPECT_TRUE(Logged(c.logged)) << log_;
    EXPECT_TRUE(Logged("GetOkToPerformAU = 0")) << log_;
    EXPECT_EQ(kv::ReadFileText(app_ + L"\\app.setup.info"), "") << "unverified bytes kept";
    ExpectNothingChanged();
  }
}

// A swapped setup is refused and its information file marked: the next check
// of the same file fetches and asks nothing, and the publisher's next signed
// release is installed.
TEST_F(TrustedUpdate, SwappedSetupIsRefusedUntilANewReleaseArrives) {
  const char kFetched[] = "/rel-swapped\\new-setup.exe";
  RunCheck(L"keyed", "tampered-setup");
  EXPECT_TRUE(Logged("GetOkToPerformAU = 6 - OK")) << log_;
  EXPECT_TRUE(Logged(kFetched)) << log_;
  EXPECT_TRUE(Logged("ERROR: Refused new-setup.exe: the ")) << log_;
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("new-setup.exe: the "), std::string::npos) << boxes_[0];
  EXPECT_TRUE(Logged("PerformAutoUpdate() - END    Result=FALSE")) << log_;
  ExpectNothingChanged();
  char refused[80] = "";
  GetPrivateProfileStringA("OriginalSetup", "RefusedInfo", "", refused, sizeof refused,
                           Narrow(app_ + L"\\app.original").c_str());
  EXPECT_EQ(strlen(refused), 64u) << "the information file was not marked";

  Check("tampered-setup");
  EXPECT_TRUE(Logged("ERROR: Refused app.setup.info: the file could not be checked: the files it "
                     "names were refused before")) << log_;
  EXPECT_TRUE(Logged("GetOkToPerformAU = 0")) << log_;
  EXPECT_FALSE(Logged(kFetched)) << "the refused setup was fetched again:\n" << log_;
  EXPECT_TRUE(boxes_.empty()) << boxes_[0];
  ExpectNothingChanged();

  Check("later");
  EXPECT_TRUE(Logged("GetOkToPerformAU = 6 - OK")) << log_;
  EXPECT_TRUE(Logged("PerformAutoUpdate() - END    Result=TRUE")) << log_;
  EXPECT_TRUE(Exists(RecorderLog())) << "the later release did not run";
  EXPECT_EQ(InstalledVersion(), "3");
}

TEST_F(TrustedUpdate, OldSignedReleaseReplayedDoesNothing) {
  RunCheck(L"keyed", "replay", "2");
  EXPECT_TRUE(Logged("GetOkToPerformAU = 3 - New version is not higher then old version")) << log_;
  ExpectNothingChanged();
}

// The data-loss fault, shown with an agent without a key (an older product,
// where only the token protects): the server offers a setup with the right
// token under the names of installed files.
TEST_F(TrustedUpdate, InstalledFilesAreNeverDownloadTargets) {
  for (const char* name : {"kolvar.exe", "example.ini", "app.original", "agent.exe"}) {
    SCOPED_TRACE(name);
    DeleteFileW(RecorderLog().c_str());
    RunCheck(L"plain", std::string("name-") + name);
    EXPECT_TRUE(Logged(std::string("ERROR: Refused file name: ") + name + " (")) << log_;
    EXPECT_TRUE(Logged("PerformAutoUpdate() - END    Result=FALSE")) << log_;
    ExpectNothingChanged();
  }
}

TEST_F(TrustedUpdate, EndlessResponseIsCutOff) {
  RunCheck(L"keyed", "endless");
  EXPECT_TRUE(Logged("larger than the 149 bytes expected")) << log_;
  EXPECT_TRUE(Logged("PerformAutoUpdate() - END    Result=FALSE")) << log_;
  ExpectNothingChanged();
}

// A web-install stub carries the size and SHA-256 of the setup it fetches:
// another build with the right web token is refused before it runs, and
// nothing of it stays in the temporary folder; the publisher's setup runs.
TEST(TrustedWebInstall, FetchedSetupMustMatchItsDigest) {
  const std::wstring server = ServerDir();
  ASSERT_FALSE(server.empty()) << "KV_HTTP_DIR is not set";
  std::string ports = kv::ReadFileText(server + L"\\ports");
  const std::string base = "http://127.0.0.1:" + ports.substr(0, ports.find(' '));
  wchar_t tempBuf[MAX_PATH];
  GetTempPathW(MAX_PATH, tempBuf);
  const struct {
    const char* folder;
    bool runs;
  } cases[] = {{"web-swapped", false}, {"web", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    DeleteFileW(RecorderLog().c_str());
    const std::wstring dir = kv::ScratchDir(L"trust-" + Wide(c.folder));
    const std::string manifest =
        "[package]\nweb-install = 1\nconfirm-download = 0\n[settings]\nupdate-url = http://\n"
        "info-file = .ini\nagent-file = .exe\npackage-token = web\n[web]\nurl = " + base + "/" +
        c.folder + "\nfile-name = setup-web.exe\nalways-download = 1\ntoken = webtok\nsetup = " +
        Narrow(server) + "\\root\\web\\setup-web.exe\n";
    ASSERT_TRUE(kv::WriteFileText(dir + L"\\web.manifest", manifest));
    const std::wstring stub = dir + L"\\webstub.exe";
    kv::Process pack;
    DWORD code = 99;
    ASSERT_TRUE(pack.Start(kv::BinPath(L"pack.exe"),
                           L"--stub \"" + kv::BinPath(L"stub.exe") + L"\" -o \"" + stub + L"\" \"" +
                               dir + L"\\web.manifest\"",
                           dir));
    ASSERT_TRUE(pack.WaitExit(60000, &code));
    ASSERT_EQ(code, 0u);

    kv::Process p;
    ASSERT_TRUE(p.Start(stub, L"/hide"));
    if (!c.runs) {
      HWND box = kv::WaitWindow(L"ZMsgBox", nullptr, p.Id(), 60000);
      ASSERT_NE(box, nullptr) << "no error box";
      const std::string text =
          Narrow(kv::Text(FindWindowExW(box, nullptr, L"RichEdit20W", nullptr)));
      EXPECT_NE(text.find("setup-web.exe: the SHA-256 differs from the signed information"),
                std::string::npos)
          << text;
      ASSERT_TRUE(kv::PressButton(box, L"OK"));
    }
    ASSERT_TRUE(p.WaitExit(120000, &code));
    EXPECT_EQ(Exists(RecorderLog()), c.runs);
    EXPECT_FALSE(Exists(std::wstring(tempBuf) + L"setup-web.exe")) << "the download stayed";
  }
}

// A set in two parts whose second part comes from another build with a valid
// checksum of its own: the first part's digest refuses it like a damaged
// part, and the engine never runs.
TEST(TrustedSet, SwappedPartIsRefused) {
  DeleteFileW(RecorderLog().c_str());
  const std::wstring dir = kv::ScratchDir(L"trust-multi");
  ASSERT_TRUE(CopyFileW(kv::BinPath(L"trust-multi-a.exe").c_str(),
                        (dir + L"\\setup.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(kv::BinPath(L"trust-multi-b.exe.002").c_str(),
                        (dir + L"\\setup.exe.002").c_str(), FALSE));
  kv::Process p;
  ASSERT_TRUE(p.Start(dir + L"\\setup.exe", L""));
  HWND box = kv::WaitWindow(L"ZMsgBox", nullptr, p.Id(), 60000);
  if (!box) kv::Screenshot("trust-swapped-part");
  ASSERT_NE(box, nullptr) << "no error box";
  HWND text = FindWindowExW(box, nullptr, L"RichEdit20W", nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(kv::Text(text).find(L"Bad CRC!"), std::wstring::npos);
  ASSERT_TRUE(kv::PressButton(box, L"OK"));
  DWORD code = 999;
  ASSERT_TRUE(p.WaitExit(60000, &code));
  EXPECT_FALSE(Exists(RecorderLog())) << "the engine ran from a swapped part";

  // The set's own parts run.
  ASSERT_TRUE(CopyFileW(kv::BinPath(L"trust-multi-a.exe.002").c_str(),
                        (dir + L"\\setup.exe.002").c_str(), FALSE));
  kv::Process good;
  ASSERT_TRUE(good.Start(dir + L"\\setup.exe", L""));
  ASSERT_TRUE(good.WaitExit(120000, &code));
  EXPECT_TRUE(Exists(RecorderLog())) << "the engine did not run from the set's own parts";
}

}  // namespace
