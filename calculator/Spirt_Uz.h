// Main window of the calculator (TForm1): heads, intermediate fraction and
// body of a run, water to add to spirit, strength of a mixture.
//
// The calculations are pure (Spirt_Uz.cpp, tested natively); the window
// (Spirt_Uz_win.cpp) only reads its fields, calls them and writes labels.
#pragma once

#include <string>

#include "Outcome.h"

namespace calc {

// Button1: from volume (litres) and strength (% by volume) to Label3 absolute
// spirit, Label4 heads, Label37 intermediate fraction, Label38 body.
Outcome HeadsFromAbsolute(const std::wstring& volume, const std::wstring& strength);
// Button3: from the mass of sugar (kg) to Label7, heads of raw spirit.
Outcome HeadsFromRaw(const std::wstring& sugarKg);
// Button4: from volume (ml), present and required strength to Label13 water
// to add and Label14 new volume.
Outcome WaterToAdd(const std::wstring& volume, const std::wstring& strength,
                   const std::wstring& required);
// Button5: strength of a mixture of two liquids into Label30.
Outcome MixtureStrength(const std::wstring& volumeA, const std::wstring& strengthA,
                        const std::wstring& volumeB, const std::wstring& strengthB);

// Result suffixes, blanks included.
extern const wchar_t kLitres[];      // " лит."
extern const wchar_t kMlWide[];      // "  мл."
extern const wchar_t kMl[];          // " мл."
extern const wchar_t kPercentVol[];  // "  %об."

}  // namespace calc
