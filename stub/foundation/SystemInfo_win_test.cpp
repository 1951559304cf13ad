// System names, own paths, versions, messages, the command line, the screen
// and the locale through the real Win32 calls.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "Numbers.h"
#include "SystemInfo_win.h"
#include "Text.h"

namespace stub {

using std::string;

namespace {

string TempPath(const char* name) { return TempDir(true) + name; }

const char* fake_command_line = "";
const char* FakeCommandLine() { return fake_command_line; }

}  // namespace

TEST(SystemInfo, NamesAndFolders) {
  EXPECT_TRUE(IsWinNT());
  EXPECT_EQ("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", WindowsVersionKey());
  EXPECT_FALSE(LoggedUserName().empty());
  EXPECT_FALSE(ComputerNameText().empty());
  // The registry's value when it can be read (it may be empty), else the
  // user name.
  string owner = LoggedUserName();
  HKEY k;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                    KEY_READ, &k) == ERROR_SUCCESS) {
    char buf[512] = {};
    DWORD size = sizeof buf - 1;
    if (RegQueryValueExA(k, "RegisteredOwner", nullptr, nullptr, reinterpret_cast<BYTE*>(buf),
                         &size) == ERROR_SUCCESS)
      owner = buf;
    RegCloseKey(k);
  }
  EXPECT_EQ(Trim(owner), RegisteredOwner());
  EXPECT_EQ(Trim(RegisteredOrganization()), RegisteredOrganization());
  UserDomainName();  // may be empty on a machine outside a domain; must not fail

  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  EXPECT_EQ(string(exe), ExePath(false));
  EXPECT_EQ("foundation_win_test", ExePath(true));
  EXPECT_EQ(ExeDir(true) + "foundation_win_test.exe", ExePath(false));
  EXPECT_NE('\\', ExeDir(false).back());
  for (const string& dir : {WindowsDir(false), SystemDir(false), TempDir(false)}) {
    ASSERT_FALSE(dir.empty());
    EXPECT_NE('\\', dir.back()) << dir;
    const DWORD attr = GetFileAttributesA(dir.c_str());
    EXPECT_TRUE(attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) << dir;
  }
  EXPECT_EQ(TempDir(false) + "\\", TempDir(true));
}

TEST(SystemInfo, LastErrorText) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  const string text = LastErrorText();
  ASSERT_FALSE(text.empty());
  EXPECT_NE('.', text.back());
  EXPECT_GT(static_cast<unsigned char>(text.back()), ' ');
  SetLastError(0x80070005);
  EXPECT_EQ(kLastErrorFallback, LastErrorText());
}

TEST(SystemInfo, FileVersions) {
  const string v = FileVersionText(SystemDir(true) + "kernel32.dll");
  ASSERT_FALSE(v.empty());
  int parts[4];
  char tail;
  EXPECT_EQ(4, sscanf(v.c_str(), "%d.%d.%d.%d%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail)) << v;
  EXPECT_EQ("", FileVersionText(""));  // this test program carries no version resource
  EXPECT_EQ("", FileVersionText(TempPath("no_such_file_kv.dll")));
}

TEST(SystemInfo, CommandLineRealAndInjected) {
  SetCommandLineSource(FakeCommandLine);
  fake_command_line = "\"C:\\some dir\\foundation_win_test.exe\" /SpanCdLvl=2 /Quiet";
  EXPECT_EQ("/SpanCdLvl=2 /Quiet", ArgumentsText());
  EXPECT_EQ(2, SwitchInt("/spancdlvl=", 0));
  EXPECT_TRUE(HasSwitch("/QUIET"));
  EXPECT_EQ("TRUE", SwitchValue("/Quiet"));
  fake_command_line = nullptr;
  EXPECT_EQ("", ArgumentsText());
  SetCommandLineSource(nullptr);
  // The real command line of this run holds no such switch.
  EXPECT_FALSE(HasSwitch("/SpanCdLvl="));
}

TEST(SystemInfo, WorkAreaPointsAndLocale) {
  RECT area;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
  int left, top;
  CenterInWorkArea(200, 100, left, top);
  EXPECT_EQ(area.left + (area.right - area.left - 200) / 2, left);
  EXPECT_EQ(area.top + (area.bottom - area.top - 100) / 2, top);
  EXPECT_EQ(PointsToPixelsAt(12, GetDeviceCaps(GetDC(nullptr), LOGPIXELSY)), PointsToPixels(12));

  EXPECT_EQ('/', LocaleDateSeparator());  // the English test locale
  EXPECT_EQ(':', LocaleTimeSeparator());
}

TEST(SystemInfo, LongInputsDoNotCrash) {
  EXPECT_EQ("", FileVersionText(string(100000, 'a')));
}

}  // namespace stub
