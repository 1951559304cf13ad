// Entry of the stub: one exit path, with the program body's exit code.
#include <windows.h>

#include "StubRun.h"
#include "Library_win.h"
#include "StubStart.h"
#include "SystemInfo_win.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before any window exists: the shell, the script and line-services
  // libraries and the rich-edit control the message boxes use, from the
  // system folder only, held for the whole run.
  stub::LoadStartupLibraries();
  // The command line is read here, once; the run gets it from the options.
  const char* line = GetCommandLineA();
  return stub::RunStub(stub::StubOptionsOf(line ? line : "", stub::ExePath(false)));
}
