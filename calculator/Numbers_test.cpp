/*
 * Native unit tests of the number helpers. Table-driven cases check formatting, parsing, rounding,
 * keystroke filtering and checked division against exact texts and values. Failing cases also
 * check that output arguments keep their sentinel values and that the error text quotes the input
 * exactly.
 */
#include "Numbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calc {
namespace {

TEST(FormatNumber, FixedAndScientificNotation) {
  const struct {
    double value;
    const wchar_t* text;
  } cases[] = {
      {0, L"0"},
      {-0.0, L"0"},
      {4, L"4"},
      {400, L"400"},
      {3.4, L"3.4"},
      {0.481, L"0.481"},
      {24.05, L"24.05"},
      {-1400, L"-1400"},
      {-0.5, L"-0.5"},
      {0.0001, L"0.0001"},
      {0.00012, L"0.00012"},
      {0.00001, L"1E-5"},
      {-0.00001, L"-1E-5"},
      {0.000015, L"1.5E-5"},
      {1.5e20, L"1.5E20"},
      {1e15, L"1E15"},
      {999999999999999, L"999999999999999"},
      {123456789012345.6, L"123456789012346"},
      {1e14, L"100000000000000"},
      {-2.5e-300, L"-2.5E-300"},
      {1.7976931348623157e308, L"1.79769313486232E308"},
      // 15 significant digits hide binary noise of sums and products.
      {0.1 + 0.2, L"0.3"},
      {1627 * 0.01, L"16.27"},
      {2.0 / 3.0, L"0.666666666666667"},
      // Rounding to 15 digits can carry into a new decade.
      {9.9999999999999999e14, L"1E15"},
      {0.000099999999999999999, L"0.0001"},
  };
  // Comparing whole wide strings catches a stray zero, point or sign as well as a wrong digit.
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
}

// "1." and ".5" pass because IsDecimal counts mantissa digits on both sides of the point together.
TEST(ParseNumber, AcceptsDecimalTextWithPointAndExponent) {
  const struct {
    const wchar_t* text;
    double value;
  } cases[] = {
      {L"0", 0},  {L"12.5", 12.5}, {L"-3", -3},    {L"+3", 3},      {L" 40 ", 40},
      {L"1.", 1}, {L".5", 0.5},    {L"1e3", 1000}, {L"1E-2", 0.01}, {L"2.5e+1", 25},
      {L"00", 0}, {L"0.0", 0},     {L"\t7", 7},
  };
  for (const auto& c : cases) {
    // The sentinels show that a success writes the value but leaves the error text alone.
    double v = -999;
    std::wstring err = L"untouched";
    EXPECT_TRUE(ParseNumber(c.text, &v, &err)) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(err, L"untouched") << c.text;
  }
}

// "1e999" fits the grammar, but strtod returns infinity and the isfinite test rejects it; "inf"
// and "nan" fail the grammar before strtod is reached, and non-ASCII digits fail in Trimmed.
TEST(ParseNumber, RejectsEverythingElseWithTheOffendingText) {
  const wchar_t* bad[] = {L"",    L" ",     L".",   L"1.2.3", L"1,5",  L"abc",
                          L"1e",  L"e5",    L"--1", L"1 2",   L"0x10", L"inf",
                          L"nan", L"1e999", L"١",   L"+",     L"1e+",  L"4лит"};
  for (const wchar_t* text : bad) {
    double v = 42;
    std::wstring err;
    EXPECT_FALSE(ParseNumber(text, &v, &err)) << text;
    // A rejected text must leave the value exactly as it was.
    EXPECT_EQ(v, 42) << text;
    EXPECT_EQ(err, L"'" + std::wstring(text) + L"' is not a valid floating point value");
  }
}

// 2147483648 survives the accumulation limit but fails the int32 range check; with a minus sign
// the same digits are accepted as INT32_MIN.
TEST(ParseInteger, SignedDecimalIn32Bits) {
  const struct {
    const wchar_t* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {L"1000", true, 1000},
      {L"-1000", true, -1000},
      {L"+7", true, 7},
      {L" 999 ", true, 999},
      {L"2147483647", true, 2147483647},
      {L"-2147483648", true, INT32_MIN},
      {L"2147483648", false, 0},
      {L"-2147483649", false, 0},
      {L"99999999999999999999", false, 0},
      {L"1.5", false, 0},
      {L"", false, 0},
      {L"-", false, 0},
      {L"1e3", false, 0},
      {L"12a", false, 0},
  };
  for (const auto& c : cases) {
    int32_t v = 123;
    std::wstring err;
    EXPECT_EQ(ParseInteger(c.text, &v, &err), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    } else {
      // A rejection writes only the error text, never the value.
      EXPECT_EQ(v, 123) << c.text;
      EXPECT_EQ(err, L"'" + std::wstring(c.text) + L"' is not a valid integer value");
    }
  }
}

// Traced: 0.25 with digit -1 becomes 2.5 tenths, the tie goes to the even 2, and the result is
// 0.2; likewise 488.5 gives 488 and 489.5 gives 490.
TEST(RoundToDigits, TiesGoToTheEvenNeighbour) {
  const struct {
    double value;
    int digit;
    double expected;
  } cases[] = {
      {2.5, 0, 2},          {3.5, 0, 4},     {-2.5, 0, -2},     {489.5, 0, 490},
      {488.5, 0, 488},      {2.6, 0, 3},     {2.4, 0, 2},       {0.40885, -2, 0.41},
      {16.2739, -2, 16.27}, {0.25, -1, 0.2}, {124.95, -1, 125}, {14.848, 0, 15},
      {0, -2, 0},
  };
  // A near-equal comparison, because a product such as 41 * 0.01 need not be bit-identical to the
  // literal 0.41.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(RoundToDigits(c.value, c.digit), c.expected) << c.value << " " << c.digit;
}

// Minus, comma, exponent letters, Tab and Escape are refused, so typing alone can only produce
// unsigned text with digits and points.
TEST(NumericKeyFilter, DigitsPointAndEditingKeysOnly) {
  for (wchar_t c = L'0'; c <= L'9'; ++c) EXPECT_TRUE(NumericKeyFilter(c));
  for (wchar_t c : {L'.', wchar_t(8), wchar_t(10), wchar_t(13)}) EXPECT_TRUE(NumericKeyFilter(c));
  // Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z arrive as 3, 22, 24, 26.
  for (wchar_t c : {L'a', L'-', L'+', L',', L'e', L'E', L' ', L'ы', wchar_t(3), wchar_t(22),
                    wchar_t(24), wchar_t(26), wchar_t(27), wchar_t(9), wchar_t(0)})
    EXPECT_FALSE(NumericKeyFilter(c)) << int(c);
}

// r starts at 7 and is overwritten only by the first, successful division.
TEST(CheckedArithmetic, DivisionAndOverflowErrors) {
  double r = 7;
  std::wstring err;
  EXPECT_TRUE(Divide(96, 40, &r, &err));
  EXPECT_DOUBLE_EQ(r, 2.4);
  EXPECT_FALSE(Divide(96, 0, &r, &err));
  EXPECT_EQ(err, L"Floating point division by zero");
  // -0.0 compares equal to zero, so it takes the division-by-zero branch because the dividend is
  // non-zero.
  EXPECT_FALSE(Divide(-1, -0.0, &r, &err));
  EXPECT_EQ(err, L"Floating point division by zero");
  // With a zero dividend the zero divisor reports an invalid operation instead.
  EXPECT_FALSE(Divide(0, 0, &r, &err));
  EXPECT_EQ(err, L"Invalid floating point operation");
  // The quotient is infinite, so the error comes from CheckFinite inside Divide.
  EXPECT_FALSE(Divide(1e300, 1e-300, &r, &err));
  EXPECT_EQ(err, L"Floating point overflow");
  // The failed calls left the result of 96 / 40 in place.
  EXPECT_DOUBLE_EQ(r, 2.4);
  EXPECT_FALSE(CheckFinite(1e308 * 10, &err));
  EXPECT_EQ(err, L"Floating point overflow");
  EXPECT_TRUE(CheckFinite(-1e308, &err));
}

}  // namespace
}  // namespace calc
