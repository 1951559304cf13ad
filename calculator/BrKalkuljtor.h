// Sugar wash window (TForm2): a wash recipe and its expected yield from a
// mass of sugar and the constants of section "Options" of the settings file.
#pragma once

#include <cstdint>
#include <string>

#include "Outcome.h"

struct HWND__;

namespace calc {

// The parameter texts kolvo1..kolvo5 last read from the settings file. They
// belong to the program, not to the window: empty at start, kept across
// openings of the window, replaced only by a successful read.
struct SugarParams {
  std::wstring k[5];
};
SugarParams& SugarParameters();

// Steps 1-2 of a calculation: the sugar mass in grams from Edit1 and the
// whole kilograms in Label55. On a conversion error nothing is written.
Outcome SugarKilograms(const std::wstring& grams, int32_t* value);
// The recipe and yields for `grams` with the parameter texts `p`, each
// label rounded to whole units. Stops at the first parameter that is not a
// number, with the labels before it written.
Outcome SugarWash(int32_t grams, const SugarParams& p);

// Opens the window modally above `owner`; returns when it is closed.
void ShowSugarWindow(HWND__* owner);

}  // namespace calc
