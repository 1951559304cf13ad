#include "ReservedNames.h"

#include <gtest/gtest.h>

#include <string>

namespace stub {

TEST(ReservedNames, DevicesAndNamesTheSystemChanges) {
  const struct {
    const char* name;
    bool device, endsBlankOrDot;
  } cases[] = {
      // Every device, in any case, alone or with extensions.
      {"CON", true, false},          {"prn", true, false},        {"Aux", true, false},
      {"nul", true, false},          {"nul.txt", true, false},    {"NUL.tar.gz", true, false},
      {"COM0", true, false},         {"com5.log", true, false},   {"Com9", true, false},
      {"LPT0", true, false},         {"lpt9.log", true, false},   {"CONIN$", true, false},
      {"conout$.txt", true, false},  {"CLOCK$", true, false},     {"clock$.dat", true, false},
      // Blanks and control characters around the stem count for nothing.
      {"con .txt", true, false},     {" aux.dat", true, false},   {"Nul  .x", true, false},
      {"\tcom1", true, false},       {"con ", true, true},        {"aux.", true, true},
      // Near misses are ordinary names.
      {"console.exe", false, false}, {"co.m1", false, false},     {"auxiliary", false, false},
      {"COM10", false, false},       {"lpt", false, false},       {"COM", false, false},
      {"CONIN", false, false},       {"CLOCK", false, false},     {"nul_file.txt", false, false},
      {"a.con", false, false},       {"c on", false, false},      {"", false, false},
      {"\xC3\x87ON", false, false},
      // Names the file system would shorten.
      {"kolvar.exe.", false, true},  {"kolvar.exe ", false, true}, {"...", false, true},
      {" ", false, true},            {"a. b", false, false},
  };
  for (const auto& c : cases) {
    const std::string name = c.name;
    const std::wstring wide(name.begin(), name.end());
    EXPECT_EQ(c.device, IsDeviceName(name)) << name;
    EXPECT_EQ(c.device, IsDeviceName(wide)) << name;
    EXPECT_EQ(c.endsBlankOrDot, EndsInBlankOrDot(name)) << name;
    EXPECT_EQ(c.endsBlankOrDot, EndsInBlankOrDot(wide)) << name;
    EXPECT_EQ(c.device || c.endsBlankOrDot, IsReservedName(name)) << name;
    EXPECT_EQ(c.device || c.endsBlankOrDot, IsReservedName(wide)) << name;
  }
  // A wide character whose low byte spells a device letter is no device.
  EXPECT_FALSE(IsDeviceName(std::wstring(L"\u0143ON")));  // low byte 'C'
  EXPECT_FALSE(IsDeviceName(std::wstring(L"NU\u014C")));  // low byte 'L'
}

}  // namespace stub
