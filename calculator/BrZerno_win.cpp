// Grain wash window (class TForm5).
#include <windows.h>

#include "BrZerno.h"
#include "ControlIds.h"
#include "Forms.h"
#include "Nastroyka_1.h"
#include "Settings.h"

namespace calc {
namespace {

namespace F = ids::Form5;
using ui::Ctl;
using ui::Font;
using ui::Kind;
// Short alias so the table rows read "use the default colour" as D.
constexpr COLORREF D = ui::kDefault;

// Caption, value and unit of one row, all with the same background. Rows over the grey inner panel
// pass kGrey so their label backgrounds match the painted fill.
#define ROW(y, caption, color, id, unit, back)                                       \
  {Kind::Label, -1, 30, y, 200, 20, caption, Font::Bold10, color, back},             \
      {Kind::Label, id, 232, y, 90, 20, L"0", Font::Bold10, D, back, 0, SS_RIGHT}, { \
    Kind::Label, -1, 330, y, 40, 20, unit, Font::Base, D, back                       \
  }

// Label54, the grain mass, comes first and in red. The Марганцовка and Мел rows sit inside the
// Inner panel, which is painted grey by the form. The Picture row's glyph field is its image
// resource ID. The table must stay static because each control keeps a pointer to its row.
const Ctl kCtls[] = {
    {Kind::Label, -1, 230, 8, 400, 26, L"Состав смеси и выход продукта", Font::Bold14},

    {Kind::Label, -1, 26, 58, 110, 20, L"Потребуется:", Font::Bold10},
    {Kind::Label, F::Label54, 138, 58, 60, 20, L"0", Font::Bold10, ui::kRed, D, 0, SS_RIGHT},
    {Kind::Label, -1, 204, 58, 300, 20, L"кг. зерна (муки, крупы, дробленки)", Font::Bold10},

    ROW(108, L"Затора:", D, F::Label11, L"лит.", D),
    ROW(134, L"Солод:", D, F::Label12, L"кг.", D),
    ROW(160, L" Объем смеси на 1 кг.:", D, F::Label13, L"лит.", D),
    ROW(186, L"Сухих дрожжей:", ui::kGreen, F::Label14, L"гр.", D),
    ROW(212, L"Прессованных дрожжей:", ui::kBlue, F::Label15, L"гр.", D),
    ROW(250, L"Марганцовка:", D, F::Label17, L"гр.", ui::kGrey),
    {Kind::Label, -1, 30, 276, 60, 20, L"Мел:", Font::Bold10, D, ui::kGrey},
    {Kind::Label, -1, 96, 278, 280, 18, L"на 4 кг. одна чайная ложка.", Font::Base, D, ui::kGrey},
    {Kind::Inner, -1, 22, 242, 380, 62, nullptr, Font::Base, D, ui::kGrey},
    {Kind::Group, -1, 16, 86, 394, 228, L"Исходные данные:"},

    {Kind::Picture, F::Image1, 436, 100, 328, 206, nullptr, Font::Base, D, D, 2},
    {Kind::Group, -1, 426, 86, 348, 228, nullptr},

    {Kind::Label, -1, 190, 326, 90, 18, L"Теоретич.:"},
    {Kind::Label, -1, 290, 326, 90, 18, L"Реальный:"},
    {Kind::Label, -1, 26, 348, 150, 22, L"Выход 50% СС:", Font::Bold10},
    {Kind::Label, F::Label52, 190, 348, 90, 22, L"0", Font::Bold10, D, D, 0, SS_RIGHT},
    {Kind::Label, F::Label53, 290, 348, 90, 22, L"0", Font::Bold10, D, D, 0, SS_RIGHT},
    {Kind::Label, -1, 388, 350, 40, 20, L"лит."},
    {Kind::Panel, -1, 8, 44, 773, 340, nullptr},

    {Kind::Button, F::Button1, 300, 394, 110, 32, L"Расчитать"},
    {Kind::Button, F::Button2, 418, 394, 100, 32, L"Закрыть"},
    {Kind::BitBtn, F::BitBtn1, 526, 392, 150, 38, L"Настройка данных", Font::Base, D, D,
     ui::kGlyphSettings},
};

#undef ROW

// There is no entry field in this window. Every click re-reads all four texts from the settings
// into the program-wide store and recomputes from them alone.
void Calculate(HWND form) {
  GrainParams& params = GrainParameters();
  ReadParameters(form, kGrainSection, kGrainKeys, params.p, 4);
  ui::Apply(form, GrainWash(params));
}

void OnCommand(HWND form, int id, int code) {
  // Only button clicks act. Other notifications are ignored.
  if (code != BN_CLICKED) return;
  switch (id) {
    case F::Button1:
      Calculate(form);
      break;
    case F::Button2:
      // Destroying the form ends ShowModal's loop, which re-enables the owner.
      DestroyWindow(form);
      break;
    case F::BitBtn1:
      ShowGrainSettings(form);
      break;
  }
}

// Client area 789×436 with no close box, so Закрыть is the way to leave.
const ui::FormDef kForm{L"TForm5", L"Зерновой калькулятор", 789,       436,    false, ui::kDefault,
                        kCtls,     std::size(kCtls),        OnCommand, nullptr};

}  // namespace

// Blocks until the form is destroyed. If the form could not be created, ShowModal returns at once.
void ShowGrainWindow(HWND owner) { ui::ShowModal(ui::CreateForm(kForm, owner), owner); }

}  // namespace calc
