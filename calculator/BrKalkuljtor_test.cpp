/*
 * Tests the sugar wash calculation through the Outcome values it returns, with no window involved.
 * They cover the whole-kilogram label and its integer parsing, the full label list for one
 * kilogram with the kDelivered settings, and the sign of the results for a negative mass. They
 * also cover where a bad parameter stops the calculation and how long the shared parameter store
 * lives.
 */
#include "BrKalkuljtor.h"

#include <gtest/gtest.h>

#include "ControlIds.h"

namespace calc {
namespace {

namespace F = ids::Form2;

// Parameter texts for the worked cases: water at 4 per gram of sugar, then dry yeast 20, pressed
// yeast 100, urea 2 and phosphate 4 grams per kilogram.
const SugarParams kDelivered{{L"4", L"20", L"100", L"2", L"4"}};

// -999 g shows 0 kg, not -1, because the division truncates toward zero. The label keeps the two
// spaces after "=" and "кг." with no space before it.
TEST(SugarKilograms, WholeKilogramsTowardZero) {
  const struct {
    const wchar_t* grams;
    const wchar_t* label;
  } cases[] = {{L"1000", L"=  1кг."},   {L"999", L"=  0кг."},  {L"1500", L"=  1кг."},
               {L"-1000", L"=  -1кг."}, {L"-999", L"=  0кг."}, {L"25000", L"=  25кг."}};
  for (const auto& c : cases) {
    int32_t g = 0;
    Outcome o = SugarKilograms(c.grams, &g);
    EXPECT_EQ(o.stop, Stop::None);
    ASSERT_EQ(o.labels.size(), 1u);
    EXPECT_EQ(o.labels[0].id, F::Label55);
    EXPECT_EQ(o.labels[0].text, c.label);
  }
  // A decimal point, an empty field and a trailing unit letter are each refused by the integer
  // parser, and no label is written.
  for (const wchar_t* bad : {L"1.5", L"", L"1000г"}) {
    int32_t g = 0;
    Outcome o = SugarKilograms(bad, &g);
    EXPECT_EQ(o.stop, Stop::Error);
    EXPECT_EQ(o.error, L"'" + std::wstring(bad) + L"' is not a valid integer value");
    EXPECT_TRUE(o.labels.empty());
  }
}

// Traced for 1000 g. Volume 1000/1.587 = 630.1 gives 630, water 1000×4 = 4000, total 4630, and
// salts 2+4 = 6. CO2 is 515 and 515×0.95 = 489.25 gives 489. Ethanol 538 g is 538/0.78927 = 681.6,
// shown as 682 ml. Spirit 1599.15 gives 1599, and ×0.85 gives 1359. Labels are compared by
// position, so the write order is part of the contract.
TEST(SugarWash, DeliveredSettingsForOneKilogram) {
  Outcome o = SugarWash(1000, kDelivered);
  EXPECT_EQ(o.stop, Stop::None);
  const std::pair<int, const wchar_t*> expected[] = {
      {F::Label13, L"630"}, {F::Label14, L"4000"}, {F::Label15, L"4630"}, {F::Label16, L"20"},
      {F::Label17, L"100"}, {F::Label18, L"2"},    {F::Label46, L"4"},    {F::Label45, L"6  гр."},
      {F::Label37, L"515"}, {F::Label41, L"489"},  {F::Label38, L"538"},  {F::Label42, L"457"},
      {F::Label39, L"682"}, {F::Label43, L"579"},  {F::Label40, L"1599"}, {F::Label44, L"1359"}};
  ASSERT_EQ(o.labels.size(), std::size(expected));
  for (size_t i = 0; i < o.labels.size(); ++i) {
    EXPECT_EQ(o.labels[i].id, expected[i].first) << i;
    EXPECT_EQ(o.labels[i].text, expected[i].second) << i;
  }
}

// No step rejects a negative mass, so every product keeps the sign.
TEST(SugarWash, NegativeMassGivesNegativeResults) {
  Outcome o = SugarWash(-1000, kDelivered);
  EXPECT_EQ(o.stop, Stop::None);
  EXPECT_EQ(*o.Find(F::Label13), L"-630");
  EXPECT_EQ(*o.Find(F::Label45), L"-6  гр.");
  EXPECT_EQ(*o.Find(F::Label44), L"-1359");
}

TEST(SugarWash, StopsAtTheParameterThatIsNotANumber) {
  // Never read (empty texts): the sugar volume shows, then kolvo1 fails.
  Outcome o = SugarWash(1000, SugarParams{});
  // The empty text is quoted in the message, so the user sees ''.
  EXPECT_EQ(o.stop, Stop::Error);
  EXPECT_EQ(o.error, L"'' is not a valid floating point value");
  ASSERT_EQ(o.labels.size(), 1u);
  EXPECT_EQ(o.labels[0].id, F::Label13);

  // A bad kolvo3 (pressed yeast): water, total and dry yeast stay shown.
  SugarParams p = kDelivered;
  p.k[2] = L"Ошибка при чтении!";
  o = SugarWash(1000, p);
  EXPECT_EQ(o.error, L"'Ошибка при чтении!' is not a valid floating point value");
  ASSERT_EQ(o.labels.size(), 4u);
  EXPECT_EQ(o.labels.back().id, F::Label16);
  EXPECT_EQ(o.Find(F::Label17), nullptr);

  // 1e308 parses as a number, but 1000 × 1e308 leaves the double range, so the water step stops
  // with an overflow error instead of showing infinity.
  p = kDelivered;
  p.k[0] = L"1e308";
  o = SugarWash(1000, p);
  EXPECT_EQ(o.error, L"Floating point overflow");
}

// The store is a function-local static, so every call returns the same object. The test empties it
// again at the end so later tests in the process start from the empty state.
TEST(SugarParameters, OutliveTheWindowAndStartEmpty) {
  SugarParams& p = SugarParameters();
  for (const auto& k : p.k) EXPECT_TRUE(k.empty());
  p.k[0] = L"5";
  EXPECT_EQ(SugarParameters().k[0], L"5");
  p = SugarParams{};
}

}  // namespace
}  // namespace calc
