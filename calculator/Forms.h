// The small window toolkit every calculator window is built from: a form
// described by a table of controls (labels, entry fields, buttons, picture
// buttons, group frames, bevelled panels, pictures), fonts and colours by
// name, modal showing, and the program's message boxes.
//
// Every control is a direct child of its form, so a click on any button
// reaches the form's command handler and every control is found by its ID
// (ControlIds.h). Group frames and panels are painted by the form itself
// rather than being windows, so they can never cover a control.
#pragma once

#include <windows.h>

#include <iterator>
#include <string>

#include "Outcome.h"

namespace ui {

enum class Font {
  Base,      // "MS Sans Serif" 8 pt
  BaseBold,  // the same, bold
  Bold10,    // result captions and values
  Bold12,
  Bold14,    // headings
  Small,     // subscripts in formulas
  Script10,  // "Segoe Script" bold 10 pt
  Script8,   // "Segoe Script" bold 8 pt
  Print12,   // "Segoe Print" 12 pt
};

enum class Kind {
  Label,    // static text
  Formula,  // static text whose digits after a letter are drawn as subscripts
  Edit,     // single-line entry field
  Numeric,  // entry field with the numeric keystroke filter
  Button,   // push button
  BitBtn,   // push button with a picture and coloured text
  Group,    // framed group with a caption (painted)
  Panel,    // inset bevelled panel (painted)
  Inner,    // small filled panel (painted), colour in `back`
  Picture,  // JPEG from the resources, `glyph` is its resource ID
};

// Button pictures, drawn with GDI.
enum Glyph { kNoGlyph, kGlyphSugar, kGlyphGrain, kGlyphExit, kGlyphSettings };

constexpr COLORREF kDefault = CLR_INVALID;
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 128, 0), kBlue = RGB(0, 0, 255),
                   kNavy = RGB(0, 0, 128), kPurple = RGB(128, 0, 128), kAqua = RGB(0, 255, 255),
                   kGrey = RGB(192, 192, 192);

struct Ctl {
  Kind kind;
  int id;  // -1: no ID (captions nobody reads)
  int x, y, w, h;
  const wchar_t* text;
  Font font = Font::Base;
  COLORREF color = kDefault;  // text colour
  COLORREF back = kDefault;   // background (labels on an inner panel, inner panels)
  int glyph = kNoGlyph;       // BitBtn picture, or Picture resource
  DWORD style = 0;            // extra style bits (SS_RIGHT, ...)
};

struct FormDef {
  const wchar_t* cls;  // window class, named after the form (TForm1...)
  const wchar_t* caption;
  int clientW, clientH;
  bool closeBox;        // title-bar close box; no form has other title buttons
  COLORREF background;  // kDefault: the button face colour
  const Ctl* ctls;
  size_t count;
  // WM_COMMAND from a control; `form` is the form window.
  void (*command)(HWND form, int id, int code);
  // Called once the controls exist, before the form is shown (may be null).
  void (*created)(HWND form);
};

// Creates a form, centred on the desktop, hidden. `owner` may be null.
HWND CreateForm(const FormDef& def, HWND owner);
// Shows a form modally: the owner is disabled until the form is destroyed.
void ShowModal(HWND form, HWND owner);
// Runs the message loop of the main form until the program ends.
int RunMain(HWND form);

// Control text helpers.
std::wstring GetText(HWND form, int id);
void SetText(HWND form, int id, const std::wstring& text);

// The program's message boxes. The owner is the form the user works in.
void ErrorBox(HWND owner, const std::wstring& text);  // conversion/arithmetic errors
void InfoBox(HWND owner, const std::wstring& text);   // "Файл example.ini не найден!"
void MissingInputBox(HWND owner);                     // "Введите данные!"

// Writes a calculation's labels in order, then reports what stopped it.
void Apply(HWND form, const calc::Outcome& outcome);

}  // namespace ui
