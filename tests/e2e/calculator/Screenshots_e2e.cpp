// Every calculator window on screen under the Russian locale: its caption,
// size and title bar, a screenshot for review, and the photographs drawn.
#include <cstdlib>

#include "CalcHarness.h"

namespace calctest {
namespace {

// A picture control whose middle differs from its corner shows a drawn
// picture: both photographs have a light or dark frame area around a
// differently coloured middle, and an empty control is one flat colour.
bool PictureDrawn(HWND image) {
  RECT r;
  if (!image || !GetClientRect(image, &r)) return false;
  // Read from the screen: a window DC of another process gives no pixels.
  POINT centre{r.right / 2, r.bottom / 2}, corner{0, 0};
  ClientToScreen(image, &centre);
  ClientToScreen(image, &corner);
  HDC dc = GetDC(nullptr);
  COLORREF middle = GetPixel(dc, centre.x, centre.y);
  COLORREF edge = GetPixel(dc, corner.x, corner.y);
  ReleaseDC(nullptr, dc);
  return middle != CLR_INVALID && edge != CLR_INVALID && middle != edge;
}

// Caption, client size, centred on the screen, fixed size, and the
// title-bar buttons: a close box on the about window only.
void ExpectForm(HWND form, const std::wstring& caption, int w, int h, bool closeBox) {
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(kv::Text(form), caption);
  RECT c, r;
  GetClientRect(form, &c);
  GetWindowRect(form, &r);
  EXPECT_EQ(c.right, w) << kv::ClassOf(form);
  EXPECT_EQ(c.bottom, h) << kv::ClassOf(form);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_LE(std::abs((r.left + r.right) - sw), 1) << kv::ClassOf(form);
  EXPECT_LE(std::abs((r.top + r.bottom) - sh), 1) << kv::ClassOf(form);
  LONG style = GetWindowLongW(form, GWL_STYLE);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0) << kv::ClassOf(form);
  EXPECT_EQ((style & WS_SYSMENU) != 0, closeBox) << kv::ClassOf(form);
}

TEST(CalcScreens, EveryWindow) {
  Calculator calc;
  ASSERT_TRUE(calc.Start(L"calc-screens"));
  HWND main = calc.Main();
  Type(main, ids::Form1::Edit1, L"10");
  Type(main, ids::Form1::Edit2, L"40");
  Press(main, ids::Form1::Button1);
  kv::Settle(300);
  ExpectForm(main, std::wstring(54, L' ') + L"Кольвар", 631, 562, false);
  EXPECT_TRUE(PictureDrawn(kv::Child(main, ids::Form1::Image1)));
  EXPECT_TRUE(kv::Screenshot("calc-main"));

  HWND about = calc.Open(main, ids::Form1::Button6, L"TForm4");
  ASSERT_NE(about, nullptr);
  ExpectForm(about, L"О программе", 356, 115, true);
  kv::Settle(300);
  EXPECT_TRUE(kv::Screenshot("calc-about"));
  PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(kv::WaitGone(about, kLimit));

  HWND sugar = calc.Open(main, ids::Form1::BitBtn1, L"TForm2");
  ASSERT_NE(sugar, nullptr);
  ExpectForm(sugar, L"Сахарный калькулятор", 797, 397, false);
  Press(sugar, ids::Form2::Button3);
  kv::Settle(300);
  EXPECT_TRUE(kv::Screenshot("calc-sugar"));
  HWND sugarSettings = calc.Open(sugar, ids::Form2::BitBtn1, L"TForm3");
  ASSERT_NE(sugarSettings, nullptr);
  ExpectForm(sugarSettings, L"Настройка", 393, 262, false);
  kv::Settle(300);
  EXPECT_TRUE(kv::Screenshot("calc-sugar-settings"));
  ASSERT_TRUE(CloseWith(sugarSettings, ids::Form3::Button2));
  ASSERT_TRUE(CloseWith(sugar, ids::Form2::Button2));

  HWND grain = calc.Open(main, ids::Form1::BitBtn2, L"TForm5");
  ASSERT_NE(grain, nullptr);
  ExpectForm(grain, L"Зерновой калькулятор", 789, 436, false);
  Press(grain, ids::Form5::Button1);
  kv::Settle(300);
  EXPECT_TRUE(PictureDrawn(kv::Child(grain, ids::Form5::Image1)));
  EXPECT_TRUE(kv::Screenshot("calc-grain"));
  HWND grainSettings = calc.Open(grain, ids::Form5::BitBtn1, L"TForm6");
  ASSERT_NE(grainSettings, nullptr);
  ExpectForm(grainSettings, L"Настройка", 315, 202, false);
  kv::Settle(300);
  EXPECT_TRUE(kv::Screenshot("calc-grain-settings"));
  ASSERT_TRUE(CloseWith(grainSettings, ids::Form6::Button2));
  ASSERT_TRUE(CloseWith(grain, ids::Form5::Button2));

  kv::ClickId(main, ids::Form1::Button4);
  HWND box = kv::WaitMessageBox(calc.Pid(), kLimit);
  ASSERT_NE(box, nullptr);
  kv::Settle(300);
  EXPECT_TRUE(kv::Screenshot("calc-missing-input"));
  EXPECT_TRUE(AnswerBox(calc.Pid()).found);
  EXPECT_TRUE(calc.Exit());
}

}  // namespace
}  // namespace calctest
