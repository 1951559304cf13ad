// Sugar settings window (TForm3): shows and saves section "Options".
#pragma once

struct HWND__;

namespace calc {
void ShowSugarSettings(HWND__* owner);
}  // namespace calc
