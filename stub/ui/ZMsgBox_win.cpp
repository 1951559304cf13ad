// The message box window on Win32 (ANSI: the stub's texts are single-byte in
// the system code page). One box exists at a time; its state lives in
// `g_box` from the opening call to its return.
#include <windows.h>
#include <richedit.h>

#include <string>
#include <vector>

#include "MessagePump.h"
#include "ScopedWin.h"
#include "Library_win.h"
#include "PathsAndArgs.h"
#include "SystemInfo_win.h"
#include "Text.h"
#include "ZMsgBox.h"

namespace {

// ---------------------------------------------------------------- helpers

char UpperChar(char c) { return UpperText(std::string(1, c))[0]; }

// The rich-edit library comes from the system directory only (a setup file
// run from a downloads folder must not pick up a DLL planted beside it) and
// stays loaded for the rest of the process: the control class lives in it.
bool LoadRichEdit() {
  static HMODULE lib = nullptr;
  if (!lib) lib = LoadSystemLibrary("RICHED32.DLL");
  return lib != nullptr;
}

// Item `index` (from 0) of a list that begins with its delimiter and ends
// each item with it ("|a|b|"); empty when the list has no such item.
std::string ListItem(const std::string& list, size_t index) {
  if (list.size() < 2) return std::string();
  const char delim = list[0];
  size_t start = 1;
  for (size_t at; (at = list.find(delim, start)) != std::string::npos; start = at + 1)
    if (index-- == 0) return list.substr(start, at - start);
  return std::string();
}

// ---------------------------------------------------------------- state

struct MessageFont {
  std::string face = "Tahoma";
  int points = 8;
  int charset = DEFAULT_CHARSET;
};
MessageFont g_font;
UINT g_autoPlayMsg = 0;

const char kBoxClass[] = "ZMsgBox";

struct Box {
  HWND wnd = nullptr;
  HWND text = nullptr;
  HWND buttons[3] = {};
  std::vector<std::string> captions;
  int count = 0;
  int result = 0;
  int reqWidth = 0, reqHeight = 0;  // last size the text control asked for
  HWND remembered = nullptr;        // active window when the box opened
  TScopedFont font;
  bool closeDisabled = false;
  LPCSTR icon = IDI_HAND;
};
Box g_box;

void ReleaseRemembered() {
  if (g_box.remembered && IsWindow(g_box.remembered)) EnableWindow(g_box.remembered, TRUE);
}

void CloseWith(int result) {
  g_box.result = result;
  // Re-enable the owner before the box goes, or the system hands activation
  // to some other program's window.
  ReleaseRemembered();
  DestroyWindow(g_box.wnd);
}

int FocusedButton() {
  const HWND focus = GetFocus();
  for (int i = 0; i < g_box.count; ++i)
    if (g_box.buttons[i] == focus) return i;
  return -1;
}

void FocusButton(int index) {
  for (int i = 0; i < g_box.count; ++i)
    SendMessageA(g_box.buttons[i], BM_SETSTYLE, i == index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                 TRUE);
  SetFocus(g_box.buttons[index]);
}

void ChooseButton(int index) {
  CloseWith(static_cast<int>(GetWindowLongPtrA(g_box.buttons[index], GWLP_USERDATA)));
}

// Keyboard rules of the box, applied to every message its loop reads.
// True when the message was used up.
bool HandleBoxKey(const MSG& m) {
  if (g_box.count == 0) return false;
  if (m.message == WM_SYSCHAR) {
    const char ch = static_cast<char>(m.wParam);
    const int i = AltCharButton(g_box.captions, ch, UpperChar(ch));
    if (i < 0) return false;
    ChooseButton(i);
    return true;
  }
  if (m.message != WM_KEYDOWN) return false;
  const int focused = FocusedButton();
  switch (m.wParam) {
    case VK_LEFT:
    case VK_UP:
      FocusButton(focused < 0 ? g_box.count - 1 : NextFocus(focused, -1, g_box.count));
      return true;
    case VK_TAB:
    case VK_RIGHT:
    case VK_DOWN:
      FocusButton(focused < 0 ? 0 : NextFocus(focused, 1, g_box.count));
      return true;
    case VK_RETURN:
      if (focused < 0) return false;
      ChooseButton(focused);
      return true;
    case VK_ESCAPE:
      return true;
    default:
      break;
  }
  if (m.wParam >= 'A' && m.wParam <= 'Z') {
    const int i = LetterButton(g_box.captions, static_cast<char>(m.wParam));
    if (i < 0) return false;
    ChooseButton(i);
    return true;
  }
  return false;
}

void PaintBox(HWND wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  RECT rc;
  GetClientRect(wnd, &rc);
  const int w = rc.right, h = rc.bottom;
  // The text lies on the window colour; only the button row below the lines
  // is button-face.
  FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
  TScopedBrush band(CreateSolidBrush(RGB(0, 78, 152)));
  RECT r = {0, 0, 54, h - 37};
  FillRect(dc, &r, band.Get());
  r = {0, h - 37, w, h - 36};
  FillRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
  r = {0, h - 36, w, h - 35};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  r = {0, h - 35, w, h};
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawIcon(dc, 11, 20, LoadIconA(nullptr, g_box.icon));
  EndPaint(wnd, &ps);
}

LRESULT CALLBACK BoxProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_autoPlayMsg != 0 && msg == g_autoPlayMsg) return 1;
  switch (msg) {
    case WM_PAINT:
      PaintBox(wnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_NOTIFY: {
      const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
      if (hdr && hdr->hwndFrom == g_box.text && hdr->code == EN_REQUESTRESIZE) {
        const REQRESIZE* req = reinterpret_cast<const REQRESIZE*>(lp);
        g_box.reqWidth = req->rc.right - req->rc.left;
        g_box.reqHeight = req->rc.bottom - req->rc.top;
      }
      return 0;
    }
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED && lp) {
        for (int i = 0; i < g_box.count; ++i)
          if (g_box.buttons[i] == reinterpret_cast<HWND>(lp)) ChooseButton(i);
      }
      return 0;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_CLOSE && g_box.closeDisabled) return 0;
      break;
    case WM_CLOSE:
      if (!g_box.closeDisabled) CloseWith(0);
      return 0;
    case WM_DESTROY:
      ReleaseRemembered();
      return 0;
    default:
      break;
  }
  return DefWindowProcA(wnd, msg, wp, lp);
}

// Creates the text control showing `marked`, sized as the text needs.
void CreateTextControl(const MarkedText& marked, bool rtl) {
  TextExtent ext;
  {
    TWindowDC dc(g_box.wnd);
    TSelection font(dc.Get(), g_box.font.Get());
    TEXTMETRICA tm;
    GetTextMetricsA(dc.Get(), &tm);
    const int lineHeight = MessageLineHeight(tm.tmHeight, tm.tmExternalLeading, g_font.face);
    HDC measure = dc.Get();
    ext = MeasureMessage(marked.plain, lineHeight, [measure](const std::string& s) {
      SIZE sz = {0, 0};
      GetTextExtentPoint32A(measure, s.data(), static_cast<int>(s.size()), &sz);
      return static_cast<int>(sz.cx);
    });
  }

  DWORD style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY;
  DWORD exStyle = 0;
  if (rtl) {
    style |= ES_RIGHT;
    exStyle |= WS_EX_RTLREADING | WS_EX_RIGHT;
  }
  HWND text = CreateWindowExA(exStyle, "RICHEDIT", "", style, 0, 0, ext.width + 10, ext.height,
                              g_box.wnd, nullptr, GetModuleHandleA(nullptr), nullptr);
  g_box.text = text;
  if (!text) return;
  SendMessageA(text, WM_SETFONT, reinterpret_cast<WPARAM>(g_box.font.Get()), FALSE);
  SendMessageA(text, EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_WINDOW));
  SendMessageA(text, EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
  SendMessageA(text, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(marked.plain.c_str()));
  if (rtl) {
    CHARRANGE all = {0, -1};
    SendMessageA(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    PARAFORMAT pf = {};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_RIGHT;
    SendMessageA(text, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
  }
  const int length = static_cast<int>(marked.plain.size());
  for (const BoldRange& b : marked.bold) {
    // Ranges of nested tags may run past the end: clip them.
    const int end = b.start + b.length < length ? b.start + b.length : length;
    if (b.start >= end) continue;
    CHARRANGE cr = {b.start, end};
    SendMessageA(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
    CHARFORMATA cf = {};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    cf.dwEffects = CFE_BOLD;
    SendMessageA(text, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  }
  CHARRANGE none = {0, 0};
  SendMessageA(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&none));
  SendMessageA(text, EM_REQUESTRESIZE, 0, 0);

  if (!marked.bold.empty()) {
    const int width = WidenForBold(ext.width, ext.height, [text](int w) {
      RECT rc;
      GetWindowRect(text, &rc);
      SetWindowPos(text, nullptr, 0, 0, w, rc.bottom - rc.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      SendMessageA(text, EM_REQUESTRESIZE, 0, 0);
      return TextExtent{g_box.reqWidth, g_box.reqHeight};
    });
    RECT rc;
    GetWindowRect(text, &rc);
    SetWindowPos(text, nullptr, 0, 0, width, rc.bottom - rc.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// ---------------------------------------------------------------- stages

// The caption and the text as the box shows them.
struct BoxTexts {
  std::string caption, text, buttons;
  bool rtl;
};

BoxTexts PrepareTexts(BoxKind kind, std::intptr_t owner, const std::string& text,
                      const std::string& caption, int charset, const std::string& buttons) {
  BoxTexts t;
  t.caption = caption.empty() ? ListItem(kDefaultCaptions, DefaultCaptionItem(kind)) : caption;
  t.buttons = buttons.empty() ? kDefaultButtonCaptions : buttons;
  t.rtl = charset == 177 || charset == 178;
  t.text = owner == 0 ? WithCaptionHeader(text, t.caption, UpperText) : text;
  return t;
}

// Starts the box's state: the owner disabled, the font and the class made.
void BeginBox(BoxKind kind, std::intptr_t owner) {
  static const LPCSTR kIcons[] = {IDI_HAND, IDI_EXCLAMATION, IDI_QUESTION, IDI_QUESTION};
  g_box = Box();
  g_box.icon = kIcons[static_cast<int>(kind)];
  g_box.closeDisabled = owner == 2;
  g_box.remembered = GetActiveWindow();
  if (g_box.remembered) EnableWindow(g_box.remembered, FALSE);
  LoadRichEdit();
  g_box.font.Reset(CreateFontA(-PointsToPixels(g_font.points), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                               FALSE, static_cast<BYTE>(g_font.charset), OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | DEFAULT_PITCH,
                               g_font.face.c_str()));
  WNDCLASSA wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = BoxProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kBoxClass;
  RegisterClassA(&wc);
}

bool CreateBoxWindow(std::intptr_t owner, const BoxTexts& t) {
  HWND ownerWnd = owner < 3 ? GetActiveWindow() : reinterpret_cast<HWND>(owner);
  DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
  if (t.rtl) exStyle |= WS_EX_RTLREADING | WS_EX_RIGHT;
  g_box.wnd = CreateWindowExA(exStyle, kBoxClass, t.caption.c_str(),
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME, 0, 0, 360, 200,
                              ownerWnd, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!g_box.wnd) return false;
  if (g_box.closeDisabled)
    EnableMenuItem(GetSystemMenu(g_box.wnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  return true;
}

// Sizes the window around the text control and centres it; returns its
// client rectangle.
RECT PlaceBox(const std::string& originalText) {
  RECT tr = {0, 0, 0, 0};
  if (g_box.text) GetWindowRect(g_box.text, &tr);
  const int w = tr.right - tr.left, h = tr.bottom - tr.top;
  const BoxLayout layout =
      LayoutMessageWindow(w, h, GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME),
                          GetSystemMetrics(SM_CYCAPTION));
  int left, top;
  CenterInWorkArea(layout.windowWidth, layout.windowHeight, left, top);
  // Developers see this question beside the window it is about.
  if (DeveloperMode() &&
      originalText.find("Do you want to store the new Entry in") != std::string::npos) {
    left += 150;
    top += 150;
  }
  SetWindowPos(g_box.wnd, nullptr, left, top, layout.windowWidth, layout.windowHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client;
  GetClientRect(g_box.wnd, &client);
  if (g_box.text) {
    const BoxRect t = PlaceMessageText(client.right, client.bottom, w, h);
    SetWindowPos(g_box.text, nullptr, t.left, t.top, t.width, t.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return client;
}

void CreateButtons(BoxKind kind, const std::string& buttonList, const RECT& client) {
  const std::vector<BoxButton> buttons = ButtonsOf(kind);
  g_box.count = static_cast<int>(buttons.size());
  for (int i = 0; i < g_box.count; ++i) {
    const std::string cap = ListItem(buttonList, buttons[i].captionItem);
    g_box.captions.push_back(cap);
    const BoxRect b = PlaceMessageButton(client.right, client.bottom, i, g_box.count);
    HWND btn = CreateWindowExA(
        0, "BUTTON", cap.c_str(),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), b.left,
        b.top, b.width, b.height, g_box.wnd, nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(btn, WM_SETFONT, reinterpret_cast<WPARAM>(g_box.font.Get()), FALSE);
    SetWindowLongPtrA(btn, GWLP_USERDATA, buttons[i].result);
    g_box.buttons[i] = btn;
  }
}

bool FilterBoxKey(void*, const MSG& m) { return HandleBoxKey(m); }

// Shows the box and runs its own loop: every message of the thread passes
// the keyboard rules first; the stub's other windows keep running
// meanwhile. A quit request closes the box (result 0) and is left for the
// program's own loop.
void RunBoxLoop() {
  ShowWindow(g_box.wnd, SW_SHOW);
  UpdateWindow(g_box.wnd);
  if (g_box.buttons[0]) SetFocus(g_box.buttons[0]);
  if (!ModalLoop(g_box.wnd, FilterBoxKey, nullptr)) CloseWith(0);
}

// Gives the owner back its input and focus and removes the class; the
// font goes with the box's state.
void EndBox() {
  if (g_box.remembered && IsWindow(g_box.remembered)) {
    EnableWindow(g_box.remembered, TRUE);
    SetActiveWindow(g_box.remembered);
    SetFocus(g_box.remembered);
  }
  g_box.font.Close();
  UnregisterClassA(kBoxClass, GetModuleHandleA(nullptr));
}

int RunBox(BoxKind kind, std::intptr_t owner, const std::string& textIn,
           const std::string& captionIn, int charset, const std::string& buttonsIn) {
  const BoxTexts t = PrepareTexts(kind, owner, textIn, captionIn, charset, buttonsIn);
  BeginBox(kind, owner);
  if (!CreateBoxWindow(owner, t)) {
    ReleaseRemembered();
    g_box.font.Close();
    UnregisterClassA(kBoxClass, GetModuleHandleA(nullptr));
    return 0;
  }
  CreateTextControl(ApplyMarkup(t.text), t.rtl);
  const RECT client = PlaceBox(textIn);
  CreateButtons(kind, t.buttons, client);
  RunBoxLoop();
  EndBox();
  const int result = g_box.result;
  WaitPumping(100);
  return result;
}

}  // namespace

void ErrorBox(std::intptr_t owner, const std::string& text, const std::string& caption,
              int charset, const std::string& buttons) {
  RunBox(BoxKind::Error, owner, text, caption, charset, buttons);
}

void AttentionBox(std::intptr_t owner, const std::string& text, const std::string& caption,
                  int charset, const std::string& buttons) {
  RunBox(BoxKind::Attention, owner, text, caption, charset, buttons);
}

bool ConfirmYesNo(std::intptr_t owner, const std::string& text, const std::string& caption,
                  int charset, const std::string& buttons) {
  return RunBox(BoxKind::YesNo, owner, text, caption, charset, buttons) == 6;
}

bool ConfirmOkCancel(std::intptr_t owner, const std::string& text, const std::string& caption,
                     int charset, const std::string& buttons) {
  return RunBox(BoxKind::OkCancel, owner, text, caption, charset, buttons) == 1;
}

void SetMessageFont(const std::string& face, int points, int charset) {
  g_font.face = face;
  if (points != 0) g_font.points = points;
  g_font.charset = charset;
}

void SuppressAutoPlay() { g_autoPlayMsg = RegisterWindowMessageA("QueryCancelAutoPlay"); }

unsigned AutoPlayMessage() { return g_autoPlayMsg; }
