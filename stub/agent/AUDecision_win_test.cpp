// The decision with the running agent's services: real settings files, a
// real download folder, and the hooks through which test mode and the web
// server are reached.
#include "AUDecision.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "Utils.h"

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

bool g_testMode = false;
string g_testURL;
bool TestModeHook(bool) { return g_testMode; }
string TestURLHook() { return g_testURL; }
string g_askedURL;
bool ConnectedHook() { return true; }
int64_t SizeHook(const string& url) {
  g_askedURL = url;
  return 123456;
}

struct AUDecisionWin : ::testing::Test {
  string dir = ScratchFolder();
  void TearDown() override {
    SetTestModeHooks(nullptr, nullptr);
    SetHttpHooks(nullptr, nullptr);
    DeleteFileA((dir + "kolvar.info").c_str());
    DeleteFileA((dir + "kolvar.original").c_str());
    DeleteFileA((dir + "Updates\\kolvar-setup.exe").c_str());
    RemoveDirectoryA((dir + "Updates").c_str());
    RemoveDirectoryA(dir.c_str());
  }
};

TEST_F(AUDecisionWin, LocalFileSizes) {
  AUServices& s = SystemAUServices();
  WriteBytes(dir + "a.bin", 1234);
  EXPECT_EQ(1234, s.LocalFileSize(dir + "a.bin"));
  EXPECT_EQ(-1, s.LocalFileSize(dir + "missing.bin"));
  EXPECT_EQ(-1, s.LocalFileSize(AdjustTrailingBackslash(dir, false)));  // a folder
  DeleteFileA((dir + "a.bin").c_str());
}

// Without hooks the agent's own test mode (registry) and HTTP client answer.
TEST_F(AUDecisionWin, OwnTestModeAndServerByDefault) {
  AUServices& s = SystemAUServices();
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
  EXPECT_TRUE(s.TestMode(true));
  EXPECT_EQ(dir + "Test", s.TestModeURL());
  for (const char* name : {"TestMode", "TestModeDate", "TestModeURL"}) RegDeleteValueA(key, name);
  RegCloseKey(key);
  EXPECT_FALSE(s.TestMode(true));

  // Nothing listens on port 1 of this machine.
  EXPECT_EQ(-1, s.HttpFileSize("http://127.0.0.1:1/kolvar-setup.exe"));
  EXPECT_EQ(GetCurrentProcessId(), s.ProcessId());
}

TEST_F(AUDecisionWin, HooksReplaceTestModeAndTheServer) {
  AUServices& s = SystemAUServices();
  g_testMode = true;
  g_testURL = "D:\\Test";
  SetTestModeHooks(TestModeHook, TestURLHook);
  SetHttpHooks(ConnectedHook, SizeHook);
  EXPECT_TRUE(s.TestMode(false));
  EXPECT_EQ("D:\\Test", s.TestModeURL());
  EXPECT_TRUE(s.InternetConnected());
  EXPECT_EQ(123456, s.HttpFileSize("http://127.0.0.1/y"));
  EXPECT_EQ("http://127.0.0.1/y", g_askedURL);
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
  EXPECT_TRUE(GetOkToPerformAU(true, code, reason, settings, AgentState(), SystemAUServices()));
  EXPECT_EQ(kAUOk, code);
  EXPECT_EQ("OK", reason);

  // A truncated download folder copy fails the size test.
  WriteBytes(dir + "Updates\\kolvar-setup.exe", 4000);
  EXPECT_FALSE(GetOkToPerformAU(true, code, reason, settings, AgentState(), SystemAUServices()));
  EXPECT_EQ(kAUSizeError, code);
  EXPECT_EQ("Download file size error", reason);
}

}  // namespace
