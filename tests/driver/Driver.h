// Test driver for end-to-end tests: starts the real programs under Wine and
// works their windows the way a user would, through window messages.
//
// Every wait takes a limit in milliseconds and gives up when it runs out
// (returning a null handle or false), so a test fails instead of hanging.
// Texts are wide: the driver reads and writes controls with the W messages,
// which works for ANSI and Unicode windows alike.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kv {

// Folder of the programs under test (KV_BIN, a Unix path turned into a Wine
// one), and a path inside it.
std::wstring BinDir();
std::wstring BinPath(const std::wstring& name);
// Folder of the source tree (KV_SOURCE), for fixtures.
std::wstring SourcePath(const std::wstring& relative);
// Turns a Unix path into the Wine path of drive Z:.
std::wstring WinePath(const std::string& unixPath);
// The text in the ANSI code page of the process (as the stub's A functions
// see paths).
std::string Narrow(const std::wstring& text);
// The whole file as bytes ("" when it cannot be read; others may write it
// meanwhile); and the file created or replaced with `bytes`.
std::string ReadFileText(const std::wstring& path);
bool WriteFileText(const std::wstring& path, const std::string& bytes);
// A shell link (shortcut) at `link` to `target`; true when it was saved.
bool MakeShortcut(const std::wstring& link, const std::wstring& target);

// Waits until nothing is left at `path` (a program's file may go a moment
// after the program ended); true when it is gone.
bool WaitPathGone(const std::wstring& path, DWORD limitMs);

// Values under HKEY_CURRENT_USER as the tests check them: a text ("<none>"
// when absent), a number (0xFFFFFFFF when absent), whether a key exists.
std::wstring UserRegText(const std::wstring& key, const wchar_t* name);
DWORD UserRegNumber(const std::wstring& key, const wchar_t* name);
bool UserRegKeyExists(const std::wstring& key);

// A fresh, empty scratch folder under the Windows temporary folder.
std::wstring ScratchDir(const std::wstring& name);
bool CopyInto(const std::wstring& file, const std::wstring& folder);

// A started program. The destructor kills it if it is still running, so a
// failed test leaves nothing behind.
class Process {
 public:
  Process() = default;
  ~Process();
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Starts `exe` with `args` (the command line is "exe" args); `cwd` empty
  // means the folder of the exe.
  bool Start(const std::wstring& exe, const std::wstring& args = L"",
             const std::wstring& cwd = L"");
  bool Running() const;
  // Waits for the end; true with the exit code when it ended in time.
  bool WaitExit(DWORD limitMs, DWORD* exitCode = nullptr);
  void Kill();
  DWORD Id() const { return pid_; }
  HANDLE Handle() const { return process_; }

 private:
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

// Ends every process whose program lies below `dir` (agents started by
// agents, setups they ran, programs an update restarted), so a test leaves
// none of them behind.
void KillProcessesIn(const std::wstring& dir);

// Top-level window of a class (and, when given, a title) that belongs to the
// process `pid` (0: any process).
HWND WaitWindow(const wchar_t* cls, const wchar_t* title, DWORD pid, DWORD limitMs);
// A top-level window of `pid` other than the ones listed (for dialogs).
HWND WaitNewWindow(DWORD pid, const std::vector<HWND>& known, DWORD limitMs);
// Waits until `wnd` is gone.
bool WaitGone(HWND wnd, DWORD limitMs);
// The visible top-level windows of a process.
std::vector<HWND> TopWindows(DWORD pid);

HWND Child(HWND parent, int id);
std::wstring ClassOf(HWND wnd);
std::wstring Text(HWND wnd);
void SetText(HWND wnd, const std::wstring& text);
// Sends each character as WM_CHAR, as typing does (so keystroke filters run).
void TypeChars(HWND wnd, const std::wstring& text);
// Presses a button: the notification its parent gets from a click.
void Click(HWND button);
void ClickId(HWND parent, int id);

// Standard message boxes (class "#32770") of a process.
HWND WaitMessageBox(DWORD pid, DWORD limitMs);
std::wstring MessageBoxText(HWND box);
// Presses the button whose caption, without "&", equals `caption`.
bool PressButton(HWND dialog, const std::wstring& caption);

// Lets queued messages of the windows under test be handled.
void Settle(DWORD ms = 200);

// Saves the whole screen as KV_SHOTS/<name>.png; false when it could not.
bool Screenshot(const std::string& name);

}  // namespace kv
