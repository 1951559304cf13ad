// Number conventions of every calculator window: "." is the decimal separator
// for entry and display whatever the user's locale says.
//
// Portable (no windows.h); unit-tested natively in Numbers_test.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace calc {

// Text of a double in general format with at most 15 significant digits:
// fixed notation for magnitudes from 0.0001 up to below 1E15 ("4", "3.4",
// "0.0001"), scientific otherwise ("1E-5", "1.5E20"); "-" for negatives,
// "0" for zero.
std::wstring FormatNumber(double value);

// Decimal text to double: optional sign, digits with at most one ".", an
// optional exponent ("E"/"e", optional sign, digits); blanks around the text
// are ignored. Returns false (and leaves *value alone) for anything else,
// including values too large for a double; *error then holds the message
// the user sees.
bool ParseNumber(const std::wstring& text, double* value, std::wstring* error);

// Optionally signed decimal integer in the 32-bit range, blanks around it
// ignored. Returns false with the user's message in *error otherwise.
bool ParseInteger(const std::wstring& text, int32_t* value, std::wstring* error);

// Rounds to units (digit 0), tenths (-1) or hundredths (-2): the value is
// divided by 10^digit, rounded to the nearest integer with ties to even, and
// multiplied back. Other digits are treated as 0.
double RoundToDigits(double value, int digit);

// Keystroke filter of the numeric entry fields: true when the typed
// character may pass (digits, ".", Backspace, line feed, carriage return).
bool NumericKeyFilter(wchar_t ch);

// Checked arithmetic with the error texts the user sees. Division by zero
// gives "Floating point division by zero", 0/0 "Invalid floating point
// operation"; a result out of the double range "Floating point overflow".
bool Divide(double a, double b, double* result, std::wstring* error);
bool CheckFinite(double value, std::wstring* error);

}  // namespace calc
