/*
 * Maps a language identifier to a name by scanning a fixed "|"-delimited table of NAME = NUMBER
 * entries, and takes the primary identifier from a locale. LanguageNameFromId writes the id as
 * decimal text and compares it with each entry's number once blanks are stripped.
 */
#include "SLangId.h"

#include <cstring>

namespace stub {

const char kLanguageTable[] =
    "|AFRIKAANS     = 54|ALBANIAN      = 28|ARABIC        = 01"
    "|BASQUE        = 45|BELARUSIAN    = 35|BULGARIAN     = 02"
    "|CATALAN       = 03|CHINESE       = 04|CROATIAN      = 26"
    "|CZECH         = 05|DANISH        = 06|DUTCH         = 19"
    "|ENGLISH       = 09|ESTONIAN      = 37|FAEROESE      = 56"
    "|FARSI         = 41|FINNISH       = 11|FRENCH        = 12"
    "|GERMAN        = 07|GREEK         = 08|HEBREW        = 13"
    "|HUNGARIAN     = 14|ICELANDIC     = 15|INDONESIAN    = 33"
    "|ITALIAN       = 16|JAPANESE      = 17|KOREAN        = 18"
    "|LATVIAN       = 38|LITHUANIAN    = 39|NORWEGIAN     = 20"
    "|POLISH        = 21|PORTUGUESE    = 22|ROMANIAN      = 24"
    "|RUSSIAN       = 25|SERBIAN       = 26|SLOVAK        = 27"
    "|SLOVENIAN     = 36|SPANISH       = 10|SWEDISH       = 29"
    "|THAI          = 30|TURKISH       = 31|UKRAINIAN     = 34"
    "|VIETNAMESE    = 42"
    "|CHINESE(SIMPLIFIED)  = 2052|CHINESE(TRADITIONAL) = 1028"
    "|DUTCH(FLEMISH)       = 2067|DUTCH(STANDARD)      = 1043"
    "|PORTUGUESE(PORTUGAL) = 2070|PORTUGUESE(BRAZIL)   = 1046"
    "|SERBIAN(LATIN)       = 2074|SERBIAN(CYRILIC)     = 3098|";

namespace {

std::string WithoutBlanks(const char* begin, const char* end) {
  std::string out;
  for (const char* p = begin; p < end; ++p)
    if (*p != ' ') out += *p;
  return out;
}

}  // namespace

std::string LanguageNameFromId(int id) {
  if (id < 0) return std::string();  // the table holds no negative id
  // Ids are written with two digits at least ("07").
  std::string wanted;
  // Digits are prepended from the lowest. The size test pads short ids, so 9 becomes "09" and 0
  // becomes "00", which no entry carries.
  for (unsigned v = static_cast<unsigned>(id); v > 0 || wanted.size() < 2; v /= 10)
    wanted.insert(wanted.begin(), static_cast<char>('0' + v % 10));
  // Entries lie between consecutive "|"; the table starts and ends with one.
  const char* entry = kLanguageTable + 1;
  while (*entry) {
    const char* end = std::strchr(entry, '|');
    if (!end) break;
    // The "=" is looked for only inside this entry, so an entry without one is skipped rather than
    // read into the next entry.
    const char* eq = static_cast<const char*>(std::memchr(entry, '=', end - entry));
    // Comparing whole number texts keeps 52 from matching 2052. Returning on the first hit makes
    // 26 give CROATIAN rather than SERBIAN.
    if (eq && WithoutBlanks(eq + 1, end) == wanted) return WithoutBlanks(entry, eq);
    entry = end + 1;
  }
  return std::string();
}

int PrimaryLanguageOfLocale(unsigned long lcid) {
  // 0x419 masks to 0x19, that is 25, which the table names RUSSIAN.
  return lcid == 0 ? 9 : static_cast<int>(lcid & 0x3FF);
}

}  // namespace stub
