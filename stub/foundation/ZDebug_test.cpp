/*
 * Checks the trace stream through a capturing sink, along with the pure log helpers: line-break
 * normalising, line layout, the path rule and state reset. The fixture attaches the sink before
 * each stream test and detaches it after, so text from one test never reaches the next. The tests
 * without the fixture set or reset the shared state themselves.
 */
#include "ZDebug.h"
#include "Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stub {

using std::string;

namespace {
// The deliveries are kept in a global because a TraceSink is a plain function pointer and cannot
// capture anything.
std::vector<string> deliveries;
void Capture(const char* text, size_t length) { deliveries.emplace_back(text, length); }

struct ZDebugStream : ::testing::Test {
  void SetUp() override {
    deliveries.clear();
    // Attaching also throws away text left pending by earlier code.
    TraceOut.Attach(Capture);
  }
  void TearDown() override { TraceOut.Attach(nullptr); }
};
}  // namespace

TEST_F(ZDebugStream, LongLineArrivesInBufferSizedPieces) {
  TraceOut << string(300, 'x');
  WriteLine();
  // 300 characters plus the LF make 301, delivered as 128, 128 and 45.
  ASSERT_EQ(3u, deliveries.size());
  EXPECT_EQ(string(128, 'x'), deliveries[0]);
  EXPECT_EQ(string(128, 'x'), deliveries[1]);
  EXPECT_EQ(string(44, 'x') + "\n", deliveries[2]);
}

TEST_F(ZDebugStream, DeliveryMoments) {
  TraceOut << "abc";
  EXPECT_TRUE(deliveries.empty());  // no line end, buffer not full
  EXPECT_EQ(3u, TraceOut.Pending());
  WriteLine();
  WriteLine();  // an empty line is one LF
  ASSERT_EQ(2u, deliveries.size());
  EXPECT_EQ("abc\n", deliveries[0]);
  EXPECT_EQ("\n", deliveries[1]);
  // Exactly a full buffer goes at once; the line end then travels alone.
  TraceOut << string(128, 'y');
  EXPECT_EQ(3u, deliveries.size());
  WriteLine();
  EXPECT_EQ("\n", deliveries.back());
  // Attaching empties the buffer without delivering it.
  TraceOut << "lost";
  TraceOut.Attach(Capture);
  WriteLine();
  EXPECT_EQ("\n", deliveries.back());
}

TEST_F(ZDebugStream, ValueFormats) {
  // The null char pointer writes nothing. The std::string overload keeps the embedded NUL because
  // it uses size rather than strlen.
  TraceOut << 1234 << " " << true << " " << false << " " << -5 << " " << 'c' << " "
           << static_cast<long long>(INT64_MIN) << " " << 4294967295u << " "
           << static_cast<unsigned long long>(UINT64_MAX) << " " << 0 << " "
           << static_cast<const char*>(nullptr) << string("s\0t", 3);
  WriteLine();
  ASSERT_EQ(1u, deliveries.size());
  EXPECT_EQ(string("1234 TRUE FALSE -5 c -9223372036854775808 4294967295 18446744073709551615 0 ") +
                string("s\0t", 3) + "\n",
            deliveries[0]);
}

TEST(ZDebug, WithoutSinkTextIsDropped) {
  TraceOut.Attach(nullptr);
  TraceOut << string(1000, 'z');
  WriteLine();
  // The buffer is still emptied when no sink is attached.
  EXPECT_EQ(0u, TraceOut.Pending());
}

TEST(ZDebug, LineBreaksForTheFile) {
  struct Case {
    string in, out;
  } cases[] = {
      {"a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd"},
      {"\n", "\r\n"},
      {"\r\n\r\n", "\r\n\r\n"},
      {"\n\r", "\r\n\r\n"},
      {"\r\r", "\r\n\r\n"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, NormalizeLineBreaks(c.in)) << c.in;
}

TEST(ZDebug, LogLineLayout) {
  SDateTime t;
  t.Year = 2026, t.Month = 3, t.Day = 7, t.Hour = 9, t.Minute = 5, t.Second = 4;
  struct Case {
    unsigned long tid;
    string marker, expected;
  } cases[] = {
      {123, "   ", "07/03/26 09:05:04   123   msg\r\n"},
      {123456, " X ", "07/03/26 09:05:04 123456 X msg\r\n"},
      {12345, "", "07/03/26 09:05:04 12345msg\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, LogLineText(t, '/', ':', c.tid, c.marker, "msg"));
  // The date and time separators come from the arguments, not from the locale.
  EXPECT_EQ("07.03.26 09-05-04     1   x\r\n", LogLineText(t, '.', '-', 1, "   ", "x"));
}

TEST(ZDebug, LogFilePathRule) {
  struct Case {
    string exe, log;
  } cases[] = {
      {"C:\\p\\agent.exe", "C:\\p\\X_agent.log"},
      {"C:\\p\\X_agent.exe", "C:\\p\\X_agent.log"},
      {"C:\\p\\x_agent.exe", "C:\\p\\X_x_agent.log"},  // case-sensitive
      {"C:\\p q\\a.b.exe", "C:\\p q\\X_a.b.log"},
      {"C:\\p\\noext", "C:\\p\\X_noext.log"},
      {"agent.exe", "X_agent.log"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.log, LogFilePathFor(c.exe)) << c.exe;
}

TEST(ZDebug, LogStateStartsAndResets) {
  ResetLog();
  EXPECT_FALSE(LogEnabled());
  EXPECT_EQ("   ", LogMarker());
  EXPECT_EQ("", LogFilePath());
  SetLogEnabled(true);
  SetLogMarker(" X ");
  EXPECT_EQ("C:\\a\\X_b.log", LogFilePathOnce("C:\\a\\b.exe"));
  // The path is already set, so this second executable path is ignored.
  EXPECT_EQ("C:\\a\\X_b.log", LogFilePathOnce("C:\\other\\c.exe"));  // kept
  EXPECT_TRUE(LogEnabled());
  EXPECT_EQ(" X ", LogMarker());
  ResetLog();
  EXPECT_FALSE(LogEnabled());
  EXPECT_EQ("   ", LogMarker());
  EXPECT_EQ("", LogFilePath());
}

}  // namespace stub
