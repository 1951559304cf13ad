/*
 * Checks the registry text helpers without touching the registry. Each test runs a table of cases
 * covering how key paths split into root and subkey, how root names are recognised, and how raw
 * value bytes turn into text.
 */
#include "Registry.h"

#include <gtest/gtest.h>

#include <string>

namespace stub {

using std::string;

TEST(RegistryText, RootsAndPaths) {
  struct Case {
    string path;
    TRegRoot root;
    string subkey;
  } cases[] = {
      {"HKLM", rrLocalMachine, ""},
      {"hkey_local_machine\\Software\\X", rrLocalMachine, "Software\\X"},
      {"Software\\X", rrCurrentUser, "Software\\X"},
      {"HKXX\\Software", rrCurrentUser, "Software"},
      {"  HKCR\\.txt  ", rrClassesRoot, ".txt"},
      {"HKU\\S-1", rrUsers, "S-1"},
      {"HKCC\\a", rrCurrentConfig, "a"},
      {"HKEY_DYN_DATA", rrDynData, ""},
      {"HKCU\\", rrCurrentUser, ""},
      {"", rrCurrentUser, ""},
  };
  for (const Case& c : cases) {
    // Outputs start with values that match no expected result, which proves SplitRegPath
    // overwrites both.
    TRegRoot root = rrDynData;
    string sub = "junk";
    SplitRegPath(c.path, root, sub);
    EXPECT_EQ(c.root, root) << c.path;
    EXPECT_EQ(c.subkey, sub) << c.path;
  }
  EXPECT_EQ(rrCurrentUser, RegRootFromName("HKEY_NONE"));
}

TEST(RegistryText, ValueTexts) {
  const char dword[] = {'\xFF', '\xFF', '\xFF', '\xFF'};
  EXPECT_EQ("4294967295", RegValueText(kRegDword, dword, 4));
  const char seven[] = {7, 0, 0, 0};
  EXPECT_EQ("7", RegValueText(kRegDword, seven, 4));
  // A 3-byte DWORD takes the text rule: the bytes up to the first NUL.
  EXPECT_EQ(string(1, '\x07'), RegValueText(kRegDword, seven, 3));  // not 4 bytes: text
  const char multi[] = "a\0b\0\0";
  EXPECT_EQ("a<0>b", RegValueText(kRegMultiSz, multi, 5));
  EXPECT_EQ("a", RegValueText(kRegMultiSz, multi, 2));
  EXPECT_EQ("abc", RegValueText(1, "abc\0def", 8));
  EXPECT_EQ("abc", RegValueText(1, "abc", 3));  // no NUL at all
  EXPECT_EQ("", RegValueText(1, nullptr, 3));
}

TEST(RegistryText, OddPathsDoNotCrash) {
  TRegRoot r;
  string sub;
  // The backslash sits at index 3, so the subkey is "x" and the unknown root name "HK\0" falls
  // back to the current user.
  SplitRegPath(string("HK\0\\x", 5), r, sub);
  EXPECT_EQ("x", sub);
}

}  // namespace stub
