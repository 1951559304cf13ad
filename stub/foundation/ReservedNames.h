// The one rule for names a file cannot have on Windows, for everything that
// writes or accepts a file name: extraction, the agent's downloads, the setup
// engine and the package builder.
//
// Each function takes one path component (no separators). Case does not
// matter; device names are ASCII, so no code page is involved, and the wide
// forms are the same rule for the engine's names.
#pragma once

#include <string>

namespace stub {

// A device the system opens instead of a file of that name, in every folder:
// CON, PRN, AUX, NUL, COM0..COM9, LPT0..LPT9, CONIN$, CONOUT$ and CLOCK$,
// alone or with any extension ("nul.txt", "con.tar.gz"). Blanks and control
// characters around the part before the first dot count for nothing: the
// system takes "con .txt" for the console too.
bool IsDeviceName(const std::string& component);
bool IsDeviceName(const std::wstring& component);

// A name ending in a blank or a dot: the file system drops them, so the file
// would be stored (and found) under another name.
bool EndsInBlankOrDot(const std::string& component);
bool EndsInBlankOrDot(const std::wstring& component);

// Either of the two.
bool IsReservedName(const std::string& component);
bool IsReservedName(const std::wstring& component);

}  // namespace stub
