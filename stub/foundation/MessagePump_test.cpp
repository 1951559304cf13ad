#include "MessagePump.h"

#include <gtest/gtest.h>

#include "Clock.h"

namespace stub {

TEST(WaitStep, TenthClampedToOneAndTwentyFive) {
  const int table[][2] = {{250, 25}, {30, 3}, {0, 1}, {5, 1}, {10, 1}, {1000, 25}, {-5, 1}};
  for (const auto& c : table) EXPECT_EQ(c[1], WaitStep(c[0])) << c[0];
}

namespace {
uint64_t g_nowMs = 0;
uint64_t FakeCounter() { return g_nowMs; }
uint64_t FakeFrequency() { return 1000; }
}  // namespace

// Due on the first call, then again only once the interval has passed since
// the last due call, measured from that call, not from the first one.
TEST(TPumpThrottle, DueOncePerInterval) {
  SetCounterSource(FakeCounter, FakeFrequency);
  g_nowMs = 5000;
  TPumpThrottle throttle;
  const struct {
    int advanceMs;
    bool due;
  } steps[] = {
      {0, true},
      {0, false},
      {kPumpThrottleMs - 1, false},
      {1, true},
      {kPumpThrottleMs / 2, false},
      {kPumpThrottleMs, true},
      {3 * kPumpThrottleMs, true},
      {0, false},
  };
  int i = 0;
  for (const auto& s : steps) {
    g_nowMs += s.advanceMs;
    EXPECT_EQ(s.due, throttle.Due()) << "step " << i++;
  }
  // Another loop's throttle is due at once, whatever the first one did.
  TPumpThrottle other;
  EXPECT_TRUE(other.Due());
  SetCounterSource(nullptr, nullptr);
}

}  // namespace stub
