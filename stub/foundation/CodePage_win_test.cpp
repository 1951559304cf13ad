// Texts in the Cyrillic code page (run with the Russian locale: ANSI 1251).
#include <gtest/gtest.h>

#include <string>

#include "Files.h"
#include "SystemInfo_win.h"
#include "Text.h"
#include "ZSub.h"

namespace stub {

using std::string;

// "привет" and "ПРИВЕТ" in code page 1251.
static const string kLower = "\xEF\xF0\xE8\xE2\xE5\xF2";
static const string kUpper = "\xCF\xD0\xC8\xC2\xC5\xD2";

TEST(CodePageRu, CyrillicIgnoresCase) {
  ASSERT_EQ(1251u, GetACP());
  EXPECT_EQ(kUpper, UpperText(kLower));
  EXPECT_EQ(4u, PosCI(kUpper, "ab " + kLower));
  EXPECT_TRUE(SameTextTrim(" " + kLower, kUpper + " "));
  EXPECT_EQ("x-y", ReplaceAllCI("x" + kLower + "y", kUpper, "-"));
  EXPECT_TRUE(StartsWith(kUpper, kLower + "!", true));
  EXPECT_EQ("1", SUB::Lookup("|" + kLower + "=1|", kUpper, "", "none"));
  EXPECT_FALSE(IsLeadByte(0xC0));  // a single-byte code page
}

TEST(CodePageRu, SelfDeleteFromACyrillicFolder) {
  // The batch is read by the command interpreter in the OEM code page; the
  // folder name must still reach it as the same folder.
  const string probe = ExeDir(true) + "selfdelete_probe.exe";
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(probe.c_str()));
  const string dir = TempDir(true) + "kv " + kLower;
  DeleteTree(dir, true);
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  const string copy = dir + "\\X_" + kUpper + ".exe";
  ASSERT_TRUE(CopyFileA(probe.c_str(), copy.c_str(), FALSE));
  string line = "\"" + copy + "\" /rd";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessA(copy.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 30000));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  for (int i = 0; i < 300 && GetFileAttributesA(dir.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(copy.c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dir.c_str()));
  DeleteTree(dir, true);
}

}  // namespace stub
