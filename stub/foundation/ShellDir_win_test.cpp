// Directory macros against the real system: the shell folder functions
// loaded by name, the registry, the system folders and full-path resolution.
#include "ShellDir.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "RunTimeDir.h"
#include "Clock.h"
#include "PathsAndArgs.h"
#include "Registry_win.h"
#include "SystemInfo_win.h"

namespace stub {

using std::string;

namespace {

// INVALID_FILE_ATTRIBUTES has every bit set, including the directory bit, so it is ruled out
// first; a missing path would otherwise count as a folder.
bool IsDir(const string& path) {
  DWORD attr = GetFileAttributesA(path.c_str());
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

// Gives a fixed moment so the date texts below can be spelled out exactly. Day 5 and month 6 show
// the zero padding ("05", "06"), and the time shows it too ("03", "09").
SDateTime FixedNow() {
  SDateTime t;
  t.Year = 2009;
  t.Month = 6;
  t.Day = 5;
  t.Hour = 14;
  t.Minute = 3;
  t.Second = 9;
  return t;
}

// Each test starts with the directory-macro state and run-time values reset. Each test ends with
// the now source cleared and the macro state reset again, so a clock or cached value installed by
// one test cannot reach the next.
struct ShellDirWin : ::testing::Test {
  void SetUp() override {
    ResetDirMacroState();
    ResetRunTimeValues();
  }
  void TearDown() override {
    SetNowSource(nullptr);
    ResetDirMacroState();
  }
};

TEST_F(ShellDirWin, ShellFunctionsAnswerThroughTheProvider) {
  DirValueProvider& p = SystemDirProvider();
  string appData, desktop;
  ASSERT_TRUE(p.ShellFolder(kCsidlAppData, true, appData));  // SHFolder.dll
  EXPECT_TRUE(IsDir(appData)) << appData;
  ASSERT_TRUE(p.ShellFolder(kCsidlDesktopDirectory, false, desktop));  // shell32.dll
  EXPECT_FALSE(desktop.empty());
  // An identifier the shell does not know fails and leaves the text alone.
  string untouched = "keep";
  EXPECT_FALSE(p.ShellFolder(0x7F, false, untouched));
  EXPECT_EQ("keep", untouched);
  // The Windows folder passes, but a file directly under it does not. The trailing-backslash form
  // lets the file name be appended without doubling the separator.
  EXPECT_TRUE(p.DirExists(WindowsDir(false)));
  EXPECT_FALSE(p.DirExists(WindowsDir(true) + "win.ini"));  // a file is no folder
  // The month number is 1-based: 6 gives "June".
  EXPECT_EQ("June", p.MonthName(6));
}

TEST_F(ShellDirWin, EveryShellFolderIsAnswered) {
  const TShellFolder all[] = {
      TShellFolder::UserDir,          TShellFolder::UserAppDataDir,
      TShellFolder::UserLocalAppDataDir, TShellFolder::MyDocumentsDir,
      TShellFolder::UserStartMenuDir, TShellFolder::UserStartProgramMenuDir,
      TShellFolder::UserDesktopDir,   TShellFolder::DocumentsAndSettingsDir,
      TShellFolder::AllUsersDir,      TShellFolder::AllUsersAppDataDir,
      TShellFolder::AllUsersDocumentsDir, TShellFolder::AllUsersStartMenuDir,
      TShellFolder::AllUsersStartProgramMenuDir, TShellFolder::AllUsersDesktopDir,
  };
  // For each folder the bare form never ends in a backslash, and the other form is exactly the
  // bare one plus one backslash, e.g. "C:\Users\x" and "C:\Users\x\".
  for (TShellFolder f : all) {
    string bare = ShellFolder(f, false), withSlash = ShellFolder(f, true);
    ASSERT_FALSE(bare.empty()) << static_cast<int>(f);
    EXPECT_NE('\\', bare.back()) << bare;
    EXPECT_EQ(bare + "\\", withSlash);
  }
  // The data folders are asked with the create flag, so they exist.
  EXPECT_TRUE(IsDir(ShellFolder(TShellFolder::UserAppDataDir, false)));
  EXPECT_TRUE(IsDir(ShellFolder(TShellFolder::MyDocumentsDir, false)));
  EXPECT_TRUE(IsDir(ShellFolder(TShellFolder::AllUsersAppDataDir, false)));
  // The user folder holds the documents folder.
  string docs = ShellFolder(TShellFolder::MyDocumentsDir, true);
  string user = ShellFolder(TShellFolder::UserDir, true);
  // A result of 0 means the user folder, with its trailing backslash, is a prefix of the documents
  // path. The backslash keeps a sibling such as "C:\Users\x2" from matching.
  EXPECT_EQ(0u, docs.find(user)) << docs << " / " << user;
}

TEST_F(ShellDirWin, ExpandsWithThisMachinesValues) {
  // Only the install folder is set. "<InstallDir>\..\Other" therefore resolves from "C:\Prog" to
  // "C:\Other".
  const TInstallFolders folders{"C:\\Prog", "", ""};
  const string win = WindowsDir(false), sys = SystemDir(false);
  // The expected value comes straight from the registry's 64-bit view. The test stops if it is
  // empty, because that case could not tell a right expansion from a wrong one.
  const string programFiles =
      RegReadValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                   "ProgramFilesDir", "", Registry64View);
  ASSERT_FALSE(programFiles.empty());
  const struct {
    string text, expected;
  } cases[] = {
      {"<WinDir>\\win.ini", win + "\\win.ini"},
      {"\"<WinSysDir>\\kernel32.dll\" /x", "\"" + sys + "\\kernel32.dll\" /x"},
      {"<ComputerName>", ComputerNameText()},
      {"<LoggedUserName>", LoggedUserName()},
      {"<TempDir>\\a.tmp", TempDir(true) + "a.tmp"},
      {"<SrcDir>\\agent.ini", ExeDir(true) + "agent.ini"},
      {"<OriginDir>\\agent.ini", ExeDir(true) + "agent.ini"},
      {"<ProgramFilesDir>\\Kolvar", AdjustTrailingBackslash(programFiles, true) + "Kolvar"},
      {"<UserAppDataDir>\\k.ini", ShellFolder(TShellFolder::UserAppDataDir, true) + "k.ini"},
      {"<InstallDir>\\..\\Other\\App.exe", "C:\\Other\\App.exe"},
      // "." parts go too, but only a ".." part asks for the resolution.
      {"C:\\Prog\\.\\x\\..\\App.exe", "C:\\Prog\\App.exe"},
      {"C:\\Prog\\.\\App.exe", "C:\\Prog\\.\\App.exe"},
  };
  // Every case is expanded with a backslash as the separator argument; a failure prints the input
  // text.
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, ExpandDirMacros(c.text, "\\", folders)) << c.text;
}

TEST_F(ShellDirWin, DateUsesTheLocaleSeparatorAndMonthName) {
  // The separators are read from the user's locale at run time, so these expectations hold under
  // any locale. "#" gives day, month name and year; "7" gives a year-month-day date and a time.
  SetNowSource(FixedNow);
  const string ds(1, LocaleDateSeparator()), ts(1, LocaleTimeSeparator());
  EXPECT_EQ("05" + ds + "June" + ds + "2009", ExpandDirMacros("<Date=#>", "\\", TInstallFolders()));
  EXPECT_EQ("2009-06-05 14" + ts + "03" + ts + "09",
            ExpandDirMacros("<Date=7>", "\\", TInstallFolders()));
}

}  // namespace

}  // namespace stub
