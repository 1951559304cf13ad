/*
 * Exercises the shared helpers in Utils.h through table-driven cases that pin their edge
 * behaviour: empty, duplicate, overflowing and embedded-NUL input. Most tests call pure functions
 * directly. Some install replacements for the clock, counter, code-page lead-byte test or
 * environment reader through the Set* hooks and restore the defaults before the test ends, because
 * these hooks are process-wide and would otherwise leak into later tests. The random and
 * scrambling tests reseed the shared generator so their draws repeat.
 */
#include "Utils.h"

#include <gtest/gtest.h>

#include <string>

#include "ScrambleConst.h"

using std::string;

TEST(UtilsText, Replace) {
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
  // Each case picks the case-insensitive or case-sensitive variant; "abab" with "ab" replaced by
  // "abab" shows the inserted text is skipped, giving two replacements and "abababab" rather than
  // an endless expansion.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.find);
    EXPECT_EQ(c.expected, c.ci ? ReplaceAllCI(c.text, c.find, c.repl) : ReplaceAll(c.text, c.find, c.repl));
  }
  // Replacing a character with itself must return the text unchanged.
  EXPECT_EQ("a-b-c", ReplaceChar("a b c", ' ', '-'));
  EXPECT_EQ("abc", ReplaceChar("abc", 'b', 'b'));
}

TEST(UtilsText, Positions) {
  EXPECT_EQ(2u, PosCI("BC", "abcabc"));
  EXPECT_EQ(0u, PosCI("", "abc"));
  EXPECT_EQ(0u, PosCI("x", ""));
  struct From {
    int64_t from;
    size_t expected;
  } froms[] = {{-5, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 5}, {5, 5}, {6, 0}, {7, 0}, {100, 0}};
  // In "abcABC" the matches are at 2 and 5: a start of 1 or less searches everything, 3 to 5 find
  // the upper-case B at 5, and 6 or beyond finds nothing.
  for (const From& f : froms) EXPECT_EQ(f.expected, PosCIFrom("b", "abcABC", f.from)) << f.from;
  // LastPos is case-sensitive, so "ab" in "abcabc" gives the second occurrence at 4.
  EXPECT_EQ(4u, LastPos("ab", "abcabc"));
  EXPECT_EQ(0u, LastPos("x", "abc"));
  EXPECT_EQ(0u, LastPos("", "abc"));
}

TEST(UtilsText, StartsEndsAndCompare) {
  EXPECT_TRUE(StartsWith("ab", "abc", false));
  EXPECT_FALSE(StartsWith("AB", "abc", false));
  EXPECT_TRUE(StartsWith("AB", "abc", true));
  // A prefix longer than the text can never match, even ignoring case.
  EXPECT_FALSE(StartsWith("abcd", "abc", true));
  EXPECT_FALSE(StartsWith("", "abc", true));
  EXPECT_TRUE(EndsWith("BC", "abc", true));
  EXPECT_FALSE(EndsWith("BC", "abc", false));
  EXPECT_FALSE(EndsWith("zabc", "abc", false));
  EXPECT_TRUE(EndsWith("", "abc", false));
  // Both sides are trimmed of blanks and tabs and compared ignoring case, but the inner blank in
  // "a b" still counts.
  EXPECT_TRUE(SameTextTrim("  Abc\t", "aBC "));
  EXPECT_FALSE(SameTextTrim("a b", "ab"));
  EXPECT_EQ("TRUE", BoolText(true));
  EXPECT_EQ("FALSE", BoolText(false));
  EXPECT_EQ("b", IfThenText(false, "a", "b"));
}

TEST(UtilsText, BeforeAfterReverse) {
  EXPECT_EQ("key", TextBefore("key=v=w", "=", "D"));
  EXPECT_EQ("v=w", TextAfter("key=v=w", "=", "D"));
  EXPECT_EQ("D", TextBefore("key", "=", "D"));
  EXPECT_EQ("D", TextAfter("key", "=", "D"));
  // A separator at the very end yields an empty text after it, not the default; only a missing or
  // empty separator gives the default.
  EXPECT_EQ("", TextAfter("key=", "=", "D"));
  EXPECT_EQ("D", TextAfter("key", "", "D"));
  EXPECT_EQ("cba", ReverseText("abc"));
  EXPECT_EQ("", ReverseText(""));
}

TEST(UtilsText, Unquote) {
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
  // Without force, quotes go only when the text both starts and ends with one, and then every
  // leading and trailing quote goes ("\"\"abc\"\"" gives "abc"); a quote inside the text is never
  // removed.
  for (const Case& c : cases) EXPECT_EQ(c.expected, Unquote(c.text, '"', c.force)) << c.text;
  EXPECT_EQ("x y", TrimUnquote("  \"x y\"  ", false));
  // Only the given quote character is stripped; single quotes survive when the double quote is
  // asked for.
  EXPECT_EQ("'a'", Unquote("'a'", '"', true));
  EXPECT_EQ("a", Unquote("'a'", '\'', false));
}

TEST(UtilsText, PaddingAndNumbers) {
  EXPECT_EQ("  abc", PadLeft("abc", 5, ' '));
  EXPECT_EQ("abcdef", PadLeft("abcdef", 3, ' '));
  // A width below the text length, including a negative one, leaves the text as it is.
  EXPECT_EQ("abc", PadLeft("abc", -1, ' '));
  EXPECT_EQ("007", ZeroPad(7, 3));
  EXPECT_EQ("1234", ZeroPad(1234, 3));
  EXPECT_EQ("0012", ZeroPad("12", 4));
  EXPECT_EQ("-5", IntText(-5));
  EXPECT_EQ("-9223372036854775808", IntText(INT64_MIN));
  EXPECT_EQ("18446744073709551615", UIntText(UINT64_MAX));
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
  // Only successful parses check the value; failures include a lone sign, hex notation, an inner
  // blank, and 9223372036854775808, which is one past INT64_MAX, while the same digits with a
  // minus sign give INT64_MIN.
  for (const Parse& p : parses) {
    int64_t v = 0;
    EXPECT_EQ(p.ok, ParseInt64(p.text, v)) << p.text;
    if (p.ok) {
      EXPECT_EQ(p.value, v) << p.text;
    }
  }
}

TEST(UtilsNumbers, ThousandsAndSizes) {
  struct T {
    string in, out;
  } ts[] = {{"4567890", "4,567,890"}, {"9876.5", "9,876.5"}, {"987", "987"},
            {"1000", "1,000"},        {"", ""},               {"-1234", "-1,234"},
            {"123456.789", "123,456.789"}};
  // Grouping stops at the decimal point, so "123456.789" keeps its fraction ungrouped, and a
  // leading minus is skipped when counting digits.
  for (const T& t : ts) EXPECT_EQ(t.out, ThousandsText(t.in)) << t.in;
  struct S {
    bool thousands;
    int decimals;
    int64_t value, unit;
    string out;
  } ss[] = {
      {false, 1, 1536, 1024, "1.5"},     {false, 0, 1536, 1024, "2"},
      {false, 5, 1536, 1024, "1.5"},     {false, 0, 2048, 1024, "2"},
      {false, 0, 0, 1024, "0"},          {false, 0, 1, 1048576, "1"},
      {true, 0, 5000LL * 1048576, 1048576, "5,000"},
      {true, 1, 12345678LL * 1024 + 512, 1024, "12,345,678.5"},
      {false, 0, 10, 0, "10"},  // no division by zero
  };
  // With no decimals the quotient is rounded up: 1536/1024 = 1.5 gives 2 and 1/1048576 gives 1,
  // while any positive decimals count still shows one place ("1.5" for 5). A unit of 0 is read as
  // 1, so 10 stays "10".
  for (const S& s : ss) EXPECT_EQ(s.out, SizeText(s.thousands, s.decimals, s.value, s.unit)) << s.value;
  // Rounding as "%.*f" rounds an exact quotient: to the nearest, a tie to
  // the even digit, carries through nines into the whole part.
  struct F {
    int64_t numerator, denominator;
    int decimals;
    string out;
  } fs[] = {
      {3145728, 1048576, 2, "3.00"}, {1, 1048576, 3, "0.000"},   {524288, 1048576, 3, "0.500"},
      {1, 8, 2, "0.12"},             {3, 8, 2, "0.38"},          {1, 4, 1, "0.2"},
      {3, 4, 1, "0.8"},              {5, 2, 0, "2"},             {7, 2, 0, "4"},
      {2, 3, 3, "0.667"},            {999, 1000, 2, "1.00"},     {19999, 2000, 1, "10.0"},
      {-3, 2, 1, "-1.5"},            {10, 0, 1, "10.0"},         {INT64_MAX, 1, 1, "9223372036854775807.0"},
      {(int64_t(1) << 59) - 1, int64_t(1) << 59, 3, "1.000"},
  };
  // Ties go to the even digit: 1/8 = 0.125 gives 0.12, but 3/8 = 0.375 gives 0.38; 5/2 gives 2 and
  // 7/2 gives 4. Carries run through nines: 999/1000 gives 1.00 and 19999/2000 = 9.9995 gives
  // 10.0. The INT64_MAX and 2^59 cases probe the range limits.
  for (const F& f : fs) EXPECT_EQ(f.out, FixedText(f.numerator, f.denominator, f.decimals)) << f.numerator << "/" << f.denominator;
  EXPECT_EQ("1.5", KBText(false, 1, 1536));
  // 2 MB plus one byte rounds up to 3.
  EXPECT_EQ("3", MBText(false, 0, 2 * 1048576 + 1));
}

TEST(UtilsNumbers, RadixAndHex) {
  EXPECT_EQ(255, ParseRadix(" ff ", 16));
  EXPECT_EQ(10, ParseRadix("1010", 2));
  EXPECT_EQ(0, ParseRadix("", 10));
  // G lies outside the digit table and counts as -1, so "G1" in base 10 gives -1 * 10 + 1 = -9.
  EXPECT_EQ(-1 * 10 + 1, ParseRadix("G1", 10));  // outside the table: -1
  EXPECT_EQ(26, HexToInt("0x1A"));
  EXPECT_EQ(26, HexToInt("0X1a"));
  EXPECT_EQ(26, HexToInt("1A"));
  EXPECT_EQ("41FF00", HexDump(string("A\xFF\0", 3)));
  EXPECT_EQ("", HexDump(""));
  // An odd trailing digit is dropped ("414" gives "A") unless it is the whole text, when "4"
  // becomes byte 4.
  EXPECT_EQ("A", HexToText("414"));
  EXPECT_EQ(string(1, '\x04'), HexToText("4"));
  EXPECT_EQ(string("A\xFF\0", 3), HexToText("41ff00"));
  EXPECT_EQ("", HexToText(""));
  string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // All 256 byte values survive a dump and parse round trip, NUL and high bytes included.
  EXPECT_EQ(all, HexToText(HexDump(all)));
  EXPECT_EQ(3, Min64(3, 9));
  EXPECT_EQ(9, Max64(3, 9));
  EXPECT_EQ(5, EnsureRange64(1, 5, 10));
  EXPECT_EQ(10, EnsureRange64(11, 5, 10));
  EXPECT_EQ(7, EnsureRange64(7, 5, 10));
}

TEST(UtilsDates, TextsAndDayCounts) {
  SDateTime d;
  d.Year = 2009, d.Month = 6, d.Day = 5, d.Hour = 14, d.Minute = 3, d.Second = 9;
  EXPECT_EQ("05-JUN-2009", DateText(d));
  EXPECT_EQ("05-JUN-2009 14:03:09", DateTimeText(d));
  EXPECT_EQ("05/06/09 14:03:09", ShortDateTimeText(d));
  EXPECT_EQ("05.06.09 14-03-09", ShortDateTimeText(d, '.', '-'));
  struct Day {
    int y, m, dd;
    double days;
  } days[] = {{1899, 12, 30, 0}, {1900, 1, 1, 2}, {2000, 1, 1, 36526}, {2009, 6, 5, 39969},
              {1899, 12, 29, -1}};
  // Day 0 is 30 December 1899, so 1 January 1900 is day 2 and the day before the epoch is -1; each
  // count must also convert back to the same calendar date.
  for (const Day& x : days) {
    SDateTime t;
    t.Year = x.y, t.Month = x.m, t.Day = x.dd;
    EXPECT_DOUBLE_EQ(x.days, DateTimeToDays(t)) << x.y << "-" << x.m << "-" << x.dd;
    const SDateTime back = DaysToDateTime(x.days);
    EXPECT_EQ(x.y, back.Year);
    EXPECT_EQ(x.m, back.Month);
    EXPECT_EQ(x.dd, back.Day);
  }
  // The time of day rides in the fraction, so a full round trip must reproduce the seconds as
  // well.
  const SDateTime back = DaysToDateTime(DateTimeToDays(d));
  EXPECT_EQ(DateTimeText(d), DateTimeText(back));
}

namespace {
// Fixed clock for the injection test: one second past noon on day 36526.
SDateTime FixedNow() {
  SDateTime d;
  d.Year = 2000, d.Month = 1, d.Day = 1, d.Hour = 12, d.Minute = 0, d.Second = 1;
  return d;
}
uint64_t counter_value = 0;
uint64_t FakeCounter() { return counter_value; }
uint64_t FakeFrequency() { return 3000; }
}  // namespace

TEST(UtilsDates, InjectedClockAndCounter) {
  SetNowSource(FixedNow);
  // 36526 days * 86400, plus 12 * 3600, plus 1 second.
  EXPECT_EQ(36526LL * 86400 + 12 * 3600 + 1, NowSeconds());
  EXPECT_EQ("01-JAN-2000", DateText(NowLocal()));
  SetNowSource(nullptr);
  // After restoring the system clock only a plausible year is checked, since the real time is
  // unknown.
  EXPECT_GT(NowLocal().Year, 2000);

  SetCounterSource(FakeCounter, FakeFrequency);
  counter_value = 4500;  // 1.5 s
  // 4500 ticks at 3000 per second is 1500 ms; 3001 ticks is 1000.33 ms, which rounds to 1000.
  EXPECT_EQ(1500, PerfMilliseconds());
  counter_value = 3001;  // 1000.33 ms, rounded
  EXPECT_EQ(1000, PerfMilliseconds());
  // RandomRange reseeds from the counter, so holding the counter at 77 makes both calls draw from
  // the same seed; the result must be equal even though the bounds are given in opposite orders.
  counter_value = 77;
  const int64_t r1 = RandomRange(10, 20);  // arguments the wrong way round
  const int64_t r2 = RandomRange(20, 10);
  EXPECT_EQ(r1, r2);  // same counter, same seed, same draw
  EXPECT_GE(r1, 10);
  EXPECT_LE(r1, 20);
  // A range of one value can only produce that value.
  EXPECT_EQ(5, RandomRange(5, 5));
  SetCounterSource(nullptr, nullptr);
  const int64_t a = PerfMilliseconds();
  EXPECT_GE(PerfMilliseconds(), a);
}

TEST(UtilsNumbers, RandomIsRepeatableAndInRange) {
  SetRandomSeed(12345);
  uint32_t first[20];
  for (uint32_t& v : first) v = RandomBelow(100);
  SetRandomSeed(12345);
  bool seen[100] = {};
  for (uint32_t v : first) {
    // Reseeding with 12345 must reproduce the same 20 draws, and each stays below 100.
    EXPECT_EQ(v, RandomBelow(100));
    EXPECT_LT(v, 100u);
    seen[v] = true;
  }
  int distinct = 0;
  for (bool s : seen) distinct += s;
  // More than five distinct values among 20 draws rules out a generator stuck on one output; n of
  // 0 gives 0 rather than dividing by zero.
  EXPECT_GT(distinct, 5);  // not a constant
  EXPECT_EQ(0u, RandomBelow(0));
}

TEST(UtilsGeometry, PointsAndCentring) {
  // 10 * 96 / 72 = 13.33 gives 13, 8 points gives 10.67 and rounds to 11, and -8 rounds away from
  // zero to -11.
  EXPECT_EQ(13, PointsToPixelsAt(10, 96));  // 13.33
  EXPECT_EQ(12, PointsToPixelsAt(9, 96));   // 12.0
  EXPECT_EQ(11, PointsToPixelsAt(8, 96));   // 10.67
  EXPECT_EQ(-11, PointsToPixelsAt(-8, 96));
  EXPECT_EQ(15, PointsToPixelsAt(9, 120));  // 15.0
  int left, top;
  // (1280 - 400) / 2 = 440 and (994 - 300) / 2 = 347, added to the area origin of 0.
  CenterInArea(0, 0, 1280, 994, 400, 300, left, top);
  EXPECT_EQ(440, left);
  EXPECT_EQ(347, top);
  CenterInArea(100, 30, 500, 400, 601, 401, left, top);
  EXPECT_EQ(100 - 50, left);  // -101/2 truncates toward zero to -50
  EXPECT_EQ(30 + 0, top);     // -1/2 truncates to 0
  // (100 - 301) / 2 = -100.5 truncates to -100, and (100 - 103) / 2 = -1.5 to -1.
  CenterInArea(0, 0, 100, 100, 301, 103, left, top);
  EXPECT_EQ(-100, left);
  EXPECT_EQ(-1, top);
}

TEST(UtilsPaths, TrailingBackslashes) {
  struct Case {
    string path;
    bool add;
    string adjusted;
  } cases[] = {
      {"C:\\", false, "C:"},       {"C:\\", true, "C:\\"},     {"\\", false, "\\"},
      {"C:\\dir", true, "C:\\dir\\"}, {"C:\\dir\\\\", false, "C:\\dir\\"}, {"", true, "\\"},
      {"ab", false, "ab"},
  };
  // Only one trailing backslash is removed per call, so a doubled one leaves one behind; texts of
  // two characters or fewer, such as "ab" and "\", are not stripped, and an empty path with add
  // becomes a lone backslash.
  for (const Case& c : cases) EXPECT_EQ(c.adjusted, AdjustTrailingBackslash(c.path, c.add)) << c.path;
  EXPECT_EQ("", StripTrailingBackslash("\\"));
  EXPECT_EQ("C:", StripTrailingBackslash("C:\\"));
  EXPECT_EQ("a", StripTrailingBackslash("a"));
  EXPECT_EQ("", StripTrailingBackslash(""));
}

namespace {
bool Lead81(unsigned char c) { return c == 0x81; }
}  // namespace

TEST(UtilsPaths, LeadBytesProtectTheirSecondByte) {
  // In a double-byte code page "\x81\\" is one character, not a backslash.
  SetCodePageHooks(nullptr, Lead81);
  // With 0x81 treated as a lead byte, the backslash after it is the second half of one character
  // and must not be stripped or collapsed.
  EXPECT_EQ("C:\\a\x81\\", AdjustTrailingBackslash("C:\\a\x81\\", false));
  EXPECT_EQ("a\x81\\", StripTrailingBackslash("a\x81\\"));
  EXPECT_EQ("C:\\a\x81\\\\b", CollapseBackslashes("C:\\a\x81\\\\b", false));
  SetCodePageHooks(nullptr, nullptr);
  // With the default lead-byte test restored, the same trailing backslash is stripped.
  EXPECT_EQ("C:\\a\x81", AdjustTrailingBackslash("C:\\a\x81\\", false));
}

TEST(UtilsPaths, CollapseBackslashes) {
  struct Case {
    string path;
    bool strip;
    string expected;
  } cases[] = {
      {"C:\\a\\\\\\b", false, "C:\\a\\b"},            // three in a row
      {"C:\\a\\\\b\\\\c", false, "C:\\a\\b\\c"},
      {"C:\\a\\\\", false, "C:\\a\\\\"},               // a pair ending the path stays
      {"C:\\a\\\\", true, "C:\\a\\"},
      {"\\\\server\\share", false, "\\\\server\\share"},  // network prefix kept
      {"C:\\\\a", false, "C:\\a"},
      {"ab", false, "ab"},
      {"\\\\", true, "\\"},
      {"C:\\a\\", true, "C:\\a"},
  };
  // Runs of any length collapse to one backslash; a network path keeps its leading pair, and a
  // pair at the end stays unless stripTrailing is set.
  for (const Case& c : cases) EXPECT_EQ(c.expected, CollapseBackslashes(c.path, c.strip)) << c.path;
  EXPECT_EQ("stub.exe", FileNamePart("C:\\x y\\stub.exe"));
  EXPECT_EQ("b", FileNamePart("a/b"));
  EXPECT_EQ("C:\\x y", DirPart("C:\\x y\\stub.exe"));
  EXPECT_EQ("", DirPart("stub.exe"));
}

TEST(UtilsCommandLine, ArgumentsText) {
  struct Case {
    string cmd, expected;
  } cases[] = {
      {"\"C:\\My Dir\\stub.exe\" /a=1 /b", "/a=1 /b"},
      {"C:\\dir\\STUB.EXE /x", "/x"},
      {"stub.exe", ""},
      {"\"C:\\d\\stub.exe\"", ""},
      {"C:\\d\\stub.exe\" ", ""},  // a single character left over is dropped
      {"stub.exe  z", ""},         // so is a one-character argument
      {"other.exe /y", "other.exe /y"},
      {"", ""},
  };
  // The program name is recognised by file name (any case, quoted or not) or by full path; an
  // unrelated first word stays part of the arguments, and a one-character leftover is dropped.
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, ArgumentsTextOf(c.cmd, "stub.exe", "C:\\d\\stub.exe")) << c.cmd;
  // With an empty executable name the full path alone is enough to strip the program.
  EXPECT_EQ("/q", ArgumentsTextOf("C:\\d\\s.exe /q", "", "C:\\d\\s.exe"));
}

TEST(UtilsCommandLine, Switches) {
  const string args = "/DELAY=5 /Quiet /Name=\"a b\" /Last=";
  struct Case {
    string sw, value;
    bool has;
  } cases[] = {
      {"/DELAY=", "5", true},   {"/delay=", "5", true},   {"/Quiet", "", true},
      {"/Name=", "a b", true},  {"/Last=", "TRUE", true}, {"/Missing", "", false},
      {"", "", false},
  };
  // Lookups ignore case. A switch with nothing after it, like "/Last=" at the end, reads as
  // "TRUE", while "/Quiet" followed by a blank and more text reads as "". A quoted value keeps its
  // blank.
  for (const Case& c : cases) {
    EXPECT_EQ(c.value, SwitchValueIn(args, c.sw)) << c.sw;
    EXPECT_EQ(c.has, HasSwitchIn(args, c.sw)) << c.sw;
  }
  EXPECT_EQ("TRUE", SwitchValueIn("/a /b", "/b"));
  EXPECT_EQ("x", SwitchValueIn("/a=x/b", "/a="));
  // Without a closing quote the value runs to the end of the text.
  EXPECT_EQ("q", SwitchValueIn("/a=\"q", "/a="));  // no closing quote
  EXPECT_EQ(5, SwitchIntIn(args, "/DELAY=", -1));
  EXPECT_EQ(-1, SwitchIntIn(args, "/Quiet", -1));
  // A switch read as "TRUE" is no number, so the default comes back.
  EXPECT_EQ(-1, SwitchIntIn(args, "/Last=", -1));  // "TRUE" is no number
  EXPECT_EQ(-1, SwitchIntIn(args, "/Nope=", -1));
  EXPECT_EQ(-12, SwitchIntIn("/n=-12", "/n=", 0));
}

TEST(UtilsRegistry, RootsAndPaths) {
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
    // Both outputs start with deliberate junk so each case shows they are overwritten, not left
    // alone.
    TRegRoot root = rrDynData;
    string sub = "junk";
    SplitRegPath(c.path, root, sub);
    EXPECT_EQ(c.root, root) << c.path;
    EXPECT_EQ(c.subkey, sub) << c.path;
  }
  // An unknown root name falls back to HKEY_CURRENT_USER.
  EXPECT_EQ(rrCurrentUser, RegRootFromName("HKEY_NONE"));
}

TEST(UtilsRegistry, ValueTexts) {
  const char dword[] = {'\xFF', '\xFF', '\xFF', '\xFF'};
  // Four 0xFF bytes read as unsigned 4294967295, not -1.
  EXPECT_EQ("4294967295", RegValueText(kRegDword, dword, 4));
  const char seven[] = {7, 0, 0, 0};
  EXPECT_EQ("7", RegValueText(kRegDword, seven, 4));
  // A DWORD not exactly 4 bytes long is read as text up to the first NUL.
  EXPECT_EQ(string(1, '\x07'), RegValueText(kRegDword, seven, 3));  // not 4 bytes: text
  const char multi[] = "a\0b\0\0";
  EXPECT_EQ("a<0>b", RegValueText(kRegMultiSz, multi, 5));
  // A multi-string of only 2 bytes does not qualify and is read as text up to the first NUL.
  EXPECT_EQ("a", RegValueText(kRegMultiSz, multi, 2));
  EXPECT_EQ("abc", RegValueText(1, "abc\0def", 8));
  EXPECT_EQ("abc", RegValueText(1, "abc", 3));  // no NUL at all
  EXPECT_EQ("", RegValueText(1, nullptr, 3));
}

TEST(UtilsMessages, TrimmedTailAndFallback) {
  EXPECT_EQ("The file was not found", TrimMessageTail("The file was not found.\r\n"));
  // Full stops, blanks and tabs are stripped from the end, however they alternate.
  EXPECT_EQ("x", TrimMessageTail("x. . \t"));
  EXPECT_EQ("", TrimMessageTail("...\r\n"));
  EXPECT_EQ(string("Error Reading \"SysUtils.SysErrorMessage(GetLastError)\""), kLastErrorFallback);
}

namespace {
const char* env_value = nullptr;
int env_reads = 0;
// Counts every read so the test can check the environment is consulted only once per reset.
const char* FakeEnv(const char* name) {
  ++env_reads;
  return string(name) == "DVX" ? env_value : nullptr;
}
}  // namespace

TEST(UtilsSwitches, DeveloperModeReadOnce) {
  struct Case {
    const char* value;
    bool on;
  } cases[] = {{"746", true}, {"7460", false}, {" 746", false}, {"", false}, {nullptr, false}};
  // Only the exact text "746" turns the switch on. Each case expects a single read, so installing
  // the reader again must discard the answer kept from the previous case.
  for (const Case& c : cases) {
    SetEnvReader(FakeEnv);
    env_value = c.value;
    env_reads = 0;
    EXPECT_EQ(c.on, DeveloperMode()) << (c.value ? c.value : "(unset)");
    // The value is flipped after the first read; the kept answer must not change.
    env_value = c.on ? "0" : "746";  // changes after the first read are not seen
    EXPECT_EQ(c.on, DeveloperMode());
    EXPECT_EQ(1, env_reads);
  }
  SetEnvReader(nullptr);
}

TEST(UtilsScramble, RoundTripsAndPrefixRules) {
  SetRandomSeed(99);
  const string texts[] = {"a", "PackageToken-123", string("\0\xFF\x80 x", 5), string(300, 'z')};
  for (const string& t : texts) {
    for (bool hex : {false, true}) {
      const string s = Scramble(t, true, hex);
      EXPECT_NE(t, s);
      const string plain = hex ? HexToText(s) : s;
      ASSERT_TRUE(StartsWith(SCRAMBLE_PREFIX, plain, false));
      // The key character sits right after the 12-character prefix, at index 12, and must fall in
      // the range the constants allow.
      const unsigned char key = static_cast<unsigned char>(plain[12]);
      EXPECT_GE(key, kScrambleKeyOffset);
      EXPECT_LT(key, kScrambleKeyOffset + kScrambleKeyBound);
      EXPECT_EQ(t, Scramble(s, false, hex));
      // A one-character text is exempt because its scrambled byte could coincide with the
      // original.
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
  // Hex of "ABC" does not decode to the prefix, so it is returned untouched rather than treated as
  // scrambled.
  EXPECT_EQ("414243", Scramble("414243", false, true));  // hex of "ABC": no prefix
  EXPECT_EQ("", Scramble(SCRAMBLE_PREFIX, false, false));
}

TEST(UtilsScramble, FixedKeyGivesFixedBytes) {
  // Position 0 uses +key, position 1 -key: 'A' ^ (0 + 48 + 0x5B), 'B' ^ (1 - 48 + 0x5B).
  const string s = ScrambleWithKey("AB", 48, false);
  // 12 prefix characters, one key character (48 is '0') and two body bytes.
  ASSERT_EQ(15u, s.size());
  EXPECT_EQ(string(SCRAMBLE_PREFIX "0"), s.substr(0, 13));
  EXPECT_EQ(static_cast<char>('A' ^ ((0 + 48 + 0x5B) & 0xFF)), s[13]);
  EXPECT_EQ(static_cast<char>('B' ^ ((1 - 48 + 0x5B) & 0xFF)), s[14]);
  // The hex form is exactly the dump of the raw form.
  EXPECT_EQ(HexDump(s), ScrambleWithKey("AB", 48, true));
  // The same seed gives the same output: a package built twice is identical.
  SetRandomSeed(7);
  // The same seed yields the same key, so repeated package builds produce identical bytes.
  const string one = Scramble("token", true, true);
  SetRandomSeed(7);
  EXPECT_EQ(one, Scramble("token", true, true));
}

TEST(UtilsText, HostileInputDoesNotCrash) {
  const string big(1 << 20, 'a');
  // A megabyte of 'a' with "aa" replaced by "a" halves in length without rescanning.
  EXPECT_EQ(big.size() / 2, ReplaceAll(big, "aa", "a").size());
  EXPECT_EQ(1u, PosCI(big, big));
  EXPECT_EQ(0u, PosCI(big + "b", big));
  EXPECT_EQ(big, Unquote(big, '"', true));
  // 1000 leading backslashes collapse to the kept network pair, leaving the text 2 characters
  // longer.
  EXPECT_EQ(big.size(), CollapseBackslashes(string(1000, '\\') + big, false).size() - 2);
  const string withNul("a\0b", 3);
  EXPECT_EQ(2u, PosCI(string(1, '\0'), withNul));
  EXPECT_EQ(string("b\0a", 3), ReverseText(withNul));
  EXPECT_EQ(withNul, Scramble(Scramble(withNul, true, false), false, false));
  // The text is its own switch at position 1 with nothing after it, so the value is "TRUE".
  EXPECT_EQ("TRUE", SwitchValueIn(withNul, withNul));
  TRegRoot r;
  string sub;
  // An embedded NUL after "HK" must not end the parse; the subkey after the backslash is still
  // "x".
  SplitRegPath(string("HK\0\\x", 5), r, sub);
  EXPECT_EQ("x", sub);
}
