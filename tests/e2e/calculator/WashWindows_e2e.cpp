// The sugar and grain wash windows and their settings windows, on a real
// example.ini in the calculator's own scratch folder.
#include "CalcHarness.h"

namespace calctest {
namespace {

namespace S = ids::Form2;
namespace G = ids::Form5;
namespace SS = ids::Form3;
namespace GS = ids::Form6;

class CalcWash : public ::testing::Test {
 protected:
  // Each test calls Start itself, so it can choose whether the scratch folder gets the delivered
  // example.ini; nothing starts the calculator in SetUp.
  void Start(bool withIni = true) {
    // The counter lives across all tests in this process, so every start gets its own name:
    // process 4242 starting for the third time passes "calc-wash-4242-3".
    static int n = 0;
    ASSERT_TRUE(calc_.Start(
        L"calc-wash-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++n),
        withIni));
    // Set only after the assertion passes; a failed ASSERT returns from Start early, leaving main_
    // null.
    main_ = calc_.Main();
  }
  void TearDown() override {
    // A test whose start failed leaves main_ null, so there is no calculator to exit.
    if (main_) {
      EXPECT_TRUE(calc_.Exit());
    }
  }
  // Clicks the main window's button and waits for a window of that class; callers assert the
  // result is not null.
  HWND OpenSugar() { return calc_.Open(main_, ids::Form1::BitBtn1, L"TForm2"); }
  HWND OpenGrain() { return calc_.Open(main_, ids::Form1::BitBtn2, L"TForm5"); }
  // Label reads the text of the control with that id, edits included; the id goes into the failure
  // message so a mismatch names the control.
  void ExpectLabels(HWND form, std::initializer_list<std::pair<int, const wchar_t*>> labels) {
    for (const auto& [id, text] : labels) EXPECT_EQ(Label(form, id), text) << "label " << id;
  }

  Calculator calc_;
  HWND main_ = nullptr;
};

// Results of one sugar calculation with mass 1000 and the delivered settings 4, 20, 100, 2, 4:
// Label14 is kolvo1 times the mass (4 × 1000 = 4000), and Label15 is Label13 plus Label14 (630 +
// 4000 = 4630).
const std::initializer_list<std::pair<int, const wchar_t*>> kSugarExample = {
    {S::Label55, L"=  1кг."}, {S::Label13, L"630"}, {S::Label14, L"4000"}, {S::Label15, L"4630"},
    {S::Label16, L"20"},      {S::Label17, L"100"}, {S::Label18, L"2"},    {S::Label46, L"4"},
    {S::Label45, L"6  гр."},  {S::Label37, L"515"}, {S::Label41, L"489"},  {S::Label38, L"538"},
    {S::Label42, L"457"},     {S::Label39, L"682"}, {S::Label43, L"579"},  {S::Label40, L"1599"},
    {S::Label44, L"1359"}};

// Results of one grain calculation with the delivered Options_1 values; Label11 is 0.7 × V_kub
// here (28 for 40), which the settings test checks again with 100.
const std::initializer_list<std::pair<int, const wchar_t*>> kGrainExample = {
    {G::Label11, L"28"},   {G::Label13, L"4.71"},  {G::Label54, L"6"},
    {G::Label12, L"0.89"}, {G::Label14, L"16.27"}, {G::Label15, L"89.09"},
    {G::Label17, L"0.3"},  {G::Label52, L"3"},     {G::Label53, L"2.52"}};

TEST_F(CalcWash, SugarWorkedExampleAndMass) {
  Start();
  HWND sugar = OpenSugar();
  ASSERT_NE(sugar, nullptr);
  EXPECT_EQ(kv::Text(sugar), L"Сахарный калькулятор");
  // The sugar window keeps the main window disabled until it closes; the check at the re-enable
  // below relies on this.
  EXPECT_FALSE(IsWindowEnabled(main_));
  EXPECT_EQ(Label(sugar, S::Edit1), L"1000");
  // The mass label stays empty and the results stay "0" until the first calculation.
  EXPECT_EQ(Label(sugar, S::Label55), L"");
  EXPECT_EQ(Label(sugar, S::Label44), L"0");
  Press(sugar, S::Button3);
  ExpectLabels(sugar, kSugarExample);

  // The mass field is not filtered: a negative mass is accepted.
  Type(sugar, S::Edit1, L"-1000");
  Press(sugar, S::Button3);
  // Results follow the sign of the mass: -1000 gives -1 kg and -630.
  ExpectLabels(sugar, {{S::Label55, L"=  -1кг."}, {S::Label13, L"-630"}, {S::Label45, L"-6  гр."}});
  Type(sugar, S::Edit1, L"999");
  Press(sugar, S::Button3);
  // The kilogram figure drops the fraction: 999 shows 0.
  EXPECT_EQ(Label(sugar, S::Label55), L"=  0кг.");

  // Not an integer: the error, nothing changed.
  Type(sugar, S::Edit1, L"1.5");
  // ClickId instead of Press, because this click raises an error box that AnswerBox then reads.
  kv::ClickId(sugar, S::Button3);
  EXPECT_EQ(AnswerBox(calc_.Pid()).text, L"'1.5' is not a valid integer value");
  // The failed conversion left the label from the 999 run in place.
  EXPECT_EQ(Label(sugar, S::Label55), L"=  0кг.");

  ASSERT_TRUE(CloseWith(sugar, S::Button2));
  // Gives the main window time to be enabled again after the sugar window closes.
  kv::Settle(100);
  EXPECT_TRUE(IsWindowEnabled(main_));
  // A fresh window each time, with its initial texts.
  sugar = OpenSugar();
  ASSERT_NE(sugar, nullptr);
  EXPECT_EQ(Label(sugar, S::Label13), L"0");
  EXPECT_EQ(Label(sugar, S::Label55), L"");
  ASSERT_TRUE(CloseWith(sugar, S::Button2));
}

TEST_F(CalcWash, GrainWorkedExample) {
  Start();
  HWND grain = OpenGrain();
  ASSERT_NE(grain, nullptr);
  EXPECT_EQ(kv::Text(grain), L"Зерновой калькулятор");
  RECT r;
  GetClientRect(grain, &r);
  EXPECT_EQ(r.right, 789);
  EXPECT_EQ(r.bottom, 436);
  Press(grain, G::Button1);
  ExpectLabels(grain, kGrainExample);
  ASSERT_TRUE(CloseWith(grain, G::Button2));
}

TEST_F(CalcWash, SettingsWindowsShowTheFileAndSaveTextsUnchanged) {
  Start();
  HWND sugar = OpenSugar();
  ASSERT_NE(sugar, nullptr);
  HWND settings = calc_.Open(sugar, S::BitBtn1, L"TForm3");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(kv::Text(settings), L"Настройка");
  // Assumes SS::Edit1..Edit5 have consecutive ids, holding kolvo1..kolvo5 in order.
  const wchar_t* shown[] = {L"4", L"20", L"100", L"2", L"4"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Label(settings, SS::Edit1 + i), shown[i]);

  // Saving writes what is typed, unformatted; an empty field gives "key=".
  // The sugar settings fields are not filtered.
  kv::SetText(kv::Child(settings, SS::Edit1), L"4.50");
  kv::SetText(kv::Child(settings, SS::Edit3), L"");
  ASSERT_TRUE(CloseWith(settings, SS::Button1));
  // Line ends are checked as CRLF, the form the file is written in.
  std::string ini = ReadAll(calc_.IniPath());
  EXPECT_NE(ini.find("kolvo1=4.50\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("kolvo3=\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("kolvo2=20\r\n"), std::string::npos) << ini;
  // The sugar window's save leaves the grain section exactly as delivered.
  EXPECT_NE(ini.find("[Options_1]\r\nV_kub=40\r\nV_vod=4\r\nS_dr=2.74\r\nP_dr=15\r\n"),
            std::string::npos)
      << ini;

  // The next calculation reads the file again: kolvo3 empty stops it after
  // dry yeast with the conversion error for an empty text.
  kv::ClickId(sugar, S::Button3);
  // The run stops at kolvo3: Label14 uses the saved 4.50 (4.50 × 1000 = 4500), and Label17 keeps
  // its initial "0".
  EXPECT_EQ(AnswerBox(calc_.Pid()).text, L"'' is not a valid floating point value");
  ExpectLabels(sugar, {{S::Label14, L"4500"}, {S::Label16, L"20"}, {S::Label17, L"0"}});
  ASSERT_TRUE(CloseWith(sugar, S::Button2));

  // Grain settings: filtered fields; save after typing.
  HWND grain = OpenGrain();
  ASSERT_NE(grain, nullptr);
  settings = calc_.Open(grain, G::BitBtn1, L"TForm6");
  ASSERT_NE(settings, nullptr);
  const wchar_t* grainShown[] = {L"40", L"4", L"2.74", L"15"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Label(settings, GS::Edit1 + i), grainShown[i]);
  // The grain fields drop the typed letter, leaving "100".
  Type(settings, GS::Edit1, L"1x00");
  EXPECT_EQ(Label(settings, GS::Edit1), L"100");
  ASSERT_TRUE(CloseWith(settings, GS::Button1));
  EXPECT_NE(ReadAll(calc_.IniPath()).find("V_kub=100\r\n"), std::string::npos);
  // Saving recomputes nothing; the next calculation uses the new value.
  EXPECT_EQ(Label(grain, G::Label11), L"0");
  Press(grain, G::Button1);
  // With V_kub 100 instead of 40: Label11 0.7 × 100 = 70, Label54 6 × 100 / 40 = 15.
  ExpectLabels(grain, {{G::Label11, L"70"},
                       {G::Label13, L"4.71"},
                       {G::Label54, L"15"},
                       {G::Label12, L"2.23"},
                       {G::Label17, L"0.74"},
                       {G::Label52, L"7"},
                       {G::Label53, L"6.31"}});
  ASSERT_TRUE(CloseWith(grain, G::Button2));
}

TEST_F(CalcWash, CancelLeavesTheFileByteForByte) {
  Start();
  // Unusual but valid content that a rewrite would disturb.
  const std::string original =
      "; kept\r\n[Options]\r\nkolvo1=4\r\nkolvo2 = 20\r\nkolvo3=100\r\nkolvo4=2\r\nkolvo5=4\r\n"
      "\r\n[Other]\r\nx=1\r\n[Options_1]\r\nV_kub=40\r\nV_vod=4\r\nS_dr=2.74\r\nP_dr=15\r\n";
  // The file gets a comment line, a key with spaces around "=", a blank line and a foreign
  // section, so any rewrite on Cancel shows up as a byte difference.
  ASSERT_TRUE(WriteAll(calc_.IniPath(), original));
  // One row per wash window, so both settings windows go through the same Cancel check.
  const struct {
    int open;
    const wchar_t* cls;
    int settingsButton;
    const wchar_t* settingsCls;
    int field, cancel, close;
  } sides[] = {
      {ids::Form1::BitBtn1, L"TForm2", S::BitBtn1, L"TForm3", SS::Edit2, SS::Button2, S::Button2},
      {ids::Form1::BitBtn2, L"TForm5", G::BitBtn1, L"TForm6", GS::Edit2, GS::Button2, G::Button2},
  };
  for (const auto& side : sides) {
    HWND wash = calc_.Open(main_, side.open, side.cls);
    ASSERT_NE(wash, nullptr);
    HWND settings = calc_.Open(wash, side.settingsButton, side.settingsCls);
    ASSERT_NE(settings, nullptr);
    // Typed into the second field (kolvo2 or V_vod), so Cancel has a changed value to discard.
    Type(settings, side.field, L"77");
    ASSERT_TRUE(CloseWith(settings, side.cancel));
    // The settings class in the message tells which side changed the file.
    EXPECT_EQ(ReadAll(calc_.IniPath()), original) << side.settingsCls;
    ASSERT_TRUE(CloseWith(wash, side.close));
  }
  // Saving rewrites only its own keys; other sections and comments stay.
  HWND grain = OpenGrain();
  ASSERT_NE(grain, nullptr);
  HWND settings = calc_.Open(grain, G::BitBtn1, L"TForm6");
  ASSERT_NE(settings, nullptr);
  // P_dr changes from 15 to 16, so the save has exactly one new value to write.
  Type(settings, GS::Edit4, L"16");
  ASSERT_TRUE(CloseWith(settings, GS::Button1));
  std::string saved = ReadAll(calc_.IniPath());
  EXPECT_NE(saved.find("; kept\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[Other]\r\nx=1\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("P_dr=16\r\n"), std::string::npos) << saved;
  ASSERT_TRUE(CloseWith(grain, G::Button2));
}

TEST_F(CalcWash, MissingKeyShowsTheReadErrorText) {
  Start();
  // kolvo3, kolvo4 and kolvo5 are absent.
  ASSERT_TRUE(WriteAll(calc_.IniPath(), "[Options]\r\nkolvo1=4\r\nkolvo2=20\r\n"));
  HWND sugar = OpenSugar();
  ASSERT_NE(sugar, nullptr);
  HWND settings = calc_.Open(sugar, S::BitBtn1, L"TForm3");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(Label(settings, SS::Edit2), L"20");
  // A missing key shows this error text in its field instead of a value.
  EXPECT_EQ(Label(settings, SS::Edit3), L"Ошибка при чтении!");
  EXPECT_EQ(Label(settings, SS::Edit5), L"Ошибка при чтении!");
  ASSERT_TRUE(CloseWith(settings, SS::Button2));
  // A calculation reads missing keys as "0".
  Press(sugar, S::Button3);
  // Missing keys count as 0 (Label17, Label45), while Label14 still follows kolvo1 = 4 and Label44
  // matches the full example, so it does not depend on the missing keys.
  ExpectLabels(
      sugar,
      {{S::Label14, L"4000"}, {S::Label17, L"0"}, {S::Label45, L"0  гр."}, {S::Label44, L"1359"}});
  ASSERT_TRUE(CloseWith(sugar, S::Button2));
}

TEST_F(CalcWash, MissingFileGivesTheMessageAndSavingRecreatesIt) {
  Start(/*withIni=*/false);
  HWND grain = OpenGrain();
  ASSERT_NE(grain, nullptr);
  // ClickId, because the missing-file box appears before the settings window opens.
  kv::ClickId(grain, G::BitBtn1);
  Box b = AnswerBox(calc_.Pid());
  EXPECT_EQ(b.text, L"Файл example.ini не найден!");
  // The settings window is looked up by class in the calculator's process, once the box has been
  // answered.
  HWND settings = kv::WaitWindow(L"TForm6", nullptr, calc_.Pid(), kLimit);
  ASSERT_NE(settings, nullptr);
  kv::Settle(100);
  // With no file, the fields show the same values as the delivered example.
  const wchar_t* initial[] = {L"40", L"4", L"2.74", L"15"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Label(settings, GS::Edit1 + i), initial[i]);
  ASSERT_TRUE(CloseWith(settings, GS::Button1));
  std::string ini = ReadAll(calc_.IniPath());
  EXPECT_NE(ini.find("[Options_1]\r\nV_kub=40\r\nV_vod=4\r\nS_dr=2.74\r\nP_dr=15\r\n"),
            std::string::npos)
      << ini;
  // The grain save creates only its own section; no [Options] section appears.
  EXPECT_EQ(ini.find("[Options]"), std::string::npos) << ini;
  // The recreated file serves the next calculation.
  Press(grain, G::Button1);
  // The recreated file gives the same results as the delivered one.
  ExpectLabels(grain, kGrainExample);
  ASSERT_TRUE(CloseWith(grain, G::Button2));
}

TEST_F(CalcWash, RefusedWriteKeepsTheSettingsWindowOpen) {
  // A folder in the settings file's place: not a file to read, and every
  // write to it is refused (a read-only file would not do: the tests may run
  // as a user whom the file system lets write anyway).
  Start(/*withIni=*/false);
  // Start without the file, then put a folder at its path.
  ASSERT_TRUE(CreateDirectoryW(calc_.IniPath().c_str(), nullptr));
  HWND grain = OpenGrain();
  ASSERT_NE(grain, nullptr);
  kv::ClickId(grain, G::BitBtn1);
  EXPECT_EQ(AnswerBox(calc_.Pid()).text, L"Файл example.ini не найден!");
  HWND settings = kv::WaitWindow(L"TForm6", nullptr, calc_.Pid(), kLimit);
  ASSERT_NE(settings, nullptr);
  kv::ClickId(settings, GS::Button1);
  Box b = AnswerBox(calc_.Pid());
  // The write error names the full path, and the window stays open so the user can cancel.
  EXPECT_EQ(b.text, L"Unable to write to " + calc_.IniPath());
  kv::Settle(200);
  EXPECT_TRUE(IsWindow(settings));
  ASSERT_TRUE(CloseWith(settings, GS::Button2));
  ASSERT_TRUE(CloseWith(grain, G::Button2));
}

TEST_F(CalcWash, ParameterTextsOutliveTheWindowAndTheFile) {
  Start(/*withIni=*/false);
  // Never read: the message, then the conversion error for k1 (empty); the
  // sugar volume is shown, the water is not.
  HWND sugar = OpenSugar();
  ASSERT_NE(sugar, nullptr);
  kv::ClickId(sugar, S::Button3);
  EXPECT_EQ(AnswerBox(calc_.Pid()).text, L"Файл example.ini не найден!");
  // Two boxes in turn: the missing file, then the failed conversion of k1.
  EXPECT_EQ(AnswerBox(calc_.Pid()).text, L"'' is not a valid floating point value");
  // The sugar volume comes from the mass alone, so it is shown; the water stays at "0".
  ExpectLabels(sugar, {{S::Label55, L"=  1кг."}, {S::Label13, L"630"}, {S::Label14, L"0"}});
  ASSERT_TRUE(CloseWith(sugar, S::Button2));
  HWND grain = OpenGrain();
  ASSERT_NE(grain, nullptr);
  kv::ClickId(grain, G::Button1);
  EXPECT_EQ(AnswerBox(calc_.Pid()).text, L"Файл example.ini не найден!");
  EXPECT_EQ(AnswerBox(calc_.Pid()).text, L"'' is not a valid floating point value");
  EXPECT_EQ(Label(grain, G::Label11), L"0");

  // Restore the file and read it once from each window...
  ASSERT_TRUE(WriteAll(calc_.IniPath(), kDeliveredIni));
  Press(grain, G::Button1);
  ExpectLabels(grain, kGrainExample);
  ASSERT_TRUE(CloseWith(grain, G::Button2));
  sugar = OpenSugar();
  ASSERT_NE(sugar, nullptr);
  Press(sugar, S::Button3);
  ExpectLabels(sugar, kSugarExample);
  ASSERT_TRUE(CloseWith(sugar, S::Button2));

  // ...then delete it: fresh windows still compute with the texts kept.
  ASSERT_TRUE(DeleteFileW(calc_.IniPath().c_str()));
  sugar = OpenSugar();
  ASSERT_NE(sugar, nullptr);
  kv::ClickId(sugar, S::Button3);
  EXPECT_EQ(AnswerBox(calc_.Pid()).text, L"Файл example.ini не найден!");
  // No conversion error follows the missing-file message, because the texts read earlier are still
  // kept.
  ASSERT_TRUE(NoBox(calc_.Pid(), 300));
  kv::Settle(100);
  ExpectLabels(sugar, kSugarExample);
  ASSERT_TRUE(CloseWith(sugar, S::Button2));
  grain = OpenGrain();
  ASSERT_NE(grain, nullptr);
  kv::ClickId(grain, G::Button1);
  EXPECT_EQ(AnswerBox(calc_.Pid()).text, L"Файл example.ini не найден!");
  ASSERT_TRUE(NoBox(calc_.Pid(), 300));
  kv::Settle(100);
  ExpectLabels(grain, kGrainExample);
  ASSERT_TRUE(CloseWith(grain, G::Button2));
}

TEST_F(CalcWash, GrainDivisionByZeroKeepsTheStepsBefore) {
  Start();
  // A V_vod value that makes the grain calculation divide by zero, as the expected error text
  // shows.
  ASSERT_TRUE(WriteAll(calc_.IniPath(),
                       "[Options_1]\r\nV_kub=40\r\nV_vod=-0.71428571428571428575\r\n"
                       "S_dr=2.74\r\nP_dr=15\r\n"));
  HWND grain = OpenGrain();
  ASSERT_NE(grain, nullptr);
  kv::ClickId(grain, G::Button1);
  EXPECT_EQ(AnswerBox(calc_.Pid()).text, L"Floating point division by zero");
  // Label11 was computed before the division and keeps 28; the labels after it stay "0".
  ExpectLabels(grain, {{G::Label11, L"28"}, {G::Label13, L"0"}, {G::Label54, L"0"}});
  ASSERT_TRUE(CloseWith(grain, G::Button2));
}

}  // namespace
}  // namespace calctest
