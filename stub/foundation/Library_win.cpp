// Libraries from the system directory, documents through the shell.
#include "Library_win.h"

#include <shellapi.h>

namespace stub {

namespace {

// A name holding a backslash, slash or colon counts as a path, so "sub/x.dll" or "C:x.dll"
// bypasses the system-directory-only search.
bool HasPath(const std::string& name) {
  return name.find_first_of("\\/:") != std::string::npos;
}

}  // namespace

bool ShellOpen(const std::string& file, const std::string& parameters, int showMode) {
  const HINSTANCE r =
      ShellExecuteA(GetDesktopWindow(), nullptr, file.c_str(),
                    parameters.empty() ? nullptr : parameters.c_str(), nullptr, showMode);
  // ShellExecuteA returns a value above 32 on success; 32 or less is an error code.
  return reinterpret_cast<INT_PTR>(r) > 32;
}

HMODULE LoadSystemLibrary(const std::string& name) {
  if (name.empty()) return nullptr;
  if (HasPath(name)) return LoadLibraryA(name.c_str());
  HMODULE h = LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Systems without the search flags reject it as an invalid parameter; the
  // full system path gives the same guarantee there.
  if (!h && GetLastError() == ERROR_INVALID_PARAMETER) {
    char dir[MAX_PATH];
    const UINT n = GetSystemDirectoryA(dir, MAX_PATH);
    // n is the length without the terminator; 0 means failure and MAX_PATH or more a buffer too
    // small, so neither builds a path.
    if (n > 0 && n < MAX_PATH) h = LoadLibraryA((std::string(dir, n) + "\\" + name).c_str());
  }
  return h;
}

FARPROC LoadProc(const std::string& library, const std::string& procedure, HMODULE& handle) {
  handle = LoadSystemLibrary(library);
  // Any value up to 32 counts as failure and leaves the handle null.
  if (reinterpret_cast<UINT_PTR>(handle) <= 32) {
    handle = nullptr;
    return nullptr;
  }
  const FARPROC p = GetProcAddress(handle, procedure.c_str());
  if (!p) {
    // Frees the library when the procedure is missing, so the caller never holds a handle without
    // an address.
    FreeLibrary(handle);
    handle = nullptr;
  }
  return p;
}

FARPROC LoadProc(const std::string& library, const std::string& procedure) {
  HMODULE handle;
  return LoadProc(library, procedure, handle);  // the library stays loaded
}

int LoadStartupLibraries() {
  static const char* const kNames[] = {"shell32.dll", "USP10.dll", "MSLS31.dll", "RICHED32.DLL"};
  int loaded = 0;
  for (const char* name : kNames) {
    // Each load switches the error mode and restores it at once, so the suppression never outlasts
    // that load.
    const UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    if (LoadSystemLibrary(name)) ++loaded;
    SetErrorMode(old);
  }
  return loaded;
}

}  // namespace stub
