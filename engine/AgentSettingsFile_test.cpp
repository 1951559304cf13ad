#include "AgentSettingsFile.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(AgentSettingsFile, SetsAValueWhereTheProfileFunctionsLookForIt) {
  const struct {
    const char* text;
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      // The first line of the key is replaced, case and blanks around ignored.
      {"[A]\r\nk=1\r\nK=2\r\n", "a", "K", "[A]\r\nK=9\r\nK=2\r\n"},
      {"[ A ]\r\n  k  = 1\r\n", "A", "k", "[ A ]\r\nk=9\r\n"},
      // Only the first section of a name counts.
      {"[A]\r\nx=1\r\n[B]\r\n[A]\r\nk=1\r\n", "A", "k", "[A]\r\nx=1\r\nk=9\r\n[B]\r\n[A]\r\nk=1\r\n"},
      // Added after the section's last line, before the blank lines that part it.
      {"[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "k", "[A]\r\nx=1\r\nk=9\r\n\r\n[B]\r\ny=2\r\n"},
      {"[A]\r\nx=1", "A", "k", "[A]\r\nx=1\r\nk=9\r\n"},
      // A key commented out is not the key.
      {"[A]\r\n;k=1\r\n", "A", "k", "[A]\r\n;k=1\r\nk=9\r\n"},
      // A missing section is added at the end.
      {"[A]\r\nx=1", "B", "k", "[A]\r\nx=1\r\n[B]\r\nk=9\r\n"},
      {"", "B", "k", "[B]\r\nk=9\r\n"},
      // LF-only files keep their other lines as they are.
      {"[A]\nx=1\n", "A", "x", "[A]\nx=9\n"},
  };
  for (const auto& c : cases) {
    std::string out = WithIniValue(c.text, c.section, c.key, "9");
    EXPECT_EQ(out, c.expected) << c.text;
    std::string v;
    EXPECT_TRUE(IniValue(out, c.section, c.key, v)) << c.text;
    EXPECT_EQ(v, "9") << c.text;
  }
}

// The release's file as the package carries it: texts in code page 1251.
const char kRelease[] =
    "[OriginalSetup]\r\n"
    "VersionOriginal=2\r\n"
    "ProbeSecondsInterval=86400\r\n"
    "ProgramName=\xCA\xEE\xEB\xFC\xE2\xE0\xF0\r\n"
    "\r\n"
    "[MsgBox]\r\n"
    "CharSet=204\r\n"
    "\r\n"
    "[AutoUpdate]\r\n"
    "s16=\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0 PROG_NAME\r\n";

TEST(AgentSettingsFile, AFirstInstallFillsInTheFolderAndShortcuts) {
  AgentInstallValues v{"C:\\Users\\u\\Programs\\\xCA", "C:\\Startup\\K.lnk", ""};
  std::string out = MergeAgentSettings(kRelease, nullptr, v);
  std::string value;
  ASSERT_TRUE(IniValue(out, "Directories", "TargetDir", value));
  EXPECT_EQ(value, v.targetDir);
  ASSERT_TRUE(IniValue(out, "UnInstall", "StartUpLink", value));
  EXPECT_EQ(value, v.startUpLink);
  ASSERT_TRUE(IniValue(out, "UnInstall", "CheckforNewUpdateLink", value));
  EXPECT_EQ(value, "");
  // The release's own lines reach the installed file byte for byte.
  EXPECT_EQ(out.compare(0, sizeof kRelease - 1, kRelease), 0) << out;
  EXPECT_FALSE(IniValue(out, "OriginalSetup", "ProbeSecondsLast", value));
}

TEST(AgentSettingsFile, AnUpdateKeepsTheAgentsRecordButTakesTheReleasesSettings) {
  const std::string earlier =
      "[OriginalSetup]\r\nVersionOriginal=1\r\nProbeSecondsInterval=5\r\n"
      "ProbeSecondsLast=3975000000\r\n__ProbeSecondsLast=05-MAR-2026 14:07:09\r\n"
      "ReAskSecondsLast=3974990000\r\n__ReAskSecondsLast=05-MAR-2026 11:20:29\r\nStamp=7\r\n"
      "[Directories]\r\nTargetDir=D:\\Old\r\n"
      "[AutoUpdate]\r\ns16=old text\r\n";
  std::string out = MergeAgentSettings(kRelease, &earlier, {"C:\\New", "", ""});
  const struct {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"OriginalSetup", "ProbeSecondsLast", "3975000000"},
      {"OriginalSetup", "__ProbeSecondsLast", "05-MAR-2026 14:07:09"},
      {"OriginalSetup", "ReAskSecondsLast", "3974990000"},
      {"OriginalSetup", "__ReAskSecondsLast", "05-MAR-2026 11:20:29"},
      {"OriginalSetup", "Stamp", "7"},
      {"OriginalSetup", "VersionOriginal", "2"},         // the release installed now
      {"OriginalSetup", "ProbeSecondsInterval", "86400"},  // the release's schedule
      {"Directories", "TargetDir", "C:\\New"},
      {"AutoUpdate", "s16", "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0 PROG_NAME"},
  };
  for (const auto& c : cases) {
    std::string value;
    EXPECT_TRUE(IniValue(out, c.section, c.key, value)) << c.key;
    EXPECT_EQ(value, c.expected) << c.key;
  }
}

}  // namespace
}  // namespace engine
