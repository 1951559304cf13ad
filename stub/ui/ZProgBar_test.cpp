#include "ZProgBar.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

std::ostringstream g_log;

void Sink(int kind, int reserved, int64_t count, int64_t position, int step,
          const std::string& text) {
  g_log << "sink(" << kind << "," << reserved << "," << count << "," << position << ","
        << step << ",'" << text << "') ";
}
void Pump() { g_log << "pump "; }

TEST(TProgBar, EventsReachTheSinkInOrderWithPumpingAround) {
  g_log.str("");
  {
    TProgBar bar(Sink, Pump);
    bar.Start(1, 11);
    bar.ShowFileName("setup.exe");
    bar.Step("");
    bar.Step("chunk 2");
  }
  EXPECT_EQ(
      "pump sink(0,0,11,1,1,'') pump "
      "pump "
      "pump sink(1,0,0,0,0,'') pump "
      "pump sink(1,0,0,0,0,'chunk 2') pump "
      "pump sink(0,0,0,0,1,'') pump ",
      g_log.str());
}

TEST(TProgBar, LargeCountsPassUnchangedAndNullSinkIsHarmless) {
  g_log.str("");
  {
    TProgBar bar(Sink, nullptr);
    bar.Start(0, int64_t(1) << 40);
  }
  EXPECT_EQ("sink(0,0,1099511627776,0,1,'') sink(0,0,0,0,1,'') ", g_log.str());
  TProgBar quiet(nullptr, nullptr);
  quiet.Start(1, 2);
  quiet.Step("x");
}

}  // namespace
