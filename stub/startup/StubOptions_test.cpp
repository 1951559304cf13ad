// The command line read once into the options the run hands down.
#include <gtest/gtest.h>

#include "StubOptions.h"

namespace stub {

namespace {

TEST(StubOptions, OptionsReadOnceFromTheCommandLine) {
  const std::string exe = "C:\\Dl\\setup.exe";
  const struct {
    const char* line;
    const char* arguments;
    bool hide;
    const char* spanDiskFile;
    int64_t sleepTicks;
  } cases[] = {
      {"\"C:\\Dl\\setup.exe\"", "", false, "", -1},
      {"\"C:\\Dl\\setup.exe\" /HIDE /Quiet", "/HIDE /Quiet", true, "", -1},
      // A level-2 start of a disk set: the first part quoted, its blanks kept.
      {"\"C:\\Dl\\setup.exe\" /SpanCdLvl=2 /SpanDiskFName1=\"E:\\my set\\setup.exe.001\" "
       "/OriginExe=\"E:\\my set\\setup.exe\"",
       "/SpanCdLvl=2 /SpanDiskFName1=\"E:\\my set\\setup.exe.001\" "
       "/OriginExe=\"E:\\my set\\setup.exe\"",
       false, "E:\\my set\\setup.exe.001", -1},
      {"setup.exe /SleepX=30", "/SleepX=30", false, "", 30},
      {"setup.exe /SleepX=soon /hide", "/SleepX=soon /hide", true, "", -1},
  };
  for (const auto& c : cases) {
    const TStubOptions o = StubOptionsOf(c.line, exe);
    EXPECT_EQ(o.exePath, exe);
    EXPECT_EQ(o.commandLine, c.line);
    EXPECT_EQ(o.arguments, c.arguments) << c.line;
    EXPECT_EQ(o.hide, c.hide) << c.line;
    EXPECT_EQ(o.spanDiskFile, c.spanDiskFile) << c.line;
    EXPECT_EQ(o.sleepTicks, c.sleepTicks) << c.line;
  }
}

}  // namespace

}  // namespace stub
