// Small text operations of the package module, over single-byte texts.
#pragma once

#include <cstdint>
#include <string>

// Item `index` of a delimited list (first character is the delimiter, the
// list ends with it); empty when the text is not such a list or the item is
// missing.
std::string PackListItem(const std::string& list, int index);
// Blanks and control characters removed at both ends.
std::string PackTrim(const std::string& text);
// A trimmed, optionally signed decimal number that fits in 64 bits.
bool PackParseInt(const std::string& text, int64_t& out);
// The text unscrambled when it begins with the scrambling mark, plainly or in
// its hexadecimal form; unchanged otherwise.
std::string PackUnscramble(const std::string& text);
