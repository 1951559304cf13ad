/*
 * Checks the portable inform-dialog helpers with fixed numbers: the layout with and without a
 * button, the font face choice, and which addresses count as web addresses.
 */
#include "StubInformDlg.h"

#include <gtest/gtest.h>

namespace stub {

TEST(InformLayout, TextAndCentredButton) {
  // Traced: text width 360 − 3 = 357, height 330 − 43 = 287; button x (360 − 160) / 2 = 100, y 330
  // − 33 = 297.
  InformLayout with = LayoutInform(360, 330, true);
  EXPECT_EQ(with.text.x, 3);
  EXPECT_EQ(with.text.y, 0);
  EXPECT_EQ(with.text.width, 357);
  EXPECT_EQ(with.text.height, 287);
  EXPECT_EQ(with.button.x, 100);
  EXPECT_EQ(with.button.y, 297);
  EXPECT_EQ(with.button.width, 160);
  EXPECT_EQ(with.button.height, 25);
  InformLayout without = LayoutInform(361, 330, false);
  EXPECT_EQ(without.text.height, 330);
  // Odd widths round toward zero; a client narrower than the button too.
  EXPECT_EQ(LayoutInform(361, 100, true).button.x, 100);
  EXPECT_EQ(LayoutInform(100, 100, true).button.x, -30);
}

TEST(InformTextFace, VerdanaUnlessAnotherFaceIsGiven) {
  EXPECT_EQ(InformTextFace(""), "Verdana");
  EXPECT_EQ(InformTextFace("Tahoma"), "Verdana");
  EXPECT_EQ(InformTextFace("tahoma"), "tahoma");  // compared with case
  EXPECT_EQ(InformTextFace("Arial"), "Arial");
}

TEST(IsWebAddress, OnlyHttpAndHttps) {
  const struct {
    const char* address;
    bool web;
  } cases[] = {
      {"http://example.invalid/news", true}, {"HTTPS://example.invalid", true},
      {"http://", false},                     {"C:\\Windows\\System32\\cmd.exe", false},
      {"file:///C:/x.exe", false},            {"\\\\server\\share\\x.exe", false},
      {"mailto:a@b", false},                  {"", false},
      {" http://x", false},                   {"httpx://x", false},
  };
  // The match starts at the first character, so a leading space or "httpx" fails.
  for (const auto& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
}

}  // namespace stub
