// Portable half of Utils: everything that does not need the Windows API.
#include "Utils.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "ScrambleConst.h"

// The system code page's own rules (CodePage.cpp natively, CodePage_win.cpp
// on Windows).
void SystemUpper(std::string& text);
bool SystemLeadByte(unsigned char c);

namespace {

// Null hooks mean the system's own rules, SystemUpper and SystemLeadByte, are used;
// SetCodePageHooks replaces both at once.
UpperFn g_upper = nullptr;
LeadByteFn g_lead = nullptr;
// Null sources fall back to the local clock and std::chrono::steady_clock; SetNowSource and
// SetCounterSource replace them.
NowFn g_now = nullptr;
CounterFn g_counter = nullptr;
CounterFn g_frequency = nullptr;
double g_msPerTick = 0;  // computed on first use, reset with the source
// State of the generator in RandomBelow. RandomRange reseeds it, and Scramble draws its keys from
// it.
uint32_t g_seed = 0;
EnvReaderFn g_env = nullptr;
int g_developer = -1;  // -1: not read yet

// Upper-case only, so DigitValue gives -1 for a lower-case hex digit; ParseRadix and HexToText
// upper-case first.
const char kDigits[] = "0123456789ABCDEF";
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

int DigitValue(char c) {
  for (int i = 0; i < 16; ++i)
    if (kDigits[i] == c) return i;
  return -1;
}

// Two digits with a leading zero; larger values keep all their digits.
std::string Two(int v) { return ZeroPad(static_cast<int64_t>(v), 2); }

// Replace every occurrence of `find` located in `work` (an upper-cased copy or
// the text itself, same length) by `replacement` in the result. Scanning goes
// on after each match in the original text, so an inserted text is never
// searched again; built in one pass, linear in the text.
std::string ReplaceIn(const std::string& text, const std::string& work,
                      const std::string& find, const std::string& replacement) {
  // An empty find would match at every position without `from` advancing, so the text is returned
  // unchanged.
  if (find.empty()) return text;
  std::string result;
  size_t from = 0;
  for (;;) {
    // Positions come from `work` but are applied to `text`, so upper-casing must keep each byte in
    // its place for ReplaceAllCI to copy the right pieces.
    const size_t pos = work.find(find, from);
    if (pos == std::string::npos) break;
    result.append(text, from, pos - from);
    result += replacement;
    // Resuming after the match keeps matches from overlapping.
    from = pos + find.size();
  }
  result.append(text, from, std::string::npos);
  return result;
}

// Days from 1 March of year 0 style civil calendar to a serial day number.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Counts the year from March so the leap day falls at its end, and January and February belong
  // to the previous year. Days are grouped in 400-year eras of 146097 days. 1 March is day 0 of
  // its year, and 1 January is day 306, from (153 * 10 + 2) / 5.
  y -= m <= 2;
  // Floor division, so negative years land in the era before rather than in era 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

// The inverse of DaysFromCivil: it recovers the era, the year of the era and the day of the year,
// then the month and day from the March-based day.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Subtracting the leap days counted so far before dividing by 365 gives the year of the era.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp runs 0 to 11 starting from March, so 10 and 11 are January and February, which belong to
  // the next calendar year; hence the +1 below.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Day numbers in this file count from this day, so DateTimeToDays returns 0 for it.
const int64_t kEpochDay = DaysFromCivil(1899, 12, 30);

SDateTime SystemNow() {
  const std::time_t t = std::time(nullptr);
  SDateTime dt;
  // If localtime fails, the default SDateTime is returned; milliseconds are never filled in here.
  if (const std::tm* tm = std::localtime(&t)) {
    dt.Year = tm->tm_year + 1900;
    dt.Month = tm->tm_mon + 1;
    dt.Day = tm->tm_mday;
    dt.Hour = tm->tm_hour;
    dt.Minute = tm->tm_min;
    dt.Second = tm->tm_sec;
  }
  return dt;
}

uint64_t SteadyCounter() {
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
uint64_t SteadyFrequency() {
  using P = std::chrono::steady_clock::period;
  // Ticks per second, taken from the clock's period; a nanosecond period gives 1,000,000,000.
  return static_cast<uint64_t>(P::den / P::num);
}

const char* StdGetEnv(const char* name) { return std::getenv(name); }

// Each byte is XOR-ed with a mask kept to 8 bits: its index plus the key on even indices or minus
// the key on odd ones, plus kScrambleXorOffset. Applying it twice with the same key restores the
// text, which Scramble relies on to undo it.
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

// ------------------------------------------------------------ code page
void SetCodePageHooks(UpperFn upper, LeadByteFn lead) {
  g_upper = upper;
  g_lead = lead;
}

// Upper-cases a copy through the hook or SystemUpper. ReplaceAllCI and PosCIFrom map positions
// from the result back to the original, so it must keep the text's length.
std::string UpperText(const std::string& text) {
  std::string s(text);
  (g_upper ? g_upper : SystemUpper)(s);
  return s;
}

bool IsLeadByte(unsigned char c) { return (g_lead ? g_lead : SystemLeadByte)(c); }

// ------------------------------------------------------------ texts
std::string Trim(const std::string& text) {
  // Every byte up to the space counts as blank, including tabs, line breaks and NUL.
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return text.substr(b, e - b);
}

std::string UIntText(uint64_t value) {
  char buf[24];
  // Digits are written backwards from the end. 24 bytes hold the 20 digits of UINT64_MAX and the
  // NUL, and the do-loop gives "0" for zero.
  char* p = buf + sizeof buf;
  *--p = '\0';
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  return p;
}

std::string IntText(int64_t value) {
  if (value >= 0) return UIntText(static_cast<uint64_t>(value));
  // Negated in unsigned arithmetic, so the magnitude of INT64_MIN, one beyond INT64_MAX, can be
  // represented.
  return "-" + UIntText(0 - static_cast<uint64_t>(value));
}

// Trims, takes an optional sign, then decimal digits only; `out` is written only on success.
bool ParseInt64(const std::string& text, int64_t& out) {
  const std::string t = Trim(text);
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  // A text that is empty or only a sign has no digits.
  if (i == t.size()) return false;
  uint64_t v = 0;
  // A negative value may reach one further, to the magnitude of INT64_MIN.
  const uint64_t limit = neg ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    const unsigned d = static_cast<unsigned>(t[i] - '0');
    // v * 10 + d fits the limit exactly when v is at most (limit - d) / 10. For a positive text at
    // 922337203685477580, the digit 7 passes and gives INT64_MAX, while the digit 8 fails.
    if (v > (limit - d) / 10) return false;
    v = v * 10 + d;
  }
  // For INT64_MIN, 0 - v wraps to the bit pattern of INT64_MIN.
  out = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return true;
}

std::string ReplaceAll(const std::string& text, const std::string& find,
                       const std::string& replacement) {
  return ReplaceIn(text, text, find, replacement);
}

std::string ReplaceAllCI(const std::string& text, const std::string& find,
                         const std::string& replacement) {
  // Only the searched copy and the find are upper-cased, so unmatched parts keep their case and
  // the replacement goes in as given.
  return ReplaceIn(text, UpperText(text), UpperText(find), replacement);
}

std::string ReplaceChar(const std::string& text, char oldChar, char newChar) {
  std::string s(text);
  if (oldChar != newChar)
    for (char& c : s)
      if (c == oldChar) c = newChar;
  return s;
}

size_t PosCI(const std::string& find, const std::string& text) {
  return PosCIFrom(find, text, 1);
}

size_t PosCIFrom(const std::string& find, const std::string& text, int64_t from) {
  // Returns 1-based positions and 0 for not found. A `from` below 1 counts as 1, and one past the
  // text's length gives 0 without a search.
  if (find.empty()) return 0;
  if (from < 1) from = 1;
  if (static_cast<uint64_t>(from) > text.size()) return 0;
  const size_t p = UpperText(text).find(UpperText(find), static_cast<size_t>(from - 1));
  return p == std::string::npos ? 0 : p + 1;
}

size_t LastPos(const std::string& find, const std::string& text) {
  if (find.empty()) return 0;
  const size_t p = text.rfind(find);
  return p == std::string::npos ? 0 : p + 1;
}

bool StartsWith(const std::string& prefix, const std::string& text, bool ignoreCase) {
  // An empty prefix never matches, unlike EndsWith, where an empty suffix always does.
  if (prefix.empty() || prefix.size() > text.size()) return false;
  const std::string head = text.substr(0, prefix.size());
  return ignoreCase ? UpperText(head) == UpperText(prefix) : head == prefix;
}

bool EndsWith(const std::string& suffix, const std::string& text, bool ignoreCase) {
  if (suffix.size() > text.size()) return false;
  const std::string tail = text.substr(text.size() - suffix.size());
  return ignoreCase ? UpperText(tail) == UpperText(suffix) : tail == suffix;
}

bool SameTextTrim(const std::string& a, const std::string& b) {
  return UpperText(Trim(a)) == UpperText(Trim(b));
}

std::string IfThenText(bool condition, const std::string& a, const std::string& b) {
  return condition ? a : b;
}

std::string BoolText(bool value) { return value ? "TRUE" : "FALSE"; }

std::string TextBefore(const std::string& text, const std::string& separator,
                       const std::string& def) {
  // An empty separator counts as absent; otherwise find would match it at 0.
  const size_t p = separator.empty() ? std::string::npos : text.find(separator);
  return p == std::string::npos ? def : text.substr(0, p);
}

std::string TextAfter(const std::string& text, const std::string& separator,
                      const std::string& def) {
  const size_t p = separator.empty() ? std::string::npos : text.find(separator);
  return p == std::string::npos ? def : text.substr(p + separator.size());
}

std::string ReverseText(const std::string& text) { return std::string(text.rbegin(), text.rend()); }

// A lone quote becomes empty, and without `force` both ends must be quotes. Whole runs of quotes
// are then stripped from both ends, so force also strips a single quoted end, and text without
// quotes comes back unchanged.
std::string Unquote(const std::string& text, char quote, bool force) {
  if (text.size() == 1 && text[0] == quote) return std::string();
  if (text.size() < 2) return text;
  if (!force && !(text.front() == quote && text.back() == quote)) return text;
  size_t b = 0, e = text.size();
  while (b < e && text[b] == quote) ++b;
  while (e > b && text[e - 1] == quote) --e;
  return text.substr(b, e - b);
}

std::string TrimUnquote(const std::string& text, bool force) {
  return Unquote(Trim(text), '"', force);
}

std::string PadLeft(const std::string& text, int width, char filler) {
  // Never truncates, and a width of 0 or less leaves the text as it is.
  if (width <= 0 || text.size() >= static_cast<size_t>(width)) return text;
  return std::string(static_cast<size_t>(width) - text.size(), filler) + text;
}

std::string ZeroPad(const std::string& numberText, int width) {
  return PadLeft(numberText, width, '0');
}

std::string ZeroPad(int64_t number, int width) { return ZeroPad(IntText(number), width); }

// ------------------------------------------------------------ numbers
std::string ThousandsText(const std::string& numberText) {
  // Inserts a comma every three digits leftward from the decimal point or the end, stopping at a
  // leading sign: "-1234567.5" becomes "-1234,567.5" and then "-1,234,567.5".
  std::string s(numberText);
  size_t end = s.find('.');
  if (end == std::string::npos) end = s.size();
  const size_t start = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  while (end > start + 3) {
    end -= 3;
    s.insert(end, 1, ',');
  }
  return s;
}

// Uses long division to `decimals` digits, then the remainder rounds the last digit half to even;
// a denominator of 0 or less counts as 1. For 3/4 with one decimal, the fraction is "7" and a
// remainder of 2 of 4 is exactly half with 7 odd, giving "0.8"; 1/4 stays "0.2".
std::string FixedText(int64_t numerator, int64_t denominator, int decimals) {
  const uint64_t d = denominator > 0 ? static_cast<uint64_t>(denominator) : 1;
  const bool negative = numerator < 0;
  const uint64_t n = negative ? 0 - static_cast<uint64_t>(numerator) : static_cast<uint64_t>(numerator);
  uint64_t whole = n / d;
  uint64_t rest = n % d;
  std::string fraction;
  for (int i = 0; i < decimals; ++i) {
    rest *= 10;
    fraction += static_cast<char>('0' + rest / d);
    rest %= d;
  }
  const bool lastOdd = fraction.empty() ? (whole & 1) != 0 : ((fraction.back() - '0') & 1) != 0;
  if (rest * 2 > d || (rest * 2 == d && lastOdd)) {
    size_t i = fraction.size();
    while (i > 0 && fraction[i - 1] == '9') fraction[--i] = '0';
    if (i > 0)
      ++fraction[i - 1];
    else
      ++whole;
  }
  std::string text = negative ? "-" : "";
  text += UIntText(whole);
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

// Gives the value in units of `unit`. Decimals of 1 or more give exactly one decimal, rounded half
// to even by FixedText; otherwise the result is rounded up, so 1025 in units of 1024 gives 2. A
// unit of 0 or less counts as 1.
std::string SizeText(bool thousands, int decimals, int64_t value, int64_t unit) {
  if (unit <= 0) unit = 1;
  std::string s;
  if (decimals >= 1) {
    s = FixedText(value, unit, 1);
  } else {
    // Integer ceiling: truncation already rounds negative quotients up.
    s = IntText(value / unit + ((value % unit) > 0 ? 1 : 0));
  }
  return thousands ? ThousandsText(s) : s;
}

std::string KBText(bool thousands, int decimals, int64_t value) {
  return SizeText(thousands, decimals, value, 1024);
}

std::string MBText(bool thousands, int decimals, int64_t value) {
  return SizeText(thousands, decimals, value, 1048576);
}

// Accumulates digit values in `base` after trimming and upper-casing: "1f" in base 16 is 1 * 16 +
// 15 = 31. No sign or error is reported.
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
  // An optional 0x or 0X prefix is dropped before the digits are read.
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t.erase(0, 2);
  return ParseRadix(t, 16);
}

// Writes two upper-case hex digits per byte, high half first: a byte 0x41 becomes "41".
std::string HexDump(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char c : text) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// A single digit is read as one byte's value. Otherwise pairs are read from the start, each
// upper-cased first, and a lone final digit of an odd-length text is not read.
std::string HexToText(const std::string& hex) {
  if (hex.size() == 1) return std::string(1, static_cast<char>(ParseRadix(hex, 16)));
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const std::string pair = UpperText(hex.substr(i, 2));
    out += static_cast<char>(DigitValue(pair[0]) * 16 + DigitValue(pair[1]));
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

// ------------------------------------------------------------ dates
double DateTimeToDays(const SDateTime& dt) {
  // Returns whole days since kEpochDay plus the time as a fraction of 86,400,000 ms, so the day
  // after the epoch day at noon is 1.5.
  const int64_t day = DaysFromCivil(dt.Year, dt.Month, dt.Day) - kEpochDay;
  const double ms =
      ((dt.Hour * 60.0 + dt.Minute) * 60.0 + dt.Second) * 1000.0 + dt.Millisecond;
  return static_cast<double>(day) + ms / 86400000.0;
}

SDateTime DaysToDateTime(double days) {
  // floor keeps the time of day positive for negative values: -0.25 is the day before the epoch
  // day at 18:00.
  double whole = std::floor(days);
  int64_t ms = std::llround((days - whole) * 86400000.0);
  // Rounding to the millisecond can yield a whole day, which is carried into the date.
  if (ms >= 86400000) {
    ms -= 86400000;
    whole += 1;
  }
  SDateTime dt;
  CivilFromDays(static_cast<int64_t>(whole) + kEpochDay, dt.Year, dt.Month, dt.Day);
  dt.Hour = static_cast<int>(ms / 3600000);
  dt.Minute = static_cast<int>(ms / 60000 % 60);
  dt.Second = static_cast<int>(ms / 1000 % 60);
  dt.Millisecond = static_cast<int>(ms % 1000);
  return dt;
}

std::string DateText(const SDateTime& dt) {
  const char* month = (dt.Month >= 1 && dt.Month <= 12) ? kMonths[dt.Month - 1] : "???";
  return Two(dt.Day) + "-" + month + "-" + ZeroPad(static_cast<int64_t>(dt.Year), 4);
}

std::string DateTimeText(const SDateTime& dt) {
  return DateText(dt) + " " + Two(dt.Hour) + ":" + Two(dt.Minute) + ":" + Two(dt.Second);
}

std::string ShortDateTimeText(const SDateTime& dt, char dateSep, char timeSep) {
  // The year is cut to its last two digits.
  return Two(dt.Day) + dateSep + Two(dt.Month) + dateSep + Two(dt.Year % 100) + " " +
         Two(dt.Hour) + timeSep + Two(dt.Minute) + timeSep + Two(dt.Second);
}

void SetNowSource(NowFn now) { g_now = now; }
SDateTime NowLocal() { return (g_now ? g_now : SystemNow)(); }

// Local time as whole seconds since kEpochDay, rounded.
int64_t NowSeconds() { return std::llround(DateTimeToDays(NowLocal()) * 86400.0); }

void SetCounterSource(CounterFn counter, CounterFn frequency) {
  g_counter = counter;
  g_frequency = frequency;
  // Cleared so the next PerfMilliseconds recomputes the scale from the new frequency.
  g_msPerTick = 0;
}

int64_t PerfMilliseconds() {
  // The scale is computed once, and a frequency of 0 counts as 1 tick per second; a nanosecond
  // counter gives 0.000001 ms per tick.
  if (g_msPerTick == 0) {
    const uint64_t f = (g_frequency ? g_frequency : SteadyFrequency)();
    g_msPerTick = 1000.0 / static_cast<double>(f ? f : 1);
  }
  const uint64_t c = (g_counter ? g_counter : SteadyCounter)();
  return std::llround(static_cast<double>(c) * g_msPerTick);
}

void SetRandomSeed(uint32_t seed) { g_seed = seed; }
uint32_t RandomSeed() { return g_seed; }

uint32_t RandomBelow(uint32_t n) {
  // A linear congruential step modulo 2^32 through uint32_t wrap-around. The new seed times n,
  // shifted down 32 bits, scales it into [0, n): an updated seed of 2^31 with n = 10 gives 5, and
  // n = 0 always gives 0.
  g_seed = g_seed * 134775813u + 1u;
  return static_cast<uint32_t>((static_cast<uint64_t>(g_seed) * n) >> 32);
}

// Arguments come high first and are swapped if reversed; both bounds are inclusive.
int64_t RandomRange(int64_t high, int64_t low) {
  if (high < low) std::swap(high, low);
  // Reseeds from the counter on every call, so the result depends on when it is called, and it
  // overwrites the seed that Scramble draws from.
  SetRandomSeed(static_cast<uint32_t>((g_counter ? g_counter : SteadyCounter)()));
  const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;
  uint64_t r;
  // Spans up to 2^32 use one draw: high 6 and low 1 give 1 + RandomBelow(6). Larger spans combine
  // two draws into 64 bits reduced modulo span; the full int64 range wraps span to 0 and is not
  // reduced.
  if (span != 0 && span <= 0xFFFFFFFFull) {
    r = RandomBelow(static_cast<uint32_t>(span));
  } else {
    r = (static_cast<uint64_t>(RandomBelow(0xFFFFFFFFu)) << 32) | RandomBelow(0xFFFFFFFFu);
    if (span) r %= span;
  }
  return static_cast<int64_t>(static_cast<uint64_t>(low) + r);
}

// ------------------------------------------------------------ geometry
int PointsToPixelsAt(int points, int dpi) {
  const int64_t n = static_cast<int64_t>(points) * dpi;
  // Computes points * dpi / 72 rounded half away from zero: 10 points at 96 dpi is 960, and (960 +
  // 36) / 72 = 13; -10 points gives -13.
  return static_cast<int>(n >= 0 ? (n + 36) / 72 : -((-n + 36) / 72));
}

void CenterInArea(int areaLeft, int areaTop, int areaWidth, int areaHeight, int width,
                  int height, int& left, int& top) {
  // Halves truncate toward zero, and an item larger than the area gets a position before the
  // area's edge.
  left = areaLeft + (areaWidth - width) / 2;
  top = areaTop + (areaHeight - height) / 2;
}

// ------------------------------------------------------------ paths
std::string AdjustTrailingBackslash(const std::string& path, bool add) {
  std::string s(path);
  // Removes only one trailing backslash, and only from texts longer than two bytes. A backslash
  // after a lead byte is the second byte of a double-byte character and is kept. Adding then
  // appends one backslash regardless.
  if (s.size() > 2 && s.back() == '\\' && !IsLeadByte(static_cast<unsigned char>(s[s.size() - 2])))
    s.pop_back();
  if (add) s += '\\';
  return s;
}

std::string StripTrailingBackslash(const std::string& path) {
  // A lone backslash becomes empty; unlike AdjustTrailingBackslash, a two-byte text also loses its
  // trailing backslash.
  if (path == "\\") return std::string();
  std::string s(path);
  if (s.size() > 1 && s.back() == '\\' && !IsLeadByte(static_cast<unsigned char>(s[s.size() - 2])))
    s.pop_back();
  return s;
}

std::string CollapseBackslashes(const std::string& path, bool stripTrailing) {
  // Merges doubled backslashes into one, so the path C:\\dir\\x becomes C:\dir\x. A path of two
  // bytes or fewer is only passed to the trailing strip.
  std::string result(path);
  if (path.size() > 2) {
    const char first = path.front(), last = path.back();
    // The first character is set aside and put back at the end, so a leading pair such as the
    // start of \\server is never merged through it.
    std::string r = path.substr(1);
    // Downward, so erasing never moves a character not yet examined; the pair
    // starting at the second-last character is left alone on purpose.
    for (long long j = static_cast<long long>(r.size()) - 3; j >= 1; --j) {
      const size_t i = static_cast<size_t>(j);
      if (r[i] != '\\' || r[i + 1] != '\\') continue;
      // A pair after a lead byte is kept, since it may begin with a double-byte character's second
      // byte. A pair after the path's first character is also kept when the path begins and ends
      // with that same character.
      const char before = r[static_cast<size_t>(j) - 1];
      if (IsLeadByte(static_cast<unsigned char>(before))) continue;
      if (first == last && before == first) continue;
      r.erase(i, 1);
    }
    // A pair at the start of the rest, which the loop does not reach, is merged here.
    if (r.size() >= 2 && r[0] == '\\' && r[1] == '\\') r.erase(0, 1);
    result = first + r;
  }
  return stripTrailing ? StripTrailingBackslash(result) : result;
}

std::string FileNamePart(const std::string& path) {
  // The colon also ends a drive prefix, so C:x gives x.
  const size_t p = path.find_last_of("\\/:");
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string DirPart(const std::string& path) {
  // A colon does not count here. Without a separator the result is empty, and the last separator
  // itself is dropped.
  const size_t p = path.find_last_of("\\/");
  return p == std::string::npos ? std::string() : path.substr(0, p);
}

// ------------------------------------------------------------ command line
std::string ArgumentsTextOf(const std::string& commandLine, const std::string& exeName,
                            const std::string& exePath) {
  std::string rest(commandLine);
  bool cutName = false;
  size_t p;
  // Tries the quoted program name first, cutting through its closing quote; then the bare name,
  // cutting through its end; then the full path, removing only its own span. Matching is
  // case-insensitive. "C:\A\p.exe" /x with exeName p.exe leaves /x.
  if (!exeName.empty() && (p = PosCI(exeName + "\"", rest)) != 0) {
    rest.erase(0, p - 1 + exeName.size() + 1);
    cutName = true;
  } else if (!exeName.empty() && (p = PosCI(exeName, rest)) != 0) {
    rest.erase(0, p - 1 + exeName.size());
    cutName = true;
  } else if (!exePath.empty() && (p = PosCI(exePath, rest)) != 0) {
    rest.erase(p - 1, exePath.size());
  }
  // What is left of a quoted program name (its closing quote) is no argument.
  if (cutName && Trim(rest).size() == 1) rest.clear();
  return Trim(rest);
}

bool HasSwitchIn(const std::string& args, const std::string& sw) {
  // A case-insensitive match anywhere in args counts.
  return PosCI(sw, args) != 0;
}

std::string SwitchValueIn(const std::string& args, const std::string& sw) {
  const size_t p = PosCI(sw, args);
  if (p == 0) return std::string();
  // The value starts right after the switch, and a switch at the very end gives "TRUE". A quoted
  // value runs to its closing quote; otherwise it runs up to the first space or slash. With args
  // /lang=de /x and switch /lang= the value is de.
  std::string rest = args.substr(p - 1 + sw.size());
  if (rest.empty()) return "TRUE";
  if (rest[0] == '"') {
    rest.erase(0, 1);
    const size_t q = rest.find('"');
    if (q != std::string::npos) rest.resize(q);
  } else {
    size_t q = rest.find(' ');
    if (q != std::string::npos) rest.resize(q);
    q = rest.find('/');
    if (q != std::string::npos) rest.resize(q);
  }
  return Trim(rest);
}

int64_t SwitchIntIn(const std::string& args, const std::string& sw, int64_t def) {
  int64_t v;
  const std::string s = SwitchValueIn(args, sw);
  // Returns `def` for a missing switch, an empty value, or a value that is not a whole number,
  // such as the "TRUE" of a switch at the end.
  return (!s.empty() && ParseInt64(s, v)) ? v : def;
}

// ------------------------------------------------------------ registry texts
TRegRoot RegRootFromName(const std::string& name) {
  static const struct {
    const char* longName;
    const char* shortName;
    TRegRoot root;
  } kRoots[] = {
      {"HKEY_CLASSES_ROOT", "HKCR", rrClassesRoot},
      {"HKEY_CURRENT_USER", "HKCU", rrCurrentUser},
      {"HKEY_LOCAL_MACHINE", "HKLM", rrLocalMachine},
      {"HKEY_USERS", "HKU", rrUsers},
      {"HKEY_CURRENT_CONFIG", "HKCC", rrCurrentConfig},
      {"HKEY_DYN_DATA", "HKDD", rrDynData},
  };
  // Long or short names match, case-insensitively, and an unknown name gives rrCurrentUser.
  const std::string n = UpperText(name);
  for (const auto& r : kRoots)
    if (n == r.longName || n == r.shortName) return r.root;
  return rrCurrentUser;
}

void SplitRegPath(const std::string& path, TRegRoot& root, std::string& subkey) {
  const std::string p = Trim(path);
  root = rrCurrentUser;
  subkey = p;
  // Only a path starting with HK, in any case, names a root; otherwise the whole trimmed path is a
  // subkey of the current user. HKLM\Software\X gives rrLocalMachine and Software\X, and an
  // unknown root name also falls back to the current user.
  if (!StartsWith("HK", p, true)) return;
  const size_t bs = p.find('\\');
  if (bs == std::string::npos) {
    root = RegRootFromName(p);
    subkey.clear();
  } else {
    root = RegRootFromName(p.substr(0, bs));
    subkey = p.substr(bs + 1);
  }
}

std::string RegValueText(uint32_t type, const char* data, size_t size) {
  if (!data) return std::string();
  // A four-byte DWORD is read little-endian whatever the host's byte order.
  if (type == kRegDword && size == 4) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(data);
    return UIntText(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                    uint32_t(b[3]) << 24);
  }
  // Trailing NULs are dropped and inner ones are shown as <0>, so a\0b\0\0 gives a<0>b. Other
  // types, and multi-strings of 2 bytes or fewer, are read up to the first NUL.
  if (type == kRegMultiSz && size > 2) {
    while (size > 0 && data[size - 1] == '\0') --size;
    return ReplaceAll(std::string(data, size), std::string(1, '\0'), "<0>");
  }
  size_t n = 0;
  while (n < size && data[n] != '\0') ++n;
  return std::string(data, n);
}

// ------------------------------------------------------------ messages
std::string TrimMessageTail(const std::string& message) {
  size_t e = message.size();
  while (e > 0 && (static_cast<unsigned char>(message[e - 1]) <= ' ' || message[e - 1] == '.')) --e;
  return message.substr(0, e);
}

const char kLastErrorFallback[] = "Error Reading \"SysUtils.SysErrorMessage(GetLastError)\"";

// ------------------------------------------------------------ switches
void SetEnvReader(EnvReaderFn reader) {
  g_env = reader;
  // Clears the cache so the next DeveloperMode reads through the new reader.
  g_developer = -1;
}

void ResetDeveloperMode() { g_developer = -1; }

bool DeveloperMode() {
  if (g_developer < 0) {
    // Read once and cached. Only an exact match with the fixed value turns it on, and an unset
    // variable leaves it off.
    const char* v = (g_env ? g_env : StdGetEnv)("DVX");
    g_developer = (v && std::string(v) == "746") ? 1 : 0;
  }
  return g_developer == 1;
}

// ------------------------------------------------------------ scrambling
std::string ScrambleWithKey(const std::string& text, unsigned char key, bool hexForm) {
  // The key byte goes right after the prefix so Scramble can undo Combine; hexForm hex-dumps
  // prefix, key and body together.
  const std::string out = SCRAMBLE_PREFIX + std::string(1, static_cast<char>(key)) + Combine(text, key);
  return hexForm ? HexDump(out) : out;
}

std::string Scramble(const std::string& text, bool scramble, bool hexForm) {
  if (text.empty()) return text;
  static const std::string kPrefix = SCRAMBLE_PREFIX;
  if (scramble) {
    // Text that already carries the prefix is returned as it is, so it is never scrambled twice.
    if (StartsWith(kPrefix, text, false)) return text;
    // The key comes from RandomBelow, so drawing it advances the shared seed.
    const unsigned key = RandomBelow(kScrambleKeyBound) + kScrambleKeyOffset;
    return ScrambleWithKey(text, static_cast<unsigned char>(key), hexForm);
  }
  // In hex form the whole text is decoded before the prefix is looked for, and text without the
  // prefix is returned as given, undecoded.
  const std::string t = hexForm ? HexToText(text) : text;
  if (!StartsWith(kPrefix, t, false)) return text;
  // The prefix alone gives an empty text, as does a key byte with no body after it.
  if (t.size() <= kPrefix.size()) return std::string();
  const unsigned key = static_cast<unsigned char>(t[kPrefix.size()]);
  // Combine with the same key reverses itself.
  return Combine(t.substr(kPrefix.size() + 1), key);
}

// ------------------------------------------------------------ process
unsigned long CurrentProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}
