/*
 * Tests how the engine's texts pick a language from the install script's entries, fill the product
 * and folder into a message, and read the font values. Each case builds its entries with the Entry
 * helper and checks one rule through the public calls.
 */
#include "EngineTexts.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

LanguageEntry Entry(const wchar_t* name, std::map<std::wstring, std::wstring> values = {}) {
  return {name, values};
}

// The table gives the choice order: an entry named like the user's language, compared without
// case; else an English entry; else a lone entry whatever its name; else -1, the built-in English
// texts. For example German and French for a Russian user give -1.
TEST(EngineTexts, ChoosesTheLanguageAsTheStubDoes) {
  struct Case {
    std::vector<LanguageEntry> entries;
    const wchar_t* user;
    int chosen;
  } cases[] = {
      {{Entry(L"Russian"), Entry(L"English")}, L"RUSSIAN", 0},
      {{Entry(L"english"), Entry(L"rUSSIAN")}, L"RUSSIAN", 1},    // without regard to case
      {{Entry(L"German"), Entry(L"english")}, L"RUSSIAN", 1},    // English as the fallback
      {{Entry(L"Russian")}, L"ENGLISH", 0},                       // the only entry, whatever the user speaks
      {{Entry(L"Russian")}, L"", 0},
      {{Entry(L"German"), Entry(L"French")}, L"RUSSIAN", -1},     // built-in English
      {{}, L"RUSSIAN", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseLanguage(c.entries, c.user), c.chosen) << c.user << " " << c.entries.size();
}

TEST(EngineTexts, FillsPlaceholdersAndFallsBackToEnglishPerKey) {
  // Keys are looked up without case, so the "installinto" entry answers Get(L"InstallInto").
  TTexts texts({Entry(L"Russian", {{L"installinto", L"\u0423 <PRODUCT> \u0432 <FOLDER>:"},
                                   {L"cancel", L""},
                                   {L"fontname", L"Arial"},
                                   {L"fontsize", L"0"},
                                   {L"charset", L"204"}})},
               L"RUSSIAN");
  texts.product = L"K";
  texts.folder = L"C:\\<FILE>";
  texts.error = L"denied";
  // The folder is filled in as it stands: its own <FILE> is left unfilled, not replaced again.
  EXPECT_EQ(texts.Get(L"InstallInto"), L"\u0423 K \u0432 C:\\<FILE>:");  // a value is not refilled
  EXPECT_EQ(texts.Get(L"Cancel"), L"");                                 // present and empty
  // A key the entry lacks falls back to the built-in English text, and the second argument fills
  // in the file name.
  EXPECT_EQ(texts.Get(L"Copying", L"a.exe"), L"Copying a.exe...");      // missing: English
  EXPECT_EQ(texts.Get(L"InstallFailed"), L"K could not be installed in C:\\<FILE>.\r\n\r\ndenied");
  EXPECT_EQ(texts.FontName(), L"Arial");
  EXPECT_EQ(texts.FontSize(), 8);  // 0 keeps the default, as in the stub's boxes
  EXPECT_EQ(texts.Charset(), 204);
  EXPECT_FALSE(texts.RightToLeft());
}

TEST(EngineTexts, FontValuesWithoutAnEntry) {
  struct Case {
    const wchar_t* size;
    const wchar_t* charset;
    int wantSize, wantCharset;
    bool rtl;
  } cases[] = {
      {L"10", L"177", 10, 177, true}, {L"abc", L"x", 8, 0, false}, {L"-3", L"999", 8, 0, false},
      {L"12", L"178", 12, 178, true},
  };
  for (const auto& c : cases) {
    TTexts texts({Entry(L"Any", {{L"fontsize", c.size}, {L"charset", c.charset}})}, L"");
    EXPECT_EQ(texts.FontSize(), c.wantSize) << c.size;
    EXPECT_EQ(texts.Charset(), c.wantCharset) << c.charset;
    EXPECT_EQ(texts.RightToLeft(), c.rtl) << c.charset;
  }
  // Without any entry, every value comes from the built-in defaults.
  TTexts none;
  EXPECT_EQ(none.FontName(), L"Tahoma");
  EXPECT_EQ(none.FontSize(), 8);
  EXPECT_EQ(none.Charset(), 0);
  EXPECT_EQ(none.Get(L"Browse"), L"Browse...");
}

}  // namespace
}  // namespace engine
