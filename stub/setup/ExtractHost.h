// The Win32 host of extraction: real files, the stub's message boxes and
// waits, trace lines, and the progress display of whoever runs it.
#pragma once

#include <cstdint>

#include "UnPack.h"

TExtractHost& SystemExtractHost();
// Where the Win32 host sends progress: reset with the number of files, then
// one step per file (the main window's bars during a setup run).
void SetExtractProgress(void (*reset)(int64_t total), void (*step)());
