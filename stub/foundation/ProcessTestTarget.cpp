// Test program for the process-handling tests. Its exit code says which of
// its windows received which message, so a test can tell where a post went.
//
//   process_target main [ms]    visible titled window owning a visible
//                               titled dialog, plus a hidden untitled helper
//   process_target hidden [ms]  one hidden untitled window only
//   process_target none [ms]    no window at all
//   process_target record FILE  like main; the main window appends every
//                               message WM_USER+99..WM_USER+101 it receives to
//                               FILE as "message wParam lParam" lines
//   process_target recordclass CLASS FILE
//                               like record, with one more visible window of
//                               class CLASS (to stand in for another program)
//
// With [ms] the program ends by itself (exit code 3) after that time.
// Exit codes: 100000 + wParam * 1000 + lParam  WM_CLOSE at the main window
//             200000 + wParam * 1000 + lParam  WM_QUIT posted to the main window
//             300000 + wParam * 1000 + lParam  kTargetPing at the main window
//             7                                anything of the above at the dialog
//             9                                anything at the hidden window
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

const UINT kTargetPing = WM_USER + 5;
char g_recordFile[MAX_PATH] = "";

void Record(UINT msg, WPARAM w, LPARAM l) {
  HANDLE f = CreateFileA(g_recordFile, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  char line[96];
  int n = wsprintfA(line, "%u %u %d\r\n", msg, (unsigned)w, (int)l);
  DWORD written = 0;
  WriteFile(f, line, (DWORD)n, &written, nullptr);
  CloseHandle(f);
}

LRESULT CALLBACK MainProc(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  if (g_recordFile[0] && msg >= WM_USER + 99 && msg <= WM_USER + 101) {
    Record(msg, w, l);
    return 0;
  }
  if (msg == WM_CLOSE) ExitProcess(100000 + (UINT)w * 1000 + (UINT)l);
  if (msg == kTargetPing) ExitProcess(300000 + (UINT)w * 1000 + (UINT)l);
  return DefWindowProcA(wnd, msg, w, l);
}

LRESULT CALLBACK DialogProc(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_CLOSE || msg == kTargetPing || msg == WM_QUIT) ExitProcess(7);
  return DefWindowProcA(wnd, msg, w, l);
}

LRESULT CALLBACK HiddenProc(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_CLOSE || msg == kTargetPing || msg == WM_QUIT) ExitProcess(9);
  return DefWindowProcA(wnd, msg, w, l);
}

void Register(const char* name, WNDPROC proc) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = name;
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  RegisterClassA(&wc);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmd, int) {
  const char* mode = cmd ? cmd : "";
  while (*mode == ' ') ++mode;
  const char* blank = std::strchr(mode, ' ');
  int lifeMs = 0;
  char extraClass[128] = "";
  if (std::strncmp(mode, "record ", 7) == 0) {
    lstrcpynA(g_recordFile, mode + 7, MAX_PATH);
  } else if (std::strncmp(mode, "recordclass ", 12) == 0) {
    const char* cls = mode + 12;
    const char* end = std::strchr(cls, ' ');
    if (end && end - cls < (int)sizeof extraClass) {
      lstrcpynA(extraClass, cls, (int)(end - cls) + 1);
      lstrcpynA(g_recordFile, end + 1, MAX_PATH);
    }
  } else if (blank) {
    lifeMs = std::atoi(blank + 1);
  }

  Register("KvProcMain", MainProc);
  Register("KvProcDialog", DialogProc);
  Register("KvProcHidden", HiddenProc);
  HINSTANCE inst = GetModuleHandleA(nullptr);
  HWND main = nullptr;
  if (std::strncmp(mode, "main", 4) == 0 || g_recordFile[0]) {
    // The hidden helper comes first in creation order, so a choice by order
    // alone would pick it.
    CreateWindowExA(0, "KvProcHidden", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, inst,
                    nullptr);
    main = CreateWindowExA(0, "KvProcMain", "Process target", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           50, 50, 300, 200, nullptr, nullptr, inst, nullptr);
    CreateWindowExA(0, "KvProcDialog", "Target dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100,
                    100, 200, 100, main, nullptr, inst, nullptr);
    if (extraClass[0]) {
      Register(extraClass, HiddenProc);
      CreateWindowExA(0, extraClass, "stand-in", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                      nullptr, inst, nullptr);
    }
  } else if (std::strncmp(mode, "hidden", 6) == 0) {
    CreateWindowExA(0, "KvProcHidden", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, inst,
                    nullptr);
  }
  if (lifeMs > 0) SetTimer(nullptr, 1, (UINT)lifeMs, nullptr);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && !msg.hwnd) return 3;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // WM_QUIT: posted to a window it still names that window.
  if (msg.hwnd == main && main) return 200000 + (int)msg.wParam * 1000 + (int)msg.lParam;
  return 8;
}
