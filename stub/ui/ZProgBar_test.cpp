/*
 * Checks the bar against a recording sink. Every sink call and every pump call is appended to the
 * shared log g_log, which each test empties first. The whole log is compared with one expected
 * string after the bar's scope closes, so the destructor's final reset is included.
 */
#include "ZProgBar.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace stub {

namespace {

std::ostringstream g_log;

void Sink(void* context, int kind, int64_t count, int64_t position, int step,
          const std::string& text) {
  // The context carries the sink's name, so the log shows which sink got an event; kind prints as
  // 0 for a reset and 1 for a step.
  g_log << static_cast<const char*>(context) << "(" << kind << "," << count << "," << position
        << "," << step << ",'" << text << "') ";
}
void Pump() { g_log << "pump "; }

TProgress SinkNamed(const char* name) {
  TProgress p;
  p.fn = Sink;
  p.context = const_cast<char*>(name);
  return p;
}

TEST(TProgBar, EventsReachTheSinkInOrderWithPumpingAround) {
  g_log.str("");
  {
    TProgBar bar(SinkNamed("sink"), Pump);
    bar.Start(1, 11);
    bar.ShowFileName("setup.exe");
    bar.Step("");
    bar.Step("chunk 2");
  }
  // ShowFileName contributes only the lone "pump": one pump call and no sink call.
  EXPECT_EQ(
      "pump sink(0,11,1,1,'') pump "
      "pump "
      "pump sink(1,0,0,0,'') pump "
      "pump sink(1,0,0,0,'chunk 2') pump "
      "pump sink(0,0,0,1,'') pump ",
      g_log.str());
}

// A transfer that only knows the plain callback drives the bar the same way.
TEST(TProgBar, TheCallbackOfATransfer) {
  g_log.str("");
  {
    TProgBar bar(SinkNamed("bar"), Pump);
    const TProgress transfer = bar.Callback();
    transfer.Reset(11, 1, 7);  // the bar's step size is always 1
    transfer.Name("setup.exe");
    transfer.Step("chunk");
  }
  EXPECT_EQ(
      "pump bar(0,11,1,1,'') pump "
      "pump "
      "pump bar(1,0,0,0,'chunk') pump "
      "pump bar(0,0,0,1,'') pump ",
      g_log.str());
}

TEST(TProgBar, LargeCountsPassUnchangedAndNullSinkIsHarmless) {
  g_log.str("");
  {
    TProgBar bar(SinkNamed("sink"), nullptr);
    bar.Start(0, int64_t(1) << 40);
  }
  // 2^40 = 1099511627776 passes through unchanged; with a null pump, no "pump" entries appear.
  EXPECT_EQ("sink(0,1099511627776,0,1,'') sink(0,0,0,1,'') ", g_log.str());
  TProgBar quiet(TProgress(), nullptr);
  quiet.Start(1, 2);
  quiet.Step("x");
  TProgress none;
  none.Reset(1, 2, 3);  // a callback without a function does nothing
}

}  // namespace

}  // namespace stub
