/*
 * Computes the grain wash recipe and its yield purely from the four parameter texts. Each value is
 * parsed, checked and written to its label before the next one is derived. A failure returns with
 * the labels written so far.
 */
#include "BrZerno.h"

#include "ControlIds.h"
#include "Numbers.h"

namespace calc {

namespace F = ids::Form5;

GrainParams& GrainParameters() {
  static GrainParams params;
  return params;
}

Outcome GrainWash(const GrainParams& p) {
  Outcome out;
  // digit 0 rounds to whole units and -2 to two decimals, e.g. 4.714 shows as 4.71.
  auto show = [&out](int id, double v, int digit) {
    out.Set(id, FormatNumber(RoundToDigits(v, digit)));
  };
  double still = 0, water = 0, dry = 0, pressed = 0, grain = 0;
  std::wstring err;

  if (!ParseNumber(p.p[0], &still, &err)) return out.Fail(err);
  double mash = still * 7 / 10;  // the still is filled to 70 %
  if (!CheckFinite(mash, &err)) return out.Fail(err);
  show(F::Label11, mash, 0);
  if (!ParseNumber(p.p[1], &water, &err)) return out.Fail(err);
  double perKg = water + 5.0 / 7.0;  // litres of mash per kilogram of grain
  show(F::Label13, perKg, -2);
  // With still 40 and water 4, grain = 28 / 4.714 = 5.94, shown as 6. A zero divisor stops here
  // with the two labels before it kept.
  if (!Divide(mash, perKg, &grain, &err)) return out.Fail(err);
  show(F::Label54, grain, 0);
  // Malt, and every later quantity, is computed from the unrounded grain, not from the shown
  // figure.
  show(F::Label12, 0.15 * grain, -2);
  if (!ParseNumber(p.p[2], &dry, &err)) return out.Fail(err);
  if (!CheckFinite(dry * grain, &err)) return out.Fail(err);
  show(F::Label14, dry * grain, -2);
  if (!ParseNumber(p.p[3], &pressed, &err)) return out.Fail(err);
  if (!CheckFinite(pressed * grain, &err)) return out.Fail(err);
  show(F::Label15, pressed * grain, -2);
  // Label17 is the Марганцовка row of the window. For 5.94 kg of grain, 0.2×5.94/4 = 0.297 gives
  // 0.3.
  show(F::Label17, 0.2 * grain / 4, -2);
  double yield = grain * 1 / 2;
  show(F::Label52, yield, 0);
  // 85 % of the theoretical yield, shown with two decimals: 2.97 × 0.85 = 2.52.
  show(F::Label53, 0.85 * yield, -2);
  return out;
}

}  // namespace calc
