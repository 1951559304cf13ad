// Registry reads through the real Win32 calls.
#include <gtest/gtest.h>

#include <string>

#include "Registry_win.h"

namespace stub {

using std::string;

namespace {

// Lives under HKEY_CURRENT_USER, so creating it needs no machine-wide rights.
const char kTestKey[] = "Software\\KvFoundationTest";

struct Registry : ::testing::Test {
  void SetUp() override {
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &k, nullptr));
    // The results of RegSetValueExA are not checked, and a failed write shows up as a failed case
    // below.
    const DWORD max = 0xFFFFFFFF;
    RegSetValueExA(k, "Max", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&max), 4);
    RegSetValueExA(k, "Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>("a\0b\0\0"), 5);
    // The size 6 includes the terminating NUL of "hello".
    RegSetValueExA(k, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>("hello"), 6);
    RegSetValueExA(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("default"), 8);
    const string big(20000, 'x');
    // 20000 bytes is more than the 10241-byte read buffer, so this value reads as the default.
    RegSetValueExA(k, "Big", 0, REG_BINARY, reinterpret_cast<const BYTE*>(big.data()),
                   static_cast<DWORD>(big.size()));
    // Exactly the buffer size, which must still be read in full.
    const string edge(10241, 'y');
    RegSetValueExA(k, "Edge", 0, REG_BINARY, reinterpret_cast<const BYTE*>(edge.data()),
                   static_cast<DWORD>(edge.size()));
    RegCloseKey(k);
  }
  // RegDeleteKeyA removes only a key without subkeys, and the fixture creates none.
  void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey); }
};

}  // namespace

TEST_F(Registry, ValuesAsText) {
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

TEST(RegistryHostile, LongAndOddInputsDoNotCrash) {
  const string huge(100000, 'a');
  const string nul("a\0b", 3);
  // Oversized and NUL-containing inputs must give the default instead of failing.
  EXPECT_EQ("D", RegReadValue(huge, huge, "D", false));
  EXPECT_EQ("D", RegReadValue(nul, nul, "D", true));
}

}  // namespace stub
