#include "TestMode.h"

#include <gtest/gtest.h>

#include "Clock.h"

namespace stub {

namespace {

TestModeValues g_values;
int g_reads = 0;
uint32_t g_now = 0;

TestModeValues Reader() {
  ++g_reads;
  return g_values;
}
uint32_t Tick() { return g_now; }

SDateTime Today() {
  SDateTime d;
  d.Year = 2026;
  d.Month = 12;
  d.Day = 16;
  d.Hour = 14;
  return d;
}

class TestModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetNowSource(Today);
    g_values = TestModeValues{"1", "16-DEC-2026", "\\\\server\\updates"};
    g_reads = 0;
    g_now = 100000;
  }
  void TearDown() override { SetNowSource(nullptr); }

  TTestMode mode{Reader, Tick};
};

TEST_F(TestModeTest, OnOnlyForOneOnTheDayWritten) {
  const struct {
    const char* mode;
    const char* date;
    bool on;
  } cases[] = {
      {"1", "16-DEC-2026", true},  {"1", "15-DEC-2026", false}, {"1", "16-dec-2026", false},
      {"1", "16.12.2026", false},  {"0", "16-DEC-2026", false}, {"yes", "16-DEC-2026", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    g_values.mode = c.mode;
    g_values.date = c.date;
    EXPECT_EQ(mode.Refresh(true), c.on) << c.mode << " " << c.date;
    EXPECT_EQ(mode.On(), c.on);
  }
  EXPECT_EQ(mode.URL(), "\\\\server\\updates");
}

TEST_F(TestModeTest, UnforcedCallsReadOnlyAfterThirtyQuietSeconds) {
  EXPECT_TRUE(mode.Refresh(true));
  EXPECT_EQ(g_reads, 1);
  g_values.mode = "0";
  // Calls every 20 seconds never re-read: each one restarts the quiet time.
  for (int i = 0; i < 5; ++i) {
    g_now += 20000;
    EXPECT_TRUE(mode.Refresh(false));
  }
  EXPECT_EQ(g_reads, 1);
  g_now += 30000;  // exactly 30 s: not yet
  EXPECT_TRUE(mode.Refresh(false));
  g_now += 30001;
  EXPECT_FALSE(mode.Refresh(false));
  EXPECT_EQ(g_reads, 2);
  EXPECT_FALSE(mode.Refresh(true));  // forced always reads
  EXPECT_EQ(g_reads, 3);
}

// Off until the first refresh; each object keeps its own state.
TEST_F(TestModeTest, OffUntilRefreshedAndKeptPerObject) {
  EXPECT_FALSE(mode.On());
  EXPECT_EQ(mode.URL(), "");
  EXPECT_TRUE(mode.Refresh(true));
  TTestMode other{Reader, Tick};
  EXPECT_FALSE(other.On());
  g_values.mode = "0";
  EXPECT_FALSE(other.Refresh(true));
  EXPECT_TRUE(mode.On());
  EXPECT_EQ(mode.URL(), "\\\\server\\updates");
}

TEST_F(TestModeTest, TickWrapAround) {
  // The sum wraps with the tick count: 256 ms after the wrap is 4.3 s after
  // the last call, too soon; 28,672 ms after it is 32.8 s, a re-read.
  g_now = 0xFFFFF000u;
  mode.Refresh(true);
  g_now = 0x00000100u;
  mode.Refresh(false);
  EXPECT_EQ(g_reads, 1);
  g_now = 0xFFFFF000u;
  mode.Refresh(true);
  g_now = 0x00007000u;
  mode.Refresh(false);
  EXPECT_EQ(g_reads, 3);
}

}  // namespace

}  // namespace stub
