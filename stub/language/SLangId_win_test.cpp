// UserLanguageName under the locale the test runs in (see CMakeLists.txt: the
// same program runs once with a Russian and once with an English locale).
#include <windows.h>

#include <gtest/gtest.h>

#include "SLangId.h"

namespace stub {

namespace {

TEST(UserLanguageRu, RussianLocaleGivesRussian) {
  EXPECT_EQ(0x419u, GetThreadLocale());
  EXPECT_EQ("RUSSIAN", UserLanguageName());
}

TEST(UserLanguageEn, EnglishLocaleGivesEnglish) {
  EXPECT_EQ(9u, PRIMARYLANGID(LANGIDFROMLCID(GetThreadLocale())));
  EXPECT_EQ("ENGLISH", UserLanguageName());
}

}  // namespace

}  // namespace stub
