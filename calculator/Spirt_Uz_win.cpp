// Main window of the calculator (class TForm1) and the program's entry.
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include "BrKalkuljtor.h"
#include "BrZerno.h"
#include "ControlIds.h"
#include "Forms.h"
#include "Help.h"
#include "Spirt_Uz.h"

namespace calc {
namespace {

namespace F = ids::Form1;
using ui::Ctl;
using ui::Font;
using ui::Kind;

// The caption is centred by hand with 54 leading blanks.
const wchar_t kCaption[] = L"                                                      Кольвар";

// Shorthand for leaving a colour at the default in the table below.
constexpr COLORREF D = ui::kDefault;

// Each entry gives kind, control id, left, top, width, height and text, then optionally a font,
// two colours and a glyph or picture number. Id −1 marks captions, frames and group boxes that no
// code addresses. The F:: ids are the ones OnCommand reads and the Outcome labels name, so an Edit
// or Label id changed here must still match Spirt_Uz.cpp. Every numeric field starts at "0", which
// the calculations treat as missing input.
const Ctl kCtls[] = {
    // Heads from absolute spirit and from raw spirit.
    {Kind::Label, -1, 18, 33, 50, 16, L"Объём"},
    {Kind::Numeric, F::Edit1, 72, 30, 70, 21, L"0"},
    {Kind::Label, -1, 148, 33, 40, 16, L"литр"},
    {Kind::Label, -1, 18, 59, 50, 16, L"Градус"},
    {Kind::Numeric, F::Edit2, 72, 56, 70, 21, L"0"},
    {Kind::Label, -1, 148, 59, 40, 16, L"% об."},
    {Kind::Label, -1, 18, 85, 50, 16, L"Сахар"},
    {Kind::Numeric, F::Edit3, 72, 82, 70, 21, L"0"},
    {Kind::Label, -1, 148, 85, 40, 16, L"кг."},
    {Kind::Button, F::Button1, 190, 28, 115, 25, L"Расcчитать с АС"},
    {Kind::Button, F::Button3, 190, 80, 115, 25, L"Расcчитать с СС"},
    {Kind::Label, -1, 18, 120, 120, 20, L"Абс. спирт:", Font::Bold10},
    {Kind::Label, F::Label3, 140, 120, 165, 20, L"0", Font::Bold10, ui::kRed},
    {Kind::Label, -1, 18, 145, 120, 20, L"Головы с АС:", Font::Bold10},
    {Kind::Label, F::Label4, 140, 145, 165, 20, L"0", Font::Bold10, ui::kGreen},
    {Kind::Label, -1, 18, 170, 120, 20, L"Промежуточ:", Font::Bold10},
    {Kind::Label, F::Label37, 140, 170, 165, 20, L"0", Font::Bold10, ui::kGreen},
    {Kind::Label, -1, 18, 195, 120, 20, L"Тело с АС:", Font::Bold10},
    {Kind::Label, F::Label38, 140, 195, 165, 20, L"0", Font::Bold10, ui::kGreen},
    {Kind::Label, -1, 22, 238, 114, 20, L"Головы с СС:", Font::Bold10, D, ui::kGrey},
    {Kind::Label, F::Label7, 140, 238, 160, 20, L"0", Font::Bold10, ui::kBlue, ui::kGrey},
    {Kind::Inner, -1, 14, 228, 294, 40, nullptr, Font::Base, D, ui::kGrey},
    {Kind::Group, -1, 8, 6, 305, 280, L"Отбор голов с АС и СС"},

    // Water to add to spirit.
    {Kind::Label, -1, 330, 33, 75, 16, L"Объём"},
    {Kind::Numeric, F::Edit4, 408, 30, 70, 21, L"0"},
    {Kind::Label, -1, 484, 33, 40, 16, L"мл."},
    {Kind::Label, -1, 330, 59, 75, 16, L"Градус"},
    {Kind::Numeric, F::Edit5, 408, 56, 70, 21, L"0"},
    {Kind::Label, -1, 484, 59, 40, 16, L"% об."},
    {Kind::Label, -1, 330, 85, 75, 16, L"Треб.градус"},
    {Kind::Numeric, F::Edit6, 408, 82, 70, 21, L"0"},
    {Kind::Label, -1, 484, 85, 40, 16, L"% об."},
    {Kind::Button, F::Button4, 330, 114, 148, 25, L"Расcчитать ВОДУ"},
    {Kind::Label, -1, 330, 154, 130, 20, L"Надо добавить:", Font::Bold10},
    {Kind::Label, F::Label13, 462, 154, 155, 20, L"0", Font::Bold10, ui::kRed},
    {Kind::Label, -1, 330, 180, 130, 20, L"Новый объем:", Font::Bold10},
    {Kind::Label, F::Label14, 462, 180, 155, 20, L"0", Font::Bold10, ui::kRed},
    {Kind::Group, -1, 320, 6, 303, 208, L"Расчёт к-во воды добавляемый  в спирт."},

    // Strength of a mixture of two liquids.
    {Kind::Label, -1, 18, 318, 160, 18, L"Жидкость первая:", Font::BaseBold, ui::kBlue},
    {Kind::Label, -1, 18, 343, 50, 16, L"Объём", Font::BaseBold, ui::kBlue},
    {Kind::Numeric, F::Edit7, 72, 340, 70, 21, L"0"},
    {Kind::Label, -1, 148, 343, 40, 16, L"литр"},
    {Kind::Label, -1, 18, 369, 50, 16, L"Градус", Font::BaseBold, ui::kBlue},
    {Kind::Numeric, F::Edit8, 72, 366, 70, 21, L"0"},
    {Kind::Label, -1, 148, 369, 40, 16, L"% об."},
    {Kind::Label, -1, 18, 399, 160, 18, L"Жидкость вторая:", Font::BaseBold, ui::kNavy},
    {Kind::Label, -1, 18, 424, 50, 16, L"Объём", Font::BaseBold, ui::kNavy},
    {Kind::Numeric, F::Edit9, 72, 421, 70, 21, L"0"},
    {Kind::Label, -1, 148, 424, 40, 16, L"литр"},
    {Kind::Label, -1, 18, 450, 50, 16, L"Градус", Font::BaseBold, ui::kNavy},
    {Kind::Numeric, F::Edit10, 72, 447, 70, 21, L"0"},
    {Kind::Label, -1, 148, 450, 40, 16, L"% об."},
    {Kind::Button, F::Button5, 200, 340, 105, 25, L"Расcчитать"},
    {Kind::Label, -1, 18, 480, 130, 20, L"Градус в смеси:", Font::Bold10},
    {Kind::Label, F::Label30, 150, 480, 155, 20, L"0", Font::Bold10, ui::kRed},
    {Kind::Group, -1, 8, 294, 305, 214, L"Расчет гр-са. в смеси двух жидкостей"},

    {Kind::Picture, F::Image1, 351, 226, 241, 233, nullptr, Font::Base, D, D, 1},

    // Bottom row.
    {Kind::BitBtn, F::BitBtn1, 8, 518, 182, 36, L"Сахарный калькулятор ", Font::BaseBold,
     ui::kGreen, D, ui::kGlyphSugar},
    {Kind::BitBtn, F::BitBtn2, 194, 518, 182, 36, L"Зерновой калькулятор", Font::BaseBold,
     ui::kPurple, D, ui::kGlyphGrain},
    {Kind::Button, F::Button6, 382, 524, 84, 24, L"О программе"},
    {Kind::Button, F::Button2, 472, 524, 84, 24, L"СПРАВКА"},
    {Kind::BitBtn, F::BitBtn3, 563, 518, 60, 36, L"", Font::Base, D, D, ui::kGlyphExit},
};

// Only button clicks matter; any other notification is ignored. The four calculation buttons read
// their fields as text at the moment of the click and pass the resulting Outcome to ui::Apply, so
// parsing and checks stay in the pure functions and the window keeps no state of its own.
void OnCommand(HWND form, int id, int code) {
  if (code != BN_CLICKED) return;
  // Reads the current text of one control of this form by its id.
  auto field = [form](int fieldId) { return ui::GetText(form, fieldId); };
  switch (id) {
    // Button1 and Button3 both fill the heads group, Button1 from Edit1 and Edit2 and Button3 from
    // Edit3, and each writes only its own labels.
    case F::Button1:
      ui::Apply(form, HeadsFromAbsolute(field(F::Edit1), field(F::Edit2)));
      break;
    case F::Button3:
      ui::Apply(form, HeadsFromRaw(field(F::Edit3)));
      break;
    // Volume here is in millilitres, unlike the litres of the other groups.
    case F::Button4:
      ui::Apply(form, WaterToAdd(field(F::Edit4), field(F::Edit5), field(F::Edit6)));
      break;
    case F::Button5:
      ui::Apply(form, MixtureStrength(field(F::Edit7), field(F::Edit8), field(F::Edit9),
                                      field(F::Edit10)));
      break;
    // The sugar and grain calculators open from here and receive the main form.
    case F::BitBtn1:
      ShowSugarWindow(form);
      break;
    case F::BitBtn2:
      ShowGrainWindow(form);
      break;
    case F::Button6:
      ShowAbout(form);
      break;
    case F::Button2:
      // Relative to the current directory; the shell's answer is ignored and a
      // missing file reports nothing.
      ShellExecuteW(form, L"open", L".\\help.chm", nullptr, nullptr, SW_SHOWNORMAL);
      break;
    case F::BitBtn3:
      // DestroyWindow sends no WM_CLOSE, so the window goes at once with no chance to cancel.
      DestroyWindow(form);
      break;
  }
}

// Gathers the class name, the caption, the 631 by 562 size, the control table with its count from
// std::size, and OnCommand into the one description that CreateForm builds the window from.
const ui::FormDef kForm{L"TForm1", kCaption,         631,       562,    false, ui::kDefault,
                        kCtls,     std::size(kCtls), OnCommand, nullptr};

}  // namespace
}  // namespace calc

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Entry and display use "." whatever the locale says: the number
  // conventions never consult the locale, and the C library's stays "C".
  HWND form = ui::CreateForm(calc::kForm, nullptr);
  // Without a window there is nothing to run, so the process exits with 1.
  if (!form) return 1;
  // The value RunMain returns becomes the process exit code.
  return ui::RunMain(form);
}
