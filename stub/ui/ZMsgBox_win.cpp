// The message box window on Win32. The box is a Unicode window: its texts,
// single-byte or double-byte in the code page of the charset they come with,
// are converted to UTF-16 where they reach the system, so Russian reads right
// on a machine of any code page. Each box's state is a Box owned by the call that
// shows it; the window finds it through its handle (set at WM_NCCREATE), so
// a box opened while another is open (from a timer of the main window)
// leaves the first one's state alone.
#include <windows.h>
#include <richedit.h>

#include <string>
#include <vector>

#include "MessagePump.h"
#include "ScopedWin.h"
#include "SystemIds_win.h"
#include "Library_win.h"
#include "PathsAndArgs.h"
#include "SystemInfo_win.h"
#include "Text.h"
#include "Unicode.h"
#include "ZMsgBox.h"

namespace stub {

namespace {

// ---------------------------------------------------------------- helpers

char UpperChar(char c) { return UpperText(std::string(1, c))[0]; }

// The rich-edit library comes from the system directory only (a setup file
// run from a downloads folder must not pick up a DLL planted beside it) and
// stays loaded for the rest of the process: the control class lives in it.
// Its second version, whose control speaks UTF-16.
bool LoadRichEdit() {
  static HMODULE lib = nullptr;
  if (!lib) lib = LoadSystemLibrary("RICHED20.DLL");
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

const wchar_t kBoxClass[] = L"ZMsgBox";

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
  LPCWSTR icon = kIconHand;
  uint32_t codePage = kSystemCodePage;  // of the box's texts
};
// The box a window of the box class belongs to (null before WM_NCCREATE).
Box* BoxOf(HWND wnd) { return reinterpret_cast<Box*>(GetWindowLongPtrW(wnd, GWLP_USERDATA)); }

void ReleaseRemembered(Box& box) {
  if (box.remembered && IsWindow(box.remembered)) EnableWindow(box.remembered, TRUE);
}

void CloseWith(Box& box, int result) {
  box.result = result;
  // Re-enable the owner before the box goes, or the system hands activation
  // to some other program's window.
  ReleaseRemembered(box);
  DestroyWindow(box.wnd);
}

int FocusedButton(const Box& box) {
  const HWND focus = GetFocus();
  for (int i = 0; i < box.count; ++i)
    if (box.buttons[i] == focus) return i;
  return -1;
}

void FocusButton(Box& box, int index) {
  for (int i = 0; i < box.count; ++i)
    SendMessageW(box.buttons[i], BM_SETSTYLE, i == index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                 TRUE);
  SetFocus(box.buttons[index]);
}

void ChooseButton(Box& box, int index) {
  CloseWith(box, static_cast<int>(GetWindowLongPtrW(box.buttons[index], GWLP_USERDATA)));
}

// Keyboard rules of the box, applied to every message its loop reads.
// True when the message was used up.
bool HandleBoxKey(Box& box, const MSG& m) {
  if (box.count == 0) return false;
  if (m.message == WM_SYSCHAR) {
    // The captions are in the box's code page: the character typed is
    // looked for in that form.
    std::string typed;
    if (!TextToCodePage(Utf8(std::wstring(1, static_cast<wchar_t>(m.wParam))), box.codePage, typed) ||
        typed.size() != 1)
      return false;
    const char ch = typed[0];
    const int i = AltCharButton(box.captions, ch, UpperChar(ch));
    if (i < 0) return false;
    ChooseButton(box, i);
    return true;
  }
  if (m.message != WM_KEYDOWN) return false;
  const int focused = FocusedButton(box);
  switch (m.wParam) {
    case VK_LEFT:
    case VK_UP:
      FocusButton(box, focused < 0 ? box.count - 1 : NextFocus(focused, -1, box.count));
      return true;
    case VK_TAB:
    case VK_RIGHT:
    case VK_DOWN:
      FocusButton(box, focused < 0 ? 0 : NextFocus(focused, 1, box.count));
      return true;
    case VK_RETURN:
      if (focused < 0) return false;
      ChooseButton(box, focused);
      return true;
    case VK_ESCAPE:
      return true;
    default:
      break;
  }
  if (m.wParam >= 'A' && m.wParam <= 'Z') {
    const int i = LetterButton(box.captions, static_cast<char>(m.wParam));
    if (i < 0) return false;
    ChooseButton(box, i);
    return true;
  }
  return false;
}

void PaintBox(HWND wnd, const Box& box) {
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
  DrawIcon(dc, 11, 20, LoadIconW(nullptr, box.icon));
  EndPaint(wnd, &ps);
}

LRESULT CALLBACK BoxProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_autoPlayMsg != 0 && msg == g_autoPlayMsg) return 1;
  if (msg == WM_NCCREATE) {
    Box* box = static_cast<Box*>(reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams);
    box->wnd = wnd;
    SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
  }
  Box* const found = BoxOf(wnd);
  if (!found) return DefWindowProcW(wnd, msg, wp, lp);
  Box& box = *found;
  switch (msg) {
    case WM_PAINT:
      PaintBox(wnd, box);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_NOTIFY: {
      const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
      if (hdr && hdr->hwndFrom == box.text && hdr->code == EN_REQUESTRESIZE) {
        const REQRESIZE* req = reinterpret_cast<const REQRESIZE*>(lp);
        box.reqWidth = req->rc.right - req->rc.left;
        box.reqHeight = req->rc.bottom - req->rc.top;
      }
      return 0;
    }
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED && lp) {
        for (int i = 0; i < box.count; ++i)
          if (box.buttons[i] == reinterpret_cast<HWND>(lp)) ChooseButton(box, i);
      }
      return 0;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_CLOSE && box.closeDisabled) return 0;
      break;
    case WM_CLOSE:
      if (!box.closeDisabled) CloseWith(box, 0);
      return 0;
    case WM_DESTROY:
      ReleaseRemembered(box);
      // Nothing reaches the box's state after this: it ends with its call.
      SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

// Creates the text control showing `marked`, sized as the text needs.
void CreateTextControl(Box& box, const MarkedText& marked, bool rtl) {
  TextExtent ext;
  {
    TWindowDC dc(box.wnd);
    TSelection font(dc.Get(), box.font.Get());
    TEXTMETRICW tm;
    GetTextMetricsW(dc.Get(), &tm);
    const int lineHeight = MessageLineHeight(tm.tmHeight, tm.tmExternalLeading, g_font.face);
    HDC measure = dc.Get();
    const uint32_t codePage = box.codePage;
    ext = MeasureMessage(marked.plain, lineHeight, [measure, codePage](const std::string& s) {
      const std::wstring w = WideFromCodePage(s, codePage);
      SIZE sz = {0, 0};
      GetTextExtentPoint32W(measure, w.data(), static_cast<int>(w.size()), &sz);
      return static_cast<int>(sz.cx);
    });
  }

  DWORD style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY;
  DWORD exStyle = 0;
  if (rtl) {
    style |= ES_RIGHT;
    exStyle |= WS_EX_RTLREADING | WS_EX_RIGHT;
  }
  HWND text = CreateWindowExW(exStyle, RICHEDIT_CLASSW, L"", style, 0, 0, ext.width + 10,
                              ext.height, box.wnd, nullptr, GetModuleHandleW(nullptr), nullptr);
  box.text = text;
  if (!text) return;
  SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(box.font.Get()), FALSE);
  SendMessageW(text, EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_WINDOW));
  SendMessageW(text, EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
  const std::wstring plain = WideFromCodePage(marked.plain, box.codePage);
  SendMessageW(text, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(plain.c_str()));
  if (rtl) {
    CHARRANGE all = {0, -1};
    SendMessageW(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    PARAFORMAT pf = {};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_RIGHT;
    SendMessageW(text, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
  }
  // The ranges count bytes of the text in its code page; the control counts
  // UTF-16 units (a double-byte character is one, a character beyond the
  // basic plane two).
  const int length = static_cast<int>(marked.plain.size());
  auto unitsBefore = [&](int bytes) {
    return static_cast<LONG>(WideFromCodePage(marked.plain.substr(0, bytes), box.codePage).size());
  };
  for (const BoldRange& b : marked.bold) {
    // Ranges of nested tags may run past the end: clip them.
    const int end = b.start + b.length < length ? b.start + b.length : length;
    if (b.start >= end) continue;
    CHARRANGE cr = {unitsBefore(b.start), unitsBefore(end)};
    SendMessageW(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
    CHARFORMATW cf = {};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    cf.dwEffects = CFE_BOLD;
    SendMessageW(text, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  }
  CHARRANGE none = {0, 0};
  SendMessageW(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&none));
  SendMessageW(text, EM_REQUESTRESIZE, 0, 0);

  if (!marked.bold.empty()) {
    const int width = WidenForBold(ext.width, ext.height, [text, &box](int w) {
      RECT rc;
      GetWindowRect(text, &rc);
      SetWindowPos(text, nullptr, 0, 0, w, rc.bottom - rc.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      SendMessageW(text, EM_REQUESTRESIZE, 0, 0);
      return TextExtent{box.reqWidth, box.reqHeight};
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
  // The header is upper-cased by the rules of the texts' own code page, not
  // the system's ("я" is no "Ÿ").
  const uint32_t codePage = TextCodePage(charset);
  auto upper = [codePage](const std::string& s) {
    std::wstring w = WideFromCodePage(s, codePage);
    if (!w.empty()) CharUpperBuffW(&w[0], static_cast<DWORD>(w.size()));
    std::string out;
    return TextToCodePage(Utf8(w), codePage, out) ? out : UpperText(s);
  };
  t.text = owner == 0 ? WithCaptionHeader(text, t.caption, upper) : text;
  return t;
}

// Starts the box's state: the owner disabled, the font and the class made.
void BeginBox(Box& box, BoxKind kind, std::intptr_t owner) {
  static const LPCWSTR kIcons[] = {kIconHand, kIconExclamation, kIconQuestion, kIconQuestion};
  box.icon = kIcons[static_cast<int>(kind)];
  box.closeDisabled = owner == 2;
  box.remembered = GetActiveWindow();
  if (box.remembered) EnableWindow(box.remembered, FALSE);
  LoadRichEdit();
  box.font.Reset(CreateFontW(-PointsToPixels(g_font.points), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                             FALSE, static_cast<BYTE>(g_font.charset), OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | DEFAULT_PITCH,
                             WideFromCodePage(g_font.face, kSystemCodePage).c_str()));
  WNDCLASSW wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = BoxProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, kCursorArrow);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kBoxClass;
  RegisterClassW(&wc);
}

bool CreateBoxWindow(Box& box, std::intptr_t owner, const BoxTexts& t) {
  HWND ownerWnd = owner < 3 ? GetActiveWindow() : reinterpret_cast<HWND>(owner);
  DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
  if (t.rtl) exStyle |= WS_EX_RTLREADING | WS_EX_RIGHT;
  // The window takes its handle into `box` at WM_NCCREATE.
  if (!CreateWindowExW(exStyle, kBoxClass, WideFromCodePage(t.caption, box.codePage).c_str(),
                       WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME, 0, 0, 360, 200, ownerWnd,
                       nullptr, GetModuleHandleW(nullptr), &box))
    return false;
  if (box.closeDisabled)
    EnableMenuItem(GetSystemMenu(box.wnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  return true;
}

// Sizes the window around the text control and centres it; returns its
// client rectangle.
RECT PlaceBox(Box& box, const std::string& originalText) {
  RECT tr = {0, 0, 0, 0};
  if (box.text) GetWindowRect(box.text, &tr);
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
  SetWindowPos(box.wnd, nullptr, left, top, layout.windowWidth, layout.windowHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client;
  GetClientRect(box.wnd, &client);
  if (box.text) {
    const BoxRect t = PlaceMessageText(client.right, client.bottom, w, h);
    SetWindowPos(box.text, nullptr, t.left, t.top, t.width, t.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return client;
}

void CreateButtons(Box& box, BoxKind kind, const std::string& buttonList, const RECT& client) {
  const std::vector<BoxButton> buttons = ButtonsOf(kind);
  box.count = static_cast<int>(buttons.size());
  for (int i = 0; i < box.count; ++i) {
    const std::string cap = ListItem(buttonList, buttons[i].captionItem);
    box.captions.push_back(cap);
    const BoxRect b = PlaceMessageButton(client.right, client.bottom, i, box.count);
    HWND btn = CreateWindowExW(
        0, L"BUTTON", WideFromCodePage(cap, box.codePage).c_str(),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), b.left,
        b.top, b.width, b.height, box.wnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(btn, WM_SETFONT, reinterpret_cast<WPARAM>(box.font.Get()), FALSE);
    SetWindowLongPtrW(btn, GWLP_USERDATA, buttons[i].result);
    box.buttons[i] = btn;
  }
}

bool FilterBoxKey(void* box, const MSG& m) { return HandleBoxKey(*static_cast<Box*>(box), m); }

// Shows the box and runs its own loop: every message of the thread passes
// the keyboard rules first; the stub's other windows keep running
// meanwhile. A quit request closes the box (result 0) and is left for the
// program's own loop.
void RunBoxLoop(Box& box) {
  ShowWindow(box.wnd, SW_SHOW);
  UpdateWindow(box.wnd);
  if (box.buttons[0]) SetFocus(box.buttons[0]);
  if (!ModalLoop(box.wnd, FilterBoxKey, &box)) CloseWith(box, 0);
}

// Gives the owner back its input and focus and removes the class; the
// font goes with the box's state.
void EndBox(Box& box) {
  if (box.remembered && IsWindow(box.remembered)) {
    EnableWindow(box.remembered, TRUE);
    SetActiveWindow(box.remembered);
    SetFocus(box.remembered);
  }
  box.font.Close();
  UnregisterClassW(kBoxClass, GetModuleHandleW(nullptr));
}

int RunBox(BoxKind kind, std::intptr_t owner, const std::string& textIn,
           const std::string& captionIn, int charset, const std::string& buttonsIn) {
  const BoxTexts t = PrepareTexts(kind, owner, textIn, captionIn, charset, buttonsIn);
  Box box;
  box.codePage = TextCodePage(charset);
  BeginBox(box, kind, owner);
  if (!CreateBoxWindow(box, owner, t)) {
    ReleaseRemembered(box);
    box.font.Close();
    UnregisterClassW(kBoxClass, GetModuleHandleW(nullptr));
    return 0;
  }
  CreateTextControl(box, ApplyMarkup(t.text), t.rtl);
  const RECT client = PlaceBox(box, textIn);
  CreateButtons(box, kind, t.buttons, client);
  RunBoxLoop(box);
  EndBox(box);
  const int result = box.result;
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

void SuppressAutoPlay() { g_autoPlayMsg = RegisterWindowMessageW(L"QueryCancelAutoPlay"); }

unsigned AutoPlayMessage() { return g_autoPlayMsg; }

}  // namespace stub
