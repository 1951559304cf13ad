/*
 * Tests the grain wash calculation through its Outcome. Worked examples check every label, in
 * write order, for three still volumes. Failure cases check the error text and how many labels
 * were written before each stop.
 */
#include "BrZerno.h"

#include <gtest/gtest.h>

#include "ControlIds.h"

namespace calc {
namespace {

namespace F = ids::Form5;

// Labels in the order they are written.
const int kOrder[] = {F::Label11, F::Label13, F::Label54, F::Label12, F::Label14,
                      F::Label15, F::Label17, F::Label52, F::Label53};

// With 40, 4, 2.74 and 15: mash 28, per kilogram 4 + 5/7 = 4.71, and grain 5.94 shown as 6. Malt
// 0.89, dry yeast 16.27, pressed yeast 89.09, 0.3, yield 2.97 shown as 3, and real 2.52.
TEST(GrainWash, WorkedExamples) {
  const struct {
    GrainParams p;
    const wchar_t* texts[9];
  } cases[] = {
      {{{L"40", L"4", L"2.74", L"15"}},
       {L"28", L"4.71", L"6", L"0.89", L"16.27", L"89.09", L"0.3", L"3", L"2.52"}},
      // Grain is 14.848...: shown rounded, used unrounded.
      {{{L"100", L"4", L"2.74", L"15"}},
       {L"70", L"4.71", L"15", L"2.23", L"40.68", L"222.73", L"0.74", L"7", L"6.31"}},
      // An empty still: every value derived from it is 0.
      {{{L"0", L"4", L"2.74", L"15"}}, {L"0", L"4.71", L"0", L"0", L"0", L"0", L"0", L"0", L"0"}},
  };
  // For the 100-litre still, malt is 0.15 × 14.848 = 2.23; from the shown 15 it would be 2.25.
  for (const auto& c : cases) {
    Outcome o = GrainWash(c.p);
    EXPECT_EQ(o.stop, Stop::None);
    ASSERT_EQ(o.labels.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
      EXPECT_EQ(o.labels[i].id, kOrder[i]) << i;
      EXPECT_EQ(o.labels[i].text, c.texts[i]) << c.p.p[0] << " step " << i;
    }
  }
}

// shown counts labels written before the stop. The water value cancels 5/7 so the per-kilogram
// figure is zero: 28/0 is a division by zero, while 0/0 with an empty still is an invalid
// operation. A bad dry yeast text leaves 4 labels and a bad pressed yeast text leaves 5.
TEST(GrainWash, FailuresKeepTheStepsBefore) {
  const struct {
    GrainParams p;
    size_t shown;  // labels written before the stop
    const wchar_t* error;
  } cases[] = {
      {{}, 0, L"'' is not a valid floating point value"},
      {{{L"40", L"x", L"2.74", L"15"}}, 1, L"'x' is not a valid floating point value"},
      {{{L"40", L"-0.71428571428571428575", L"2.74", L"15"}},
       2,
       L"Floating point division by zero"},
      {{{L"0", L"-0.71428571428571428575", L"2.74", L"15"}},
       2,
       L"Invalid floating point operation"},
      {{{L"40", L"4", L"", L"15"}}, 4, L"'' is not a valid floating point value"},
      {{{L"40", L"4", L"2.74", L"Ошибка при чтении!"}},
       5,
       L"'Ошибка при чтении!' is not a valid floating point value"},
  };
  for (const auto& c : cases) {
    Outcome o = GrainWash(c.p);
    EXPECT_EQ(o.stop, Stop::Error);
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(o.labels.size(), c.shown) << c.error;
  }
}

}  // namespace
}  // namespace calc
