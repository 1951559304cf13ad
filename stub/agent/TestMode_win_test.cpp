// Test mode read from the real registry.
#include <windows.h>

#include <gtest/gtest.h>

#include "TestMode.h"
#include "Clock.h"

namespace stub {

namespace {

const char kKey[] = "Software\\Morvath\\Zorvan\\AutoUpdate";

// The size passed includes the terminating null so that it is stored with the string; the result
// of the write is not checked.
void Set(HKEY key, const char* name, const std::string& value) {
  RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
}

TEST(TestModeRegistry, TodayOnAndMissingKeyOff) {
  // The key is deleted here so the test starts from a missing key, and deleted again at the end so
  // no test mode is left set for the user.
  RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
  TTestMode mode;  // the registry's
  TestModeValues none = ReadTestModeRegistry();
  EXPECT_EQ(none.mode, "0");
  EXPECT_EQ(none.date, "");
  EXPECT_FALSE(mode.Refresh(true));

  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  Set(key, "TestMode", "1");
  Set(key, "TestModeDate", DateText(NowLocal()));
  Set(key, "TestModeURL", "\\\\server\\test");
  EXPECT_TRUE(mode.Refresh(true));
  EXPECT_EQ(mode.URL(), "\\\\server\\test");
  // A past date turns test mode off even though TestMode is still "1".
  Set(key, "TestModeDate", "01-JAN-2000");
  EXPECT_FALSE(mode.Refresh(true));
  RegCloseKey(key);
  RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
}

}  // namespace

}  // namespace stub
