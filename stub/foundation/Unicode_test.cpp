/*
 * Checks UTF-8 and UTF-16 conversion both ways, the replacement and marking of malformed UTF-8,
 * and the charset table. It also checks conversion to and from code pages using the shared cases
 * in UnicodeCases.h, which the Windows test must pass against the system's tables as well.
 */
#include "Unicode.h"

#include <gtest/gtest.h>

#include <string>

#include "UnicodeCases.h"

namespace stub {

TEST(Unicode, Utf8AndUtf16RoundTrip) {
  // Latin, Cyrillic, Kazakh, CJK and a character beyond the basic plane.
  const std::string text = "Zoë Кольвар қ 日本 \xF0\x9F\x8D\xBA";
  // Starts false so the expectation proves Wide set the flag; the broken-input test starts it true
  // for the opposite reason.
  bool valid = false;
  const std::wstring wide = Wide(text, &valid);
  EXPECT_TRUE(valid);
  // ASSERT stops the test here, so the indexing below never runs on a result shorter than five
  // units.
  ASSERT_EQ(std::wstring(L"Zo\x00EB \x041A"), wide.substr(0, 5));
  EXPECT_EQ(wchar_t(0xD83C), wide[wide.size() - 2]);  // the surrogate pair
  EXPECT_EQ(wchar_t(0xDF7A), wide[wide.size() - 1]);
  EXPECT_EQ(text, Utf8(wide));
  EXPECT_TRUE(IsUtf8(text));
}

TEST(Unicode, BrokenUtf8BecomesReplacementAndIsMarked) {
  const struct {
    const char* what;
    std::string bytes;
    std::wstring wide;
  } cases[] = {
      {"stray continuation", "a\x80z", L"a\xFFFDz"},
      {"overlong slash", "\xC0\xAF", L"\xFFFD\xFFFD"},
      {"surrogate", "\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"cut at the end", "ab\xD0", L"ab\xFFFD"},
      {"1251 bytes are no UTF-8", "\xCA\xEE", L"\xFFFD\xFFFD"},
  };
  // Each bad byte gets its own U+FFFD, since a rejected sequence consumes only its first byte and
  // the rest are tried again.
  for (const auto& c : cases) {
    bool valid = true;
    EXPECT_EQ(c.wide, Wide(c.bytes, &valid)) << c.what;
    EXPECT_FALSE(valid) << c.what;
    EXPECT_FALSE(IsUtf8(c.bytes)) << c.what;
  }
  // An unpaired surrogate from the system comes back as U+FFFD.
  EXPECT_EQ("\xEF\xBF\xBD" "a", Utf8(std::wstring(L"\xD800" L"a")));
}

TEST(Unicode, CharsetNamesItsCodePage) {
  EXPECT_EQ(1251u, CodePageOfCharset(204));
  EXPECT_EQ(1252u, CodePageOfCharset(0));
  EXPECT_EQ(932u, CodePageOfCharset(128));
  EXPECT_EQ(1255u, CodePageOfCharset(177));
  EXPECT_EQ(kOemCodePage, CodePageOfCharset(255));
  EXPECT_EQ(kSystemCodePage, CodePageOfCharset(1));   // the default charset
  EXPECT_EQ(kSystemCodePage, CodePageOfCharset(99));  // unknown
  EXPECT_EQ(kSystemCodePage, TextCodePage(0));        // a language entry that names none
  EXPECT_EQ(1251u, TextCodePage(204));
}

TEST(Unicode, CodePagesBothWays) {
  for (const auto& c : kCodePageCases) {
    EXPECT_EQ(c.utf8, TextFromCodePage(c.bytes, c.codePage)) << c.what;
    EXPECT_EQ(Wide(c.utf8), WideFromCodePage(c.bytes, c.codePage)) << c.what;
    std::string back;
    EXPECT_TRUE(TextToCodePage(c.utf8, c.codePage, back)) << c.what;
    EXPECT_EQ(c.bytes, back) << c.what;
  }
}

TEST(Unicode, ACharacterACodePageLacksIsReported) {
  std::string bytes;
  EXPECT_FALSE(TextToCodePage("Zoë қ", 1251, bytes));  // neither ë nor қ in 1251
  // Each character missing from the code page is still written, as "?", even though the call
  // reports failure.
  EXPECT_EQ("Zo? ?", bytes);
  EXPECT_FALSE(TextToCodePage("\xCA\xEE", 1251, bytes));  // not UTF-8 at all
}

}  // namespace stub
