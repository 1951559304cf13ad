// Stand-in setup engine for the installer tests: records what it was given
// into %TEMP%\kv-recorder.txt (or %TEMP%\ + the name of "/log=NAME") and ends
// with the exit code of "/exit=N" (7 when absent). With "/complete" it
// removes the completion atom as a real engine does after a finished
// installation. "/linger=MS" keeps it running that long before it ends.
// "/dialog=MS" hands the end of the installation to a second process that
// shows the engine's dialog window for MS ms and only then removes the atom,
// while this process ends at once: a setup that does not wait for the dialog
// window looks for the atom too early. Plain C library only, so the program
// stays small enough to keep the test packages small.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The value of "/NAME=" up to the next blank, at most `size` - 1 characters.
bool Value(const char* cmd, const char* name, char* out, size_t size) {
  const char* at = std::strstr(cmd, name);
  if (!at) return false;
  at += std::strlen(name);
  size_t len = std::strcspn(at, " \"");
  if (len >= size) len = size - 1;
  std::memcpy(out, at, len);
  out[len] = '\0';
  return true;
}

// The engine's dialog window, shown for `ms`, then the atom removed.
int DialogChild(const char* token, int ms, bool complete) {
  char cls[128] = ".SDialog_Class_Name.";
  std::strncat(cls, token, 64);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = cls;
  RegisterClassA(&wc);
  HWND wnd = CreateWindowA(cls, "Setup", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           wc.hInstance, nullptr);
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < static_cast<DWORD>(ms)) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    Sleep(20);
  }
  DestroyWindow(wnd);
  char atomName[128] = "AutoUpdateAtomTokenByZorvan";
  std::strncat(atomName, token, 64);
  if (ATOM atom = GlobalFindAtomA(atomName))
    if (complete) GlobalDeleteAtom(atom);
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const char* cmd = GetCommandLineA();
  char token[65] = "", value[64] = "";
  Value(cmd, "/TH_ID=", token, sizeof token);
  const bool complete = std::strstr(cmd, "/complete") != nullptr;
  if (Value(cmd, "/dialogchild=", value, sizeof value))
    return DialogChild(token, std::atoi(value), complete);

  char atomName[128] = "AutoUpdateAtomTokenByZorvan";
  std::strncat(atomName, token, 64);
  ATOM atom = GlobalFindAtomA(atomName);

  char dir[MAX_PATH];
  GetModuleFileNameA(nullptr, dir, MAX_PATH);
  char self[MAX_PATH];
  std::strcpy(self, dir);
  if (char* slash = std::strrchr(dir, '\\')) *slash = '\0';

  char log[MAX_PATH + 96];
  GetTempPathA(MAX_PATH, log);
  char logName[64] = "kv-recorder.txt";
  Value(cmd, "/log=", logName, sizeof logName);
  std::strcat(log, logName);
  if (FILE* f = std::fopen(log, "wb")) {
    std::fprintf(f, "cmd=%s\r\natom=%d\r\ndir=%s\r\n", cmd, atom ? 1 : 0, dir);
    char mask[MAX_PATH + 4];
    std::snprintf(mask, sizeof mask, "%s\\*", dir);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(mask, &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          std::fprintf(f, "file=%s %lu\r\n", fd.cFileName, (unsigned long)fd.nFileSizeLow);
      } while (FindNextFileA(h, &fd));
      FindClose(h);
    }
    std::fclose(f);
  }
  if (Value(cmd, "/dialog=", value, sizeof value)) {
    // The child runs from a copy beside the log: the extraction folder goes
    // as soon as the setup has seen the dialog window go.
    char copy[MAX_PATH + 64];
    GetTempPathA(MAX_PATH, copy);
    std::strcat(copy, "kv-recorder-dialog.exe");
    CopyFileA(self, copy, FALSE);
    char line[MAX_PATH * 2 + 256];
    std::snprintf(line, sizeof line, "\"%s\" /dialogchild=%s /TH_ID=%s%s", copy, value, token,
                  complete ? " /complete" : "");
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      // The window must exist before this process ends.
      WaitForInputIdle(pi.hProcess, 5000);
      Sleep(300);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
  } else if (complete && atom) {
    GlobalDeleteAtom(atom);
  }
  if (Value(cmd, "/linger=", value, sizeof value)) Sleep(static_cast<DWORD>(std::atoi(value)));
  const char* code = std::strstr(cmd, "/exit=");
  return code ? std::atoi(code + 6) : 7;
}
