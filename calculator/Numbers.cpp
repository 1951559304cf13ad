#include "Numbers.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace calc {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The text without surrounding blanks, as ASCII, or false when a character
// outside the number's alphabet appears (so the C library sees only what
// the grammar below has accepted).
bool Trimmed(const std::wstring& text, std::string* out) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  out->clear();
  for (size_t i = b; i < e; ++i) {
    wchar_t c = text[i];
    if (c > 0x7f) return false;
    out->push_back(static_cast<char>(c));
  }
  return true;
}

// [sign] digits [. digits] [(E|e) [sign] digits], at least one mantissa digit.
bool IsDecimal(const std::string& s) {
  size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && IsDigit(s[i])) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp = 0;
    while (i < n && IsDigit(s[i])) ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == n;
}

}  // namespace

std::wstring FormatNumber(double value) {
  if (std::isnan(value)) return L"NAN";
  if (std::isinf(value)) return value < 0 ? L"-INF" : L"INF";
  if (value == 0) return L"0";
  // %.14e rounds correctly to 15 significant digits: "d.dddddddddddddde+XX".
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits.push_back(*p);
  int exp10 = std::atoi(p + 1);  // value = d.ddd * 10^exp10
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int e = exp10 + 1;  // value = 0.dddd * 10^e
  std::string out = value < 0 ? "-" : "";
  if (e >= -3 && e <= 15) {
    if (e <= 0) {
      out += "0." + std::string(static_cast<size_t>(-e), '0') + digits;
    } else if (static_cast<int>(digits.size()) <= e) {
      out += digits + std::string(static_cast<size_t>(e) - digits.size(), '0');
    } else {
      out += digits.substr(0, static_cast<size_t>(e)) + "." + digits.substr(static_cast<size_t>(e));
    }
  } else {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(e - 1);
  }
  return std::wstring(out.begin(), out.end());
}

bool ParseNumber(const std::wstring& text, double* value, std::wstring* error) {
  std::string s;
  if (Trimmed(text, &s) && IsDecimal(s)) {
    // strtod reads "." as the separator in the C locale, which this program
    // never changes.
    double v = std::strtod(s.c_str(), nullptr);
    if (std::isfinite(v)) {
      *value = v;
      return true;
    }
  }
  if (error) *error = L"'" + text + L"' is not a valid floating point value";
  return false;
}

bool ParseInteger(const std::wstring& text, int32_t* value, std::wstring* error) {
  std::string s;
  if (Trimmed(text, &s) && !s.empty()) {
    size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    bool ok = i < s.size();
    int64_t v = 0;
    for (; ok && i < s.size(); ++i) {
      if (!IsDigit(s[i])) {
        ok = false;
        break;
      }
      v = v * 10 + (s[i] - '0');
      if (v > 2147483648LL) ok = false;  // stops growth long before int64 overflow
    }
    if (ok && s[0] == '-') v = -v;
    if (ok && v >= std::numeric_limits<int32_t>::min() &&
        v <= std::numeric_limits<int32_t>::max()) {
      *value = static_cast<int32_t>(v);
      return true;
    }
  }
  if (error) *error = L"'" + text + L"' is not a valid integer value";
  return false;
}

double RoundToDigits(double value, int digit) {
  double factor = digit == -1 ? 0.1 : digit == -2 ? 0.01 : 1.0;
  // nearbyint rounds in the current mode, which is to-nearest-even unless
  // someone changed it; rounding here must not depend on that.
  int old = std::fegetround();
  std::fesetround(FE_TONEAREST);
  double q = std::nearbyint(value / factor);
  std::fesetround(old);
  return q * factor;
}

bool NumericKeyFilter(wchar_t ch) {
  return IsDigit(ch) || ch == L'.' || ch == 8 || ch == 10 || ch == 13;
}

bool Divide(double a, double b, double* result, std::wstring* error) {
  if (b == 0 || std::isnan(a) || std::isnan(b)) {
    if (error)
      *error = (a == 0 || std::isnan(a) || std::isnan(b)) ? L"Invalid floating point operation"
                                                          : L"Floating point division by zero";
    return false;
  }
  double r = a / b;
  if (!CheckFinite(r, error)) return false;
  *result = r;
  return true;
}

bool CheckFinite(double value, std::wstring* error) {
  if (std::isfinite(value)) return true;
  if (error)
    *error = std::isnan(value) ? L"Invalid floating point operation" : L"Floating point overflow";
  return false;
}

}  // namespace calc
