/*
 * Reads the three test-mode values from the per-user key in the 64-bit registry view. A missing
 * TestMode reads as "0" and the other two read as empty, so a missing key means off.
 */
#include "TestMode.h"

#include "Registry_win.h"

namespace stub {

namespace {
const char kKey[] = "HKEY_CURRENT_USER\\Software\\Morvath\\Zorvan\\AutoUpdate";
}

TestModeValues ReadTestModeRegistry() {
  TestModeValues v;
  v.mode = RegReadValue(kKey, "TestMode", "0", Registry64View);
  v.date = RegReadValue(kKey, "TestModeDate", "", Registry64View);
  v.url = RegReadValue(kKey, "TestModeURL", "", Registry64View);
  return v;
}

}  // namespace stub
