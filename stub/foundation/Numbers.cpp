// Whole-number arithmetic and its texts.
#include "Numbers.h"

#include "Text.h"

namespace stub {

namespace {

// One table serves both directions: HexDump maps a nibble to its digit, and DigitValue maps a
// digit back to its value. It has only upper-case letters, so ParseRadix upper-cases before
// looking up.
const char kDigits[] = "0123456789ABCDEF";

// Linear search over the 16 entries; anything else, lower-case letters included, gives -1.
int DigitValue(char c) {
  for (int i = 0; i < 16; ++i)
    if (kDigits[i] == c) return i;
  return -1;
}

}  // namespace

// Plain unsigned long division, one decimal digit per step. For 2/3 at 3 places: whole 0, digits
// 6,6,6, rest 2; 2*2 > 3 rounds up to "0.667".
std::string FixedText(int64_t numerator, int64_t denominator, int decimals) {
  const uint64_t d = denominator > 0 ? static_cast<uint64_t>(denominator) : 1;
  const bool negative = numerator < 0;
  // Negating in unsigned arithmetic gives INT64_MIN its magnitude 2^63 without signed overflow.
  const uint64_t n = negative ? 0 - static_cast<uint64_t>(numerator) : static_cast<uint64_t>(numerator);
  uint64_t whole = n / d;
  uint64_t rest = n % d;
  std::string fraction;
  for (int i = 0; i < decimals; ++i) {
    // rest stays below d, so with d up to 2^59 neither rest*10 nor rest*2 can leave 64 bits.
    rest *= 10;
    fraction += static_cast<char>('0' + rest / d);
    rest %= d;
  }
  // Ties look at the parity of the last digit produced, or of the whole part with no decimals. 5/2
  // at 0 places keeps 2; 7/2 goes to 4.
  const bool lastOdd = fraction.empty() ? (whole & 1) != 0 : ((fraction.back() - '0') & 1) != 0;
  if (rest * 2 > d || (rest * 2 == d && lastOdd)) {
    // Trailing nines become zeros and the carry moves left, into the whole part when every digit
    // was 9. So 999/1000 at 2 places becomes "1.00".
    size_t i = fraction.size();
    while (i > 0 && fraction[i - 1] == '9') fraction[--i] = '0';
    if (i > 0)
      ++fraction[i - 1];
    else
      ++whole;
  }
  // The sign depends only on the numerator, so -1/1000 at 1 place gives "-0.0".
  std::string text = negative ? "-" : "";
  text += UIntText(whole);
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

// Horner evaluation in wrapping unsigned arithmetic. -1 enters as 2^64-1, so "G1" in base 10 gives
// -1*10+1 = -9.
int64_t ParseRadix(const std::string& text, int base) {
  const std::string t = UpperText(Trim(text));
  uint64_t v = 0;  // unsigned: wrapping is defined
  for (char c : t)
    v = v * static_cast<uint64_t>(static_cast<int64_t>(base)) +
        static_cast<uint64_t>(static_cast<int64_t>(DigitValue(c)));
  return static_cast<int64_t>(v);
}

int64_t HexToInt(const std::string& text) {
  std::string t = Trim(text);
  // The prefix is removed after trimming, so " 0x1A " also reads as 26.
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t.erase(0, 2);
  return ParseRadix(t, 16);
}

std::string HexDump(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char c : text) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

int64_t Min64(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t Max64(int64_t a, int64_t b) { return a > b ? a : b; }
int64_t EnsureRange64(int64_t value, int64_t low, int64_t high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

// ------------------------------------------------------------ geometry
int PointsToPixelsAt(int points, int dpi) {
  // The product is taken in 64 bits so it cannot overflow int. Adding 36, half of 72, rounds the
  // magnitude, so negatives mirror positives: 10pt at 96 dpi is (960+36)/72 = 13, and -8 gives
  // -11.
  const int64_t n = static_cast<int64_t>(points) * dpi;
  return static_cast<int>(n >= 0 ? (n + 36) / 72 : -((-n + 36) / 72));
}

void CenterInArea(int areaLeft, int areaTop, int areaWidth, int areaHeight, int width,
                  int height, int& left, int& top) {
  // Division truncates toward zero, so a window 101 pixels wider than the area is placed 50 to the
  // left.
  left = areaLeft + (areaWidth - width) / 2;
  top = areaTop + (areaHeight - height) / 2;
}

}  // namespace stub
