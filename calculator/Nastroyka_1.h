// Grain settings window (TForm6): shows and saves section "Options_1".
#pragma once

struct HWND__;

namespace calc {
void ShowGrainSettings(HWND__* owner);
}  // namespace calc
