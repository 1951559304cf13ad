// INI files through the real profile functions.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "ProfileFile_win.h"
#include "SystemInfo_win.h"

namespace stub {

using std::string;

namespace {

// Test files go in the folder returned by TempDir(true).
string TempPath(const char* name) { return TempDir(true) + name; }

// Writes bytes unchanged, bypassing the profile functions, so the file can hold an empty section
// name. CREATE_ALWAYS replaces any earlier content.
void WriteRaw(const string& path, const string& data) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n;
  WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
  CloseHandle(h);
}

}  // namespace

TEST(ProfileFile, EmptyValuesAndSections) {
  const string ini = TempPath("kv_profile_test.ini");
  // An empty section name exists in the file, yet the read never asks for it.
  WriteRaw(ini, "[]\r\nk=from-empty-section\r\n[S]\r\nempty=\r\nv=  padded  \r\nn=-12\r\nx=12x\r\n");
  // "s"/"N" shows that section and key names ignore case, and "v" shows that blanks around a value
  // are dropped.
  struct Case {
    string section, key, expected;
  } cases[] = {
      {"", "k", "D"},        {"S", "empty", "D"}, {"S", "v", "padded"},
      {"S", "missing", "D"}, {"s", "N", "-12"},   {"Nope", "v", "D"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, ReadIniString(ini, c.section, c.key, "D")) << c.section << "/" << c.key;
  EXPECT_EQ(-12, ReadIniInt(ini, "S", "n", 5));
  // "12x" is not a whole number, so the default is returned.
  EXPECT_EQ(5, ReadIniInt(ini, "S", "x", 5));
  EXPECT_EQ(5, ReadIniInt(ini, "S", "empty", 5));
  EXPECT_EQ(INT64_MIN, ReadIniInt(ini, "S", "missing", INT64_MIN));

  EXPECT_TRUE(WriteIniString(ini, "New", "key", "value with = sign"));
  // 9007199254740993 cannot be held exactly by a double, so the round trip shows that the value is
  // handled as an integer.
  EXPECT_TRUE(WriteIniInt(ini, "New", "big", 9007199254740993LL));
  EXPECT_EQ("value with = sign", ReadIniString(ini, "New", "key", ""));
  EXPECT_EQ(9007199254740993LL, ReadIniInt(ini, "New", "big", 0));
  // A value longer than the read buffer comes back cut, not overflowing.
  EXPECT_TRUE(WriteIniString(ini, "New", "long", string(20000, 'q')));
  const string longValue = ReadIniString(ini, "New", "long", "");
  EXPECT_GT(longValue.size(), 10000u);
  // The read is cut to fit the 10241-character buffer.
  EXPECT_LT(longValue.size(), 10241u);
  DeleteFileA(ini.c_str());
  EXPECT_EQ("D", ReadIniString(ini, "S", "v", "D"));  // missing file
  // Writing into a folder that does not exist fails.
  EXPECT_FALSE(WriteIniString(TempPath("no_such_dir_kv\\x.ini"), "S", "k", "v"));
}

TEST(ProfileFile, LongAndOddInputsDoNotCrash) {
  const string huge(100000, 'a');
  const string nul("a\0b", 3);
  // A path far over MAX_PATH is refused before any system call.
  EXPECT_EQ("D", ReadIniString(huge, huge, huge, "D"));
  EXPECT_FALSE(WriteIniString(huge, "S", "k", "v"));
  const string ini = TempPath("kv_hostile.ini");
  EXPECT_TRUE(WriteIniString(ini, "S", huge.substr(0, 5000), huge));
  // Through c_str the section becomes "a", which does not exist, so the default is returned.
  EXPECT_EQ("D", ReadIniString(ini, nul, "k", "D"));
  DeleteFileA(ini.c_str());
  EXPECT_EQ("D", ReadIniString(TempPath("kv_none.ini"), nul, nul, "D"));
}

}  // namespace stub
