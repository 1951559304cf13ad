// Both programs start under Wine and end the way a user ends them.
#include <gtest/gtest.h>

#include "Driver.h"

namespace {

// The main window's expected caption: the program name after a run of leading blanks, the same 54
// blanks MainWindow_e2e checks.
const wchar_t kCaption[] =
    L"                                                      Кольвар";

TEST(Startup, CalculatorOpensAndEndsFromItsExitButton) {
  kv::Process p;
  ASSERT_TRUE(p.Start(kv::BinPath(L"kolvar.exe")));
  HWND main = kv::WaitWindow(L"TForm1", nullptr, p.Id(), 30000);
  ASSERT_NE(main, nullptr) << "no TForm1 window";
  EXPECT_EQ(kv::Text(main), kCaption);
  kv::Settle(300);
  EXPECT_TRUE(kv::Screenshot("startup-kolvar"));
  // Posted, so the test does not block on the exit handler.
  kv::ClickId(main, 1003);  // BitBtn3, the exit button
  // Preset to 99 so an exit code that was never filled in cannot pass as 0.
  DWORD code = 99;
  ASSERT_TRUE(p.WaitExit(30000, &code));
  EXPECT_EQ(code, 0u);
}

// Run with no package attached, the stub must show its error box and end with code 2001, never 0.
TEST(Startup, StubWithoutPackageReportsADamagedSetup) {
  kv::Process p;
  ASSERT_TRUE(p.Start(kv::BinPath(L"stub.exe")));
  HWND box = kv::WaitWindow(L"ZMsgBox", nullptr, p.Id(), 30000);
  ASSERT_NE(box, nullptr) << "no error box";
  // The box text is read from its RichEdit20W child, not from a standard static control.
  HWND text = FindWindowExW(box, nullptr, L"RichEdit20W", nullptr);
  EXPECT_NE(kv::Text(text).find(L"Bad CRC!"), std::wstring::npos);
  ASSERT_TRUE(kv::PressButton(box, L"OK"));
  DWORD code = 99;
  ASSERT_TRUE(p.WaitExit(30000, &code));
  EXPECT_EQ(code, 2001u) << "a damaged setup ended as a success";
}

}  // namespace
