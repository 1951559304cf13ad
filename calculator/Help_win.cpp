/*
 * Defines the modal About window as a fixed table of three labels on an aqua form. It has no
 * command or creation handler, so nothing reacts inside it; ShowAbout builds it and runs it
 * modally.
 */
#include "ControlIds.h"
#include "Forms.h"
#include "Help.h"

namespace calc {
namespace {

namespace F = ids::Form4;
using ui::Ctl;
using ui::Font;
using ui::Kind;

// Control rows in the same layout as the other forms: kind, id, position, size, text and font.
const Ctl kCtls[] = {
    {Kind::Label, F::Label1, 16, 10, 330, 26, L"Программа: Кольвар  ", Font::Script10},
    {Kind::Label, F::Label2, 16, 42, 330, 22, L"v.3.1.1.2015", Font::Script8},
    {Kind::Label, F::Label3, 16, 70, 330, 34, L"Для домашних винокуров", Font::Print12},
};

const ui::FormDef kForm{L"TForm4", L"О программе",   356,     115,    true, ui::kAqua,
                        kCtls,     std::size(kCtls), nullptr, nullptr};

}  // namespace

// The form is built from kForm under owner and handed straight to ShowModal with the same owner.
void ShowAbout(HWND owner) { ui::ShowModal(ui::CreateForm(kForm, owner), owner); }

}  // namespace calc
