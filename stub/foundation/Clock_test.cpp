/*
 * Checks the date texts, the day counts and their round trip, and the injected clock and counter.
 * It also shows that RandomRange draws repeat for the same counter reading. Each test restores the
 * system sources with nullptr before it ends.
 */
#include "Clock.h"

#include <gtest/gtest.h>

#include <string>

namespace stub {

using std::string;

TEST(Clock, TextsAndDayCounts) {
  SDateTime d;
  d.Year = 2009, d.Month = 6, d.Day = 5, d.Hour = 14, d.Minute = 3, d.Second = 9;
  EXPECT_EQ("05-JUN-2009", DateText(d));
  EXPECT_EQ("05-JUN-2009 14:03:09", DateTimeText(d));
  EXPECT_EQ("05/06/09 14:03:09", ShortDateTimeText(d));
  EXPECT_EQ("05.06.09 14-03-09", ShortDateTimeText(d, '.', '-'));
  // The last entry, the day before the epoch, takes the negative-day path of both conversions.
  struct Day {
    int y, m, dd;
    double days;
  } days[] = {{1899, 12, 30, 0}, {1900, 1, 1, 2}, {2000, 1, 1, 36526}, {2009, 6, 5, 39969},
              {1899, 12, 29, -1}};
  for (const Day& x : days) {
    SDateTime t;
    t.Year = x.y, t.Month = x.m, t.Day = x.dd;
    EXPECT_DOUBLE_EQ(x.days, DateTimeToDays(t)) << x.y << "-" << x.m << "-" << x.dd;
    const SDateTime back = DaysToDateTime(x.days);
    EXPECT_EQ(x.y, back.Year);
    EXPECT_EQ(x.m, back.Month);
    EXPECT_EQ(x.dd, back.Day);
  }
  const SDateTime back = DaysToDateTime(DateTimeToDays(d));
  EXPECT_EQ(DateTimeText(d), DateTimeText(back));
}

namespace {
SDateTime FixedNow() {
  SDateTime d;
  d.Year = 2000, d.Month = 1, d.Day = 1, d.Hour = 12, d.Minute = 0, d.Second = 1;
  return d;
}
uint64_t counter_value = 0;
uint64_t FakeCounter() { return counter_value; }
uint64_t FakeFrequency() { return 3000; }
}  // namespace

TEST(Clock, InjectedClockAndCounter) {
  SetNowSource(FixedNow);
  // 1 January 2000 is day 36526, and 12:00:01 adds 43201 seconds.
  EXPECT_EQ(36526LL * 86400 + 12 * 3600 + 1, NowSeconds());
  EXPECT_EQ("01-JAN-2000", DateText(NowLocal()));
  SetNowSource(nullptr);
  EXPECT_GT(NowLocal().Year, 2000);

  SetCounterSource(FakeCounter, FakeFrequency);
  counter_value = 4500;  // 1.5 s
  EXPECT_EQ(1500, PerfMilliseconds());
  // 3001 / 3 = 1000.33 ms, which rounds to 1000.
  counter_value = 3001;  // 1000.33 ms, rounded
  EXPECT_EQ(1000, PerfMilliseconds());
  counter_value = 77;
  // Both calls reseed from the same counter reading, 77.
  const int64_t r1 = RandomRange(10, 20);  // arguments the wrong way round
  const int64_t r2 = RandomRange(20, 10);
  EXPECT_EQ(r1, r2);  // same counter, same seed, same draw
  EXPECT_GE(r1, 10);
  EXPECT_LE(r1, 20);
  // A span of 1 draws RandomBelow(1), which is always 0, so the result is low.
  EXPECT_EQ(5, RandomRange(5, 5));
  SetCounterSource(nullptr, nullptr);
  const int64_t a = PerfMilliseconds();
  EXPECT_GE(PerfMilliseconds(), a);
}

TEST(ClockRandom, RepeatableFromTheCounterAndInRange) {
  // RandomRange seeds the generator from the counter: the same reading gives
  // the same sequence after it.
  SetCounterSource(FakeCounter, FakeFrequency);
  uint32_t first[20];
  counter_value = 12345;
  // Called only to reseed the generator from the counter reading 12345.
  RandomRange(0, 0);
  for (uint32_t& v : first) v = RandomBelow(100);
  // Reseeding from the same reading makes the next 20 draws repeat the first ones.
  RandomRange(0, 0);
  bool seen[100] = {};
  for (uint32_t v : first) {
    EXPECT_EQ(v, RandomBelow(100));
    EXPECT_LT(v, 100u);
    seen[v] = true;
  }
  SetCounterSource(nullptr, nullptr);
  int distinct = 0;
  for (bool s : seen) distinct += s;
  EXPECT_GT(distinct, 5);  // not a constant
  // The multiply-high gives 0 for n = 0.
  EXPECT_EQ(0u, RandomBelow(0));
}

}  // namespace stub
