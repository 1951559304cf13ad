/*
 * Drives RunAgentCommand against in-memory settings files and a fresh runtime. It checks that
 * reads and writes go through the .original and .info files, that the transient setters keep only
 * the low byte, and that the update-cycle commands only set flags. Unknown command numbers and
 * missing targets must give 0 and change nothing.
 */
#include "AUCommands.h"

#include <gtest/gtest.h>

namespace stub {

namespace {

class AUCommandsTest : public ::testing::Test {
 protected:
  // TimerCount starts below 1 so FlagsForTheNextTick can see AU_PerformUpdateCycle raise it.
  AUCommandsTest() { agent.tick.TimerCount = -5; }

  MemoryIniStore store;
  TAgentRuntime agent;
  TransientSettings& transients = agent.transients;
  AUState& state = agent.state;
  int64_t& countdown = agent.tick.StopCountdown;
  int64_t& timerCount = agent.tick.TimerCount;
  bool& justInfo = agent.justDownloadInfo;
  AgentSettings settings{"C:\\\\App\\\\", "app.setup.info", "app.original", store, transients};
  AUCommandTargets targets() {
    AUCommandTargets t;
    t.settings = &settings;
    t.agent = &agent;
    return t;
  }
  int32_t Run(int32_t command, int32_t value) { return RunAgentCommand(command, value, targets()); }
  std::string Original(const char* key) {
    // Reads the raw text under OriginalSetup, so a test sees exactly what a setter wrote, not a
    // parsed value.
    return store.Raw(settings.OriginalFilePath(), "OriginalSetup", key);
  }
};

TEST_F(AUCommandsTest, SettingsReadAndWrittenThroughTheFiles) {
  store.WriteString(settings.OriginalFilePath(), "OriginalSetup", "VersionOriginal", "17");
  store.WriteString(settings.InfoFilePath(), "NewSetup", "VersionNew", "18");
  EXPECT_EQ(Run(AU_GetVersionOriginal, 0), 17);
  EXPECT_EQ(Run(AU_GetVersionNew, 0), 18);

  const struct {
    int32_t set, get;
    const char* key;
  } pairs[] = {
      {AU_SetProbeSecondsInterval, AU_GetProbeSecondsInterval, "ProbeSecondsInterval"},
      {AU_SetReAskSecondsInterval, AU_GetReAskSecondsInterval, "ReAskSecondsInterval"},
      {AU_SetProbeSecondsLast, AU_GetProbeSecondsLast, "ProbeSecondsLast"},
      {AU_SetReAskSecondsLast, AU_GetReAskSecondsLast, "ReAskSecondsLast"},
  };
  for (const auto& p : pairs) {
    EXPECT_EQ(Run(p.set, -1), 0) << p.key;
    // The 32-bit -1 reaches the 64-bit setting as -1, not as 4294967295.
    EXPECT_EQ(Original(p.key), "-1") << p.key;  // sign-extended
    EXPECT_EQ(Run(p.get, 0), -1) << p.key;
  }
  EXPECT_EQ(settings.ProbeSecondsInterval(), -1);  // automatic checks off
  // Setting ProbeSecondsLast also writes a readable copy; -1 seconds shows as one second before
  // 30-DEC-1899 00:00:00.
  EXPECT_EQ(Original("__ProbeSecondsLast"), "29-DEC-1899 23:59:59");  // readable copy

  // A present-day time does not fit in 32 bits: it reads back negative.
  store.WriteString(settings.OriginalFilePath(), "OriginalSetup", "ProbeSecondsLast", "3900000000");
  // 3900000000 exceeds 2147483647, so its low 32 bits read as 3900000000 - 4294967296 =
  // -394967296.
  EXPECT_EQ(Run(AU_GetProbeSecondsLast, 0), (int32_t)(uint32_t)3900000000u);
  EXPECT_LT(Run(AU_GetProbeSecondsLast, 0), 0);
}

TEST_F(AUCommandsTest, TransientSettingsTakeTheLowByte) {
  for (int32_t c = AU_SetAskBeforeCheck; c <= AU_SetRestartProcess; ++c)
    EXPECT_EQ(Run(c, 0x100 + c), 0);
  EXPECT_EQ(transients.ListText(), "|20|21|22|23|24|25|255|255|");
  Run(AU_SetBackgroundUpdate, 255);
  // This checks the slot by name: 23 - 20 = 3 must be TransientSettings::BackgroundUpdate.
  EXPECT_EQ(transients.value[TransientSettings::BackgroundUpdate], 255);
}

TEST_F(AUCommandsTest, FlagsForTheNextTick) {
  Run(AU_SetStopCountdown, 3);
  EXPECT_EQ(countdown, 3);
  Run(AU_PerformUpdateCycle, 1);
  EXPECT_TRUE(state.ForcedCheck);
  EXPECT_EQ(state.ManualCheck, 0);
  EXPECT_EQ(timerCount, 1);  // raised to at least 1
  timerCount = 40;
  Run(AU_PerformUpdateCycle, 2);
  EXPECT_EQ(state.ManualCheck, 2);
  // A count already above 1 is left as it is.
  EXPECT_EQ(timerCount, 40);
  Run(AU_JustDownloadInfoFile, 0);
  EXPECT_TRUE(justInfo);
}

TEST_F(AUCommandsTest, StatusAndUnknownCommands) {
  agent.tick.Status = 3;
  EXPECT_EQ(Run(AU_GetStatus, 0), 3);
  std::string before = transients.ListText();
  for (int32_t c : {0, 1, 6, 16, 19, 26, 33, 99, -1}) EXPECT_EQ(Run(c, 12345), 0) << c;
  EXPECT_EQ(transients.ListText(), before);
  // StopCountdown still holds its starting -1, because no unknown command wrote it.
  EXPECT_EQ(countdown, -1);
  EXPECT_FALSE(state.ForcedCheck);
  // No targets at all: still 0 and nothing touched.
  EXPECT_EQ(RunAgentCommand(AU_GetVersionNew, 0, AUCommandTargets()), 0);
}

}  // namespace

}  // namespace stub
