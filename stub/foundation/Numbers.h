// Whole-number arithmetic and its texts: fixed-point decimals, other radixes,
// hexadecimal dumps, ranges, and the screen arithmetic of points and centring.
// Nothing here throws; overflow wraps as stated per function.
#pragma once

#include <cstdint>
#include <string>

namespace stub {

// numerator / denominator with exactly `decimals` places, rounded to the
// nearest, a tie to the even digit (as "%.*f" rounds an exact quotient); a
// denominator of 0 or less counts as 1. Denominators up to 2^59, which covers
// every size unit. The stub formats its few decimals here rather than pull in
// the C library's floating-point printf.
std::string FixedText(int64_t numerator, int64_t denominator, int decimals);
// Trimmed, upper-cased text read as digits of "0123456789ABCDEF" in `base`,
// the last character weighted 1; a character outside that table counts as -1.
// Wraps around in signed 64 bits; empty text gives 0.
int64_t ParseRadix(const std::string& text, int base);
// ParseRadix base 16 after removing a leading "0x" (any case).
int64_t HexToInt(const std::string& text);
// Every byte as two upper-case hexadecimal digits, no separators.
std::string HexDump(const std::string& text);
int64_t Min64(int64_t a, int64_t b);
int64_t Max64(int64_t a, int64_t b);
int64_t EnsureRange64(int64_t value, int64_t low, int64_t high);

// ------------------------------------------------------------ geometry
// points * dpi / 72, rounded half away from zero.
int PointsToPixelsAt(int points, int dpi);
// Left/top that centre a width x height window in the given area (quotients
// truncated toward zero, so an oversized window gets a negative offset).
void CenterInArea(int areaLeft, int areaTop, int areaWidth, int areaHeight,
                  int width, int height, int& left, int& top);

}  // namespace stub
