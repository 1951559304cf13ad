// The scrambled texts of packages and inform files: a mark, a key character,
// then the text combined with the key. Reading them back is what the stub
// does; scrambling is there for tests and fuzzers to build such texts.
//
// The mark and the constants below are part of the package format: changing
// any of them makes every package built before the change unreadable.
#pragma once

#include <string>

namespace stub {

// Marks a scrambled text; the key character follows it.
#define SCRAMBLE_PREFIX "Scrambled=01"

// The key is a random number below kScrambleKeyBound moved up by
// kScrambleKeyOffset, so the key character is always printable
// ('0' .. 'o' with these values).
constexpr unsigned kScrambleKeyBound = 64;
constexpr unsigned kScrambleKeyOffset = 48;

// Added to (position +/- key) before its low byte is combined with a
// character by exclusive-or.
constexpr unsigned kScrambleXorOffset = 0x5B;

// Scrambles (`scramble`) or unscrambles a text. Scrambling a text that
// already carries the mark, or unscrambling one that does not, returns it
// unchanged; the empty text stays empty. `hexForm` writes the scrambled
// result as hexadecimal pairs / reads it from them. The key is drawn from the
// process-wide generator (Clock.h). A text that is the mark alone
// unscrambles to the empty text.
std::string Scramble(const std::string& text, bool scramble, bool hexForm);

}  // namespace stub
