#include <windows.h>
#include <richedit.h>

#include "MessagePump.h"
#include "ScopedWin.h"
#include "SystemIds_win.h"
#include "StubInformDlg.h"
#include "Library_win.h"
#include "SystemInfo_win.h"
#include "Text.h"
#include "Unicode.h"
#include "ZDebug.h"

namespace stub {

namespace {

// A Unicode window: the texts, in the code page of their charset, are
// converted to UTF-16 where they reach the system.
const wchar_t kClass[] = L"ZRichEditBox";
const int kButtonId = 1;

struct Dialog {
  std::string address;
  HWND wnd = nullptr;
  HWND text = nullptr;
  HWND button = nullptr;
};
Dialog* g_dialog = nullptr;

void ShellOpener(const std::string& address) { ShellOpen(address, "", SW_SHOWNORMAL); }
InformOpener g_opener = ShellOpener;

// Only web addresses go to the shell; anything else is traced and dropped.
// True when the address was handed to the shell.
bool OpenAddress(const std::string& address) {
  if (!IsWebAddress(address)) {
    TraceOut << "Inform dialog: not a web address, not opened: " << address;
    WriteLine();
    return false;
  }
  g_opener(address);
  return true;
}

void Arrange(HWND wnd) {
  RECT rc;
  GetClientRect(wnd, &rc);
  InformLayout l = LayoutInform(rc.right, rc.bottom, g_dialog->button != nullptr);
  MoveWindow(g_dialog->text, l.text.x, l.text.y, l.text.width, l.text.height, TRUE);
  if (g_dialog->button)
    MoveWindow(g_dialog->button, l.button.x, l.button.y, l.button.width, l.button.height, TRUE);
}

LRESULT CALLBACK InformProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      if (g_dialog && g_dialog->text) Arrange(wnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(wnd, &ps);
      RECT rc;
      GetClientRect(wnd, &rc);
      FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
      if (g_dialog && g_dialog->button) {
        RECT band = {0, rc.bottom - 42, rc.right, rc.bottom};
        FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
        RECT line = {0, rc.bottom - 43, rc.right, rc.bottom - 42};
        FillRect(dc, &line, GetSysColorBrush(COLOR_3DDKSHADOW));
      }
      EndPaint(wnd, &ps);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == kButtonId && HIWORD(wp) == BN_CLICKED && g_dialog) {
        OpenAddress(g_dialog->address);
        DestroyWindow(wnd);
      }
      return 0;
    case WM_DESTROY:
      if (g_dialog) g_dialog->wnd = nullptr;
      return 0;
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

// The control would read a text starting with "{\rtf" as RTF; streaming it
// in as plain UTF-16 (SF_TEXT | SF_UNICODE) shows every text as it stands.
struct StreamSource {
  const std::wstring* text;
  size_t pos;  // in bytes
};
DWORD CALLBACK StreamText(DWORD_PTR cookie, LPBYTE buf, LONG size, LONG* done) {
  auto* s = reinterpret_cast<StreamSource*>(cookie);
  const size_t total = s->text->size() * sizeof(wchar_t);
  size_t n = total - s->pos;
  if (n > (size_t)size) n = (size_t)size;
  memcpy(buf, reinterpret_cast<const char*>(s->text->data()) + s->pos, n);
  s->pos += n;
  *done = (LONG)n;
  return 0;
}

HFONT MakeFont(int height, int charset, const std::string& face) {
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, (BYTE)charset,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS,
                     WideFromCodePage(face, kSystemCodePage).c_str());
}

}  // namespace

void SetInformOpener(InformOpener opener) { g_opener = opener ? opener : ShellOpener; }

bool ShowInformDialog(HWND owner, const std::string& title, const std::string& buttonCaption,
                      const std::string& text, const std::string& webAddress, int width,
                      int height, const std::string& fontFace, int fontSize, int charset) {
  std::string address = Trim(webAddress);
  // Nothing shown and nothing opened is not an announcement: the caller
  // keeps the news for a later try.
  if (text.empty()) return !address.empty() && OpenAddress(address);
  Dialog dialog;
  dialog.address = address;
  Dialog* outer = g_dialog;
  g_dialog = &dialog;
  LoadSystemLibrary("RICHED20.DLL");
  const uint32_t codePage = TextCodePage(charset);

  TScopedFont buttonFont(MakeFont(-PointsToPixels(fontSize), charset, fontFace));
  // A positive height asks for the cell height (15 pixels), not the
  // character height.
  TScopedFont textFont(MakeFont(15, charset, InformTextFace(fontFace)));

  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = InformProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, kCursorArrow);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);

  int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  dialog.wnd = CreateWindowExW(WS_EX_DLGMODALFRAME, kClass,
                               WideFromCodePage(title, codePage).c_str(),
                               WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                                   WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                               x, y, width, height, owner, nullptr, inst, nullptr);
  if (dialog.wnd) {
    dialog.text = CreateWindowExW(0, RICHEDIT_CLASSW, L"",
                                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE |
                                      ES_READONLY | ES_AUTOVSCROLL,
                                  0, 0, 0, 0, dialog.wnd, nullptr, inst, nullptr);
    if (dialog.text) {
      SendMessageW(dialog.text, WM_SETFONT, (WPARAM)textFont.Get(), TRUE);
      SendMessageW(dialog.text, EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_WINDOW));
      const std::wstring wide = WideFromCodePage(text, codePage);
      StreamSource src{&wide, 0};
      EDITSTREAM es{};
      es.dwCookie = (DWORD_PTR)&src;
      es.pfnCallback = StreamText;
      SendMessageW(dialog.text, EM_STREAMIN, SF_TEXT | SF_UNICODE, (LPARAM)&es);
    }
    if (!address.empty()) {
      dialog.button = CreateWindowExW(0, L"BUTTON",
                                      WideFromCodePage(buttonCaption, codePage).c_str(),
                                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0,
                                      0, 160, 25, dialog.wnd, (HMENU)(INT_PTR)kButtonId, inst,
                                      nullptr);
      SendMessageW(dialog.button, WM_SETFONT, (WPARAM)buttonFont.Get(), TRUE);
      SetFocus(dialog.button);
    }
    Arrange(dialog.wnd);
    // The program is asked to end: close the dialog; the quit request is left
    // for the program's own loop.
    if (!ModalLoop(dialog.wnd, nullptr, nullptr)) DestroyWindow(dialog.wnd);
  }
  UnregisterClassW(kClass, inst);
  g_dialog = outer;
  return true;
}

}  // namespace stub
