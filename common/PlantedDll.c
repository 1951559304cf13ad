/* A library that tests plant beside a program under the names of system and
   third-party libraries (zlib1.dll, USP10.dll, version.dll, ...). When any
   process loads it, it leaves "<its own path>.loaded" beside itself, so a
   test sees afterwards which plant was picked up, and by whom it was not. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    wchar_t path[MAX_PATH + 16];
    const DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
      lstrcatW(path, L".loaded");
      HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
  }
  return TRUE;
}

/* Something to import, so the file is a usable library. */
__declspec(dllexport) int KvPlanted(void) { return 42; }
