// Entry of the stub: one exit path, with the program body's exit code.
#include <windows.h>

#include "StubRun.h"
#include "Library_win.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before any window exists: the shell, the script and line-services
  // libraries and the rich-edit control the message boxes use, from the
  // system folder only, held for the whole run.
  LoadStartupLibraries();
  return RunStub();
}
