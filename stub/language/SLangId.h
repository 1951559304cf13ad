// Language names by Windows language identifier.
//
// The stub picks, among the language entries carried in its package, the one
// whose name matches the user's locale. Names are upper-case English
// ("RUSSIAN", "ENGLISH"); the package reader compares them without regard to
// case. The module is a fixed table and two lookups; it keeps no other state.
#pragma once

#include <string>

namespace stub {

// The table as a delimited list: "|" + 51 entries "NAME  = NUMBER" + "|".
// The first 43 numbers are primary language identifiers written with at
// least two digits; the last 8 are full language identifiers.
extern const char kLanguageTable[];

// Name of the first table entry whose number equals `id` written in decimal
// with at least two digits (9 -> "09"); the empty text when none does.
// The comparison is on whole numbers, so 52 does not match 2052.
std::string LanguageNameFromId(int id);

// Primary language identifier (low 10 bits) of a locale identifier; 9
// (English) when the locale is 0, i.e. the system reported none.
int PrimaryLanguageOfLocale(unsigned long lcid);

#ifdef _WIN32
// LanguageNameFromId of the primary language of the main thread's locale,
// read once on the first call and kept for the rest of the process.
std::string UserLanguageName();
#endif

}  // namespace stub
