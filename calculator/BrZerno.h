// Grain wash window (TForm5): grain, malt, yeast and permanganate for a
// still of a given volume, and the yield of 50 % raw spirit, all from
// section "Options_1" of the settings file.
#pragma once

#include <string>

#include "Outcome.h"

struct HWND__;

namespace calc {

// Parameter texts V_kub, V_vod, S_dr, P_dr last read from the settings file;
// like the sugar parameters they outlive the window.
struct GrainParams {
  std::wstring p[4];
};
GrainParams& GrainParameters();

// Every step of the calculation in order; later steps use the unrounded
// values of earlier ones. Stops at the first failing conversion or
// division with the labels before it written.
Outcome GrainWash(const GrainParams& p);

void ShowGrainWindow(HWND__* owner);

}  // namespace calc
