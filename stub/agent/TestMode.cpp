#include "TestMode.h"

#include "Clock.h"

namespace stub {

namespace {

#ifdef _WIN32
TestModeReader const kDefaultReader = ReadTestModeRegistry;
#else
// Without a registry there is no test mode.
TestModeValues NoValues() { return TestModeValues(); }
TestModeReader const kDefaultReader = NoValues;
#endif

uint32_t SystemTick() { return (uint32_t)PerfMilliseconds(); }

}  // namespace

TTestMode::TTestMode(TestModeReader reader, TickSource tick)
    : reader_(reader ? reader : kDefaultReader), tick_(tick ? tick : SystemTick) {}

bool TTestMode::Refresh(bool forced) {
  const uint32_t t = tick_();
  // Unsigned arithmetic, as the tick count wraps after 49.7 days.
  if (forced || t > (uint32_t)(lastRequest_ + 30000)) {
    const TestModeValues v = reader_();
    on_ = v.mode == "1" && v.date == DateText(NowLocal());
    url_ = v.url;
  }
  lastRequest_ = t;
  return on_;
}

}  // namespace stub
