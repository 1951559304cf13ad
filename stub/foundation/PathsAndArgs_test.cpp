/*
 * Table-driven checks of path, command-line and environment helpers. They cover trailing and
 * doubled backslashes, with and without a code-page hook that marks a lead byte, and file and
 * directory parts. They also cover cutting the program name from command lines, switch values and
 * their integer form, the once-read developer switch through a counting fake reader, and very long
 * or zero-byte input.
 */
#include "PathsAndArgs.h"

#include <gtest/gtest.h>

#include <string>

#include "Text.h"

namespace stub {

using std::string;

TEST(Paths, TrailingBackslashes) {
  struct Case {
    string path;
    bool add;
    string adjusted;
  } cases[] = {
      {"C:\\", false, "C:"},       {"C:\\", true, "C:\\"},     {"\\", false, "\\"},
      {"C:\\dir", true, "C:\\dir\\"}, {"C:\\dir\\\\", false, "C:\\dir\\"}, {"", true, "\\"},
      {"ab", false, "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.adjusted, AdjustTrailingBackslash(c.path, c.add)) << c.path;
  EXPECT_EQ("", StripTrailingBackslash("\\"));
  EXPECT_EQ("C:", StripTrailingBackslash("C:\\"));
  EXPECT_EQ("a", StripTrailingBackslash("a"));
  EXPECT_EQ("", StripTrailingBackslash(""));
}

namespace {
bool Lead81(unsigned char c) { return c == 0x81; }
}  // namespace

TEST(Paths, LeadBytesProtectTheirSecondByte) {
  // In a double-byte code page "\x81\\" is one character, not a backslash.
  SetCodePageHooks(nullptr, Lead81);
  EXPECT_EQ("C:\\a\x81\\", AdjustTrailingBackslash("C:\\a\x81\\", false));
  EXPECT_EQ("a\x81\\", StripTrailingBackslash("a\x81\\"));
  // The doubled pair follows the lead byte, so its first backslash is part of that character and
  // nothing is collapsed.
  EXPECT_EQ("C:\\a\x81\\\\b", CollapseBackslashes("C:\\a\x81\\\\b", false));
  SetCodePageHooks(nullptr, nullptr);
  EXPECT_EQ("C:\\a\x81", AdjustTrailingBackslash("C:\\a\x81\\", false));
}

TEST(Paths, CollapseBackslashes) {
  struct Case {
    string path;
    bool strip;
    string expected;
  } cases[] = {
      {"C:\\a\\\\\\b", false, "C:\\a\\b"},            // three in a row
      {"C:\\a\\\\b\\\\c", false, "C:\\a\\b\\c"},
      {"C:\\a\\\\", false, "C:\\a\\\\"},               // a pair ending the path stays
      {"C:\\a\\\\", true, "C:\\a\\"},
      {"\\\\server\\share", false, "\\\\server\\share"},  // network prefix kept
      {"C:\\\\a", false, "C:\\a"},
      {"ab", false, "ab"},
      {"\\\\", true, "\\"},
      {"C:\\a\\", true, "C:\\a"},
  };
  // "\\\\" is too short to collapse, so only the strip step shortens it.
  for (const Case& c : cases) EXPECT_EQ(c.expected, CollapseBackslashes(c.path, c.strip)) << c.path;
  EXPECT_EQ("stub.exe", FileNamePart("C:\\x y\\stub.exe"));
  EXPECT_EQ("b", FileNamePart("a/b"));
  EXPECT_EQ("C:\\x y", DirPart("C:\\x y\\stub.exe"));
  EXPECT_EQ("", DirPart("stub.exe"));
}

TEST(CommandLine, ArgumentsText) {
  struct Case {
    string cmd, expected;
  } cases[] = {
      {"\"C:\\My Dir\\stub.exe\" /a=1 /b", "/a=1 /b"},
      {"C:\\dir\\STUB.EXE /x", "/x"},
      {"stub.exe", ""},
      {"\"C:\\d\\stub.exe\"", ""},
      {"C:\\d\\stub.exe\" ", ""},  // a single character left over is dropped
      {"stub.exe  z", ""},         // so is a one-character argument
      {"other.exe /y", "other.exe /y"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, ArgumentsTextOf(c.cmd, "stub.exe", "C:\\d\\stub.exe")) << c.cmd;
  // With no file name given, only the full path is cut, leaving " /q" before trimming.
  EXPECT_EQ("/q", ArgumentsTextOf("C:\\d\\s.exe /q", "", "C:\\d\\s.exe"));
}

TEST(CommandLine, Switches) {
  // "/Last=" ends the text, so its value is "TRUE". "/Quiet" is followed by a blank, so its value
  // is "".
  const string args = "/DELAY=5 /Quiet /Name=\"a b\" /Last=";
  struct Case {
    string sw, value;
    bool has;
  } cases[] = {
      {"/DELAY=", "5", true},   {"/delay=", "5", true},   {"/Quiet", "", true},
      {"/Name=", "a b", true},  {"/Last=", "TRUE", true}, {"/Missing", "", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value, SwitchValueIn(args, c.sw)) << c.sw;
    EXPECT_EQ(c.has, HasSwitchIn(args, c.sw)) << c.sw;
  }
  EXPECT_EQ("TRUE", SwitchValueIn("/a /b", "/b"));
  EXPECT_EQ("x", SwitchValueIn("/a=x/b", "/a="));
  // Without a closing quote the value runs to the end of the text.
  EXPECT_EQ("q", SwitchValueIn("/a=\"q", "/a="));  // no closing quote
  EXPECT_EQ(5, SwitchIntIn(args, "/DELAY=", -1));
  EXPECT_EQ(-1, SwitchIntIn(args, "/Quiet", -1));
  EXPECT_EQ(-1, SwitchIntIn(args, "/Last=", -1));  // "TRUE" is no number
  EXPECT_EQ(-1, SwitchIntIn(args, "/Nope=", -1));
  EXPECT_EQ(-12, SwitchIntIn("/n=-12", "/n=", 0));
}

namespace {
const char* env_value = nullptr;
int env_reads = 0;
const char* FakeEnv(const char* name) {
  ++env_reads;
  return string(name) == "DVX" ? env_value : nullptr;
}
}  // namespace

TEST(Environment, DeveloperModeReadOnce) {
  struct Case {
    const char* value;
    bool on;
  } cases[] = {{"746", true}, {"7460", false}, {" 746", false}, {"", false}, {nullptr, false}};
  for (const Case& c : cases) {
    SetEnvReader(FakeEnv);
    env_value = c.value;
    env_reads = 0;
    EXPECT_EQ(c.on, DeveloperMode()) << (c.value ? c.value : "(unset)");
    // The value is swapped after the first read. A second read of the same answer with env_reads
    // still 1 proves the answer is kept.
    env_value = c.on ? "0" : "746";  // changes after the first read are not seen
    EXPECT_EQ(c.on, DeveloperMode());
    EXPECT_EQ(1, env_reads);
  }
  SetEnvReader(nullptr);
}

TEST(PathsAndArgs, HostileInputDoesNotCrash) {
  const string big(1 << 20, 'a');
  // A thousand leading backslashes shrink to two, the first character plus one collapsed
  // backslash, and the rest of the text is unchanged.
  EXPECT_EQ(big.size(), CollapseBackslashes(string(1000, '\\') + big, false).size() - 2);
  const string withNul("a\0b", 3);
  // The zero-byte text is found in itself at position 1 with nothing after it, so its value is
  // "TRUE".
  EXPECT_EQ("TRUE", SwitchValueIn(withNul, withNul));
}

}  // namespace stub
