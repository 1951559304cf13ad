// The program body's entry points: the run as a whole, its run-mode
// dispatch and the plain agent's hand-over.
#pragma once

#include <string>

namespace stub {

class TGFileInfo;
class TStubWork;
struct TStubOptions;

// The program body: start lines, own package, run-mode dispatch, end lines,
// for the command line read once into `options`. Returns the process exit
// code.
int RunStub(const TStubOptions& options);

// The plain agent's work (StubTransient_win.cpp): makes the "X_" copy of
// itself, starts it with the transient settings or the delay, and waits a
// moment for it when it has requests to forward.
void CreateAndRun_X_Exe(const TGFileInfo& own, const TStubOptions& options);

// Chooses the run mode and runs it (see StubStart.h for the rules) with the
// process's work and roles.
void DoRunStubWin(TStubWork& work);

}  // namespace stub
