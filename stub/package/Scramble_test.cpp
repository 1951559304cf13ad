#include "Scramble.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "Numbers.h"
#include "Text.h"

namespace stub {

using std::string;

namespace {

// The bytes of a text of hexadecimal pairs, read independently of the
// scrambler's own reader.
string FromHex(const string& hex) {
  string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

}  // namespace

TEST(Scramble, RoundTripsAndPrefixRules) {
  const string texts[] = {"a", "PackageToken-123", string("\0\xFF\x80 x", 5), string(300, 'z'),
                          string("a\0b", 3)};
  for (const string& t : texts) {
    for (bool hex : {false, true}) {
      const string s = Scramble(t, true, hex);
      EXPECT_NE(t, s);
      const string plain = hex ? FromHex(s) : s;
      ASSERT_TRUE(StartsWith(SCRAMBLE_PREFIX, plain, false));
      const unsigned char key = static_cast<unsigned char>(plain[12]);
      EXPECT_GE(key, kScrambleKeyOffset);
      EXPECT_LT(key, kScrambleKeyOffset + kScrambleKeyBound);
      EXPECT_EQ(t, Scramble(s, false, hex));
      if (t.size() > 1) {
        EXPECT_NE(t, plain.substr(13));  // the body is not stored as is
      }
    }
  }
  EXPECT_EQ("", Scramble("", true, false));
  EXPECT_EQ("", Scramble("", false, true));
  const string already = SCRAMBLE_PREFIX "Kxyz";
  EXPECT_EQ(already, Scramble(already, true, false));
  EXPECT_EQ("plain", Scramble("plain", false, false));
  EXPECT_EQ("414243", Scramble("414243", false, true));  // hex of "ABC": no prefix
  EXPECT_EQ("", Scramble(SCRAMBLE_PREFIX, false, false));
}

TEST(Scramble, StoredBytesFollowTheFormat) {
  // Position 0 uses +key, position 1 -key: 'A' ^ (0 + 48 + 0x5B), 'B' ^ (1 - 48 + 0x5B).
  const string stored = string(SCRAMBLE_PREFIX "0") +
                        static_cast<char>('A' ^ ((0 + 48 + 0x5B) & 0xFF)) +
                        static_cast<char>('B' ^ ((1 - 48 + 0x5B) & 0xFF));
  EXPECT_EQ("AB", Scramble(stored, false, false));
  EXPECT_EQ("AB", Scramble(HexDump(stored), false, true));
  string lower = HexDump(stored);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ("AB", Scramble(lower, false, true));
  // What the scrambler writes is that form, with whatever key it drew, and
  // in hexadecimal as upper-case pairs.
  for (int i = 0; i < 20; ++i) {
    for (bool hex : {false, true}) {
      const string s = Scramble("AB", true, hex);
      const string plain = hex ? FromHex(s) : s;
      if (hex) {
        EXPECT_EQ(HexDump(plain), s);
      }
      ASSERT_EQ(15u, plain.size());
      EXPECT_EQ(SCRAMBLE_PREFIX, plain.substr(0, 12));
      const int key = static_cast<unsigned char>(plain[12]);
      EXPECT_EQ(static_cast<char>('A' ^ ((0 + key + 0x5B) & 0xFF)), plain[13]);
      EXPECT_EQ(static_cast<char>('B' ^ ((1 - key + 0x5B) & 0xFF)), plain[14]);
    }
  }
}

}  // namespace stub
