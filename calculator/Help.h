// About window (TForm4): program name, version and author.
#pragma once

struct HWND__;

namespace calc {
void ShowAbout(HWND__* owner);
}  // namespace calc
