// Pictures of the calculator: JPEG photographs from the program's resources,
// shown centred in their box and scaled down proportionally when they do
// not fit (never scaled up).
#pragma once

struct HWND__;
struct HBITMAP__;

namespace calc {

struct Rect {
  int x, y, w, h;
};

// Where a picture of w x h goes in a box of boxW x boxH: centred, scaled
// down keeping its proportions when it is larger than the box. Empty
// pictures or boxes give an empty rectangle.
Rect FitPicture(int w, int h, int boxW, int boxH);

// Decodes JPEG data into a top-down 24-bit DIB section; null when the data
// is not a picture libjpeg can read (damaged pictures never crash). The
// caller owns the bitmap. Defined in Picture_win.cpp.
HBITMAP__* DecodeJpeg(const unsigned char* data, unsigned long size);

// A child window of class "TImage" that shows the JPEG resource `resource`
// (RCDATA) fitted into its client area. Defined in Picture_win.cpp.
HWND__* CreatePicture(HWND__* parent, int id, int x, int y, int w, int h, int resource);

}  // namespace calc
