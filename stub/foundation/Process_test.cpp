// Matching rule and main-window scoring of Process, natively.
#include "Process.h"

#include <gtest/gtest.h>

#include <memory>

namespace stub {

namespace {

TEST(ProcessMatches, Rules) {
  struct Case {
    const char* exePath;
    const char* exeName;
    const char* exeShort;
    const char* path;
    const char* pathShort;
    bool fullOnly;
    bool expected;
  } cases[] = {
      // Full path, trimmed and ignoring case.
      {"C:\\App\\Prog.exe", "Prog.exe", "", "c:\\app\\PROG.EXE", "", false, true},
      {"C:\\App\\Prog.exe", "Prog.exe", "", "  C:\\App\\Prog.exe ", "", true, true},
      // File name alone, unless full path only.
      {"C:\\App\\Prog.exe", "Prog.exe", "", "prog.exe", "", false, true},
      {"C:\\App\\Prog.exe", "Prog.exe", "", "prog.exe", "", true, false},
      // Short forms: equal short forms match, also with full path only.
      {"C:\\Long Folder\\Program.exe", "Program.exe", "C:\\LONGFO~1\\PROGRAM.EXE",
       "C:\\LONGFO~1\\PROGRAM.EXE", "C:\\LONGFO~1\\PROGRAM.EXE", true, true},
      // A path without short form (file missing) never matches by short form.
      {"C:\\A\\x.exe", "x.exe", "", "C:\\B\\x2.exe", "", false, false},
      // Other folder, same file name: only the name rule matches it.
      {"C:\\A\\Prog.exe", "Prog.exe", "", "C:\\B\\Prog.exe", "", false, false},
      // Quotes are not removed by the rule itself.
      {"C:\\App\\Prog.exe", "Prog.exe", "", "\"C:\\App\\Prog.exe\"", "", false, false},
      // An empty request names nothing, even a process whose texts are empty.
      {"", "", "", "", "", false, false},
      {"", "*X*", "", "  ", "", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProcessMatches(c.exePath, c.exeName, c.exeShort, c.path, c.pathShort, c.fullOnly),
              c.expected)
        << c.exePath << " vs " << c.path << " fullOnly=" << c.fullOnly;
}

TEST(TAnalizer, MainWindowChoice) {
  // A visible titled window owning a dialog: 1*4 + 2 + 1 = 7; the dialog
  // (titled, visible, owns nothing) 3; a hidden untitled helper 0.
  {
    TAnalizer a(42);
    a.Add(1, 0, false, false);  // hidden helper, first in order
    a.Add(2, 0, true, true);    // main window
    a.Add(3, 2, true, true);    // dialog owned by 2
    EXPECT_EQ(a.ChooseMain(), 1);
    EXPECT_EQ(a.Weight(0), 0u);
    EXPECT_EQ(a.Weight(1), 7u);
    EXPECT_EQ(a.Weight(2), 3u);
  }
  // Only a hidden untitled window: weight 0 is never chosen.
  {
    TAnalizer a(42);
    a.Add(5, 0, false, false);
    EXPECT_EQ(a.ChooseMain(), -1);
  }
  // No windows at all.
  {
    TAnalizer a(42);
    EXPECT_EQ(a.ChooseMain(), -1);
  }
  // Equal weights: the earlier one wins; title beats visibility.
  {
    TAnalizer a(42);
    a.Add(7, 0, false, true);   // 1
    a.Add(8, 0, true, false);   // 2
    a.Add(9, 0, true, false);   // 2
    EXPECT_EQ(a.ChooseMain(), 1);
  }
  // Ownership outweighs title and visibility together: a hidden untitled
  // owner of one window (4) beats a titled visible window (3).
  {
    TAnalizer a(42);
    a.Add(10, 0, true, true);
    a.Add(11, 0, false, false);
    a.Add(12, 11, false, false);
    EXPECT_EQ(a.ChooseMain(), 1);
    EXPECT_EQ(a.Weight(1), 4u);
  }
  // Counting is by the root owner: a chain 20 <- 21 <- 22 scores 20 twice.
  {
    TAnalizer a(42);
    a.Add(20, 0, false, false);
    a.Add(21, 20, false, false);
    a.Add(22, 20, false, false);
    EXPECT_EQ(a.ChooseMain(), 0);
    EXPECT_EQ(a.Weight(0), 8u);
  }
}

TEST(TAnalizer, HoldsAtMost2001Windows) {
  std::unique_ptr<TAnalizer> a(new TAnalizer(1));
  for (int i = 0; i < TAnalizer::kMaxWindows; ++i)
    ASSERT_TRUE(a->Add(WindowRef(i + 1), 0, false, false));
  // The 2002nd window, a titled visible one, is ignored.
  EXPECT_FALSE(a->Add(WindowRef(99999), 0, true, true));
  EXPECT_EQ(a->Count(), TAnalizer::kMaxWindows);
  EXPECT_EQ(a->ChooseMain(), -1);
  // 2000 windows owned by the first: the weight 8000 still fits 16 bits.
  std::unique_ptr<TAnalizer> b(new TAnalizer(1));
  b->Add(1, 0, true, true);
  for (int i = 1; i < TAnalizer::kMaxWindows; ++i) b->Add(WindowRef(i + 1), 1, false, false);
  EXPECT_EQ(b->ChooseMain(), 0);
  EXPECT_EQ(b->Weight(0), 2000u * 4 + 3);
}

}  // namespace

}  // namespace stub
