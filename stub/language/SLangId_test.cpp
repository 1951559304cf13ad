#include "SLangId.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stub {

namespace {

TEST(LanguageNameFromId, KnownAndUnknownIdentifiers) {
  struct Case {
    int id;
    const char* name;
  } const cases[] = {
      {25, "RUSSIAN"},   {9, "ENGLISH"},  {4, "CHINESE"},
      {1, "ARABIC"},     {54, "AFRIKAANS"}, {42, "VIETNAMESE"},
      {26, "CROATIAN"},  // shared with SERBIAN: the first entry wins
      {2052, "CHINESE(SIMPLIFIED)"}, {3098, "SERBIAN(CYRILIC)"},
      {1043, "DUTCH(STANDARD)"},
      {1033, ""},  // a full identifier that the table does not hold
      {0, ""},     {52, ""},  // only inside 2052
      {205, ""},   // only a prefix of 2052
      {-9, ""},    {1023, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name, LanguageNameFromId(c.id)) << "id " << c.id;
}

// Walks the raw table: the list form the package tools rely on, 51 entries,
// each "NAME = NUMBER" with no blank left in the parsed parts.
TEST(LanguageTable, HoldsFiftyOneEntriesInListForm) {
  const std::string table = kLanguageTable;
  ASSERT_EQ('|', table.front());
  ASSERT_EQ('|', table.back());
  std::vector<std::string> entries;
  size_t start = 1;
  for (size_t bar; (bar = table.find('|', start)) != std::string::npos; start = bar + 1)
    entries.push_back(table.substr(start, bar - start));
  ASSERT_EQ(51u, entries.size());
  for (const std::string& e : entries) {
    EXPECT_NE(std::string::npos, e.find(" = ")) << e;
  }
  EXPECT_EQ(0u, entries[0].find("AFRIKAANS "));
  EXPECT_EQ(0u, entries[42].find("VIETNAMESE "));
  EXPECT_EQ(0u, entries[50].find("SERBIAN(CYRILIC) "));
}

TEST(PrimaryLanguageOfLocale, LowTenBitsOrEnglish) {
  EXPECT_EQ(25, PrimaryLanguageOfLocale(0x419));   // Russian (Russia)
  EXPECT_EQ(9, PrimaryLanguageOfLocale(0x409));    // English (US)
  EXPECT_EQ(4, PrimaryLanguageOfLocale(0x804));    // Chinese (PRC)
  EXPECT_EQ(9, PrimaryLanguageOfLocale(0));        // no locale reported
  EXPECT_EQ(0x3FF, PrimaryLanguageOfLocale(0xFFFFF));
}

// A primary identifier is at most 1023, so the four-digit entries never
// match through the user's locale.
TEST(LanguageNameFromId, FourDigitEntriesUnreachableFromPrimaryIds) {
  for (int id = 0; id <= 0x3FF; ++id) {
    const std::string name = LanguageNameFromId(id);
    EXPECT_EQ(std::string::npos, name.find('(')) << id << " " << name;
  }
}

}  // namespace

}  // namespace stub
