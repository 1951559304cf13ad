/*
 * Defines the grain settings dialog: four numeric fields and Save and Cancel buttons inside a
 * panel. OnCreated fills the fields from section kGrainSection when the form is created, and
 * OnCommand writes them back on Save. kFields, kGrainKeys and the count 4 always go together into
 * LoadFields and SaveFields, so the field list must stay in step with that key list.
 */
#include "ControlIds.h"
#include "Forms.h"
#include "Nastroyka_1.h"
#include "Settings.h"

namespace calc {
namespace {

namespace F = ids::Form6;
using ui::Ctl;
using ui::Font;
using ui::Kind;

// The count 4 passed to LoadFields and SaveFields must match the length of this array.
const int kFields[4] = {F::Edit1, F::Edit2, F::Edit3, F::Edit4};

// The fields start with the delivered values, which stay when the file is missing.
const Ctl kCtls[] = {
    {Kind::Label, -1, 18, 22, 188, 20, L"Объем куба:", Font::Bold10},
    {Kind::Numeric, F::Edit1, 208, 19, 85, 22, L"40"},
    {Kind::Label, -1, 18, 54, 188, 20, L"Объем воды:", Font::Bold10},
    {Kind::Numeric, F::Edit2, 208, 51, 85, 22, L"4"},
    {Kind::Label, -1, 18, 86, 188, 20, L"Сухих дрожжей:", Font::Bold10},
    {Kind::Numeric, F::Edit3, 208, 83, 85, 22, L"2.74"},
    {Kind::Label, -1, 18, 118, 188, 20, L"Пресованных дрожжей:", Font::Bold10},
    {Kind::Numeric, F::Edit4, 208, 115, 85, 22, L"15"},
    {Kind::Button, F::Button1, 65, 162, 85, 28, L"Сохранить"},
    {Kind::Button, F::Button2, 165, 162, 85, 28, L"Отменить"},
    {Kind::Panel, -1, 8, 8, 299, 144, nullptr},
};

// Only button clicks are handled; other notifications from the edits fall through untouched.
void OnCommand(HWND form, int id, int code) {
  if (code != BN_CLICKED) return;
  // A failed save returns before DestroyWindow, so the dialog stays open with the user's entries.
  if (id == F::Button1 && !SaveFields(form, kGrainSection, kGrainKeys, kFields, 4)) return;
  if (id == F::Button1 || id == F::Button2) DestroyWindow(form);
}

// Runs once the controls exist, so stored values replace the texts given in kCtls.
void OnCreated(HWND form) { LoadFields(form, kGrainSection, kGrainKeys, kFields, 4); }

const ui::FormDef kForm{L"TForm6", L"Настройка",     315,       202,      false, ui::kDefault,
                        kCtls,     std::size(kCtls), OnCommand, OnCreated};

}  // namespace

void ShowGrainSettings(HWND owner) { ui::ShowModal(ui::CreateForm(kForm, owner), owner); }

}  // namespace calc
