// Sugar wash window (class TForm2).
#include <windows.h>

#include "BrKalkuljtor.h"
#include "ControlIds.h"
#include "Forms.h"
#include "Nastroyka.h"
#include "Settings.h"

namespace calc {
namespace {

namespace F = ids::Form2;
using ui::Ctl;
using ui::Font;
using ui::Kind;
// Short alias so the table rows below read "use the default colour" as D.
constexpr COLORREF D = ui::kDefault;

// One row of the " Исходные данные" group: caption, value, unit.
#define ROW(y, caption, color, id, unit)                                          \
  {Kind::Label, -1, 26, y, 205, 20, caption, Font::Bold10, color},                \
      {Kind::Label, id, 232, y, 84, 20, L"0", Font::Bold10, D, D, 0, SS_RIGHT}, { \
    Kind::Label, -1, 322, y, 40, 20, unit                                         \
  }
// One row of the yield group: formula caption, unit, theoretical, real.
#define YIELD(y, caption, unit, theory, real)                                         \
  {Kind::Formula, -1, 420, y, 175, 22, caption, Font::Bold10},                        \
      {Kind::Label, -1, 598, y + 2, 30, 20, unit},                                    \
      {Kind::Label, theory, 630, y, 70, 20, L"0", Font::Bold10, D, D, 0, SS_RIGHT}, { \
    Kind::Label, real, 705, y, 70, 20, L"0", Font::Bold10, D, D, 0, SS_RIGHT          \
  }

// Child windows are created in table order, with the form painting Group and Panel rows itself, so
// a row's position in the table does not decide what covers what. ID -1 marks captions that are
// never read or written. The table must stay static because each control keeps a pointer to its
// row.
const Ctl kCtls[] = {
    {Kind::Label, -1, 250, 6, 400, 24, L"Состав смеси питательных солей ", Font::Bold14},
    {Kind::Label, -1, 250, 30, 400, 24, L"     и выход продукта", Font::Bold14},

    {Kind::Label, -1, 26, 73, 90, 18, L"Вес сахара:", Font::Bold10},
    {Kind::Edit, F::Edit1, 120, 70, 80, 22, L"1000"},
    {Kind::Label, -1, 206, 73, 30, 18, L"гр."},
    {Kind::Label, F::Label55, 240, 73, 120, 18, L"", Font::Bold10},

    ROW(124, L"Объем сахара:", D, F::Label13, L"мл."),
    ROW(150, L"Объем воды:", D, F::Label14, L"мл."),
    ROW(176, L"Общий объем:", D, F::Label15, L"мл."),
    ROW(202, L"Сухих дрожжей:", ui::kGreen, F::Label16, L"гр."),
    ROW(228, L"Прессованных дрожжей:", ui::kBlue, F::Label17, L"гр."),
    ROW(254, L"Карбамид (Мочевина):", D, F::Label18, L"гр."),
    ROW(280, L"Суперфосфат:", D, F::Label46, L"гр."),
    {Kind::Group, -1, 16, 102, 360, 210, L" Исходные данные"},

    {Kind::Label, -1, 26, 330, 150, 22, L"Всего солей:", Font::Bold12},
    {Kind::Label, F::Label45, 180, 330, 150, 22, L"0", Font::Bold12},

    {Kind::Label, -1, 630, 122, 75, 18, L"Теоретич.:"},
    {Kind::Label, -1, 705, 122, 75, 18, L"Реальный:"},
    YIELD(146, L"Выделится СО2", L"гр.", F::Label37, F::Label41),
    YIELD(174, L"Выработка С2Н5ОН", L"гр.", F::Label38, F::Label42),
    YIELD(202, L"Выработка С2Н5ОН", L"мл.", F::Label39, F::Label43),
    YIELD(230, L"или 40% СС", L"мл.", F::Label40, F::Label44),
    {Kind::Group, -1, 410, 102, 372, 160, L"Выход продукта:"},

    {Kind::Button, F::Button3, 412, 300, 110, 30, L"Расчитать"},
    {Kind::Button, F::Button2, 530, 300, 100, 30, L"Закрыть"},
    {Kind::BitBtn, F::BitBtn1, 638, 296, 144, 38, L"Настройка данных", Font::Base, D, D,
     ui::kGlyphSettings},
    {Kind::Panel, -1, 8, 58, 781, 331, nullptr},
};

#undef ROW
#undef YIELD

void Calculate(HWND form) {
  int32_t grams = 0;
  // Edit1 is parsed first. A text that is not an integer shows the error box and ends here, before
  // the settings file is touched.
  Outcome kg = SugarKilograms(ui::GetText(form, F::Edit1), &grams);
  ui::Apply(form, kg);
  if (kg.stop != Stop::None) return;
  SugarParams& params = SugarParameters();
  // The texts go into the program-wide store rather than a local array, so they are still there
  // when the window is opened again.
  ReadParameters(form, kSugarSection, kSugarKeys, params.k, 5);
  // The labels written before a failing parameter stay on screen, because Apply writes them before
  // showing the error.
  ui::Apply(form, SugarWash(grams, params));
}

void OnCommand(HWND form, int id, int code) {
  // Only button clicks act. Other notifications from the edit field, such as text changes, are
  // ignored.
  if (code != BN_CLICKED) return;
  switch (id) {
    case F::Button3:
      Calculate(form);
      break;
    case F::Button2:
      // Destroying the form ends the modal loop in ShowModal, which then re-enables the owner.
      DestroyWindow(form);
      break;
    case F::BitBtn1:
      ShowSugarSettings(form);
      break;
  }
}

// Client area 797×397 with closeBox false, so the title bar has no close button and Закрыть is the
// way out.
const ui::FormDef kForm{L"TForm2", L"Сахарный калькулятор", 797,       397,    false, ui::kDefault,
                        kCtls,     std::size(kCtls),        OnCommand, nullptr};

}  // namespace

// Blocks in ShowModal's message loop until the form is destroyed. If the form could not be
// created, ShowModal returns at once.
void ShowSugarWindow(HWND owner) { ui::ShowModal(ui::CreateForm(kForm, owner), owner); }

}  // namespace calc
