// Libraries loaded from the system directory only, and documents opened by
// the shell.
#pragma once

#include <string>

#ifndef NOMINMAX
#define NOMINMAX  // keep std::min/std::max usable in every includer
#endif
#include <windows.h>

namespace stub {

// Loads a library given by name from the system directory only, never from
// the program's own folder, the current folder or the PATH, so a DLL planted
// beside a downloaded setup file is never picked up. A name with a path is
// loaded from exactly that path. nullptr on failure.
HMODULE LoadSystemLibrary(const std::string& name);
// Address of `procedure` in the library `library` (loaded as by
// LoadSystemLibrary and kept loaded); nullptr when either is missing.
FARPROC LoadProc(const std::string& library, const std::string& procedure);
// The same, handing back the library handle, which the caller frees with
// FreeLibrary; `handle` is nullptr when the procedure is missing.
FARPROC LoadProc(const std::string& library, const std::string& procedure, HMODULE& handle);
// Loads "shell32.dll", "USP10.dll", "MSLS31.dll" and "RICHED32.DLL" for the
// whole run with the system's file-error boxes suppressed; missing ones are
// skipped. Returns how many were loaded.
int LoadStartupLibraries();

// Opens `file` with its default verb (ShellExecuteA, desktop as owner, no
// working folder); true when the shell reports success.
bool ShellOpen(const std::string& file, const std::string& parameters, int showMode);

}  // namespace stub
