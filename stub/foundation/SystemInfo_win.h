// What the system says about itself and about this program: its version,
// the user's and the machine's names, file versions and error messages, the
// program's own paths and real command line, the screen and the user's
// locale. Failures come back as an empty text (or the stated default).
#pragma once

#include <cstdint>
#include <string>

namespace stub {

// ------------------------------------------------------------ system
bool IsWinNT();
// "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows[ NT]\CurrentVersion"
std::string WindowsVersionKey();
std::string LoggedUserName();    // trimmed; "" on failure
std::string ComputerNameText();  // trimmed; "" on failure
std::string RegisteredOwner();   // default LoggedUserName
std::string RegisteredOrganization();
std::string UserDomainName();  // domain of LoggedUserName's account; "" on failure
// "major.minor.release.build" of the fixed version information; "" when the
// file has none. An empty name means the running executable.
std::string FileVersionText(const std::string& file);
// The system message of the calling thread's last error code, its tail
// trimmed; kLastErrorFallback (Text.h) for codes with the top bit set.
std::string LastErrorText();

// ------------------------------------------------------------ own paths
// Full path of the running executable; with `nameOnly` its file name without
// the last extension.
std::string ExePath(bool nameOnly);
std::string ExeDir(bool trailingBackslash);
std::string WindowsDir(bool trailingBackslash);
std::string SystemDir(bool trailingBackslash);
std::string TempDir(bool trailingBackslash);

// ------------------------------------------------------------ command line
// The real command line (GetCommandLineA) unless a test installed a source;
// nullptr restores the real one. The switches are read as PathsAndArgs.h
// reads them.
typedef const char* (*CommandLineFn)();
void SetCommandLineSource(CommandLineFn source);
std::string ArgumentsText();
bool HasSwitch(const std::string& sw);
std::string SwitchValue(const std::string& sw);
int64_t SwitchInt(const std::string& sw, int64_t def);

// ------------------------------------------------------------ screen, locale
// points * vertical screen dpi / 72, rounded; the dpi is read once.
int PointsToPixels(int points);
// Left/top that centre a width x height window in the desktop work area.
void CenterInWorkArea(int width, int height, int& left, int& top);
// The user's date and time separators ('/' and ':' when unreadable).
char LocaleDateSeparator();
char LocaleTimeSeparator();

}  // namespace stub
