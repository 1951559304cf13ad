/*
 * Implements the window toolkit. CreateForm registers one window class per FormDef and passes the
 * definition through the creation parameter. FormProc stores it in the form's user data, builds
 * the child controls on WM_CREATE, and gives each control a pointer to its Ctl row, which later
 * drives colours and owner drawing. Fonts and brushes come from lazily filled caches that live
 * until exit. ShowModal runs a nested message loop until the form is destroyed, and RunMain runs
 * the program loop, which ends when the main form is destroyed. FormDef and Ctl tables must
 * outlive their windows because only pointers to them are kept.
 */
#include <map>

#include "Forms.h"
#include "Numbers.h"
#include "Picture.h"

namespace ui {
namespace {

// Title of the error and information boxes. MissingInputBox uses its own title.
const wchar_t kAppTitle[] = L"Кольвар";

// Fonts and brushes live as long as the program; the holders free them at
// exit so nothing is leaked when a test harness loads and unloads forms.
class FontCache {
 public:
  // Fonts never requested keep their null slot and are skipped.
  ~FontCache() {
    for (HFONT f : fonts_)
      if (f) DeleteObject(f);
  }
  // The enum value is the array index. A font is created on first request and reused after that.
  HFONT Get(Font which) {
    HFONT& f = fonts_[static_cast<int>(which)];
    if (!f) f = Make(which);
    return f;
  }

 private:
  // Defaults are MS Sans Serif, 8 pt, normal weight, and each case overrides only what differs.
  static HFONT Make(Font which) {
    const wchar_t* face = L"MS Sans Serif";
    int pt = 8, weight = FW_NORMAL;
    switch (which) {
      case Font::Base:
        break;
      case Font::BaseBold:
        weight = FW_BOLD;
        break;
      case Font::Bold10:
        pt = 10, weight = FW_BOLD;
        break;
      case Font::Bold12:
        pt = 12, weight = FW_BOLD;
        break;
      case Font::Bold14:
        pt = 14, weight = FW_BOLD;
        break;
      case Font::Small:
        pt = 7;
        break;
      case Font::Script10:
        face = L"Segoe Script", pt = 10, weight = FW_BOLD;
        break;
      case Font::Script8:
        face = L"Segoe Script", pt = 8, weight = FW_BOLD;
        break;
      case Font::Print12:
        face = L"Segoe Print", pt = 12;
        break;
    }
    HDC dc = GetDC(nullptr);
    // Points to pixels at the screen's vertical DPI. At 96 DPI, 10 pt gives -MulDiv(10, 96, 72) =
    // -13. The negative value asks for character height rather than cell height.
    int height = -MulDiv(pt, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(nullptr, dc);
    return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
  }
  // One slot per Font enumerator up to Print12. A new enumerator after Print12 needs this size
  // changed.
  HFONT fonts_[static_cast<int>(Font::Print12) + 1] = {};
};

// Holds one solid brush per colour, so repeated paints reuse the same brush. Callers must not
// delete what they get.
class BrushCache {
 public:
  ~BrushCache() {
    for (auto& [color, brush] : brushes_) DeleteObject(brush);
  }
  HBRUSH Get(COLORREF c) {
    auto it = brushes_.find(c);
    if (it != brushes_.end()) return it->second;
    return brushes_[c] = CreateSolidBrush(c);
  }

 private:
  std::map<COLORREF, HBRUSH> brushes_;
};

FontCache& Fonts() {
  static FontCache cache;
  return cache;
}
BrushCache& Brushes() {
  static BrushCache cache;
  return cache;
}

// Set by RunMain. Only the destruction of this window posts the quit message.
HWND g_mainForm = nullptr;
// The EDIT class procedure, captured from the first field subclassed. Later numeric fields forward
// to the same procedure.
WNDPROC g_editProc = nullptr;

// Null until WM_NCCREATE stores the definition, so callers must handle null for the earliest
// messages.
const FormDef* DefOf(HWND form) {
  return reinterpret_cast<const FormDef*>(GetWindowLongPtrW(form, GWLP_USERDATA));
}
const Ctl* CtlOf(HWND control) {
  return reinterpret_cast<const Ctl*>(GetWindowLongPtrW(control, GWLP_USERDATA));
}
// Uses the form's own colour, or the system button face for kDefault or when there is no
// definition yet.
COLORREF FormBack(const FormDef* def) {
  return def && def->background != kDefault ? def->background : GetSysColor(COLOR_BTNFACE);
}

// Numeric fields swallow every character the filter refuses, before the
// edit control sees it. Clipboard shortcuts arrive as control characters
// and are swallowed too; pasting through the context menu is not filtered.
LRESULT CALLBACK NumericEditProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Returning 0 without calling the edit procedure drops the character.
  if (msg == WM_CHAR && !calc::NumericKeyFilter(static_cast<wchar_t>(wp))) return 0;
  return CallWindowProcW(g_editProc, wnd, msg, wp, lp);
}

// Draws into roughly a 26×24 box whose top left is (x, y). The pen is put back at the end, and
// brushes come from the cache, so nothing here is freed except the exit glyph's own pen.
void DrawGlyph(HDC dc, int glyph, int x, int y) {
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HBRUSH fill = nullptr;
  switch (glyph) {
    case kGlyphSugar: {  // a sugar cube
      fill = Brushes().Get(RGB(255, 255, 255));
      SelectObject(dc, fill);
      Rectangle(dc, x + 2, y + 6, x + 16, y + 20);
      POINT top[] = {{x + 2, y + 6}, {x + 8, y}, {x + 22, y}, {x + 16, y + 6}};
      Polygon(dc, top, 4);
      POINT side[] = {{x + 16, y + 6}, {x + 22, y}, {x + 22, y + 14}, {x + 16, y + 20}};
      SelectObject(dc, Brushes().Get(RGB(220, 220, 220)));
      Polygon(dc, side, 4);
      break;
    }
    case kGlyphGrain: {  // an ear of grain
      SelectObject(dc, Brushes().Get(RGB(230, 185, 80)));
      MoveToEx(dc, x + 11, y + 22, nullptr);
      LineTo(dc, x + 11, y + 2);
      // Four pairs of kernels, 5 px apart, either side of the stem.
      for (int i = 0; i < 4; ++i) {
        Ellipse(dc, x + 4, y + 2 + i * 5, x + 11, y + 8 + i * 5);
        Ellipse(dc, x + 11, y + 2 + i * 5, x + 18, y + 8 + i * 5);
      }
      break;
    }
    case kGlyphExit: {  // a door with an arrow out
      SelectObject(dc, Brushes().Get(RGB(150, 90, 40)));
      Rectangle(dc, x + 2, y, x + 14, y + 24);
      SelectObject(dc, Brushes().Get(RGB(255, 220, 0)));
      Ellipse(dc, x + 10, y + 11, x + 13, y + 14);
      HPEN red = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
      SelectObject(dc, red);
      MoveToEx(dc, x + 16, y + 12, nullptr);
      LineTo(dc, x + 26, y + 12);
      MoveToEx(dc, x + 21, y + 7, nullptr);
      LineTo(dc, x + 26, y + 12);
      LineTo(dc, x + 21, y + 17);
      // The red pen is swapped out before DeleteObject, since GDI does not delete a pen that is
      // still selected.
      SelectObject(dc, GetStockObject(BLACK_PEN));
      DeleteObject(red);
      break;
    }
    case kGlyphSettings: {  // a gear
      SelectObject(dc, Brushes().Get(RGB(128, 128, 128)));
      for (int i = 0; i < 4; ++i) {
        // Four teeth, 7 px above, right, below and left of the centre square.
        static const int dx[] = {0, 7, 0, -7}, dy[] = {-7, 0, 7, 0};
        Rectangle(dc, x + 9 + dx[i], y + 9 + dy[i], x + 14 + dx[i], y + 14 + dy[i]);
      }
      Ellipse(dc, x + 4, y + 4, x + 19, y + 19);
      // The hole is drawn in the button face colour so it looks cut out.
      SelectObject(dc, Brushes().Get(GetSysColor(COLOR_BTNFACE)));
      Ellipse(dc, x + 9, y + 9, x + 14, y + 14);
      break;
    }
    default:
      break;
  }
  SelectObject(dc, oldPen);
}

// Centres glyph, gap and caption together. E.g. on a 144 px button with text 100 px wide, total =
// 26+6+100 = 132 and x = left + 6. While pressed, everything moves 1 px right and down.
void DrawBitBtn(const DRAWITEMSTRUCT& di, const Ctl& ctl) {
  HDC dc = di.hDC;
  RECT r = di.rcItem;
  bool pushed = (di.itemState & ODS_SELECTED) != 0;
  DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  int shift = pushed ? 1 : 0;
  wchar_t text[128] = L"";
  // Captions longer than 127 characters are cut off.
  GetWindowTextW(di.hwndItem, text, 128);
  HGDIOBJ oldFont = SelectObject(dc, Fonts().Get(ctl.font));
  SIZE ts{};
  GetTextExtentPoint32W(dc, text, lstrlenW(text), &ts);
  // With no caption there is no gap, so the glyph alone is centred.
  const int glyphW = 26, gap = text[0] ? 6 : 0;
  int total = glyphW + gap + ts.cx;
  int x = r.left + (r.right - r.left - total) / 2 + shift;
  int cy = (r.top + r.bottom) / 2 + shift;
  DrawGlyph(dc, ctl.glyph, x, cy - 12);
  SetBkMode(dc, TRANSPARENT);
  // Disabled buttons draw grey text. Otherwise the row's colour is used, or the system button text
  // colour.
  SetTextColor(dc, IsWindowEnabled(di.hwndItem)
                       ? (ctl.color != kDefault ? ctl.color : GetSysColor(COLOR_BTNTEXT))
                       : GetSysColor(COLOR_GRAYTEXT));
  TextOutW(dc, x + glyphW + gap, cy - ts.cy / 2, text, lstrlenW(text));
  SelectObject(dc, oldFont);
  if (di.itemState & ODS_FOCUS) {
    RECT f = r;
    InflateRect(&f, -4, -4);
    DrawFocusRect(dc, &f);
  }
}

// Letters followed by digits: the digits are subscripts (CO2, C2H5OH).
void DrawFormula(const DRAWITEMSTRUCT& di, COLORREF back) {
  HDC dc = di.hDC;
  FillRect(dc, &di.rcItem, Brushes().Get(back));
  wchar_t text[128] = L"";
  GetWindowTextW(di.hwndItem, text, 128);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  int x = di.rcItem.left;
  bool sub = false;
  // For "СО2" the 2 follows a letter and is a subscript. In "или 40% СС" the 4 follows a space and
  // the 0 follows a normal digit, so both stay full size.
  for (int i = 0; text[i]; ++i) {
    bool digit = text[i] >= L'0' && text[i] <= L'9';
    // A digit right after a letter starts a subscript; it runs to the end of the digits.
    sub = digit &&
          (sub || (i > 0 && text[i - 1] != L' ' && !(text[i - 1] >= L'0' && text[i - 1] <= L'9')));
    // Each character is measured and drawn on its own, and x advances by its width. Subscripts use
    // the 7 pt font and sit 7 px lower.
    HGDIOBJ old = SelectObject(dc, Fonts().Get(sub ? Font::Small : Font::Bold10));
    SIZE s{};
    GetTextExtentPoint32W(dc, &text[i], 1, &s);
    TextOutW(dc, x, di.rcItem.top + (sub ? 7 : 0), &text[i], 1);
    x += s.cx;
    SelectObject(dc, old);
  }
}

// Walks the whole table but paints only Panel, Inner and Group rows, on the form's own surface.
// WS_CLIPCHILDREN keeps them under the child controls. Rows are painted in table order, so a later
// frame overlaps an earlier fill.
void PaintFrames(HWND form, const FormDef* def) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(form, &ps);
  for (size_t i = 0; i < def->count; ++i) {
    const Ctl& c = def->ctls[i];
    RECT r{c.x, c.y, c.x + c.w, c.y + c.h};
    if (c.kind == Kind::Panel) {
      DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    } else if (c.kind == Kind::Inner) {
      FillRect(dc, &r, Brushes().Get(c.back != kDefault ? c.back : kGrey));
      DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    } else if (c.kind == Kind::Group) {
      HGDIOBJ old = SelectObject(dc, Fonts().Get(c.font));
      SIZE ts{};
      int len = c.text ? lstrlenW(c.text) : 0;
      GetTextExtentPoint32W(dc, c.text ? c.text : L"", len, &ts);
      // The frame's top edge is moved down by half the caption height so the line runs through the
      // middle of the caption. Groups without a caption get the full rectangle.
      RECT frame{r.left, r.top + (len ? ts.cy / 2 : 0), r.right, r.bottom};
      DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
      if (len) {
        // The caption is painted opaque in the form colour so it breaks the etched line behind it.
        SetBkColor(dc, FormBack(def));
        SetBkMode(dc, OPAQUE);
        SetTextColor(dc, c.color != kDefault ? c.color : GetSysColor(COLOR_WINDOWTEXT));
        TextOutW(dc, r.left + 8, r.top, c.text, len);
      }
      SelectObject(dc, old);
    }
  }
  EndPaint(form, &ps);
}

// Creates one child per window row, all direct children of the form. Picture rows are handed to
// CreatePicture, and Group, Panel and Inner rows are skipped because PaintFrames draws them.
void CreateControls(HWND form, const FormDef* def) {
  HINSTANCE inst = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form, GWLP_HINSTANCE));
  for (size_t i = 0; i < def->count; ++i) {
    const Ctl& c = def->ctls[i];
    const wchar_t* cls = nullptr;
    DWORD style = WS_CHILD | WS_VISIBLE | c.style, ex = 0;
    switch (c.kind) {
      case Kind::Label:
        cls = L"STATIC";
        style |= SS_NOPREFIX;
        // A caption too long for its box is cut, never wrapped onto a hidden line.
        if ((c.style & SS_TYPEMASK) == 0) style |= SS_LEFTNOWORDWRAP;
        break;
      case Kind::Formula:
        cls = L"STATIC";
        style |= SS_OWNERDRAW;
        break;
      case Kind::Edit:
      case Kind::Numeric:
        cls = L"EDIT";
        style |= WS_TABSTOP | ES_AUTOHSCROLL;
        ex = WS_EX_CLIENTEDGE;
        break;
      case Kind::Button:
        cls = L"BUTTON";
        style |= WS_TABSTOP | BS_PUSHBUTTON;
        break;
      case Kind::BitBtn:
        cls = L"BUTTON";
        style |= WS_TABSTOP | BS_OWNERDRAW;
        break;
      case Kind::Picture:
        calc::CreatePicture(form, c.id, c.x, c.y, c.w, c.h, c.glyph);
        continue;
      default:
        continue;  // painted by the form
    }
    HWND h = CreateWindowExW(ex, cls, c.text ? c.text : L"", style, c.x, c.y, c.w, c.h, form,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), inst, nullptr);
    // A control that fails to create is skipped silently, and the remaining rows are still built.
    if (!h) continue;
    // Stores a pointer into the static table, which WM_CTLCOLORSTATIC and WM_DRAWITEM read back.
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c));
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(Fonts().Get(c.font)), FALSE);
    if (c.kind == Kind::Numeric) {
      WNDPROC old = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NumericEditProc)));
      if (!g_editProc) g_editProc = old;
    }
  }
}

// Messages before WM_NCCREATE see a null definition, so the handlers below guard against it.
LRESULT CALLBACK FormProc(HWND form, UINT msg, WPARAM wp, LPARAM lp) {
  const FormDef* def = DefOf(form);
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
      SetWindowLongPtrW(form, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
      // Falls through to DefWindowProcW so WM_NCCREATE returns TRUE. Returning 0 would abort the
      // creation.
      break;
    }
    case WM_CREATE:
      // Runs inside CreateWindowExW, so the controls exist before CreateForm calls the created
      // hook.
      CreateControls(form, def);
      return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(form, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, Brushes().Get(FormBack(def)));
      // Returning 1 tells Windows the background is already erased.
      return 1;
    }
    case WM_PAINT:
      if (def) {
        PaintFrames(form, def);
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC: {
      const Ctl* c = CtlOf(reinterpret_cast<HWND>(lp));
      HDC dc = reinterpret_cast<HDC>(wp);
      COLORREF back = c && c->back != kDefault ? c->back : FormBack(def);
      SetTextColor(dc, c && c->color != kDefault ? c->color : GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, back);
      // The brush belongs to the cache and stays valid after the message. Labels with their own
      // back colour, such as those on the grey panel, get that colour.
      return reinterpret_cast<LRESULT>(Brushes().Get(back));
    }
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      const Ctl* c = CtlOf(di->hwndItem);
      if (!c) break;
      if (c->kind == Kind::BitBtn) DrawBitBtn(*di, *c);
      if (c->kind == Kind::Formula) DrawFormula(*di, c->back != kDefault ? c->back : FormBack(def));
      // Both owner-drawn kinds are handled here, and TRUE reports the item as drawn.
      return TRUE;
    }
    case WM_COMMAND:
      // A zero lParam means the command did not come from a control, such as an accelerator, and
      // is ignored. The low word is the control ID and the high word the notification code.
      if (def && def->command && lp) def->command(form, LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_DESTROY:
      // Destroying any other form only ends its modal loop. Destroying the main form ends the
      // program.
      if (form == g_mainForm) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(form, msg, wp, lp);
}

void Register(const FormDef& def, HINSTANCE inst) {
  WNDCLASSEXW wc{};
  // A class already registered under this name is reused, so repeated openings register it only
  // once.
  if (GetClassInfoExW(inst, def.cls, &wc)) return;
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FormProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // The icon is resource 1 of the executable.
  wc.hIcon = LoadIconW(inst, MAKEINTRESOURCEW(1));
  wc.lpszClassName = def.cls;
  RegisterClassExW(&wc);
}

}  // namespace

// The outer size is derived from the client size plus frame and caption, then centred on the
// primary screen. Only forms without an owner get a taskbar button.
HWND CreateForm(const FormDef& def, HWND owner) {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  Register(def, inst);
  // Fixed size: a thin frame without sizing border. Only the about window
  // has a close box (through the system menu, without minimise/maximise).
  DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN | (def.closeBox ? WS_SYSMENU : 0);
  DWORD ex = WS_EX_DLGMODALFRAME | (owner ? 0 : WS_EX_APPWINDOW);
  RECT r{0, 0, def.clientW, def.clientH};
  AdjustWindowRectEx(&r, style, FALSE, ex);
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  HWND form = CreateWindowExW(ex, def.cls, def.caption, style, x, y, w, h, owner, nullptr, inst,
                              const_cast<FormDef*>(&def));
  if (form && def.created) def.created(form);
  return form;
}

void ShowModal(HWND form, HWND owner) {
  if (!form) return;
  // The owner is disabled so only this form takes input while the loop runs.
  if (owner) EnableWindow(owner, FALSE);
  ShowWindow(form, SW_SHOW);
  SetForegroundWindow(form);
  MSG msg;
  // Runs until the form is destroyed, normally by its Закрыть button.
  while (IsWindow(form)) {
    int r = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW returns 0 on WM_QUIT and -1 on failure.
    if (r <= 0) {
      // The program is ending: leave the quit message for the main loop.
      PostQuitMessage(r == 0 ? static_cast<int>(msg.wParam) : 1);
      break;
    }
    // IsDialogMessageW gives Tab and Enter handling between the form's controls.
    if (!IsDialogMessageW(form, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // When the loop ended through a quit, the form still exists and is destroyed here.
  if (IsWindow(form)) DestroyWindow(form);
  if (owner) {
    // The owner is re-enabled only after the form is gone, then brought to the front again.
    EnableWindow(owner, TRUE);
    SetForegroundWindow(owner);
  }
}

int RunMain(HWND form) {
  g_mainForm = form;
  ShowWindow(form, SW_SHOW);
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageW(form, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // The exit code is the wParam of WM_QUIT, which is 0 when the main form posts it.
  return static_cast<int>(msg.wParam);
}

std::wstring GetText(HWND form, int id) {
  HWND h = GetDlgItem(form, id);
  // An ID with no control gives an empty string rather than an error.
  if (!h) return L"";
  int n = GetWindowTextLengthW(h);
  // One extra element for the terminator GetWindowTextW writes, then the string is cut to the
  // count actually copied.
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(h, &s[0], n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

void SetText(HWND form, int id, const std::wstring& text) {
  SetDlgItemTextW(form, id, text.c_str());
}

void ErrorBox(HWND owner, const std::wstring& text) {
  MessageBoxW(owner, text.c_str(), kAppTitle, MB_OK | MB_ICONERROR);
}

void InfoBox(HWND owner, const std::wstring& text) {
  MessageBoxW(owner, text.c_str(), kAppTitle, MB_OK | MB_ICONINFORMATION);
}

void Apply(HWND form, const calc::Outcome& outcome) {
  // The labels are written first, so a message box shows with the partial results already visible
  // behind it.
  for (const auto& l : outcome.labels) SetText(form, l.id, l.text);
  if (outcome.stop == calc::Stop::MissingInput) MissingInputBox(form);
  if (outcome.stop == calc::Stop::Error) ErrorBox(form, outcome.error);
}

// Its own title and no icon, unlike the error and information boxes.
void MissingInputBox(HWND owner) { MessageBoxW(owner, L"Введите данные!", L"САМОГОНЩИК!", MB_OK); }

}  // namespace ui
