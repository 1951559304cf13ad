#include "TestMode.h"

#include "Utils.h"

namespace {

#ifndef _WIN32
// Without a registry there is no test mode.
TestModeValues NoValues() { return TestModeValues(); }
#endif

#ifdef _WIN32
TestModeReader const kDefaultReader = ReadTestModeRegistry;
#else
TestModeReader const kDefaultReader = NoValues;
#endif

TestModeReader g_reader = kDefaultReader;
TickSource g_tick = nullptr;
bool g_on = false;
std::string g_url;
uint32_t g_lastRequest = 0;

uint32_t Tick() {
  if (g_tick) return g_tick();
  return (uint32_t)PerfMilliseconds();
}

}  // namespace

bool TestModeRefresh(bool forced) {
  uint32_t t = Tick();
  // Unsigned arithmetic, as the tick count wraps after 49.7 days.
  if (forced || t > (uint32_t)(g_lastRequest + 30000)) {
    TestModeValues v = g_reader();
    g_on = v.mode == "1" && v.date == DateText(NowLocal());
    g_url = v.url;
  }
  g_lastRequest = t;
  return g_on;
}

bool TestModeOn() { return g_on; }
std::string TestModeURL() { return g_url; }

void SetTestModeSources(TestModeReader reader, TickSource tick) {
  g_reader = reader ? reader : kDefaultReader;
  g_tick = tick;
}

void ResetTestMode() {
  g_on = false;
  g_url.clear();
  g_lastRequest = 0;
  SetTestModeSources(nullptr, nullptr);
}
