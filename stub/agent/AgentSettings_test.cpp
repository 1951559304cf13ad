/*
 * Tests AgentSettings over a MemoryIniStore. The fixture's helpers write raw values into the
 * information file or the .original file, and the tests then read them back through the accessors.
 * They check defaults, number parsing, the "1"-only switch rule, the precedence of the transient
 * settings, and the readable copies the time writers leave. Because the settings object keeps
 * references to the fixture's store and transients, a test can change either one and the next
 * accessor call sees it.
 */
#include "AgentSettings.h"

#include <gtest/gtest.h>

#include "Clock.h"

namespace stub {

namespace {

class AgentSettingsTest : public ::testing::Test {
 protected:
  MemoryIniStore store;
  TransientSettings transients;
  // Members are built in declaration order, so store and transients already exist when s takes
  // references to them.
  AgentSettings s{"C:\\App\\", "app.setup.info", "app.original", store, transients};

  void Info(const char* section, const char* key, const char* value) {
    store.WriteString(s.InfoFilePath(), section, key, value);
  }
  void Original(const char* section, const char* key, const char* value) {
    store.WriteString(s.OriginalFilePath(), section, key, value);
  }
};

TEST_F(AgentSettingsTest, PathsAreInTheAgentsFolder) {
  EXPECT_EQ(s.InfoFilePath(), "C:\\App\\app.setup.info");
  EXPECT_EQ(s.OriginalFilePath(), "C:\\App\\app.original");
}

TEST_F(AgentSettingsTest, DefaultsForAnEmptyStore) {
  EXPECT_EQ(s.ProbeSecondsInterval(), 0);
  EXPECT_EQ(s.VersionOriginal(), 0);
  EXPECT_EQ(s.BtnText(), "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|");
  EXPECT_EQ(s.ErrorCaption(), "Error");
  EXPECT_EQ(s.FontName(), "Tahoma");
  EXPECT_EQ(s.FontSize(), 8);
  EXPECT_EQ(s.AutoInformW(), 360);
  EXPECT_EQ(s.AutoInformH(), 360);
  EXPECT_EQ(s.MessageText(3), "File Download Aborted!");
  EXPECT_EQ(s.MessageText(32), "Downloading UPDATE File...");
  EXPECT_EQ(s.MessageText(11), "");
  EXPECT_FALSE(s.RequestConfirmationBeforeDownload());
}

TEST_F(AgentSettingsTest, NumbersThatDoNotParseGiveTheDefault) {
  Original("OriginalSetup", "VersionOriginal", "abc");
  Original("MsgBox", "FontSize", "12pt");
  Original("OriginalSetup", "ProbeSecondsInterval", "-1");
  Original("OriginalSetup", "ProbeSecondsLast", "3900000000");  // beyond 32 bits
  Info("NewSetup", "VersionNew", "4294967297");                  // 2^32 + 1: used as 32 bits
  Info("AutoInform", "AutoInformW", "");
  EXPECT_EQ(s.VersionOriginal(), 0);
  EXPECT_EQ(s.FontSize(), 8);
  // "-1" parses as a number, so it is kept rather than replaced by the default 0.
  EXPECT_EQ(s.ProbeSecondsInterval(), -1);
  EXPECT_EQ(s.ProbeSecondsLast(), 3900000000LL);
  // 4294967297 taken as 32 bits is 4294967297 - 2^32 = 1.
  EXPECT_EQ(s.VersionNew(), 1);
  EXPECT_EQ(s.AutoInformW(), 360);
}

TEST_F(AgentSettingsTest, SwitchesAreOnOnlyForOne) {
  const struct {
    const char* text;
    bool on;
  } cases[] = {{"1", true}, {"yes", false}, {"true", false}, {"01", false}, {" 1", false},
               {"0", false}};
  // Each round writes the same two keys again before reading them.
  for (const auto& c : cases) {
    Info("NewSetup", "RequestConfirmationBeforeDownload", c.text);
    Info("NewSetup", "RemoveStartUpShortcut", c.text);
    EXPECT_EQ(s.RequestConfirmationBeforeDownload(), c.on) << c.text;
    EXPECT_EQ(s.RemoveStartUpShortcut(), c.on) << c.text;
  }
}

TEST_F(AgentSettingsTest, TransientSettingComesBeforeTheFile) {
  Info("NewSetup", "BackgroundUpdate", "1");
  Info("NewSetup", "RestartProcess", "0");
  EXPECT_TRUE(s.BackgroundUpdate());  // 255: the file decides
  // No new AgentSettings is needed: s holds a reference to these transients.
  transients.value[TransientSettings::BackgroundUpdate] = 0;
  transients.value[TransientSettings::RestartProcess] = 1;
  EXPECT_FALSE(s.BackgroundUpdate());
  EXPECT_TRUE(s.RestartProcess());
  transients.value[TransientSettings::BackgroundUpdate] = 7;  // neither 1 nor 255: off
  EXPECT_FALSE(s.BackgroundUpdate());
}

TEST(TransientSettingsList, ApplyAndText) {
  TransientSettings t;
  EXPECT_EQ(t.ListText(), "|255|255|255|255|255|255|255|255|");
  t.value[1] = 1;
  // Item 0 gives 1. Item 1, "x", is not a number, so it keeps the 1 set above. Item 2 gives 0, and
  // the rest stay 255.
  t.Apply("|1|x|0|");
  EXPECT_EQ(t.ListText(), "|1|1|0|255|255|255|255|255|");
  // 256 keeps its low byte, 0, and -1 keeps 255. Empty items change nothing, the eighth item sets
  // 9, and the ninth item, "extra", has no setting.
  t.Apply("|256|-1||||||9|extra|");  // stored as one byte
  EXPECT_EQ(t.ListText(), "|0|255|0|255|255|255|255|9|");
  // No item here is a number, so every setting stays as it was.
  t.Apply("not a list");
  EXPECT_EQ(t.ListText(), "|0|255|0|255|255|255|255|9|");
  TransientSettings round;
  round.Apply(t.ListText());
  EXPECT_EQ(round.ListText(), t.ListText());
}

TEST_F(AgentSettingsTest, TimeWritersKeepAReadableCopy) {
  SDateTime when;
  when.Year = 2004;
  when.Month = 3;
  when.Day = 5;
  when.Hour = 14;
  when.Minute = 7;
  when.Second = 9;
  // Days times 86400, plus 0.5, rounds to the nearest whole second.
  int64_t seconds = (int64_t)(DateTimeToDays(when) * 86400.0 + 0.5);
  s.SetProbeSecondsLast(seconds);
  // Sixty seconds later shows as 14:08:09 in the readable copy.
  s.SetReAskSecondsLast(seconds + 60);
  EXPECT_EQ(s.ProbeSecondsLast(), seconds);
  EXPECT_EQ(store.Raw(s.OriginalFilePath(), "OriginalSetup", "__ProbeSecondsLast"),
            "05-MAR-2004 14:07:09");
  EXPECT_EQ(store.Raw(s.OriginalFilePath(), "OriginalSetup", "__ReAskSecondsLast"),
            "05-MAR-2004 14:08:09");
  s.SetVersionOriginal(7);
  s.SetStamp(-3);
  s.SetProbeSecondsInterval(86400);
  EXPECT_EQ(s.VersionOriginal(), 7);
  EXPECT_EQ(s.Stamp(), -3);
  EXPECT_EQ(s.ProbeSecondsInterval(), 86400);
  // Writes go to the .original file only.
  EXPECT_EQ(store.Raw(s.InfoFilePath(), "OriginalSetup", "Stamp"), "");
}

}  // namespace

}  // namespace stub
