// INI, registry, system and library helpers through the real Win32 calls.
#include <gtest/gtest.h>

#include <string>

#include "Utils.h"

using std::string;

namespace {

// TempDir(true) ends in a backslash, so the file name appends directly.
string TempPath(const char* name) { return TempDir(true) + name; }

void WriteRaw(const string& path, const string& data) {
  // CREATE_ALWAYS replaces any earlier file. The bytes are written exactly as given, keeping the
  // "\r\n" breaks and odd sections the INI test relies on.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n;
  WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
  CloseHandle(h);
}

const char kTestKey[] = "Software\\KvFoundationTest";

struct Registry : ::testing::Test {
  void SetUp() override {
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &k, nullptr));
    // Every bit is set, so the text must come out as the unsigned 4294967295, not -1.
    const DWORD max = 0xFFFFFFFF;
    RegSetValueExA(k, "Max", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&max), 4);
    // The five bytes are "a", NUL, "b", NUL and the list's closing NUL. The expected text shows
    // the inner separator as "<0>".
    RegSetValueExA(k, "Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>("a\0b\0\0"), 5);
    // The size 6 includes the terminator, as does the 8 for the unnamed default value below.
    RegSetValueExA(k, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>("hello"), 6);
    RegSetValueExA(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("default"), 8);
    // 20000 bytes exceed the 10241-byte read buffer, so reading this value must fall back to the
    // default.
    const string big(20000, 'x');
    RegSetValueExA(k, "Big", 0, REG_BINARY, reinterpret_cast<const BYTE*>(big.data()),
                   static_cast<DWORD>(big.size()));
    // This is exactly the buffer size, the largest value that still reads in full.
    const string edge(10241, 'y');
    RegSetValueExA(k, "Edge", 0, REG_BINARY, reinterpret_cast<const BYTE*>(edge.data()),
                   static_cast<DWORD>(edge.size()));
    RegCloseKey(k);
  }
  // Only values are stored under the key, with no subkeys.
  void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey); }
};

// FakeCommandLine reads this, so a test can change the line after installing the source, even to
// nullptr.
const char* fake_command_line = "";
const char* FakeCommandLine() { return fake_command_line; }

}  // namespace

TEST(UtilsWinIni, EmptyValuesAndSections) {
  const string ini = TempPath("kv_utils_test.ini");
  // An empty section name exists in the file, yet the read never asks for it.
  WriteRaw(ini, "[]\r\nk=from-empty-section\r\n[S]\r\nempty=\r\nv=  padded  \r\nn=-12\r\nx=12x\r\n");
  struct Case {
    string section, key, expected;
  } cases[] = {
      {"", "k", "D"},        {"S", "empty", "D"}, {"S", "v", "padded"},
      {"S", "missing", "D"}, {"s", "N", "-12"},   {"Nope", "v", "D"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, ReadIniString(ini, c.section, c.key, "D")) << c.section << "/" << c.key;
  EXPECT_EQ(-12, ReadIniInt(ini, "S", "n", 5));
  // "12x" does not parse whole, so the default wins. The INT64_MIN case checks that a default at
  // the range's edge survives the text round trip.
  EXPECT_EQ(5, ReadIniInt(ini, "S", "x", 5));
  EXPECT_EQ(5, ReadIniInt(ini, "S", "empty", 5));
  EXPECT_EQ(INT64_MIN, ReadIniInt(ini, "S", "missing", INT64_MIN));

  EXPECT_TRUE(WriteIniString(ini, "New", "key", "value with = sign"));
  EXPECT_TRUE(WriteIniInt(ini, "New", "big", 9007199254740993LL));
  EXPECT_EQ("value with = sign", ReadIniString(ini, "New", "key", ""));
  EXPECT_EQ(9007199254740993LL, ReadIniInt(ini, "New", "big", 0));
  // A value longer than the read buffer comes back cut, not overflowing.
  EXPECT_TRUE(WriteIniString(ini, "New", "long", string(20000, 'q')));
  const string longValue = ReadIniString(ini, "New", "long", "");
  EXPECT_GT(longValue.size(), 10000u);
  // The cut value stays below the 10241-character buffer, since one place holds the terminator.
  EXPECT_LT(longValue.size(), 10241u);
  DeleteFileA(ini.c_str());
  EXPECT_EQ("D", ReadIniString(ini, "S", "v", "D"));  // missing file
  // The folder does not exist, so the write fails and reports false.
  EXPECT_FALSE(WriteIniString(TempPath("no_such_dir_kv\\x.ini"), "S", "k", "v"));
}

TEST_F(Registry, ValuesAsText) {
  // The "HKCU\\" prefix names the current-user root. Below, the HKLM path fails because the key
  // exists only under the current user, and the 5000-character path fails to open.
  const string key = string("HKCU\\") + kTestKey;
  struct Case {
    string keyPath, name, expected;
  } cases[] = {
      {key, "Max", "4294967295"},
      {key, "Multi", "a<0>b"},
      {key, "Text", "hello"},
      {key, "", "default"},
      {kTestKey, "Text", "hello"},  // no root: the current user
      {key, "Big", "D"},            // larger than the buffer
      {key, "Edge", string(10241, 'y')},
      {key, "Missing", "D"},
      {key + "\\NoSuchKey", "Text", "D"},
      {"HKLM\\" + string(kTestKey), "Text", "D"},
      {string(5000, 'k'), "x", "D"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, RegReadValue(c.keyPath, c.name, "D", false)) << c.keyPath.substr(0, 60) << " " << c.name;
  EXPECT_EQ("hello", RegReadValue(key, "Text", "D", true));  // per-user keys are not redirected
}

TEST(UtilsWinSystem, NamesAndFolders) {
  EXPECT_TRUE(IsWinNT());
  EXPECT_EQ("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", WindowsVersionKey());
  EXPECT_FALSE(LoggedUserName().empty());
  EXPECT_FALSE(ComputerNameText().empty());
  // The registry's value when it can be read (it may be empty), else the
  // user name.
  string owner = LoggedUserName();
  // This reads RegisteredOwner directly with the raw API, leaving one byte spare so the buffer
  // stays null-terminated.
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
  // Whatever the organization value is, it must already come back trimmed.
  EXPECT_EQ(Trim(RegisteredOrganization()), RegisteredOrganization());
  UserDomainName();  // may be empty on a machine outside a domain; must not fail

  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  EXPECT_EQ(string(exe), ExePath(false));
  // The name comes without its ".exe" extension, so the expected text depends on this test
  // binary's build name.
  EXPECT_EQ("foundation_win_test", ExePath(true));
  EXPECT_EQ(ExeDir(true) + "foundation_win_test.exe", ExePath(false));
  EXPECT_NE('\\', ExeDir(false).back());
  // Each folder must come back without a trailing backslash and must name an existing directory.
  for (const string& dir : {WindowsDir(false), SystemDir(false), TempDir(false)}) {
    ASSERT_FALSE(dir.empty());
    EXPECT_NE('\\', dir.back()) << dir;
    const DWORD attr = GetFileAttributesA(dir.c_str());
    EXPECT_TRUE(attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) << dir;
  }
  // Asking for the separator appends exactly one backslash.
  EXPECT_EQ(TempDir(false) + "\\", TempDir(true));
}

TEST(UtilsWinSystem, LastErrorText) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  const string text = LastErrorText();
  ASSERT_FALSE(text.empty());
  // The system text for this code must end neither in a period nor in whitespace, so the last
  // character is visible.
  EXPECT_NE('.', text.back());
  EXPECT_GT(static_cast<unsigned char>(text.back()), ' ');
  // A code with the top bit set skips formatting entirely.
  SetLastError(0x80070005);
  EXPECT_EQ(kLastErrorFallback, LastErrorText());
}

TEST(UtilsWinSystem, FileVersions) {
  const string v = FileVersionText(SystemDir(true) + "kernel32.dll");
  ASSERT_FALSE(v.empty());
  int parts[4];
  char tail;
  // The extra %c would count a trailing character as a fifth match, so exactly 4 means four
  // dot-separated numbers and nothing after.
  EXPECT_EQ(4, sscanf(v.c_str(), "%d.%d.%d.%d%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail)) << v;
  EXPECT_EQ("", FileVersionText(""));  // this test program carries no version resource
  EXPECT_EQ("", FileVersionText(TempPath("no_such_file_kv.dll")));
}

TEST(UtilsWinCommandLine, RealAndInjected) {
  SetCommandLineSource(FakeCommandLine);
  fake_command_line = "\"C:\\some dir\\foundation_win_test.exe\" /SpanCdLvl=2 /Quiet";
  EXPECT_EQ("/SpanCdLvl=2 /Quiet", ArgumentsText());
  // The switch name matches regardless of case, and the text after "=" is parsed as a number.
  EXPECT_EQ(2, SwitchInt("/spancdlvl=", 0));
  EXPECT_TRUE(HasSwitch("/QUIET"));
  // A switch present without a value reads as "TRUE".
  EXPECT_EQ("TRUE", SwitchValue("/Quiet"));
  fake_command_line = nullptr;
  // A null line from the source counts as an empty command line.
  EXPECT_EQ("", ArgumentsText());
  SetCommandLineSource(nullptr);
  // The real command line of this run holds no such switch.
  EXPECT_FALSE(HasSwitch("/SpanCdLvl="));
}

TEST(UtilsWinLibraries, NamesLoadFromTheSystemDirectoryOnly) {
  EXPECT_NE(nullptr, LoadSystemLibrary("kernel32.dll"));
  EXPECT_NE(nullptr, LoadProc("kernel32.dll", "GetDiskFreeSpaceExA"));
  EXPECT_EQ(nullptr, LoadProc("kernel32.dll", "NoSuchProcedureKv"));
  EXPECT_EQ(nullptr, LoadProc("no_such_library_kv.dll", "X"));
  EXPECT_EQ(nullptr, LoadProc("", "X"));
  // h is preset to a non-null value to show that LoadProc overwrites it.
  HMODULE h = reinterpret_cast<HMODULE>(1);
  EXPECT_NE(nullptr, LoadProc("user32.dll", "FindWindowA", h));
  EXPECT_NE(nullptr, h);
  if (h) FreeLibrary(h);
  // A missing procedure releases the library and clears the handle.
  EXPECT_EQ(nullptr, LoadProc("user32.dll", "NoSuchProcedureKv", h));
  EXPECT_EQ(nullptr, h);

  // kvplanted.dll lies beside this program: an ordinary load finds it, the
  // stub's loads must not.
  const string planted = ExeDir(true) + "kvplanted.dll";
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(planted.c_str()));
  // This proves the planted file is loadable, so the null results below come from the search rule
  // and not from a bad file.
  HMODULE ordinary = LoadLibraryA("kvplanted.dll");
  ASSERT_NE(nullptr, ordinary);
  FreeLibrary(ordinary);
  EXPECT_EQ(nullptr, LoadSystemLibrary("kvplanted.dll"));
  EXPECT_EQ(nullptr, LoadProc("kvplanted.dll", "KvPlanted"));
  // An explicit path is the caller's choice and is honoured.
  HMODULE explicitLoad = LoadSystemLibrary(planted);
  EXPECT_NE(nullptr, explicitLoad);
  if (explicitLoad) FreeLibrary(explicitLoad);

  EXPECT_GE(LoadStartupLibraries(), 2);  // shell32 and the rich-edit library at least
  // RICHED32.DLL stays loaded after the startup loads.
  EXPECT_NE(nullptr, GetModuleHandleA("RICHED32.DLL"));
}

TEST(UtilsWinGeometry, WorkAreaTitlesAndPoints) {
  RECT area;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
  int left, top;
  CenterInWorkArea(200, 100, left, top);
  EXPECT_EQ(area.left + (area.right - area.left - 200) / 2, left);
  EXPECT_EQ(area.top + (area.bottom - area.top - 100) / 2, top);
  // The expected value comes from a fresh DPI reading, while PointsToPixels may use the value it
  // cached earlier.
  EXPECT_EQ(PointsToPixelsAt(12, GetDeviceCaps(GetDC(nullptr), LOGPIXELSY)), PointsToPixels(12));

  EXPECT_EQ("", WindowTextOf(nullptr));
  // A 3000-character title checks the cut at WindowTextOf's 1024-byte buffer: 1023 characters plus
  // the terminator.
  HWND w = CreateWindowA("STATIC", string(3000, 't').c_str(), WS_POPUP, 0, 0, 10, 10, nullptr,
                         nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, w);
  EXPECT_EQ(string(1023, 't'), WindowTextOf(w));
  SetWindowTextA(w, "short");
  EXPECT_EQ("short", WindowTextOf(w));
  DestroyWindow(w);
  EXPECT_EQ('/', LocaleDateSeparator());  // the English test locale
  EXPECT_EQ(':', LocaleTimeSeparator());
}

TEST(UtilsWinHostile, LongAndOddInputsDoNotCrash) {
  const string huge(100000, 'a');
  const string nul("a\0b", 3);
  // A 100000-character file name fails the MAX_PATH check before any profile call is made.
  EXPECT_EQ("D", ReadIniString(huge, huge, huge, "D"));
  EXPECT_FALSE(WriteIniString(huge, "S", "k", "v"));
  const string ini = TempPath("kv_hostile.ini");
  // A 5000-character key and a huge value are still written when the file path itself is short.
  EXPECT_TRUE(WriteIniString(ini, "S", huge.substr(0, 5000), huge));
  // Passed as C text, the embedded NUL ends the section name at "a", and no such section exists.
  EXPECT_EQ("D", ReadIniString(ini, nul, "k", "D"));
  DeleteFileA(ini.c_str());
  EXPECT_EQ("D", ReadIniString(TempPath("kv_none.ini"), nul, nul, "D"));
  EXPECT_EQ("D", RegReadValue(huge, huge, "D", false));
  EXPECT_EQ("D", RegReadValue(nul, nul, "D", true));
  EXPECT_EQ(nullptr, LoadProc(huge, huge));
  EXPECT_EQ("", FileVersionText(huge));
  // A document that does not exist makes ShellExecuteA return an error code, so the result is
  // false.
  EXPECT_FALSE(ShellOpen(TempPath("no_such_document_kv.xyz"), "", SW_HIDE));
}
