// The installed programs as processes: ending them before their files are
// replaced or removed, and starting the program after an install.
#pragma once

#include <windows.h>

#include <string>

namespace engine {

// How a running program is asked to end.
enum class StopRequest {
  kClose,      // the close message to its main window, as the user's close box
  kAgentStop,  // the update agent's stop request (wm_ShutDown with 0): it ends at its next tick
};

// Ends every process running from `exePath`: asks each politely, waits up
// to `politeMs` for them, then terminates what is left. Messages of this
// thread are dispatched while it waits. True when none runs any more.
bool EndProgram(const std::wstring& exePath, StopRequest how, DWORD politeMs);

// Starts the program as the user starts it from a shortcut: its own folder
// as the current folder (so the setup's temporary folder is not kept in
// use), nothing inherited, shown normally.
bool StartProgram(const std::wstring& exePath);

}  // namespace engine
