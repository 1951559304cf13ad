// The decision with the running agent's roles: real settings files, a real
// download folder, the registry's test mode and the HTTP client; and with a
// network of the test's own in place of the server.
#include "AUDecision.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "AgentFakes.h"
#include "Files.h"
#include "InetHTTP.h"
#include "TestMode.h"
#include "Clock.h"
#include "PathsAndArgs.h"
#include "ProfileFile_win.h"
#include "Text.h"

namespace stub {

using std::string;

namespace {

string ScratchFolder() {
  char buf[MAX_PATH];
  GetTempPathA(MAX_PATH, buf);
  string dir = string(buf) + "audecision_" + IntText(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

void WriteBytes(const string& path, size_t count) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  string data(count, 'x');
  DWORD written = 0;
  WriteFile(h, data.data(), (DWORD)data.size(), &written, nullptr);
  CloseHandle(h);
  ASSERT_EQ(count, written);
}

// A server that announces one size for every address.
class OneSizeNetwork : public TNetwork {
 public:
  std::vector<string> asked;
  TResult InternetConnected() override { return TResult::Ok(); }
  int64_t HttpFileSize(const string& url) override {
    asked.push_back(url);
    return 123456;
  }
  TResult Download(const string&, const string&, string&, const TProgress&, uint64_t) override {
    return TResult::Fail("not here");
  }
  void SetAbort(bool) override {}
  bool AbortRequested() override { return false; }
};

struct AUDecisionWin : ::testing::Test {
  string dir = ScratchFolder();
  void TearDown() override {
    DeleteFileA((dir + "kolvar.info").c_str());
    DeleteFileA((dir + "kolvar.original").c_str());
    DeleteFileA((dir + "Updates\\kolvar-setup.exe").c_str());
    RemoveDirectoryA((dir + "Updates").c_str());
    RemoveDirectoryA(dir.c_str());
  }
};

TEST_F(AUDecisionWin, LocalFileSizes) {
  TFileSystem& s = SystemFiles();
  WriteBytes(dir + "a.bin", 1234);
  EXPECT_EQ(1234, s.FileSize(dir + "a.bin"));
  EXPECT_EQ(-1, s.FileSize(dir + "missing.bin"));
  EXPECT_EQ(-1, s.FileSize(AdjustTrailingBackslash(dir, false)));  // a folder
  DeleteFileA((dir + "a.bin").c_str());
}

// By default test mode is the registry's and the server is asked by the
// HTTP client.
TEST_F(AUDecisionWin, OwnTestModeAndServerByDefault) {
  const char kKey[] = "Software\\Morvath\\Zorvan\\AutoUpdate";
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr));
  auto set = [&](const char* name, const string& value) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   (DWORD)value.size() + 1);
  };
  set("TestMode", "1");
  set("TestModeDate", DateText(NowLocal()));
  set("TestModeURL", dir + "Test");
  TTestMode testMode;
  EXPECT_TRUE(testMode.Refresh(true));
  EXPECT_EQ(dir + "Test", testMode.URL());
  for (const char* name : {"TestMode", "TestModeDate", "TestModeURL"}) RegDeleteValueA(key, name);
  RegCloseKey(key);
  EXPECT_FALSE(testMode.Refresh(true));

  // Nothing listens on port 1 of this machine.
  EXPECT_EQ(-1, TInetNetwork().HttpFileSize("http://127.0.0.1:1/kolvar-setup.exe"));
  EXPECT_EQ(GetCurrentProcessId(), CurrentProcessId());
}

// The size test asks the network it is handed, and test mode from its
// sources: in test mode the test folder replaces the server.
TEST_F(AUDecisionWin, HandedNetworkAndTestModeSources) {
  AgentSettings settings(dir, "kolvar.info", "kolvar.original");
  WriteIniString(settings.InfoFilePath(), "NewSetup", "NameOfUpdateFile", "y");
  WriteIniString(settings.InfoFilePath(), "NewSetup", "SizeOfUpdateFile", "123456");
  WriteIniString(settings.InfoFilePath(), "NewSetup", "DownloadURL_UPDATE", "http://127.0.0.1");
  OneSizeNetwork server;
  FakeTestMode off;
  EXPECT_TRUE(SizeTestHolds(settings, off, SystemFiles(), server, "http://127.0.0.1/info"));
  EXPECT_EQ(std::vector<string>{"http://127.0.0.1/y"}, server.asked);

  FakeTestMode testMode(true, dir + "Test");
  server.asked.clear();
  // No such file in the folder.
  EXPECT_FALSE(SizeTestHolds(settings, testMode, SystemFiles(), server, "http://127.0.0.1/info"));
  EXPECT_TRUE(server.asked.empty());
}

// A release offered from a download folder, read from real settings files.
TEST_F(AUDecisionWin, ReleaseFromADownloadFolder) {
  AgentSettings settings(dir, "kolvar.info", "kolvar.original");
  const string info = settings.InfoFilePath();
  settings.SetVersionOriginal(3);
  settings.SetStamp(1);
  ASSERT_TRUE(WriteIniString(info, "NewSetup", "VersionNew", "4"));
  WriteIniString(info, "NewSetup", "Stamp", "2");
  WriteIniString(info, "NewSetup", "NameOfUpdateFile", "kolvar-setup.exe");
  WriteIniString(info, "NewSetup", "SizeOfUpdateFile", "5000");
  WriteIniString(info, "NewSetup", "DownloadURL_UPDATE", dir + "Updates");
  CreateDirectoryA((dir + "Updates").c_str(), nullptr);
  WriteBytes(dir + "Updates\\kolvar-setup.exe", 5050);

  int code = -1;
  string reason;
  const AUState state;
  TTestMode testMode;  // the registry's: off
  TInetNetwork network;
  EXPECT_TRUE(GetOkToPerformAU(true, code, reason, settings, state, testMode, SystemFiles(),
                               network, dir));
  EXPECT_EQ(kAUOk, code);
  EXPECT_EQ("OK", reason);

  // A truncated download folder copy fails the size test.
  WriteBytes(dir + "Updates\\kolvar-setup.exe", 4000);
  EXPECT_FALSE(GetOkToPerformAU(true, code, reason, settings, state, testMode, SystemFiles(),
                                network, dir));
  EXPECT_EQ(kAUSizeError, code);
  EXPECT_EQ("Download file size error", reason);
}

}  // namespace

}  // namespace stub
