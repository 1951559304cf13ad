// The agent's downloads and auto-inform on Windows: real files, real
// settings files, the real HTTP client against nginx on 127.0.0.1 and real
// packages with tokens. Only the user interface is the test's.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "AUDownload.h"
#include "AUInform.h"
#include "AgentFakes.h"
#include "ErrorPage.h"
#include "Files.h"
#include "GFileInfo.h"
#include "InetHTTP.h"
#include "PackBuild.h"
#include "PackFixtures.h"
#include "PackFormat.h"
#include "TestMode.h"
#include "UserInterface.h"
#include "Clock.h"
#include "Text.h"

namespace stub {

namespace {

const char kToken[] = "kolvar-agent-token";
const char kInfo[] = "kolvar.info.ini";
const char kOriginal[] = "kolvar.original.ini";

std::string ServerDir() {
  const char* dir = getenv("KV_HTTP_DIR");
  return dir ? "Z:" + ReplaceChar(dir, '/', '\\') : std::string();
}

std::string g_port;
std::string Url(const std::string& path) { return "http://127.0.0.1:" + g_port + path; }

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A package whose settings list carries `token`.
std::string PackageWithToken(const std::string& token) {
  return packfix::PackageWithToken(token, kInfo);
}

struct Box {
  std::string kind, text;
};

// The main window's side: the boxes and the inform dialog answered, the
// status line and the bar recorded, a real window shown and hidden.
class TestUI : public TNoUserInterface {
 public:
  std::vector<Box> boxes;
  std::vector<std::string> informTexts, informAddresses, events;
  HWND main = nullptr;
  bool abortOnStep = false;     // a step of a download closes the window
  TNetwork* network = nullptr;  // whose abort flag the close sets

  void ErrorBox(int, const std::string& text, const std::string&, int,
                const std::string&) override {
    boxes.push_back({"error", text});
  }
  void AttentionBox(int, const std::string& text, const std::string&, int,
                    const std::string&) override {
    boxes.push_back({"attention", text});
  }
  bool ShowInform(const std::string&, const std::string&, const std::string& text,
                  const std::string& address, int, int, const std::string&, int, int) override {
    informTexts.push_back(text);
    informAddresses.push_back(address);
    return !(text.empty() && address.empty());
  }
  void ShowMainWindow(bool show) override {
    if (main) ShowWindow(main, show ? SW_SHOW : SW_HIDE);
  }
  void SetStatusText(const std::string& text, const std::string& face, int charset,
                     int size) override {
    events.push_back("label " + text + "/" + face + "/" + std::to_string(charset) + "/" +
                     std::to_string(size));
  }
  void ProgressReset(int64_t total, int, int position) override {
    events.push_back("reset " + std::to_string(total) + "@" + std::to_string(position));
  }
  void ProgressStep() override {
    events.push_back(main && IsWindowVisible(main) ? "step shown" : "step hidden");
  }
  TProgress DownloadProgress(bool) override {
    TProgress p;
    p.fn = [](void* ui, int kind, int64_t, int64_t, int, const std::string&) {
      TestUI& self = *static_cast<TestUI*>(ui);
      if (kind == kProgressStep && self.abortOnStep) self.network->SetAbort(true);
    };
    p.context = this;
    return p;
  }
};

class AUDownloadWin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string ports = ReadFilePart(ServerDir() + "\\ports", 0, 0);
    size_t blank = ports.find(' ');
    if (blank != std::string::npos) g_port = ports.substr(0, blank);
  }

  void SetUp() override {
    ASSERT_FALSE(g_port.empty()) << "no web server in " << ServerDir();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    base_ = std::string(temp) + "kv_audl_" + UIntText(GetCurrentProcessId()) + "_" +
            UIntText(++counter_);
    folder_ = base_ + "\\agent\\";
    drop_ = base_ + "\\drop";
    CreateDirectoryA(base_.c_str(), nullptr);
    CreateDirectoryA(folder_.c_str(), nullptr);
    CreateDirectoryA(drop_.c_str(), nullptr);
    ownPath_ = folder_ + "agent.exe";
    // The agent's own update location is a folder: the drop folder may be read.
    ASSERT_TRUE(WriteFileData(ownPath_, packfix::PackageWithToken(kToken, kInfo, base_, "agent.exe"),
                              0, false));
    own_ = new TGFileInfo(ownPath_);
    ASSERT_EQ(own_->PackageToken(true), kToken);
    // The setups of these tests, as their information file announces them.
    Ini(kInfo, "NewSetup", "SizeOfUpdateFile",
        std::to_string(PackageWithToken(kToken).size()).c_str());
  }
  void TearDown() override {
    delete own_;
    DeleteTree(base_, true);
  }

  // A file the web server offers at "/agent/<name>".
  void Serve(const std::string& name, const std::string& data) {
    std::string dir = ServerDir() + "\\root\\agent";
    CreateDirectoryA(dir.c_str(), nullptr);
    ASSERT_TRUE(WriteFileData(dir + "\\" + name, data, 0, false));
  }
  void Ini(const std::string& file, const char* section, const char* key, const char* value) {
    WritePrivateProfileStringA(section, key, value, (folder_ + file).c_str());
  }
  AgentSettings Settings() { return AgentSettings(folder_, kInfo, kOriginal); }
  TDownloadRoles Roles() {
    ui_.network = &network_;
    return TDownloadRoles{ui_, SystemFiles(), network_, *own_, folder_, testMode_, 0};
  }
  bool Download(const std::string& baseLocation, const std::string& name, int kind) {
    TDownloadRoles roles = Roles();
    AgentSettings settings = Settings();
    const TResult r = DownloadFileAU(baseLocation, name, kind, settings, roles);
    // The words a caller shows the user: "" on success and for a failure
    // without words of its own.
    error_ = r.Explained() ? r.Reason() : std::string();
    return static_cast<bool>(r);
  }
  bool AutoInform(AgentSettings& settings) {
    TDownloadRoles roles = Roles();
    return PerformAutoInform(settings, roles, window_, status_);
  }

  // Notifications go nowhere here.
  struct QuietWindow : TAgentWindow {
    void Notify(int, int32_t) override {}
    void PostQuit() override {}
    void PostDestroy() override {}
  };

  static int counter_;
  std::string base_, folder_, drop_, ownPath_, error_;
  TGFileInfo* own_ = nullptr;
  FakeTestMode testMode_;
  TestUI ui_;
  TInetNetwork network_;
  QuietWindow window_;
  int32_t status_ = 0;
};
int AUDownloadWin::counter_ = 0;

TEST_F(AUDownloadWin, InfoFileFromTheWebAndItsErrorPage) {
  Serve(kInfo, "[NewSetup]\r\nVersionNew=9\r\n");
  EXPECT_TRUE(Download(Url("/agent"), folder_ + kInfo, kAUKindInfo)) << error_;
  EXPECT_EQ(error_, "");
  EXPECT_EQ(Settings().VersionNew(), 9);

  // A name the server does not have: nginx's 404 page replaces the file.
  EXPECT_FALSE(Download(Url("/agent"), "missing.ini", kAUKindInfo));
  EXPECT_EQ(error_, ErrorPageText(Url("/agent/missing.ini")));
  EXPECT_NE(ReadFilePart(folder_ + "missing.ini", 0, 0).find("404"), std::string::npos);
  EXPECT_TRUE(ui_.boxes.empty());
}

TEST_F(AUDownloadWin, SetupTokenDecidesWhatStays) {
  Ini(kInfo, "NewSetup", "RequestConfirmationBeforeDownload", "1");
  Serve("good.exe", PackageWithToken(kToken));
  Serve("evil.exe", PackageWithToken("someone-else"));

  EXPECT_TRUE(Download(Url("/agent"), "good.exe", kAUKindUpdate)) << error_;
  EXPECT_TRUE(Exists(folder_ + "good.exe"));
  EXPECT_TRUE(ui_.boxes.empty());

  EXPECT_FALSE(Download(Url("/agent"), "evil.exe", kAUKindUpdate));
  EXPECT_FALSE(Exists(folder_ + "evil.exe"));
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].kind, "error");
  EXPECT_EQ(ui_.boxes[0].text, "Bad Secret Token!");

  // Not on the server: what arrives is nginx's error page, named as such.
  ui_.boxes.clear();
  EXPECT_FALSE(Download(Url("/agent"), "gone.exe", kAUKindUpdate));
  EXPECT_FALSE(Exists(folder_ + "gone.exe"));
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text, ErrorPageText(Url("/agent/gone.exe")));
}

TEST_F(AUDownloadWin, FolderSourcesAndTestMode) {
  Ini(kInfo, "NewSetup", "RequestConfirmationBeforeDownload", "1");
  ASSERT_TRUE(WriteFileData(drop_ + "\\setup.exe", PackageWithToken(kToken), 0, false));
  EXPECT_TRUE(Download(drop_, "setup.exe", kAUKindUpdate)) << error_;
  EXPECT_EQ(ReadFilePart(folder_ + "setup.exe", 0, 0), ReadFilePart(drop_ + "\\setup.exe", 0, 0));

  // A folder without the file: the web is asked for folder + "/" + name,
  // which fails, and the notice says the file was not found.
  EXPECT_FALSE(Download(drop_, "absent.exe", kAUKindUpdate));
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].kind, "attention");
  EXPECT_EQ(ui_.boxes[0].text, drop_ + "/absent.exe<P><P>File not Found!");

  // Test mode: every source is the test folder; a web test location
  // fetches nothing even though the server has the file.
  ui_.boxes.clear();
  DeleteFileA((folder_ + "setup.exe").c_str());
  FakeTestMode::on = true;
  FakeTestMode::url = drop_;
  EXPECT_TRUE(Download(Url("/nowhere"), "setup.exe", kAUKindUpdate)) << error_;
  Serve("web.exe", PackageWithToken(kToken));
  FakeTestMode::url = Url("/agent");
  EXPECT_FALSE(Download(Url("/agent"), "web.exe", kAUKindUpdate));
  EXPECT_FALSE(Exists(folder_ + "web.exe"));
}

TEST_F(AUDownloadWin, AutoInformFromTheWeb) {
  Ini(kInfo, "NewSetup", "DownloadURL_UPDATE", Url("/agent").c_str());
  Ini(kInfo, "NewSetup", "VersionNew", "12");
  Ini(kInfo, "AutoInform", "NameOfInformFile", "news.txt");
  Ini(kInfo, "AutoInform", "DownloadURL_INFORM", "http://kolvar.test/v12");
  Ini(kOriginal, "OriginalSetup", "VersionOriginal", "11");
  Serve("news.txt", "x|" + EncodeToken(kToken, 3) + "|||Version 12 is out.\r\nSee the page.");
  AgentSettings settings = Settings();
  EXPECT_TRUE(AutoInform(settings));
  ASSERT_EQ(ui_.informTexts.size(), 1u);
  EXPECT_EQ(ui_.informTexts[0], "Version 12 is out.\r\nSee the page.");
  EXPECT_EQ(ui_.informAddresses[0], "http://kolvar.test/v12");
  EXPECT_EQ(GetPrivateProfileIntA("OriginalSetup", "VersionOriginal", 0,
                                  (folder_ + kOriginal).c_str()),
            12);

  // Another product's inform file: refused and deleted, nothing marked, and
  // the news already there stays as it was.
  const std::string before = ReadFilePart(folder_ + "news.txt", 0, 0);
  Serve("news.txt", "x|" + EncodeToken("other", 3) + "|||Buy this.");
  Ini(kInfo, "NewSetup", "VersionNew", "13");
  EXPECT_FALSE(AutoInform(settings));
  EXPECT_EQ(ui_.informTexts.size(), 1u);
  EXPECT_EQ(ReadFilePart(folder_ + "news.txt", 0, 0), before);
  EXPECT_EQ(settings.VersionOriginal(), 12);
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((folder_ + "~kvdl*").c_str(), &fd);
  EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "a temporary file stayed: " << fd.cFileName;
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

// The main window's side: status line, progress and the window itself
// reached through the user interface, test mode through its own module.
std::string g_testFolder;
TestModeValues TodayTestMode() { return {"1", DateText(NowLocal()), g_testFolder}; }
uint32_t NoTicks() { return 0; }

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(w, m, wp, lp);
}

TEST_F(AUDownloadWin, MainWindowSideAndRegistryTestMode) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "AUDownloadWinTestMain";
  RegisterClassA(&wc);
  HWND main = CreateWindowA(wc.lpszClassName, "agent", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100,
                            nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(main, nullptr);
  ui_.main = main;
  Ini(kInfo, "NewSetup", "RequestConfirmationBeforeDownload", "1");
  Ini(kOriginal, "MsgBox", "FontName", "Arial");
  Ini(kOriginal, "MsgBox", "FontSize", "10");
  Ini(kOriginal, "MsgBox", "CharSet", "204");
  Ini(kOriginal, "AutoUpdate", "s32", "Loading the new setup");

  // Test mode on for today, pointing at the drop folder: the web location
  // handed in is never asked.
  g_testFolder = drop_;
  TTestMode today(TodayTestMode, NoTicks);
  today.Refresh(true);
  ASSERT_TRUE(WriteFileData(drop_ + "\\setup.exe", PackageWithToken(kToken), 0, false));
  TDownloadRoles roles{ui_, SystemFiles(), network_, *own_, folder_, today, 0};
  AgentSettings settings = Settings();
  const TResult fetched =
      DownloadFileAU(Url("/nowhere"), "setup.exe", kAUKindUpdate, settings, roles);
  EXPECT_TRUE(fetched) << fetched.Reason();
  EXPECT_TRUE(ui_.boxes.empty());
  EXPECT_TRUE(Exists(folder_ + "setup.exe"));
  EXPECT_FALSE(IsWindowVisible(main));  // shown for the copy, hidden after
  std::vector<std::string> expected = {"label Loading the new setup/Arial/204/10", "reset 10@0"};
  for (int i = 0; i < 10; ++i) expected.push_back("step shown");
  expected.push_back("reset 0@0");
  EXPECT_EQ(ui_.events, expected);
  ui_.main = nullptr;
  DestroyWindow(main);
}

// Closing the main window during a download sets the abort flag; the
// transfer stops and the notice says it was aborted.
TEST_F(AUDownloadWin, AbortedWebDownload) {
  ui_.abortOnStep = true;
  Ini(kInfo, "NewSetup", "RequestConfirmationBeforeDownload", "1");
  Ini(kInfo, "NewSetup", "SizeOfUpdateFile", "1000000");
  network_.SetAbort(true);  // a flag left from before must not stop this one early
  EXPECT_FALSE(Download(Url(""), "big.bin", kAUKindUpdate));
  EXPECT_EQ(error_, "Download Aborted");
  EXPECT_FALSE(Exists(folder_ + "big.bin"));
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].kind, "attention");
  EXPECT_EQ(ui_.boxes[0].text, "File Download Aborted!");
}

}  // namespace

}  // namespace stub
