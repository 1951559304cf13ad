// Scrambled texts of the package format.
#include "Scramble.h"

#include <cstdint>

#include "Clock.h"
#include "Numbers.h"
#include "Text.h"

namespace stub {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Bytes from consecutive digit pairs; a final single digit is ignored unless
// it is the whole text. A character that is no digit counts as -1, which the
// byte then wraps around.
std::string BytesOfHex(const std::string& hex) {
  if (hex.size() == 1) return std::string(1, static_cast<char>(ParseRadix(hex, 16)));
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1]));
  return out;
}

std::string Combine(const std::string& text, unsigned key) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    const int64_t k = (i % 2 == 0) ? static_cast<int64_t>(key) : -static_cast<int64_t>(key);
    const uint8_t b = static_cast<uint8_t>(static_cast<int64_t>(i) + k + kScrambleXorOffset);
    out[i] = static_cast<char>(static_cast<uint8_t>(out[i]) ^ b);
  }
  return out;
}

}  // namespace

std::string Scramble(const std::string& text, bool scramble, bool hexForm) {
  if (text.empty()) return text;
  static const std::string kPrefix = SCRAMBLE_PREFIX;
  if (scramble) {
    if (StartsWith(kPrefix, text, false)) return text;
    const unsigned key = RandomBelow(kScrambleKeyBound) + kScrambleKeyOffset;
    const std::string out = kPrefix + std::string(1, static_cast<char>(key)) + Combine(text, key);
    return hexForm ? HexDump(out) : out;
  }
  const std::string t = hexForm ? BytesOfHex(text) : text;
  if (!StartsWith(kPrefix, t, false)) return text;
  if (t.size() <= kPrefix.size()) return std::string();
  const unsigned key = static_cast<unsigned char>(t[kPrefix.size()]);
  return Combine(t.substr(kPrefix.size() + 1), key);
}

}  // namespace stub
