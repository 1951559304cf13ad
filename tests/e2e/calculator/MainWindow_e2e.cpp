// The main window through its real controls: typing through the keystroke
// filter, the four calculations, their failure boxes, the about window.
#include "CalcHarness.h"

namespace calctest {
namespace {

namespace F = ids::Form1;

// A field id and the text to type into it; Expect below has the same shape but holds an expected
// label or caption.
struct Field {
  int id;
  const wchar_t* text;
};
struct Expect {
  int id;
  const wchar_t* text;
};

class CalcMain : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes running at once from sharing one
    // scratch folder.
    ASSERT_TRUE(calc_.Start(L"calc-main-" + std::to_wstring(GetCurrentProcessId())));
    main_ = calc_.Main();
  }
  void TearDown() override {
    // The program is only ended when SetUp found its main window; otherwise the Process destructor
    // kills it.
    if (main_) {
      EXPECT_TRUE(calc_.Exit());
    }
  }
  void Fill(std::initializer_list<Field> fields) {
    for (const auto& f : fields) {
      // ASSERT_EQ here only returns from Fill, so the test body goes on after a field failed to
      // take its text.
      Type(main_, f.id, f.text);
      ASSERT_EQ(kv::Text(kv::Child(main_, f.id)), f.text);
    }
  }
  void Check(std::initializer_list<Expect> labels) {
    for (const auto& l : labels) EXPECT_EQ(Label(main_, l.id), l.text) << "label " << l.id;
  }

  Calculator calc_;
  HWND main_ = nullptr;
};

TEST(CalcSmoke, OpensAndComputesHeads) {
  Calculator calc;
  ASSERT_TRUE(calc.Start(L"calc-smoke"));
  HWND main = calc.Main();
  Type(main, F::Edit1, L"10");
  Type(main, F::Edit2, L"40");
  Press(main, F::Button1);
  EXPECT_EQ(Label(main, F::Label3), L"4 лит.");
  EXPECT_EQ(Label(main, F::Label4), L"400  мл.");
  EXPECT_EQ(Label(main, F::Label37), L"200  мл.");
  EXPECT_EQ(Label(main, F::Label38), L"3.4 лит.");
  EXPECT_TRUE(calc.Exit());
}

TEST_F(CalcMain, StartsWithItsTextsAndZeros) {
  // The caption is 54 blanks followed by the program name, the same text as kCaption in
  // Startup_e2e.
  EXPECT_EQ(kv::Text(main_), std::wstring(54, L' ') + L"Кольвар");
  RECT r;
  GetClientRect(main_, &r);
  EXPECT_EQ(r.right, 631);
  EXPECT_EQ(r.bottom, 562);
  // No title-bar buttons and no sizing border.
  LONG style = GetWindowLongW(main_, GWL_STYLE);
  // None of the system menu, minimise, maximise or sizing-frame style bits may be set.
  EXPECT_EQ(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
  // Label reads the window text of any control, so it also reads the edit fields here.
  for (int id = F::Edit1; id <= F::Edit10; ++id) EXPECT_EQ(Label(main_, id), L"0") << id;
  Check({{F::Label3, L"0"},
         {F::Label4, L"0"},
         {F::Label37, L"0"},
         {F::Label38, L"0"},
         {F::Label7, L"0"},
         {F::Label13, L"0"},
         {F::Label14, L"0"},
         {F::Label30, L"0"}});
  // The fourth letter of the calculate captions is the Latin c.
  Check({{F::Button1, L"Расcчитать с АС"},
         {F::Button3, L"Расcчитать с СС"},
         {F::Button4, L"Расcчитать ВОДУ"},
         {F::Button5, L"Расcчитать"},
         {F::BitBtn1, L"Сахарный калькулятор "},
         {F::BitBtn2, L"Зерновой калькулятор"},
         {F::BitBtn3, L""},
         {F::Button6, L"О программе"},
         {F::Button2, L"СПРАВКА"}});
  // Checked separately because the Latin c at index 3 looks the same as the Cyrillic letter in the
  // expected string.
  EXPECT_EQ(Label(main_, F::Button1)[3], L'c');
}

// The expected numbers follow from the inputs. For example, 10 and 40 give 10*40/100 = 4 litres
// and 400 ml. Water from 1000 at 96 to 40 is 1000*96/40 = 2400 ml, of which 1400 ml is added. The
// mixture is (1*40 + 3*60)/4 = 55 %.
TEST_F(CalcMain, WorkedExamples) {
  const struct {
    std::initializer_list<Field> fields;
    int button;
    std::initializer_list<Expect> labels;
  } cases[] = {
      {{{F::Edit1, L"10"}, {F::Edit2, L"40"}},
       F::Button1,
       {{F::Label3, L"4 лит."},
        {F::Label4, L"400  мл."},
        {F::Label37, L"200  мл."},
        {F::Label38, L"3.4 лит."}}},
      {{{F::Edit1, L"1.3"}, {F::Edit2, L"37"}},
       F::Button1,
       {{F::Label3, L"0.481 лит."},
        {F::Label4, L"48.1  мл."},
        {F::Label37, L"24.05  мл."},
        {F::Label38, L"0.41 лит."}}},
      {{{F::Edit1, L"0.001"}, {F::Edit2, L"1"}}, F::Button1, {{F::Label3, L"1E-5 лит."}}},
      {{{F::Edit3, L"2.5"}}, F::Button3, {{F::Label7, L"125  мл."}}},
      {{{F::Edit4, L"1000"}, {F::Edit5, L"96"}, {F::Edit6, L"40"}},
       F::Button4,
       {{F::Label13, L"1400 мл."}, {F::Label14, L"2400 мл."}}},
      {{{F::Edit4, L"1000"}, {F::Edit5, L"40"}, {F::Edit6, L"40"}},
       F::Button4,
       {{F::Label13, L"0 мл."}, {F::Label14, L"1000 мл."}}},
      {{{F::Edit4, L"1000"}, {F::Edit5, L"40"}, {F::Edit6, L"96"}},
       F::Button4,
       {{F::Label13, L"-583 мл."}, {F::Label14, L"417 мл."}}},
      {{{F::Edit7, L"1"}, {F::Edit8, L"40"}, {F::Edit9, L"3"}, {F::Edit10, L"60"}},
       F::Button5,
       {{F::Label30, L"55  %об."}}},
  };
  // Cases run in order in one program, so fields set by an earlier case keep their text unless a
  // later case types over them.
  for (const auto& c : cases) {
    Fill(c.fields);
    Press(main_, c.button);
    Check(c.labels);
    // A short 100 ms check that the calculation raised no box.
    EXPECT_TRUE(NoBox(calc_.Pid(), 100));
  }
}

TEST_F(CalcMain, KeystrokeFilterLetsOnlyDigitsAndPointThrough) {
  HWND edit = kv::Child(main_, F::Edit1);
  kv::SetText(edit, L"");
  // Letters, sign, comma, blank, and Ctrl+C/V/X/Z (3, 22, 24, 26) are swallowed.
  kv::TypeChars(edit,
                L"a1-2,\x16 .\x03\x18\x1a"
                L"5e");
  // Only 1, 2, the point and 5 survive the filter, in typing order.
  EXPECT_EQ(kv::Text(edit), L"12.5");
  kv::TypeChars(edit, L"\b");  // Backspace passes and edits
  EXPECT_EQ(kv::Text(edit), L"12.");
  kv::TypeChars(edit, L"..");  // the number of points is not limited
  EXPECT_EQ(kv::Text(edit), L"12...");
  // The other nine fields use the same filter: only the 7 of "x-7,a" remains.
  for (int id = F::Edit2; id <= F::Edit10; ++id) {
    Type(main_, id, L"x-7,a");
    EXPECT_EQ(Label(main_, id), L"7") << id;
  }
}

TEST_F(CalcMain, MissingInputBoxForEveryCalculation) {
  // Fields at their initial "0": each calculation shows the box; the cleared
  // labels show "0", the others keep their results.
  Fill({{F::Edit1, L"10"}, {F::Edit2, L"40"}});
  Press(main_, F::Button1);
  // With Edit1 back at 0 and the other fields never filled, every calculation meets missing input.
  Fill({{F::Edit1, L"0"}});
  for (int button : {F::Button1, F::Button3, F::Button4, F::Button5}) {
    kv::ClickId(main_, button);
    Box b = AnswerBox(calc_.Pid());
    ASSERT_TRUE(b.found) << button;
    EXPECT_EQ(b.caption, L"САМОГОНЩИК!");
    EXPECT_EQ(b.text, L"Введите данные!");
  }
  // Label3 and Label38 keep the heads result from before, while Label7 still shows its initial 0.
  Check({{F::Label3, L"4 лит."}, {F::Label38, L"3.4 лит."}, {F::Label7, L"0"}});
  // An emptied field counts as missing too; "0.0" does not.
  Fill({{F::Edit3, L""}});
  kv::ClickId(main_, F::Button3);
  EXPECT_EQ(AnswerBox(calc_.Pid()).text, L"Введите данные!");
  Fill({{F::Edit3, L"0.0"}});
  // "0.0" passes the missing-input check, so the calculation runs, uses no box and is pressed with
  // Press.
  Press(main_, F::Button3);
  EXPECT_EQ(Label(main_, F::Label7), L"0  мл.");
}

TEST_F(CalcMain, ConversionAndArithmeticErrorsAreReportedAndTheProgramGoesOn) {
  Fill({{F::Edit1, L"10"}, {F::Edit2, L"40"}});
  Press(main_, F::Button1);
  // Text pasted past the filter.
  kv::SetText(kv::Child(main_, F::Edit1), L"1.2.3");
  kv::ClickId(main_, F::Button1);
  Box b = AnswerBox(calc_.Pid());
  ASSERT_TRUE(b.found);
  EXPECT_EQ(b.text, L"'1.2.3' is not a valid floating point value");
  Check({{F::Label3, L"4 лит."}, {F::Label38, L"3.4 лит."}});  // kept

  // A lone point typed through the filter.
  Fill({{F::Edit3, L"."}});
  kv::ClickId(main_, F::Button3);
  EXPECT_EQ(AnswerBox(calc_.Pid()).text, L"'.' is not a valid floating point value");
  EXPECT_EQ(Label(main_, F::Label7), L"0");

  Fill({{F::Edit4, L"1000"}, {F::Edit5, L"96"}, {F::Edit6, L"40"}});
  Press(main_, F::Button4);
  // After the successful water calculation, a target strength of 0.0 divides by zero, and both
  // result labels are reset to 0.
  Fill({{F::Edit6, L"0.0"}});
  kv::ClickId(main_, F::Button4);
  EXPECT_EQ(AnswerBox(calc_.Pid()).text, L"Floating point division by zero");
  Check({{F::Label13, L"0"}, {F::Label14, L"0"}});

  Fill({{F::Edit7, L"0.0"}, {F::Edit8, L"40"}, {F::Edit9, L"0.0"}, {F::Edit10, L"60"}});
  kv::ClickId(main_, F::Button5);
  EXPECT_EQ(AnswerBox(calc_.Pid()).text, L"Invalid floating point operation");
  EXPECT_EQ(Label(main_, F::Label30), L"0");

  // Still working afterwards.
  Fill({{F::Edit1, L"10"}});
  Press(main_, F::Button1);
  EXPECT_EQ(Label(main_, F::Label3), L"4 лит.");
}

TEST_F(CalcMain, AboutWindowIsModalAndFreshEachTime) {
  // Two rounds show that the window can open again after closing and starts with the same texts.
  for (int round = 0; round < 2; ++round) {
    HWND about = calc_.Open(main_, F::Button6, L"TForm4");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(kv::Text(about), L"О программе");
    // While the about window is open the main window is disabled, which is how its modality shows.
    EXPECT_FALSE(IsWindowEnabled(main_));
    RECT r;
    GetClientRect(about, &r);
    EXPECT_EQ(r.right, 356);
    EXPECT_EQ(r.bottom, 115);
    LONG style = GetWindowLongW(about, GWL_STYLE);
    EXPECT_NE(style & WS_SYSMENU, 0);  // the close box
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
    EXPECT_EQ(Label(about, ids::Form4::Label1), L"Программа: Кольвар  ");
    EXPECT_EQ(Label(about, ids::Form4::Label2), L"v.3.1.1.2015");
    // SC_CLOSE acts like the close box, and the settle lets the main window be enabled again
    // before the check.
    PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(kv::WaitGone(about, kLimit));
    kv::Settle(100);
    EXPECT_TRUE(IsWindowEnabled(main_));
  }
}

TEST(CalcHelp, DeliveredHelpFileHoldsAPagePerCalculation) {
  std::string chm = ReadAll(kv::BinPath(L"help.chm"));
  ASSERT_GE(chm.size(), 4u);
  // A compiled help file starts with the "ITSF" signature. The page names are then searched as
  // plain bytes in the file.
  EXPECT_EQ(chm.substr(0, 4), "ITSF");  // a compiled help file
  for (const char* page : {"/index.htm", "/heads.htm", "/water.htm", "/mixture.htm", "/sugar.htm",
                           "/grain.htm", "/settings.htm", "/toc.hhc"})
    EXPECT_NE(chm.find(page), std::string::npos) << page;
}

TEST_F(CalcMain, HelpButtonOpensTheHelpFileBesideIt) {
  ASSERT_TRUE(kv::CopyInto(kv::BinPath(L"help.chm"), calc_.Dir()));
  kv::ClickId(main_, F::Button2);
  // The platform's help viewer, in a process of its own.
  HWND viewer = kv::WaitWindow(L"HH Parent", nullptr, 0, kLimit);
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(NoBox(calc_.Pid(), 200));
  DWORD pid = 0;
  GetWindowThreadProcessId(viewer, &pid);
  EXPECT_NE(pid, calc_.Pid());
  HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  ASSERT_NE(h, nullptr);
  // The viewer is ended here because the calculator's own exit in TearDown does not end it.
  TerminateProcess(h, 0);
  WaitForSingleObject(h, kLimit);
  CloseHandle(h);
}

TEST_F(CalcMain, HelpButtonWithoutHelpFileReportsNothing) {
  // The scratch folder holds no help.chm; the program's current directory
  // is that folder.
  ASSERT_FALSE(Exists(calc_.Dir() + L"\\help.chm"));
  kv::ClickId(main_, F::Button2);
  // A wait of 1.5 seconds gives a possible error box time to show. The enabled main window shows
  // that no modal window is open either.
  EXPECT_TRUE(NoBox(calc_.Pid(), 1500));
  EXPECT_TRUE(IsWindowEnabled(main_));
}

}  // namespace
}  // namespace calctest
