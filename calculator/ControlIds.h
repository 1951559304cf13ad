// Control IDs of the calculator's windows, named after their controls, so
// tests and automation can find every control. One scheme in every window:
// EditN = 100+N, ButtonN = 300+N, LabelN = 500+N, Image1 = 900,
// BitBtnN = 1000+N. Captions and unit labels that nobody reads have no ID.
#pragma once

namespace ids {

// Main window (TForm1).
namespace Form1 {
enum : int {
  Edit1 = 101,
  Edit2,
  Edit3,
  Edit4,
  Edit5,
  Edit6,
  Edit7,
  Edit8,
  Edit9,
  Edit10,
  Button1 = 301,
  Button2,
  Button3,
  Button4,
  Button5,
  Button6,
  Label3 = 503,
  Label4 = 504,
  Label7 = 507,
  Label13 = 513,
  Label14 = 514,
  Label30 = 530,
  Label37 = 537,
  Label38 = 538,
  Image1 = 900,
  BitBtn1 = 1001,
  BitBtn2,
  BitBtn3,
};
}  // namespace Form1

// Sugar wash window (TForm2).
namespace Form2 {
enum : int {
  Edit1 = 101,
  Button2 = 302,
  Button3 = 303,
  Label13 = 513,
  Label14,
  Label15,
  Label16,
  Label17,
  Label18,
  Label37 = 537,
  Label38,
  Label39,
  Label40,
  Label41,
  Label42,
  Label43,
  Label44,
  Label45,
  Label46,
  Label55 = 555,
  BitBtn1 = 1001,
};
}  // namespace Form2

// Sugar settings window (TForm3).
namespace Form3 {
enum : int { Edit1 = 101, Edit2, Edit3, Edit4, Edit5, Button1 = 301, Button2 = 302 };
}  // namespace Form3

// About window (TForm4): program name, version, author.
namespace Form4 {
enum : int { Label1 = 501, Label2 = 502, Label3 = 503 };
}  // namespace Form4

// Grain wash window (TForm5).
namespace Form5 {
enum : int {
  Button1 = 301,
  Button2 = 302,
  Label11 = 511,
  Label12,
  Label13,
  Label14,
  Label15,
  Label17 = 517,
  Label52 = 552,
  Label53 = 553,
  Label54 = 554,
  Image1 = 900,
  BitBtn1 = 1001,
};
}  // namespace Form5

// Grain settings window (TForm6).
namespace Form6 {
enum : int { Edit1 = 101, Edit2, Edit3, Edit4, Button1 = 301, Button2 = 302 };
}  // namespace Form6

}  // namespace ids
