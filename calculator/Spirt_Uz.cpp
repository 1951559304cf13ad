/*
 * Turns the main window's field texts into an Outcome of label ids with texts, plus a stop kind
 * and a message. Each function stops with Missing when a field is not Filled, and with Fail and
 * the helper's message when parsing, division or a finiteness check fails. Labels set to "0"
 * before that point stay cleared in the Outcome.
 */
#include "Spirt_Uz.h"

#include "ControlIds.h"
#include "Numbers.h"

namespace calc {

const wchar_t kLitres[] = L" лит.";
const wchar_t kMlWide[] = L"  мл.";
const wchar_t kMl[] = L" мл.";
const wchar_t kPercentVol[] = L"  %об.";

namespace F = ids::Form1;

Outcome HeadsFromAbsolute(const std::wstring& volume, const std::wstring& strength) {
  Outcome out;
  if (!Filled(volume) || !Filled(strength)) return out.Missing();
  double v = 0, s = 0;
  std::wstring err;
  if (!ParseNumber(volume, &v, &err) || !ParseNumber(strength, &s, &err)) return out.Fail(err);
  // 10 l at 40 % gives a = 4 l and m = 4000 ml, heads 400 ml (10 %), intermediate 200 ml (5 %),
  // and body (4000 − 600) / 1000 = 3.4 l.
  double a = v * s / 100;  // litres of absolute spirit
  double m = a * 1000;     // the same in millilitres
  double h = m * 10 / 100;
  double i = m * 5 / 100;
  double b = (m - h - i) / 1000;
  if (!CheckFinite(m, &err) || !CheckFinite(b, &err)) return out.Fail(err);
  out.Set(F::Label3, FormatNumber(a) + kLitres);
  out.Set(F::Label4, FormatNumber(h) + kMlWide);
  out.Set(F::Label37, FormatNumber(i) + kMlWide);
  out.Set(F::Label38, FormatNumber(RoundToDigits(b, -2)) + kLitres);
  return out;
}

Outcome HeadsFromRaw(const std::wstring& sugarKg) {
  Outcome out;
  if (!Filled(sugarKg)) return out.Missing();
  // This is set after the emptiness check but before parsing, so a bad number clears the label
  // while an empty field leaves it alone.
  out.Set(F::Label7, L"0");
  double kg = 0;
  std::wstring err;
  if (!ParseNumber(sugarKg, &kg, &err)) return out.Fail(err);
  double heads = kg * 50;  // 50 ml of heads per kilogram of sugar
  if (!CheckFinite(heads, &err)) return out.Fail(err);
  out.Set(F::Label7, FormatNumber(RoundToDigits(heads, -1)) + kMlWide);
  return out;
}

Outcome WaterToAdd(const std::wstring& volume, const std::wstring& strength,
                   const std::wstring& required) {
  Outcome out;
  out.Set(F::Label13, L"0");
  out.Set(F::Label14, L"0");
  if (!Filled(volume) || !Filled(strength) || !Filled(required)) return out.Missing();
  double v = 0, s = 0, t = 0, ratio = 0;
  std::wstring err;
  if (!ParseNumber(volume, &v, &err) || !ParseNumber(strength, &s, &err) ||
      !ParseNumber(required, &t, &err) || !Divide(s, t, &ratio, &err))
    return out.Fail(err);
  // Water is (present ÷ required − 1) × volume: 1000 ml taken from 96 % to 40 % gives 1.4 × 1000 =
  // 1400. A required strength above the present one gives negative water.
  double w = (ratio - 1) * v;
  double n = v + w;
  if (!CheckFinite(w, &err) || !CheckFinite(n, &err)) return out.Fail(err);
  out.Set(F::Label13, FormatNumber(RoundToDigits(w, 0)) + kMl);
  out.Set(F::Label14, FormatNumber(RoundToDigits(n, 0)) + kMl);
  return out;
}

Outcome MixtureStrength(const std::wstring& volumeA, const std::wstring& strengthA,
                        const std::wstring& volumeB, const std::wstring& strengthB) {
  Outcome out;
  out.Set(F::Label30, L"0");
  if (!Filled(volumeA) || !Filled(strengthA) || !Filled(volumeB) || !Filled(strengthB))
    return out.Missing();
  double va = 0, sa = 0, vb = 0, sb = 0, x = 0;
  std::wstring err;
  if (!ParseNumber(volumeA, &va, &err) || !ParseNumber(strengthA, &sa, &err) ||
      !ParseNumber(volumeB, &vb, &err) || !ParseNumber(strengthB, &sb, &err))
    return out.Fail(err);
  double sum = va * sa + vb * sb;
  // The result is the volume-weighted mean: 1 l at 40 % with 3 l at 60 % gives 220 / 4 = 55 %.
  if (!CheckFinite(sum, &err) || !Divide(sum, va + vb, &x, &err)) return out.Fail(err);
  out.Set(F::Label30, FormatNumber(RoundToDigits(x, -1)) + kPercentVol);
  return out;
}

}  // namespace calc
