// Directory macros and shell folders over an in-memory machine: which
// folders exist, what the shell and the registry answer, what the command
// line says.
#include "ShellDir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "LexicalPath.h"
#include "RunTimeDir.h"
#include "Clock.h"
#include "PathsAndArgs.h"
#include "Text.h"

namespace stub {

using std::string;

namespace {

class FakeMachine : public DirValueProvider {
 public:
  string windows = "C:\\WINDOWS", system = "C:\\WINDOWS\\system32", temp = "C:\\Temp\\";
  string exe = "C:\\Agent\\agent.exe", commandLine = "\"C:\\Agent\\agent.exe\"";
  string owner = "Owner", organization = "Firm", logged = "me", computer = "BOX", domain = "HOME";
  std::set<string> dirs;             // existing directories, as written
  std::map<int, string> shell;       // answers of the shell by folder number
  std::map<string, string> registry;  // "KEY|NAME" (upper case) -> value
  std::vector<std::pair<int, bool>> shellCalls;

  string LoggedUserName() override { return logged; }
  string RegisteredOwner() override { return owner; }
  string RegisteredOrganization() override { return organization; }
  string ComputerName() override { return computer; }
  string UserDomainName() override { return domain; }
  string WindowsDir() override { return windows; }
  string SystemDir() override { return system; }
  string TempDir() override { return temp; }
  string ExePath() override { return exe; }
  string CommandLine() override { return commandLine; }
  string RegValue(const string& key, const string& name) override {
    // Key paths and value names match without regard to case.
    auto it = registry.find(UpperText(key + "|" + name));
    return it == registry.end() ? string() : it->second;
  }
  bool DirExists(const string& path) override { return dirs.count(path) != 0; }
  bool ShellFolder(int csidl, bool create, string& path) override {
    shellCalls.emplace_back(csidl, create);
    auto it = shell.find(csidl);
    if (it == shell.end()) return false;
    path = it->second;
    return true;
  }
  string FullPath(const string& path) override { return LexicalFullPath(path); }
  string MonthName(int month) override {
    static const char* const kNames[] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};
    return kNames[month - 1];
  }
  char DateSeparator() override { return '.'; }
  char TimeSeparator() override { return '.'; }
};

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

const char kShellFolders[] =
    "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kCurrentVersion[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

struct DirMacros : ::testing::Test {
  FakeMachine m;
  TInstallFolders folders{"C:\\Prog", "C:\\Common\\", "D:\\Aux"};
  void SetUp() override {
    ResetDirMacroState();
    ResetRunTimeValues();
    SetNowSource(FixedNow);
    m.dirs = {"C:\\WINDOWS", "C:\\WINDOWS\\system", "C:\\Users\\me\\Documents", "C:\\Users\\me",
              "C:\\Users", "C:\\Users\\me\\AppData\\Roaming", "C:\\ProgramData\\Shared"};
    m.shell = {{kCsidlPersonal, "C:\\Users\\me\\Documents"},
               {kCsidlAppData, "C:\\Users\\me\\AppData\\Roaming\\"},
               {kCsidlCommonAppData, "C:\\ProgramData\\Shared"}};
    m.registry[UpperText(string(kCurrentVersion) + "|ProgramFilesDir")] = "C:\\Program Files\\";
  }
  void TearDown() override {
    SetNowSource(nullptr);
    ResetDirMacroState();
    ResetRunTimeValues();
  }
  string Expand(const string& text) { return ExpandDirMacrosWith(text, "\\", folders, m); }
};

TEST_F(DirMacros, FolderMacrosJoinWithOneBackslash) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      // A following backslash gets the separator, then the pair collapses.
      {"<InstallDir>\\App.exe", "C:\\Prog\\App.exe"},
      {"<InstallDir>App.exe", "C:\\Prog\\App.exe"},
      // End of text and a following blank take no separator.
      {"<InstallDir>", "C:\\Prog"},
      {"<InstallDir> /restart", "C:\\Prog /restart"},
      // Quoted: no separator just before the closing quote, one before a
      // backslash.
      {"\"<InstallDir>\"", "\"C:\\Prog\""},
      {"\"<InstallDir>\\App.exe\"", "\"C:\\Prog\\App.exe\""},
      // A letter at both ends is no quote.
      {"a<WinDir>a", "aC:\\WINDOWS\\a"},
      // Case does not matter; every occurrence is replaced, with the form
      // chosen at the first one.
      {"<installdir>\\a.exe", "C:\\Prog\\a.exe"},
      {"<WinDir> <WinDir>\\a", "C:\\WINDOWS C:\\WINDOWS\\a"},
      // Trailing backslashes of stored folders are dropped before joining.
      {"<InstallCommonDir>\\x.dll", "C:\\Common\\x.dll"},
      {"<Common Folder>", "C:\\Common"},
      {"<InstallAuxDir>\\x", "D:\\Aux\\x"},
      {"<ProgramFilesDir>\\Kolvar", "C:\\Program Files\\Kolvar"},
      // A value the registry lacks is empty.
      {"[<StartMenuDir>]", "[\\]"},
      // Drives and disks are plain.
      {"<InstallDrive>x", "C:\\x"},
      {"<WinDisk>\\y", "C:\\y"},
      {"<OriginDisk>", "C:"},
      {"<WinSysDir>\\k.dll", "C:\\WINDOWS\\system32\\k.dll"},
      {"<WinSys16Dir>\\k.dll", "C:\\WINDOWS\\system\\k.dll"},
      {"<SrcDir>\\x.exe", "C:\\Agent\\x.exe"},
      {"<ServiceDir>", "C:\\Agent"},
      {"<TempDir>\\t.tmp", "C:\\Temp\\t.tmp"},
      {"<FontDir>", "C:\\WINDOWS\\Fonts"},
      {"<UserAppDataDir>\\Kolvar\\k.ini", "C:\\Users\\me\\AppData\\Roaming\\Kolvar\\k.ini"},
      {"<UserDir>", "C:\\Users\\me"},
      // The older macros win: a text that used one loses the newer ones.
      {"<Application Folder>\\<InstallDir>x.exe", "C:\\Prog\\x.exe"},
      {"<AbsoluteDir>E:\\x.exe", "E:\\x.exe"},
      // Unknown macros stay as they are; a text without "<" is left alone.
      {"<Unknown>\\x", "<Unknown>\\x"},
      {"C:\\a\\\\b", "C:\\a\\\\b"},
      // A doubled backslash that ends the text is not collapsed.
      {"<InstallDir>\\x\\\\", "C:\\Prog\\x\\\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, Expand(c.text)) << c.text;
}

TEST_F(DirMacros, UserAndProviderMacros) {
  EXPECT_EQ("me-Owner-Firm-BOX-HOME",
            Expand("<LoggedUserName>-<UserName>-<CompanyName>-<ComputerName>-<CurrentDomainName>"));
  // Nothing fills the run-time values here.
  EXPECT_EQ("", Expand("<EnteredUserName>"));
  EXPECT_EQ("0", Expand("<LastExecutableExitCode>"));
  EXPECT_EQ("a b", Expand("a<RunTimeDir_3> b"));
  EXPECT_EQ("", Expand("<UnInstallExePath>"));
  // A host that does fill them is heard.
  SetRunTimeDir(3, "E:\\Run\\");
  SetLastExecutableExitCode(-7);
  SetNamedValueProvider([](const string& name) { return "[" + name + "]"; });
  EXPECT_EQ("E:\\Run\\x.dat", Expand("<RunTimeDir_3>\\x.dat"));
  EXPECT_EQ("-7", Expand("<LastExecutableExitCode>"));
  EXPECT_EQ("[UserName] [SerialNum] [SelectedLanguage]",
            Expand("<EnteredUserName> <EnteredSerialNum> <selectedlanguage>"));
}

TEST_F(DirMacros, DateMacro) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"<Date=#>", "05.June.2009"},
      {"<Date=0>", "3443"},  // whole days since 1 January 2000
      {"x<Date=1>y", "x05-06-09y"},
      {"<Date=2>", "06-05-09"},
      {"<Date=3>", "09-06-05"},
      {"<Date=4>", "05-06-2009"},
      {"<date=4>", "05-06-2009"},
      {"<Date=5>", "06-05-2009"},
      {"<Date=6>", "2009-06-05"},
      {"<Date=7>", "2009-06-05 14.03.09"},
      // Unknown code, no closing ">": unchanged.
      {"<Date=9>", "<Date=9>"},
      {"<Date=4", "<Date=4"},
      // Only the first one is expanded.
      {"<Date=6>_<Date=4>", "2009-06-05_<Date=4>"},
      {"<InstallDir>\\log_<Date=6>.txt", "C:\\Prog\\log_2009-06-05.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, Expand(c.text)) << c.text;
}

TEST_F(DirMacros, RelativePartsAreResolved) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"C:\\Prog\\..\\Other\\App.exe", "C:\\Other\\App.exe"},
      {"<InstallDir>\\..\\Other\\App.exe", "C:\\Other\\App.exe"},
      // In a "|" or "," list only the items with a relative part are resolved.
      {"|<InstallDir>\\..\\a.exe|<InstallDir>\\b.exe|", "|C:\\a.exe|C:\\Prog\\b.exe|"},
      {",C:\\x\\..\\y,D:\\z,", ",C:\\y,D:\\z,"},
      // Items resolved to shorter texts leave the items after them whole.
      {"|C:\\x\\..\\y|D:\\z|E:\\a\\b\\..\\..\\c||F:\\d\\..\\e|",
       "|C:\\y|D:\\z|E:\\c||F:\\e|"},
      // A text that only begins like a list is one path.
      {"|C:\\a\\..\\b", "|C:\\b"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, Expand(c.text)) << c.text;
}

TEST_F(DirMacros, OriginFromCommandLine) {
  const struct {
    const char* line;
    const char* expected;
  } cases[] = {
      {"\"C:\\a\\stub.exe\" /OriginExe=\"C:\\x y\\app.exe\" /X", "C:\\x y\\app.exe"},
      {"stub.exe / originexe = C:\\p\\o.exe", "C:\\p\\o.exe"},
      {"stub.exe /OriginExe=C:\\o.exe", "C:\\o.exe"},
      {"stub.exe /OriginExe=\"\"", ""},
      {"stub.exe /X /OriginExeX=C:\\no.exe", ""},
      {"stub.exe", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, OriginExeFromCommandLine(c.line)) << c.line;

  // Computed once: a later command line no longer matters.
  m.commandLine = "agent.exe /OriginExe=E:\\Src\\setup.exe";
  EXPECT_EQ("E:\\Src\\setup.exe", OriginExe(m));
  EXPECT_EQ("E:\\Src", OriginDir(m));
  m.commandLine = "agent.exe /OriginExe=F:\\y.exe";
  EXPECT_EQ("E:\\Src\\x", Expand("<OriginDir>\\x"));
  EXPECT_EQ("E:\\", Expand("<OriginDrive>"));
  // Without the setting, the running executable is the origin.
  ResetDirMacroState();
  m.commandLine = "agent.exe";
  EXPECT_EQ("C:\\Agent\\agent.exe", OriginExe(m));
  EXPECT_EQ("C:\\Agent", OriginDir(m));
}

TEST_F(DirMacros, System16AndFontFolders) {
  EXPECT_EQ("C:\\WINDOWS\\system", System16DirOf(m));
  m.dirs = {"C:\\WINDOWS"};
  EXPECT_EQ("C:\\WINDOWS\\system32", System16DirOf(m));  // nothing better exists
  m.system = "C:\\WINNT\\sys32x";
  m.dirs = {"C:\\WINNT\\sysx"};
  EXPECT_EQ("C:\\WINNT\\sysx", System16DirOf(m));  // the last "32" removed

  EXPECT_EQ("C:\\WINDOWS\\Fonts", FontDirOf(m));
  m.registry[UpperText(string(kShellFolders) + "|Fonts")] = "E:\\Fonts\\";
  EXPECT_EQ("C:\\WINDOWS\\Fonts", FontDirOf(m));  // named but missing
  m.dirs.insert("E:\\Fonts");
  EXPECT_EQ("E:\\Fonts", FontDirOf(m));
}

// Every folder on two machines: one whose shell answers everything, and one
// without the shell functions, where only the profile fallbacks are left.
TEST(ShellFolders, CandidatesAndFallbacks) {
  FakeMachine full;
  full.shell = {
      {kCsidlPersonal, "C:\\DS\\me\\Docs"},     {kCsidlAppData, "C:\\DS\\me\\AD\\"},
      {kCsidlLocalAppData, "C:\\DS\\me\\LAD"},  {kCsidlStartMenu, "C:\\DS\\me\\SM"},
      {kCsidlPrograms, "C:\\DS\\me\\SM\\P"},    {kCsidlDesktopDirectory, "C:\\DS\\me\\Desk"},
      {kCsidlCommonAppData, "C:\\DS\\All\\AD"}, {kCsidlCommonDocuments, "C:\\DS\\All\\Docs"},
      {kCsidlCommonStartMenu, "C:\\DS\\All\\SM"}, {kCsidlCommonPrograms, "C:\\DS\\All\\SM\\P"},
      {kCsidlCommonDesktopDirectory, "C:\\DS\\All\\Desk"}};
  for (const auto& s : full.shell) full.dirs.insert(AdjustTrailingBackslash(s.second, false));
  full.dirs.insert({"C:\\DS", "C:\\DS\\me", "C:\\DS\\All", "C:\\WINDOWS"});

  FakeMachine bare;  // no shell; the profile folder exists with a start menu
  bare.dirs = {"C:\\WINDOWS", "C:\\WINDOWS\\Profiles\\Owner",
               "C:\\WINDOWS\\Profiles\\Owner\\Start Menu"};

  const struct {
    TShellFolder folder;
    const char* full;
    const char* bare;
  } cases[] = {
      {TShellFolder::UserDir, "C:\\DS\\me", "C:\\WINDOWS\\Profiles\\Owner"},
      {TShellFolder::UserAppDataDir, "C:\\DS\\me\\AD",
       "C:\\WINDOWS\\Profiles\\Owner\\Application Data"},
      {TShellFolder::UserLocalAppDataDir, "C:\\DS\\me\\LAD",
       "C:\\WINDOWS\\Profiles\\Owner\\Application Data"},
      {TShellFolder::MyDocumentsDir, "C:\\DS\\me\\Docs", "C:\\WINDOWS\\Profiles\\Owner\\My Documents"},
      {TShellFolder::UserStartMenuDir, "C:\\DS\\me\\SM", "C:\\WINDOWS\\Profiles\\Owner\\Start Menu"},
      // The user's start menu has no Programs folder: the all-users one (here
      // the Windows folder) is the last candidate, taken though missing.
      {TShellFolder::UserStartProgramMenuDir, "C:\\DS\\me\\SM\\P",
       "C:\\WINDOWS\\Start Menu\\Programs"},
      {TShellFolder::UserDesktopDir, "C:\\DS\\me\\Desk", "C:\\WINDOWS\\Desktop"},
      {TShellFolder::DocumentsAndSettingsDir, "C:\\DS", "C:\\WINDOWS\\Profiles\\Owner"},
      {TShellFolder::AllUsersDir, "C:\\DS\\All", "C:\\WINDOWS"},
      {TShellFolder::AllUsersAppDataDir, "C:\\DS\\All\\AD", "C:\\WINDOWS\\Application Data"},
      {TShellFolder::AllUsersDocumentsDir, "C:\\DS\\All\\Docs", "C:\\WINDOWS\\Documents"},
      {TShellFolder::AllUsersStartMenuDir, "C:\\DS\\All\\SM", "C:\\WINDOWS\\Start Menu"},
      {TShellFolder::AllUsersStartProgramMenuDir, "C:\\DS\\All\\SM\\P",
       "C:\\WINDOWS\\Start Menu\\Programs"},
      {TShellFolder::AllUsersDesktopDir, "C:\\DS\\All\\Desk", "C:\\WINDOWS\\Desktop"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.full, ShellFolderOf(c.folder, false, full)) << static_cast<int>(c.folder);
    EXPECT_EQ(string(c.full) + "\\", ShellFolderOf(c.folder, true, full)) << static_cast<int>(c.folder);
    EXPECT_EQ(c.bare, ShellFolderOf(c.folder, false, bare)) << static_cast<int>(c.folder);
  }
}

TEST(ShellFolders, CreateFlagOnlyForDataFolders) {
  FakeMachine m;
  const struct {
    TShellFolder folder;
    int csidl;
    bool create;
  } cases[] = {
      {TShellFolder::UserAppDataDir, kCsidlAppData, true},
      {TShellFolder::UserLocalAppDataDir, kCsidlLocalAppData, true},
      {TShellFolder::MyDocumentsDir, kCsidlPersonal, true},
      {TShellFolder::AllUsersAppDataDir, kCsidlCommonAppData, true},
      {TShellFolder::AllUsersDocumentsDir, kCsidlCommonDocuments, true},
      {TShellFolder::UserDesktopDir, kCsidlDesktopDirectory, false},
      {TShellFolder::AllUsersStartMenuDir, kCsidlCommonStartMenu, false},
      {TShellFolder::UserStartProgramMenuDir, kCsidlPrograms, false},
  };
  for (const auto& c : cases) {
    m.shellCalls.clear();
    ShellFolderOf(c.folder, false, m);
    ASSERT_FALSE(m.shellCalls.empty());
    EXPECT_EQ(c.csidl, m.shellCalls[0].first);
    EXPECT_EQ(c.create, m.shellCalls[0].second) << c.csidl;
  }
}

TEST(ShellFolders, AnsweredButMissingFallsBack) {
  FakeMachine m;
  m.dirs = {"C:\\WINDOWS"};
  m.shell = {{kCsidlAppData, "C:\\Gone"}, {kCsidlPersonal, ""}};
  EXPECT_EQ("C:\\WINDOWS\\Application Data", ShellFolderOf(TShellFolder::UserAppDataDir, false, m));
  EXPECT_EQ("C:\\WINDOWS", ShellFolderOf(TShellFolder::UserDir, false, m));
  EXPECT_EQ("C:\\WINDOWS", ShellFolderOf(TShellFolder::DocumentsAndSettingsDir, false, m));
}

}  // namespace

}  // namespace stub
