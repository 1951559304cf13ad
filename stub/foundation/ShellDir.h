// Directory macros and shell folders.
//
// ExpandDirMacros turns a path from the agent's settings, such as
// "<InstallDir>\App.exe" or "<UserAppDataDir>\<ComputerName>.log", into a
// path on this machine: it replaces the macros it knows by their values,
// collapses the doubled backslashes that joining leaves behind and resolves
// "." and ".." parts. Macros it does not know stay in the text unchanged.
//
// Every value comes from a DirValueProvider, so the expansion itself is a
// portable function tested in memory; on Windows SystemDirProvider() asks the
// shell, the registry and the system afresh on every call. Nothing here
// fails visibly: a value that cannot be obtained is empty text or falls back
// to the next candidate.
//
// The three installation folders come with each expansion (TInstallFolders).
// Process-wide state: the origin executable, computed once and kept once
// non-empty; ResetDirMacroState forgets it (tests).
#pragma once

#include <cstdint>
#include <string>

#include "Clock.h"

namespace stub {

// Shell folder identifiers (the shell's CSIDL numbers) used here.
enum : int {
  kCsidlPrograms = 2,
  kCsidlPersonal = 5,
  kCsidlStartMenu = 11,
  kCsidlDesktopDirectory = 16,
  kCsidlCommonStartMenu = 22,
  kCsidlCommonPrograms = 23,
  kCsidlCommonDesktopDirectory = 25,
  kCsidlAppData = 26,
  kCsidlLocalAppData = 28,
  kCsidlCommonAppData = 35,
  kCsidlCommonDocuments = 46,
};
constexpr int kCsidlFlagCreate = 0x8000;

// Where the expander and the folder look-ups get their values. Folder values
// may come with or without a trailing backslash; the callers normalise them.
class DirValueProvider {
 public:
  virtual std::string LoggedUserName() = 0;
  virtual std::string RegisteredOwner() = 0;
  virtual std::string RegisteredOrganization() = 0;
  virtual std::string ComputerName() = 0;
  virtual std::string UserDomainName() = 0;
  virtual std::string WindowsDir() = 0;
  virtual std::string SystemDir() = 0;
  virtual std::string TempDir() = 0;
  virtual std::string ExePath() = 0;  // the running executable
  virtual std::string CommandLine() = 0;  // the whole command line
  // A registry value on a textual key path; empty when missing.
  virtual std::string RegValue(const std::string& keyPath, const std::string& name) = 0;
  virtual bool DirExists(const std::string& path) = 0;
  // Asks the shell for a folder: with `create` the folder is created when
  // missing. False (and `path` untouched) when the shell or the function is
  // not available or the call fails.
  virtual bool ShellFolder(int csidl, bool create, std::string& path) = 0;
  // The system's full-path normalisation ("." and ".." resolved against the
  // current directory); the text itself when that fails.
  virtual std::string FullPath(const std::string& path) = 0;
  // Full name of month 1..12 in the user's language.
  virtual std::string MonthName(int month) = 0;
  virtual char DateSeparator() = 0;
  virtual char TimeSeparator() = 0;

 protected:
  ~DirValueProvider() = default;
};

// The folders the shell look-ups give, one per folder macro.
enum class TShellFolder {
  UserDir,
  UserAppDataDir,
  UserLocalAppDataDir,
  MyDocumentsDir,
  UserStartMenuDir,
  UserStartProgramMenuDir,
  UserDesktopDir,
  DocumentsAndSettingsDir,
  AllUsersDir,
  AllUsersAppDataDir,
  AllUsersDocumentsDir,
  AllUsersStartMenuDir,
  AllUsersStartProgramMenuDir,
  AllUsersDesktopDir,
};

// The folder with its fallbacks: each further candidate is tried only while
// the one so far is empty or no existing directory; the last is taken even
// when it does not exist. With `trailingBackslash` the result ends in one,
// otherwise it has none.
std::string ShellFolderOf(TShellFolder which, bool trailingBackslash, DirValueProvider& values);
// "<Windows>\Profiles\<registered owner>" when it exists, else the Windows
// directory (no trailing backslash).
std::string ProfileFolderOf(DirValueProvider& values);
// The 16-bit system directory: the system directory without its last "32"
// when that exists, else "<Windows>\System" when that exists, else the
// system directory.
std::string System16DirOf(DirValueProvider& values);
// The "Fonts" shell-folder value when it names an existing directory, else
// "<Windows>\Fonts".
std::string FontDirOf(DirValueProvider& values);

// The "/OriginExe=" value of a command line: the line is read as a "/"
// list, blanks after a "/" and before a "=" are dropped, the value is
// trimmed and loses its surrounding double quotes. Empty when absent.
std::string OriginExeFromCommandLine(const std::string& commandLine);
// The origin executable ("/OriginExe=", else the running executable) and its
// directory (else the running executable's directory), without a trailing
// backslash. Computed on first use and kept once non-empty.
std::string OriginExe(DirValueProvider& values);
std::string OriginDir(DirValueProvider& values);

// The date text for the code after "<Date=" ('#', '0'..'7'); false for any
// other code.
bool DateMacroText(char code, const SDateTime& now, DirValueProvider& values, std::string& out);

// The installation folders the agent's settings name: what "<InstallDir>",
// "<InstallCommonDir>" and "<InstallAuxDir>" (and their older spellings)
// stand for. Empty ones expand to nothing.
struct TInstallFolders {
  std::string application, common, auxiliary;
};

void ResetDirMacroState();

// Replaces every occurrence of `macro` (ignoring case) by `value` plus
// `separator`; the separator is left out when the first occurrence ends the
// text, is followed by a blank, or, in a text that begins and ends with the
// same character that is neither "<" nor an ASCII letter, is followed by
// that character (a macro just before a closing quote).
std::string ReplaceDirMacro(const std::string& text, const std::string& macro,
                            const std::string& value, const std::string& separator);

// The expansion with the given folders and values and the current local
// time (NowLocal).
std::string ExpandDirMacrosWith(const std::string& text, const std::string& separator,
                                const TInstallFolders& folders, DirValueProvider& values);

#ifdef _WIN32
// The values of this machine and user, asked afresh on every call. Shell
// folders come from "SHFolder.dll" (SHGetFolderPathA, with the create flag)
// and "shell32.dll" (SHGetSpecialFolderPathA), both loaded from the system
// directory at the time of the call.
DirValueProvider& SystemDirProvider();
std::string ExpandDirMacros(const std::string& text, const std::string& separator,
                            const TInstallFolders& folders);
std::string ShellFolder(TShellFolder which, bool trailingBackslash);
#endif

}  // namespace stub
