// Linked into every Windows program of the project by kv_windows_program, so
// no program can forget it and none can call it too late.
#include "DllSearch.h"

#include <windows.h>

bool RestrictDllSearch() {
  typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
  // kernel32 is mapped into every process; its handle needs no load.
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto setDefault =
      kernel ? reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
                   GetProcAddress(kernel, "SetDefaultDllDirectories")))
             : nullptr;
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return true;
  SetDllDirectoryW(L"");
  return false;
}

namespace {
// Runs from the C runtime's start-up, before WinMain and before the
// constructors of ordinary priority, so even a library loaded while static
// objects are built is searched for in the system folder only.
__attribute__((constructor(101))) void RestrictDllSearchAtStart() { RestrictDllSearch(); }
}  // namespace
