// Entry of the stub: one exit path, with the program body's exit code.
#include <windows.h>

#include "StubRun.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return RunStub(); }
