// Dates, the clock, the counter and the random numbers drawn from it.
#include "Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <utility>

#include "Text.h"

namespace stub {

namespace {

// Null in any of these three pointers means the system source is used; they are shared by
// NowLocal, PerfMilliseconds and RandomRange.
NowFn g_now = nullptr;
CounterFn g_counter = nullptr;
CounterFn g_frequency = nullptr;
double g_msPerTick = 0;  // computed on first use, reset with the source
// Shared by RandomBelow and RandomRange; it starts at 0, so draws made before any RandomRange
// follow a fixed sequence.
uint32_t g_seed = 0;

const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string Two(int v) { return ZeroPad(static_cast<int64_t>(v), 2); }

// Days from 1 March of year 0 style civil calendar to a serial day number.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February count as months of the previous year, so a leap day falls at the end of
  // the year; era is the 400-year cycle, and the floor division also works for negative years.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the year counted from 1 March: 1 March gives 0, and 1 January gives (153*10+2)/5 = 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days counted so far, so dividing by 365 gives the year within the era, 0 to
  // 399.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Adds back the year that DaysFromCivil took off for January and February.
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Subtracted so that 30 December 1899 is day 0 and, for example, 1 January 1900 is day 2.
const int64_t kEpochDay = DaysFromCivil(1899, 12, 30);

SDateTime SystemNow() {
  const std::time_t t = std::time(nullptr);
  SDateTime dt;
  // When localtime gives null, the result keeps the default date, 30 December 1899 00:00:00.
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
  // Ticks per second, for example 1000000000 for a nanosecond period; a period longer than a
  // second gives 0, which PerfMilliseconds treats as 1.
  return static_cast<uint64_t>(P::den / P::num);
}

}  // namespace

double DateTimeToDays(const SDateTime& dt) {
  const int64_t day = DaysFromCivil(dt.Year, dt.Month, dt.Day) - kEpochDay;
  const double ms =
      ((dt.Hour * 60.0 + dt.Minute) * 60.0 + dt.Second) * 1000.0 + dt.Millisecond;
  // For example, 5 June 2009 14:03:09 gives 39969 + 50589000 / 86400000.
  return static_cast<double>(day) + ms / 86400000.0;
}

SDateTime DaysToDateTime(double days) {
  double whole = std::floor(days);
  int64_t ms = std::llround((days - whole) * 86400000.0);
  // Rounding can reach a whole day (a fraction just under 1), which is carried into the next day.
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
  // Only the last two digits of the year are kept.
  return Two(dt.Day) + dateSep + Two(dt.Month) + dateSep + Two(dt.Year % 100) + " " +
         Two(dt.Hour) + timeSep + Two(dt.Minute) + timeSep + Two(dt.Second);
}

void SetNowSource(NowFn now) { g_now = now; }
SDateTime NowLocal() { return (g_now ? g_now : SystemNow)(); }

int64_t NowSeconds() { return std::llround(DateTimeToDays(NowLocal()) * 86400.0); }

void SetCounterSource(CounterFn counter, CounterFn frequency) {
  g_counter = counter;
  g_frequency = frequency;
  // Makes the next PerfMilliseconds work out the milliseconds per tick again from the new
  // frequency.
  g_msPerTick = 0;
}

int64_t PerfMilliseconds() {
  if (g_msPerTick == 0) {
    const uint64_t f = (g_frequency ? g_frequency : SteadyFrequency)();
    g_msPerTick = 1000.0 / static_cast<double>(f ? f : 1);
  }
  const uint64_t c = (g_counter ? g_counter : SteadyCounter)();
  // With frequency 3000, each tick is 1/3 ms, so a count of 4500 gives 1500.
  return std::llround(static_cast<double>(c) * g_msPerTick);
}

uint32_t RandomBelow(uint32_t n) {
  g_seed = g_seed * 134775813u + 1u;
  // The high 32 bits of seed * n fall in 0 to n-1, and are 0 when n is 0.
  return static_cast<uint32_t>((static_cast<uint64_t>(g_seed) * n) >> 32);
}

int64_t RandomRange(int64_t high, int64_t low) {
  if (high < low) std::swap(high, low);
  g_seed = static_cast<uint32_t>((g_counter ? g_counter : SteadyCounter)());
  // For the full 64-bit range the unsigned sum wraps to 0, which sends it to the two-draw branch,
  // where it is left unreduced.
  const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;
  uint64_t r;
  if (span != 0 && span <= 0xFFFFFFFFull) {
    r = RandomBelow(static_cast<uint32_t>(span));
  } else {
    r = (static_cast<uint64_t>(RandomBelow(0xFFFFFFFFu)) << 32) | RandomBelow(0xFFFFFFFFu);
    if (span) r %= span;
  }
  // The sum is done unsigned so that wrapping is defined before the cast back.
  return static_cast<int64_t>(static_cast<uint64_t>(low) + r);
}

}  // namespace stub
