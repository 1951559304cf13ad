/*
 * Table-driven checks of the number helpers. FixedText cases cover ties to even, carries through
 * nines, a clamped denominator and the largest numerator and denominator. Other cases pin radix
 * parsing with characters outside the table, hex prefixes, dumps of arbitrary bytes, clamping, and
 * the rounding and truncation of the screen arithmetic.
 */
#include "Numbers.h"

#include <gtest/gtest.h>

#include <string>

namespace stub {

using std::string;

// Worked case: 19999/2000 at 1 place gives digit 9 with rest 1990. 1990*2 > 2000 carries through
// that 9 into the whole part, giving "10.0". For 1/8, "12" leaves an exact tie on an even digit
// and stays; for 3/8 the tie is on 7 and goes up to "38".
TEST(Numbers, FixedText) {
  // Rounding as "%.*f" rounds an exact quotient: to the nearest, a tie to
  // the even digit, carries through nines into the whole part.
  struct F {
    int64_t numerator, denominator;
    int decimals;
    string out;
  } fs[] = {
      {3145728, 1048576, 2, "3.00"}, {1, 1048576, 3, "0.000"},   {524288, 1048576, 3, "0.500"},
      {1, 8, 2, "0.12"},             {3, 8, 2, "0.38"},          {1, 4, 1, "0.2"},
      {3, 4, 1, "0.8"},              {5, 2, 0, "2"},             {7, 2, 0, "4"},
      {2, 3, 3, "0.667"},            {999, 1000, 2, "1.00"},     {19999, 2000, 1, "10.0"},
      {-3, 2, 1, "-1.5"},            {10, 0, 1, "10.0"},         {INT64_MAX, 1, 1, "9223372036854775807.0"},
      {(int64_t(1) << 59) - 1, int64_t(1) << 59, 3, "1.000"},
  };
  for (const F& f : fs) EXPECT_EQ(f.out, FixedText(f.numerator, f.denominator, f.decimals)) << f.numerator << "/" << f.denominator;
}

TEST(Numbers, RadixAndHex) {
  EXPECT_EQ(255, ParseRadix(" ff ", 16));
  EXPECT_EQ(10, ParseRadix("1010", 2));
  EXPECT_EQ(0, ParseRadix("", 10));
  EXPECT_EQ(-1 * 10 + 1, ParseRadix("G1", 10));  // outside the table: -1
  EXPECT_EQ(26, HexToInt("0x1A"));
  EXPECT_EQ(26, HexToInt("0X1a"));
  EXPECT_EQ(26, HexToInt("1A"));
  // The string is built with an explicit length so its zero byte is dumped as "00".
  EXPECT_EQ("41FF00", HexDump(string("A\xFF\0", 3)));
  EXPECT_EQ("", HexDump(""));
  EXPECT_EQ(3, Min64(3, 9));
  EXPECT_EQ(9, Max64(3, 9));
  EXPECT_EQ(5, EnsureRange64(1, 5, 10));
  EXPECT_EQ(10, EnsureRange64(11, 5, 10));
  EXPECT_EQ(7, EnsureRange64(7, 5, 10));
}

TEST(NumbersGeometry, PointsAndCentring) {
  EXPECT_EQ(13, PointsToPixelsAt(10, 96));  // 13.33
  EXPECT_EQ(12, PointsToPixelsAt(9, 96));   // 12.0
  EXPECT_EQ(11, PointsToPixelsAt(8, 96));   // 10.67
  EXPECT_EQ(-11, PointsToPixelsAt(-8, 96));
  EXPECT_EQ(15, PointsToPixelsAt(9, 120));  // 15.0
  int left, top;
  // (1280-400)/2 = 440 and (994-300)/2 = 347.
  CenterInArea(0, 0, 1280, 994, 400, 300, left, top);
  EXPECT_EQ(440, left);
  EXPECT_EQ(347, top);
  CenterInArea(100, 30, 500, 400, 601, 401, left, top);
  EXPECT_EQ(100 - 50, left);  // -101/2 truncates toward zero to -50
  EXPECT_EQ(30 + 0, top);     // -1/2 truncates to 0
  // (100-301)/2 = -201/2 truncates to -100; (100-103)/2 = -3/2 truncates to -1.
  CenterInArea(0, 0, 100, 100, 301, 103, left, top);
  EXPECT_EQ(-100, left);
  EXPECT_EQ(-1, top);
}

}  // namespace stub
