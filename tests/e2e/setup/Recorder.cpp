// Stand-in setup engine for the installer tests: records what it was given
// into %TEMP%\kv-recorder.txt and ends with the exit code of "/exit=N" (7
// when absent). With "/complete" it removes the completion atom as a real
// engine does after a finished installation. Plain C library only, so the
// program stays small enough to keep the test packages small.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const char* cmd = GetCommandLineA();
  char atomName[128] = "AutoUpdateAtomTokenByZorvan";
  if (const char* at = std::strstr(cmd, "/TH_ID=")) {
    size_t len = std::strcspn(at + 7, " ");
    if (len > 64) len = 64;
    std::strncat(atomName, at + 7, len);
  }
  ATOM atom = GlobalFindAtomA(atomName);

  char dir[MAX_PATH];
  GetModuleFileNameA(nullptr, dir, MAX_PATH);
  if (char* slash = std::strrchr(dir, '\\')) *slash = '\0';

  char log[MAX_PATH + 32];
  GetTempPathA(MAX_PATH, log);
  std::strcat(log, "kv-recorder.txt");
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
  if (std::strstr(cmd, "/complete") && atom) GlobalDeleteAtom(atom);
  const char* code = std::strstr(cmd, "/exit=");
  return code ? std::atoi(code + 6) : 7;
}
