#include "Picture.h"

namespace calc {

Rect FitPicture(int w, int h, int boxW, int boxH) {
  if (w <= 0 || h <= 0 || boxW <= 0 || boxH <= 0) return {0, 0, 0, 0};
  int fw = w, fh = h;
  if (w > boxW || h > boxH) {
    // Compare w/boxW with h/boxH without division; 64-bit products cannot
    // overflow for any int sizes.
    if (static_cast<long long>(w) * boxH >= static_cast<long long>(h) * boxW) {
      fw = boxW;
      fh = static_cast<int>((static_cast<long long>(h) * boxW + w / 2) / w);
    } else {
      fh = boxH;
      fw = static_cast<int>((static_cast<long long>(w) * boxH + h / 2) / h);
    }
    if (fw < 1) fw = 1;
    if (fh < 1) fh = 1;
  }
  return {(boxW - fw) / 2, (boxH - fh) / 2, fw, fh};
}

}  // namespace calc
