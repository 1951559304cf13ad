// Process-wide state of the stub's program body, read by the other modules:
// the own package, the own path and arguments, the role of the process.
#pragma once

#include <string>

class TGFileInfo;

// The package reader on the stub's own executable; lives from the start of
// RunStub until DoRunStubWin has returned.
const TGFileInfo& OwnPackage();
// Full path of the own executable.
const std::string& OwnExePath();
// The full command line and the arguments without the program's own name.
const std::string& StubCommandLine();
const std::string& StubArguments();
// The trailer's update-agent byte.
bool ThisIs_AutoUpdateProg();
// The main window class of this process ("ZorvanStub" until DoRunStubWin
// has chosen it).
const std::string& MainClassName();

// The program body: start lines, own package, run-mode dispatch, end lines.
// Returns the process exit code.
int RunStub();
class TStubWork;

// The plain agent's work (StubTransient_win.cpp): makes the "X_" copy of
// itself, starts it with the transient settings or the delay, and waits a
// moment for it when it has requests to forward.
void CreateAndRun_X_Exe();

// Chooses the run mode and runs it (see StubStart.h for the rules) with the
// process's work and roles.
void DoRunStubWin(TStubWork& work);
