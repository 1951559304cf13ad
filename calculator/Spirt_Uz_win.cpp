// Main window of the calculator (class TForm1).
#include <windows.h>

#include "ControlIds.h"

namespace {

const wchar_t kClass[] = L"TForm1";
// The caption is centred by hand with 54 leading blanks.
const wchar_t kCaption[] =
    L"                                                      Кольвар";

LRESULT CALLBACK Form1Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 560, 520, 60, 30,
                      wnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids::Form1::BitBtn3)),
                      nullptr, nullptr);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wp) == ids::Form1::BitBtn3) DestroyWindow(wnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int show) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Form1Proc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);
  DWORD style = WS_POPUP | WS_CAPTION;
  RECT r{0, 0, 631, 562};
  AdjustWindowRect(&r, style, FALSE);
  int w = r.right - r.left, h = r.bottom - r.top;
  HWND wnd = CreateWindowExW(0, kClass, kCaption, style, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                             (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, nullptr, nullptr, inst,
                             nullptr);
  ShowWindow(wnd, show);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
