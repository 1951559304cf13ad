// The process-wide DLL search policy every Windows program of the project
// sets before its entry point runs (see DllSearch.cpp).
#pragma once

// Restricts every later load of a library by name, ours and the ones system
// DLLs make on our behalf, to the system folder. A setup is typically run
// from a Downloads folder, where anyone can have dropped a DLL named like a
// system library; without this, a shell or common-dialog call that loads a
// helper library by name would search the program's folder first.
//
// Uses SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32), looked up by
// name since older systems lack it; there, SetDllDirectory("") at least takes
// the current folder out of the search. Returns true when the system-folder
// restriction is in force.
bool RestrictDllSearch();
