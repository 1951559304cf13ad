// Build constants of the text scrambler, shared by the stub (which reads the
// scrambled fields of its package and of inform files) and by the package
// builder (which writes them). Changing any value makes every package built
// before the change unreadable: change them together or not at all.
#pragma once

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
