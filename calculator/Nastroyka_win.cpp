/*
 * Defines the sugar settings dialog: five edit fields with unit labels and Save and Cancel
 * buttons. OnCreated loads the fields from section kSugarSection and OnCommand saves them on Save.
 * Unlike the grain form, these fields are plain edits with empty starting texts, so whatever they
 * show comes from LoadFields.
 */
#include "ControlIds.h"
#include "Forms.h"
#include "Nastroyka.h"
#include "Settings.h"

namespace calc {
namespace {

namespace F = ids::Form3;
using ui::Ctl;
using ui::Font;
using ui::Kind;

// Passed with kSugarKeys and the count 5; adding a field means changing all three together.
const int kFields[5] = {F::Edit1, F::Edit2, F::Edit3, F::Edit4, F::Edit5};

// Each row of the form pairs a bold caption, an edit and a unit label at the same y.
const Ctl kCtls[] = {
    {Kind::Label, -1, 20, 24, 200, 20, L"Объем воды: ", Font::Bold10},
    {Kind::Edit, F::Edit1, 225, 21, 80, 22, L""},
    {Kind::Label, -1, 312, 24, 60, 20, L"лит."},
    {Kind::Label, -1, 20, 60, 200, 20, L"Сухих дрожжей: ", Font::Bold10},
    {Kind::Edit, F::Edit2, 225, 57, 80, 22, L""},
    {Kind::Label, -1, 312, 60, 60, 20, L"гр."},
    {Kind::Label, -1, 20, 96, 200, 20, L"Прессованный дрожжей: ", Font::Bold10},
    {Kind::Edit, F::Edit3, 225, 93, 80, 22, L""},
    {Kind::Label, -1, 312, 96, 60, 20, L"гр."},
    {Kind::Label, -1, 20, 132, 200, 20, L"Карбамид (Мочевина): ", Font::Bold10},
    {Kind::Edit, F::Edit4, 225, 129, 80, 22, L""},
    {Kind::Label, -1, 312, 132, 60, 20, L"гр."},
    {Kind::Label, -1, 20, 168, 200, 20, L"Суперфосфат: ", Font::Bold10},
    {Kind::Edit, F::Edit5, 225, 165, 80, 22, L""},
    {Kind::Label, -1, 312, 168, 60, 20, L"гр."},
    {Kind::Button, F::Button1, 105, 220, 85, 28, L"Сохранить"},
    {Kind::Button, F::Button2, 203, 220, 85, 28, L"Отменить"},
    {Kind::Panel, -1, 8, 8, 377, 200, nullptr},
};

// Closes on Cancel at once, and on Save only after every field was written.
void OnCommand(HWND form, int id, int code) {
  if (code != BN_CLICKED) return;
  // When SaveFields fails, the return keeps the window and its texts in place.
  if (id == F::Button1 && !SaveFields(form, kSugarSection, kSugarKeys, kFields, 5)) return;
  if (id == F::Button1 || id == F::Button2) DestroyWindow(form);
}

// Fills the five edits from the stored section once the controls have been created.
void OnCreated(HWND form) { LoadFields(form, kSugarSection, kSugarKeys, kFields, 5); }

const ui::FormDef kForm{L"TForm3", L"Настройка",     393,       262,      false, ui::kDefault,
                        kCtls,     std::size(kCtls), OnCommand, OnCreated};

}  // namespace

void ShowSugarSettings(HWND owner) { ui::ShowModal(ui::CreateForm(kForm, owner), owner); }

}  // namespace calc
