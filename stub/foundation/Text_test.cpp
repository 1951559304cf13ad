/*
 * Exercises the text helpers declared in Text.h against tables of inputs and expected results:
 * replacing, case-insensitive searching, prefix and suffix tests, splitting at a separator,
 * unquoting, padding, integer text and parsing, and trimming message tails. Positions are 1-based,
 * and 0 means not found. Each table row puts its input into the failure message, through
 * SCOPED_TRACE or a streamed value, so a failing row can be told apart.
 */
#include "Text.h"

#include <gtest/gtest.h>

#include <string>

namespace stub {

using std::string;

TEST(Text, Replace) {
  // ci picks ReplaceAllCI over ReplaceAll. Matches do not overlap: "aaa" with "aa" matches once
  // and keeps the last "a", and an empty find changes nothing.
  struct Case {
    bool ci;
    string text, find, repl, expected;
  } cases[] = {
      {true, "aXa", "x", "yy", "ayya"},
      {false, "aaa", "aa", "a", "aa"},
      {false, "abc", "", "z", "abc"},
      {false, "abab", "ab", "abab", "abababab"},  // inserted text never searched again
      {true, "AbcABC", "abc", "", ""},
      {true, "xAAx", "a", "aa", "xaaaax"},
      {false, "xAAx", "a", "b", "xAAx"},
      {false, string("a\0b\0", 4), string(1, '\0'), "<0>", "a<0>b<0>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.find);
    EXPECT_EQ(c.expected, c.ci ? ReplaceAllCI(c.text, c.find, c.repl) : ReplaceAll(c.text, c.find, c.repl));
  }
  EXPECT_EQ("a-b-c", ReplaceChar("a b c", ' ', '-'));
  EXPECT_EQ("abc", ReplaceChar("abc", 'b', 'b'));
}

TEST(Text, Positions) {
  // "BC" matches at 0-based index 1, which is reported as 2; an empty find or an empty text gives
  // 0.
  EXPECT_EQ(2u, PosCI("BC", "abcabc"));
  EXPECT_EQ(0u, PosCI("", "abc"));
  EXPECT_EQ(0u, PosCI("x", ""));
  // A from below 1 counts as 1. A from of 3 skips the "b" at 2 and finds the "B" at 5, 6 searches
  // only the last character, and 7 or more is past the text.
  struct From {
    int64_t from;
    size_t expected;
  } froms[] = {{-5, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 5}, {5, 5}, {6, 0}, {7, 0}, {100, 0}};
  for (const From& f : froms) EXPECT_EQ(f.expected, PosCIFrom("b", "abcABC", f.from)) << f.from;
  EXPECT_EQ(4u, LastPos("ab", "abcabc"));
  EXPECT_EQ(0u, LastPos("x", "abc"));
  EXPECT_EQ(0u, LastPos("", "abc"));
}

TEST(Text, StartsEndsAndCompare) {
  EXPECT_TRUE(StartsWith("ab", "abc", false));
  EXPECT_FALSE(StartsWith("AB", "abc", false));
  EXPECT_TRUE(StartsWith("AB", "abc", true));
  EXPECT_FALSE(StartsWith("abcd", "abc", true));
  // An empty prefix never matches, while an empty suffix always does.
  EXPECT_FALSE(StartsWith("", "abc", true));
  EXPECT_TRUE(EndsWith("BC", "abc", true));
  EXPECT_FALSE(EndsWith("BC", "abc", false));
  EXPECT_FALSE(EndsWith("zabc", "abc", false));
  EXPECT_TRUE(EndsWith("", "abc", false));
  EXPECT_TRUE(SameTextTrim("  Abc\t", "aBC "));
  EXPECT_FALSE(SameTextTrim("a b", "ab"));
  EXPECT_EQ("TRUE", BoolText(true));
  EXPECT_EQ("FALSE", BoolText(false));
}

TEST(Text, BeforeAfter) {
  EXPECT_EQ("key", TextBefore("key=v=w", "=", "D"));
  EXPECT_EQ("v=w", TextAfter("key=v=w", "=", "D"));
  EXPECT_EQ("D", TextBefore("key", "=", "D"));
  EXPECT_EQ("D", TextAfter("key", "=", "D"));
  // A trailing separator gives an empty tail rather than the default.
  EXPECT_EQ("", TextAfter("key=", "=", "D"));
  EXPECT_EQ("D", TextAfter("key", "", "D"));
}

TEST(Text, Unquote) {
  struct Case {
    string text;
    bool force;
    string expected;
  } cases[] = {
      {"\"", false, ""},          {"\"abc\"", false, "abc"}, {"\"\"abc\"\"", false, "abc"},
      {"\"abc", false, "\"abc"},  {"\"abc", true, "abc"},    {"abc\"\"", true, "abc"},
      {"\"\"", false, ""},        {"a", false, "a"},         {"", true, ""},
      {"a\"b", true, "a\"b"},
  };
  // Unquote strips whole runs of the quote from both ends and keeps inner quotes. It needs quotes
  // at both ends unless forced.
  for (const Case& c : cases) EXPECT_EQ(c.expected, Unquote(c.text, '"', c.force)) << c.text;
  EXPECT_EQ("x y", TrimUnquote("  \"x y\"  ", false));
  EXPECT_EQ("'a'", Unquote("'a'", '"', true));
  EXPECT_EQ("a", Unquote("'a'", '\'', false));
}

TEST(Text, PaddingAndNumbers) {
  EXPECT_EQ("  abc", PadLeft("abc", 5, ' '));
  EXPECT_EQ("abcdef", PadLeft("abcdef", 3, ' '));
  EXPECT_EQ("abc", PadLeft("abc", -1, ' '));
  EXPECT_EQ("007", ZeroPad(7, 3));
  EXPECT_EQ("1234", ZeroPad(1234, 3));
  EXPECT_EQ("0012", ZeroPad("12", 4));
  EXPECT_EQ("-5", IntText(-5));
  EXPECT_EQ("-9223372036854775808", IntText(INT64_MIN));
  EXPECT_EQ("18446744073709551615", UIntText(UINT64_MAX));
  // Blanks around the number and a sign are allowed, but hex and inner blanks are not; INT64_MAX
  // plus one fails, while INT64_MIN parses.
  struct Parse {
    string text;
    bool ok;
    int64_t value;
  } parses[] = {
      {"42", true, 42},   {" -42 ", true, -42}, {"+7", true, 7},   {"", false, 0},
      {"-", false, 0},    {"1x", false, 0},     {"0x10", false, 0}, {"9223372036854775807", true, INT64_MAX},
      {"9223372036854775808", false, 0},        {"-9223372036854775808", true, INT64_MIN},
      {"1 2", false, 0},
  };
  for (const Parse& p : parses) {
    int64_t v = 0;
    EXPECT_EQ(p.ok, ParseInt64(p.text, v)) << p.text;
    if (p.ok) {
      EXPECT_EQ(p.value, v) << p.text;
    }
  }
}

TEST(TextMessages, TrimmedTailAndFallback) {
  EXPECT_EQ("The file was not found", TrimMessageTail("The file was not found.\r\n"));
  EXPECT_EQ("x", TrimMessageTail("x. . \t"));
  EXPECT_EQ("", TrimMessageTail("...\r\n"));
  EXPECT_EQ(string("Error Reading \"SysUtils.SysErrorMessage(GetLastError)\""), kLastErrorFallback);
}

TEST(Text, HostileInputDoesNotCrash) {
  // One MiB of 'a': ReplaceAll halves it, PosCI of the text in itself is 1, and a longer find
  // gives 0.
  const string big(1 << 20, 'a');
  EXPECT_EQ(big.size() / 2, ReplaceAll(big, "aa", "a").size());
  EXPECT_EQ(1u, PosCI(big, big));
  EXPECT_EQ(0u, PosCI(big + "b", big));
  EXPECT_EQ(big, Unquote(big, '"', true));
  const string withNul("a\0b", 3);
  EXPECT_EQ(2u, PosCI(string(1, '\0'), withNul));
}

}  // namespace stub
