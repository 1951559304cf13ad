// Run-mode rules, class names and forwarded requests of the program body,
// and the layout / progress / closing rules of the main window.
#include <gtest/gtest.h>

#include "StubStart.h"
#include "StubWin.h"

namespace stub {

namespace {

TEST(StubStart, ModeTable) {
  struct Case {
    bool agent;
    bool spanCd;
    const char* exe;
    const char* agentName;
    const char* args;
    StubMode mode;
  } cases[] = {
      {false, false, "C:\\dl\\setup.exe", "", "", StubMode::SetupRun},
      {false, true, "C:\\dl\\setup.exe", "", "", StubMode::SpanStarter},
      {false, true, "C:\\dl\\setup.exe", "", "/SpanCdLvl=1", StubMode::SpanStarter},
      {false, true, "C:\\tmp\\setup.exe", "", "/SpanCdLvl=2", StubMode::SetupRun},
      {false, true, "C:\\dl\\setup.exe", "", "/SpanCdLvl=x", StubMode::SpanStarter},
      // Agent names compare trimmed and ignoring case; the package's own
      // agent name may carry blanks.
      {true, false, "C:\\App\\AGENT.EXE", " agent.exe ", "", StubMode::PlainAgent},
      {true, false, "C:\\App\\X_agent.exe", "agent.exe", "/SleepX=3", StubMode::TransientAgent},
      {true, false, "C:\\App\\x_Agent.exe", " agent.exe", "", StubMode::TransientAgent},
      // An agent package under another name runs like a setup run, even with
      // the span option.
      {true, true, "C:\\App\\copy.exe", "agent.exe", "", StubMode::SetupRun},
      {true, false, "C:\\App\\Y_agent.exe", "agent.exe", "", StubMode::SetupRun},
      // A setup package is never an agent, whatever its file name.
      {false, false, "C:\\App\\agent.exe", "agent.exe", "", StubMode::SetupRun},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseStubMode(c.agent, c.spanCd, c.exe, c.agentName, c.args), c.mode)
        << c.exe << " " << c.args;
  EXPECT_TRUE(IsSpanLevel2("/hide /SpanCdLvl=2"));
  EXPECT_FALSE(IsSpanLevel2(""));
}

TEST(StubStart, ClassNamesAndPaths) {
  EXPECT_STREQ(kInitialClassName, "ZorvanStub");
  EXPECT_EQ(MainWindowClassName(false, "C:\\dl\\setup.exe"), "C:\\dl\\setup.exe");
  EXPECT_EQ(MainWindowClassName(true, "C:\\App\\X_agent.exe"), ".AutoUpdate.X_agent");
  EXPECT_EQ(MainWindowClassName(true, "C:\\App\\agent.v2.exe"), ".AutoUpdate.agent.v2");
  EXPECT_EQ(TransientAgentClassName(" agent.exe "), ".AutoUpdate.X_agent");
  // The transient agent's own class and the X_ExeIsRunning test agree.
  EXPECT_EQ(MainWindowClassName(true, "C:\\App\\X_agent.exe"), TransientAgentClassName("agent.exe"));
  EXPECT_EQ(TransientAgentPath("C:\\App Dir\\agent.exe"), "C:\\App Dir\\X_agent.exe");
  EXPECT_EQ(TransientAgentPath("agent.exe"), "X_agent.exe");
  // The copy's arguments: a delay replaces the transient settings.
  EXPECT_EQ(TransientArguments("", ""), "");
  EXPECT_EQ(TransientArguments("|1|x|0|", ""), " /TRANSIENTx=|1|x|0|");
  EXPECT_EQ(TransientArguments("|1|", "5"), " /SleepX=5");
  EXPECT_EQ(TransientArguments("", "5"), " /SleepX=5");
  EXPECT_EQ(WithoutLastExtension("noext"), "noext");
  EXPECT_EQ(WithoutLastExtension("C:\\a.b\\file"), "file");

  // A path longer than a class name may be keeps its end.
  std::string longPath = "C:\\" + std::string(300, 'd') + "\\setup.exe";
  std::string cls = MainWindowClassName(false, longPath);
  EXPECT_EQ(cls.size(), kMaxClassName);
  EXPECT_EQ(cls.substr(cls.size() - 10), "\\setup.exe");
}

TEST(StubStart, ForwardedRequests) {
  const std::string x = "C:\\App\\X_agent.exe";
  struct Expected {
    unsigned message;
    uint64_t w;
    int64_t l;
  };
  struct Case {
    const char* args;
    bool exists;
    bool wasRunning;
    std::vector<Expected> posts;
  } cases[] = {
      {"/STOP=0", true, true, {{wm_ShutDown, 0, 0}}},
      {"/STOP=0", false, true, {}},
      {"/STOP=-1", true, true, {}},
      {"/STOP=abc", true, true, {}},
      {"/WM_MSG=655394:1234", true, true, {{wm_LocalMsg, 655394, 1234}}},
      {"/WM_MSG=junk:12x", true, true, {{wm_LocalMsg, 0, 0}}},
      // A value switch ending the command line reads "TRUE": not numbers.
      {"/WM_MSG=", true, true, {{wm_LocalMsg, 0, 0}}},
      // Followed directly by a blank it is empty: nothing is sent.
      {"/WM_MSG= /STOP=1", true, true, {{wm_ShutDown, 1, 0}}},
      // A new agent (not running before) ends after the requested cycle.
      {"/TEST=5", true, false, {{wm_AgentMsg, 31, 5}, {wm_ShutDown, 2, 0}}},
      {"/TEST=5", true, true, {{wm_AgentMsg, 31, 5}}},
      {"/TEST=0", true, false, {{wm_AgentMsg, 31, 0}}},
      {"/TEST=5", false, false, {}},
      {"/STOP=3 /TEST=1", true, false,
       {{wm_ShutDown, 3, 0}, {wm_AgentMsg, 31, 1}, {wm_ShutDown, 2, 0}}},
  };
  for (const Case& c : cases) {
    std::string transient = "unset";
    std::vector<ParamPost> posts = PlanParamPosts(c.args, x, c.exists, c.wasRunning, &transient);
    ASSERT_EQ(posts.size(), c.posts.size()) << c.args;
    for (size_t i = 0; i < posts.size(); ++i) {
      EXPECT_EQ(posts[i].message, c.posts[i].message) << c.args << " #" << i;
      EXPECT_EQ(posts[i].wParam, c.posts[i].w) << c.args << " #" << i;
      EXPECT_EQ(posts[i].lParam, c.posts[i].l) << c.args << " #" << i;
    }
    EXPECT_EQ(transient, "") << c.args;
  }
}

TEST(StubStart, ForwardedRequestLogLines) {
  const std::string x = "C:\\App\\X_agent.exe";
  std::string transient;
  std::vector<ParamPost> posts = PlanParamPosts(
      "/STOP=1 /WM_MSG=12:34 /TEST=7 /TRANSIENTx=|1|0|255|1|1|1|0|0|", x, true, true, &transient);
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].log, "PostProcessMessage(wm_ShutDown) to: C:\\App\\X_agent.exe");
  EXPECT_EQ(posts[1].log, "PostProcessMessage(wm_LocalMsg) to: C:\\App\\X_agent.exe - :12:34:");
  EXPECT_EQ(posts[2].log,
            "PostProcessMessage(wm_AgentMsg) to: C:\\App\\X_agent.exe - AU_PerformUpdateCycle (7)");
  EXPECT_EQ(transient, "|1|0|255|1|1|1|0|0|");
  // The transient settings apply even when the agent's file is missing.
  PlanParamPosts("/TRANSIENTx=|1|", x, false, false, &transient);
  EXPECT_EQ(transient, "|1|");
}

TEST(StubWinRules, LayoutByCharset) {
  struct Case {
    int charset;
    int labelX;
    int activityX;
  } cases[] = {{0, 70, 416}, {204, 70, 416}, {177, 122, 70}, {178, 122, 70}, {179, 70, 416}};
  for (const Case& c : cases) {
    StubWinLayout l = ChildLayout(c.charset);
    EXPECT_EQ(l.label.x, c.labelX) << c.charset;
    EXPECT_EQ(l.activity.x, c.activityX) << c.charset;
    EXPECT_EQ(l.label.y, 20);
    EXPECT_EQ(l.label.width, 340);
    EXPECT_EQ(l.label.height, 18);
    EXPECT_EQ(l.progress.x, 70);
    EXPECT_EQ(l.progress.y, 38);
    EXPECT_EQ(l.progress.width, 392);
    EXPECT_EQ(l.progress.height, 13);
    EXPECT_EQ(l.activity.y, 20);
    EXPECT_EQ(l.activity.width, 46);
    EXPECT_EQ(l.activity.height, 13);
  }
}

TEST(StubWinRules, ActivityCounterAndRange) {
  int counter = 0;
  std::vector<int> seen;
  for (int i = 0; i < 8; ++i) seen.push_back(counter = NextActivity(counter));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 0, 1, 2}));

  struct Case {
    int64_t total;
    bool wide;
    int32_t max;
  } cases[] = {{0, false, 0},         {10, false, 10},         {65535, false, 65535},
               {65536, true, 65536},  {70000, true, 70000},    {-5, false, 0},
               {1LL << 40, true, 0x7FFFFFFF}};
  for (const Case& c : cases) {
    ProgressRange r = RangeFor(c.total);
    EXPECT_EQ(r.wide, c.wide) << c.total;
    EXPECT_EQ(r.max, c.max) << c.total;
  }
}

// A 32-bit sender's -1 arrives zero-extended in a 64-bit WPARAM, and a
// 64-bit sender's -1 as all ones: both are "no limit", not billions of ticks.
TEST(StubWinRules, StopCountdownIsASigned32BitValue) {
  const struct {
    uint64_t wParam;
    int64_t countdown;
  } cases[] = {{0, 0},
               {2, 2},
               {0xFFFFFFFFu, -1},
               {0xFFFFFFFFFFFFFFFFull, -1},
               {0xFFFFFFFEu, -2},
               {0x7FFFFFFFu, 0x7FFFFFFF},
               {0x100000005ull, 5}};
  for (const auto& c : cases) EXPECT_EQ(StopCountdownOf(c.wParam), c.countdown) << c.wParam;
}

TEST(StubWinRules, CloseOnceAbortsTwiceCloses) {
  bool abort = false;
  EXPECT_FALSE(MayCloseMainWindow(&abort));
  EXPECT_TRUE(abort);
  EXPECT_TRUE(MayCloseMainWindow(&abort));
  EXPECT_TRUE(abort);
}

}  // namespace

}  // namespace stub
