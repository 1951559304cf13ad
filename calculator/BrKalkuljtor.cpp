#include "BrKalkuljtor.h"

#include "ControlIds.h"
#include "Numbers.h"

namespace calc {

namespace F = ids::Form2;

SugarParams& SugarParameters() {
  static SugarParams params;
  return params;
}

Outcome SugarKilograms(const std::wstring& grams, int32_t* value) {
  Outcome out;
  std::wstring err;
  if (!ParseInteger(grams, value, &err)) return out.Fail(err);
  // Integer division truncates toward zero: 999 g is 0 kg, -1000 g is -1 kg.
  out.Set(F::Label55, L"=  " + std::to_wstring(*value / 1000) + L"кг.");
  return out;
}

Outcome SugarWash(int32_t grams, const SugarParams& p) {
  Outcome out;
  const double s = grams;
  auto show = [&out](int id, double v) { out.Set(id, FormatNumber(RoundToDigits(v, 0))); };
  std::wstring err;
  // Shows a value or stops the calculation when it left the double range.
  auto step = [&](int id, double v) {
    if (!CheckFinite(v, &err)) return false;
    show(id, v);
    return true;
  };
  // The amount per kilogram of parameter i times the sugar mass, divided by
  // `per` (grams per kilogram for the additives, 1 for water).
  double k = 0;
  auto perKg = [&](int i, double per, double* v) {
    if (!ParseNumber(p.k[i], &k, &err)) return false;
    *v = s * k / per;
    return true;
  };

  double volume = s / 1.587;  // sugar dissolves at 1.587 kg per litre
  show(F::Label13, volume);
  double water = 0, dry = 0, pressed = 0, urea = 0, phosphate = 0;
  if (!perKg(0, 1, &water) || !step(F::Label14, water) || !step(F::Label15, volume + water) ||
      !perKg(1, 1000, &dry) || !step(F::Label16, dry) || !perKg(2, 1000, &pressed) ||
      !step(F::Label17, pressed) || !perKg(3, 1000, &urea) || !step(F::Label18, urea) ||
      !perKg(4, 1000, &phosphate) || !step(F::Label46, phosphate) ||
      !CheckFinite(urea + phosphate, &err))
    return out.Fail(err);
  out.Set(F::Label45, FormatNumber(RoundToDigits(urea + phosphate, 0)) + L"  гр.");

  double co2 = s * 0.515;
  show(F::Label37, co2);
  show(F::Label41, co2 * 0.95);
  double ethanol = s * 0.538;
  show(F::Label38, ethanol);
  show(F::Label42, ethanol * 0.85);
  double ethanolMl = ethanol / 0.78927;  // density of ethanol, g/ml
  show(F::Label39, ethanolMl);
  show(F::Label43, ethanolMl * 0.85);
  double raw = s * 1.59915;  // ml of 40 % spirit per gram of sugar
  show(F::Label40, raw);
  show(F::Label44, raw * 0.85);
  return out;
}

}  // namespace calc
