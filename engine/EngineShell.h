// The shell's side of an installation: folders, shortcuts, the folder picker
// and path comparisons. Paths are wide; folders are held without a trailing
// backslash.
#pragma once

#include <windows.h>

#include <string>

namespace engine {

// The user's programs folder (FOLDERID_UserProgramFiles, created when
// missing); where the system does not know that folder,
// %LOCALAPPDATA%\Programs. "" when neither can be had.
std::wstring UserProgramsFolder();
// The per-user Start-menu programs folder, "" when unknown.
std::wstring StartMenuPrograms();
// The per-user Startup folder (its shortcuts start at logon), "" when unknown.
std::wstring StartupFolder();

// COM is started on the first use of a shell object (a shortcut, the folder
// picker), on the calling thread, the program's only one: a run that makes
// no shortcut never pays for it. EndCom closes it at the end, if started.
void EndCom();

bool CreateShortcut(const std::wstring& link, const std::wstring& target,
                    const std::wstring& workingDir, const std::wstring& arguments = L"");
// The path a shortcut points at, as stored (not resolved); "" when the file
// is not a readable shortcut.
std::wstring ShortcutTarget(const std::wstring& link);

// The system's folder picker; "" when the user cancelled.
std::wstring PickFolder(HWND owner, const std::wstring& title, const std::wstring& initial);

// Absolute form of a path, without a trailing backslash (a drive root keeps
// its "C:\"); "" for an empty path.
std::wstring FullPath(const std::wstring& path);
// "C:\..." or "\\server\share\...": a folder that does not depend on the
// current folder.
bool IsAbsoluteFolder(const std::wstring& path);
// Same folder, compared on full paths without regard to case.
bool SameFolder(const std::wstring& a, const std::wstring& b);

std::wstring FolderOf(const std::wstring& path);
std::wstring ModulePath();
bool FileExists(const std::wstring& path);
// The system's text for an error code ("error N" when it has none).
std::wstring SystemErrorText(DWORD code);

}  // namespace engine
