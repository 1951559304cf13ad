// Dates and times, the clock, the high-resolution counter and the random
// numbers drawn from it. Each source of the system can be replaced by a test
// (Set*Source; nullptr restores the system's).
#pragma once

#include <cstdint>
#include <string>

namespace stub {

struct SDateTime {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};
// Days since 30 December 1899, time of day as the fraction, and back.
double DateTimeToDays(const SDateTime& dt);
SDateTime DaysToDateTime(double days);
// "05-JUN-2009"
std::string DateText(const SDateTime& dt);
// "05-JUN-2009 14:03:09"
std::string DateTimeText(const SDateTime& dt);
// "dd/mm/yy HH:NN:SS" where "/" and ":" are the given locale separators.
std::string ShortDateTimeText(const SDateTime& dt, char dateSep = '/', char timeSep = ':');

// The local date and time.
typedef SDateTime (*NowFn)();
void SetNowSource(NowFn now);
SDateTime NowLocal();
// NowLocal as whole seconds since 30 December 1899 (the agent's "seconds
// time"), rounded to the nearest second.
int64_t NowSeconds();

// A high-resolution counter and its frequency per second (by default a
// monotonic system counter).
typedef uint64_t (*CounterFn)();
void SetCounterSource(CounterFn counter, CounterFn frequency);
// counter * 1000 / frequency, rounded.
int64_t PerfMilliseconds();

// The process-wide pseudo-random generator (32-bit linear congruential,
// seed' = seed * 134775813 + 1, result = seed' * n >> 32), seeded 0 at start
// and from the counter by RandomRange. Nothing relies on its sequence beyond
// the run.
// 0 .. n-1; 0 when n is 0.
uint32_t RandomBelow(uint32_t n);
// low .. high inclusive (the two are swapped when given the wrong way round);
// reseeds the generator from the low 32 bits of the counter first, so the
// same counter reading gives the same draw.
int64_t RandomRange(int64_t high, int64_t low);

}  // namespace stub
