/*
 * Pins each calculation's Outcome exactly: the stop kind, the error text, and every label id and
 * text in the order they are set, including the "0" entries that clear a label before its result.
 * Labels flattens an Outcome into pairs so that a whole sequence compares in one expectation. The
 * cases fix rounding to even, scientific notation for tiny unrounded values and each failure
 * message.
 */
#include "Spirt_Uz.h"

#include <gtest/gtest.h>

#include "ControlIds.h"

namespace calc {
namespace {

namespace F = ids::Form1;

// Duplicates are kept in order, so a label that is cleared and then set appears twice.
std::vector<std::pair<int, std::wstring>> Labels(const Outcome& o) {
  std::vector<std::pair<int, std::wstring>> v;
  for (const auto& l : o.labels) v.emplace_back(l.id, l.text);
  return v;
}
using L = std::vector<std::pair<int, std::wstring>>;

TEST(HeadsFromAbsolute, WorkedExamples) {
  Outcome o = HeadsFromAbsolute(L"10", L"40");
  EXPECT_EQ(o.stop, Stop::None);
  EXPECT_EQ(Labels(o), (L{{F::Label3, L"4 лит."},
                          {F::Label4, L"400  мл."},
                          {F::Label37, L"200  мл."},
                          {F::Label38, L"3.4 лит."}}));
  // Body is (481 − 48.1 − 24.05) / 1000 = 0.40885, shown to two decimals as 0.41.
  o = HeadsFromAbsolute(L"1.3", L"37");
  EXPECT_EQ(Labels(o), (L{{F::Label3, L"0.481 лит."},
                          {F::Label4, L"48.1  мл."},
                          {F::Label37, L"24.05  мл."},
                          {F::Label38, L"0.41 лит."}}));
  // Unrounded results switch to scientific notation below 0.0001.
  o = HeadsFromAbsolute(L"0.001", L"1");
  EXPECT_EQ(*o.Find(F::Label3), L"1E-5 лит.");
  // Body is 0.0000085 l, which rounds to 0 at two decimals.
  EXPECT_EQ(*o.Find(F::Label38), L"0 лит.");
}

TEST(HeadsFromAbsolute, MissingAndBadInputWriteNothing) {
  // "0" counts as missing, just like an empty field, and nothing is set.
  for (auto [v, s] : {std::pair{L"0", L"40"}, {L"10", L"0"}, {L"", L"40"}, {L"10", L""}}) {
    Outcome o = HeadsFromAbsolute(v, s);
    EXPECT_EQ(o.stop, Stop::MissingInput) << v << "/" << s;
    EXPECT_TRUE(o.labels.empty());
  }
  Outcome o = HeadsFromAbsolute(L"10", L"1.2.3");
  EXPECT_EQ(o.stop, Stop::Error);
  EXPECT_EQ(o.error, L"'1.2.3' is not a valid floating point value");
  EXPECT_TRUE(o.labels.empty());
  // The test for missing input is textual: "0.0" passes and computes zeros.
  o = HeadsFromAbsolute(L"0.0", L"40");
  EXPECT_EQ(o.stop, Stop::None);
  EXPECT_EQ(*o.Find(F::Label3), L"0 лит.");
}

TEST(HeadsFromRaw, FiftyMillilitresPerKilogram) {
  Outcome o = HeadsFromRaw(L"2.5");
  EXPECT_EQ(Labels(o), (L{{F::Label7, L"0"}, {F::Label7, L"125  мл."}}));
  EXPECT_EQ(*HeadsFromRaw(L"0.001").Find(F::Label7), L"0  мл.");  // 0.05 rounds to even tenth
  // 0.0031 kg gives 0.155 ml, which rounds up to 0.2.
  EXPECT_EQ(*HeadsFromRaw(L"0.0031").Find(F::Label7), L"0.2  мл.");
  o = HeadsFromRaw(L"0");
  EXPECT_EQ(o.stop, Stop::MissingInput);
  EXPECT_TRUE(o.labels.empty());  // the label keeps what it showed
  o = HeadsFromRaw(L".");
  EXPECT_EQ(o.stop, Stop::Error);
  EXPECT_EQ(o.error, L"'.' is not a valid floating point value");
  // Parsing fails after the clearing, so only that "0" entry remains.
  EXPECT_EQ(Labels(o), (L{{F::Label7, L"0"}}));
}

TEST(WaterToAdd, ExamplesAndEdges) {
  const struct {
    const wchar_t *v, *s, *t, *water, *volume;
  } cases[] = {
      {L"1000", L"96", L"40", L"1400 мл.", L"2400 мл."},
      {L"1000", L"40", L"40", L"0 мл.", L"1000 мл."},    // nothing to add
      {L"1000", L"40", L"96", L"-583 мл.", L"417 мл."},  // stronger: negative water
      {L"500", L"45", L"40", L"62 мл.", L"562 мл."},     // 62.5 rounds to even
  };
  // In the last case 45 ÷ 40 = 1.125, so water is 62.5 and volume 562.5, rounded to even as 62 and
  // 562.
  for (const auto& c : cases) {
    Outcome o = WaterToAdd(c.v, c.s, c.t);
    EXPECT_EQ(o.stop, Stop::None);
    EXPECT_EQ(
        Labels(o),
        (L{{F::Label13, L"0"}, {F::Label14, L"0"}, {F::Label13, c.water}, {F::Label14, c.volume}}))
        << c.v << " " << c.s << " " << c.t;
  }
}

TEST(WaterToAdd, FailuresLeaveTheClearedLabels) {
  // Every failure must leave exactly the two clearing entries, because they are set before any
  // check.
  const L cleared{{F::Label13, L"0"}, {F::Label14, L"0"}};
  const struct {
    const wchar_t *v, *s, *t;
    Stop stop;
    const wchar_t* error;
  } cases[] = {
      {L"1000", L"96", L"0", Stop::MissingInput, L""},
      {L"", L"96", L"40", Stop::MissingInput, L""},
      {L"1000", L"96", L"0.0", Stop::Error, L"Floating point division by zero"},
      {L"1000", L"0.0", L"0.0", Stop::Error, L"Invalid floating point operation"},
      {L"1.2.3", L"96", L"40", Stop::Error, L"'1.2.3' is not a valid floating point value"},
      {L"1000", L"96", L".", Stop::Error, L"'.' is not a valid floating point value"},
      {L"1e308", L"1e308", L"1e-308", Stop::Error, L"Floating point overflow"},
  };
  // A required "0" is missing by its text, while "0.0" reaches the division. 0.0 ÷ 0.0 gives the
  // invalid-operation message, and 1e308 ÷ 1e-308 leaves the double range.
  for (const auto& c : cases) {
    Outcome o = WaterToAdd(c.v, c.s, c.t);
    EXPECT_EQ(o.stop, c.stop) << c.v << " " << c.s << " " << c.t;
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(Labels(o), cleared);
  }
}

TEST(MixtureStrength, ExamplesAndFailures) {
  Outcome o = MixtureStrength(L"1", L"40", L"3", L"60");
  EXPECT_EQ(Labels(o), (L{{F::Label30, L"0"}, {F::Label30, L"55  %об."}}));
  // (1 × 40 + 2 × 45) / 3 = 43.33…, shown to one decimal.
  EXPECT_EQ(*MixtureStrength(L"1", L"40", L"2", L"45").Find(F::Label30), L"43.3  %об.");
  const struct {
    const wchar_t *va, *sa, *vb, *sb;
    Stop stop;
    const wchar_t* error;
  } failures[] = {
      {L"0", L"40", L"3", L"60", Stop::MissingInput, L""},
      {L"1", L"40", L"3", L"", Stop::MissingInput, L""},
      {L"0.0", L"40", L"0.0", L"60", Stop::Error, L"Invalid floating point operation"},
      {L"1", L"40", L"-1", L"60", Stop::Error, L"Floating point division by zero"},
      {L"1", L"4,0", L"3", L"60", Stop::Error, L"'4,0' is not a valid floating point value"},
  };
  // Volumes 1 and −1 are both filled but total zero, hence division by zero rather than missing
  // input.
  for (const auto& c : failures) {
    o = MixtureStrength(c.va, c.sa, c.vb, c.sb);
    EXPECT_EQ(o.stop, c.stop) << c.va << " " << c.vb;
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(Labels(o), (L{{F::Label30, L"0"}}));
  }
}

}  // namespace
}  // namespace calc
