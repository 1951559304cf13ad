/*
 * Thin wrappers giving the package module list items, trimming, integer parsing and unscrambling.
 * PackUnscramble tries the plain mark first, then its hexadecimal form.
 */
#include "PackText.h"

#include "ScrambleConst.h"
#include "Utils.h"
#include "ZSub.h"

std::string PackListItem(const std::string& list, int index) {
  return SUB::Item(list, index, std::string());
}

std::string PackTrim(const std::string& text) { return Trim(text); }

bool PackParseInt(const std::string& text, int64_t& out) { return ParseInt64(text, out); }

std::string PackUnscramble(const std::string& text) {
  static const std::string kMark = SCRAMBLE_PREFIX;
  if (text.compare(0, kMark.size(), kMark) == 0) return Scramble(text, false, false);
  static const std::string kHexMark = HexDump(kMark);
  // Upper-casing the candidate lets lower-case hex digits match the mark's dump.
  if (text.size() >= kHexMark.size() && UpperText(text.substr(0, kHexMark.size())) == kHexMark)
    return Scramble(text, false, true);
  return text;
}
