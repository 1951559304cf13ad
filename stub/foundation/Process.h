// Process: finding a running program by the path of its executable, choosing
// its main window, signalling, terminating and waiting for it.
//
// Programs are always named by their executable path (or, where a function
// says so, by their bare file name), never by process id. Texts are
// single-byte texts in the system code page. Nothing here keeps state between
// calls except the process-status library, which stays loaded once loaded.
//
// The portable half (Process.cpp) holds the matching rule and the window
// scoring of TAnalizer, so both are tested natively; the Win32 half
// (Process_win.cpp) enumerates processes and windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Result.h"

namespace stub {

// Windows-free handle type for the portable half; on Windows it holds an HWND.
typedef std::uintptr_t WindowRef;

// ---------------------------------------------------------------- portable

// The matching rule of a process against a path. `exePath` is the process's
// executable path, `exeName` its file name, `exeShort` the short form of
// exePath ("" when it has none); `path` and `pathShort` the caller's path and
// its short form ("" when none). Matches when the full paths are equal, or
// the file name equals the path (not with fullPathOnly), or both short forms
// exist and are equal. All comparisons are SameTextTrim (Text.h: trimmed,
// ignoring case in the system code page).
bool ProcessMatches(const std::string& exePath, const std::string& exeName,
                    const std::string& exeShort, const std::string& path,
                    const std::string& pathShort, bool fullPathOnly);

// Scores the top-level windows of one process and picks its main window.
// Filled by Add (in enumeration order), then ChooseMain:
//   every window that is the root owner of collected windows gets +1 per
//   such window; weights are multiplied by 4; +2 for a title; +1 when
//   visible. The highest weight wins, the earlier window on equal weights; a
//   weight of 0 is never chosen.
class TAnalizer {
 public:
  enum { kMaxWindows = 2001 };

  explicit TAnalizer(std::uint32_t processId);

  std::uint32_t ProcessId() const { return processId_; }
  int Count() const { return count_; }
  // False (and ignored) once kMaxWindows windows are held.
  bool Add(WindowRef window, WindowRef rootOwner, bool titled, bool visible);
  // Computes the weights and returns the index of the main window, or -1.
  int ChooseMain();
  WindowRef Window(int index) const { return windows_[index]; }
  unsigned Weight(int index) const { return weights_[index]; }

 private:
  WindowRef windows_[kMaxWindows];
  std::uint16_t weights_[kMaxWindows];
  WindowRef owners_[kMaxWindows];
  bool titled_[kMaxWindows];
  bool visible_[kMaxWindows];
  std::int32_t count_;
  std::uint32_t processId_;
};

// A program started to be waited for (TProcesses::StartWatched).
class TStartedProgram {
 public:
  virtual ~TStartedProgram() = default;
  // Returns once the process has ended, dispatching messages meanwhile;
  // its exit code, 0 when that cannot be read. It ends on the process
  // itself, not on its exit code: a program may end with 259, the value
  // that also means "still running".
  virtual uint32_t WaitExit() = 0;
};

// The processes role: what the update cycle does to the program it
// replaces, and how a setup run starts its engine and learns how it ended,
// passed in explicitly so both run in memory in a test. The running stub's
// is SystemProcesses() over the functions below (full paths only, as the
// cycle names the program by the path it expanded).
class TProcesses {
 public:
  virtual bool IsProgramRunning(const std::string& path) = 0;
  virtual void CloseProgram(const std::string& path) = 0;
  virtual void QuitProgram(const std::string& path) = 0;
  virtual void TerminateProgram(const std::string& path) = 0;
  // Returns once the program has ended, dispatching messages meanwhile.
  virtual void WaitProgramExit(const std::string& path) = 0;
  // Starts a command line shown or hidden and lets it run on its own; false
  // when it could not be started.
  virtual bool StartProgram(const std::string& commandLine, bool shown) = 0;
  // Starts a command line shown or hidden and keeps its process to wait
  // for; the system's reason when it could not be started.
  virtual stub::TResultOf<std::unique_ptr<TStartedProgram>> StartWatched(
      const std::string& commandLine, bool shown) = 0;
  // Returns when no top-level window of class `className` exists (no time
  // limit: the caller knows the window goes away).
  virtual void WaitWindowGone(const std::string& className) = 0;
  // The global atom `name`, a flag another process can clear: PutAtom
  // raises its count, TakeAtom lowers it and tells whether it was there.
  virtual void PutAtom(const std::string& name) = 0;
  virtual bool TakeAtom(const std::string& name) = 0;

 protected:
  ~TProcesses() = default;
};

// ---------------------------------------------------------------- Win32
}  // namespace stub

#ifdef _WIN32
#include <windows.h>

namespace stub {

// Process id of the program running from `path` (matching rule above; the
// path is used as given), or 0. When several match, the last in the system's
// process enumeration.
DWORD FindProgramProcess(const std::string& path, bool fullPathOnly);
// True when a program runs from `path`; the path is trimmed and unquoted
// first, and a bare file name matches too.
bool IsProgramRunning(const std::string& path);
// Returns once the program has ended, or after timeoutMs (0: no limit);
// dispatches this thread's window messages meanwhile. Path trimmed and
// unquoted first.
void WaitProgramExit(const std::string& path, DWORD timeoutMs);
// Starts a command line (no handle inheritance, this process's environment
// and current folder) in the given show mode; the process handle, which the
// caller closes, or nullptr when the start failed.
HANDLE StartProcess(const std::string& commandLine, int showMode);
// Main window of the program (TAnalizer's choice), or nullptr.
HWND FindMainWindow(const std::string& path, bool fullPathOnly);
// Posts the message to the program's main window; true when a window was
// found (whether the post itself succeeded is not reported).
bool PostProcessMessage(const std::string& path, bool fullPathOnly, UINT msg, WPARAM wParam,
                        LPARAM lParam);
// PostProcessMessage with WM_CLOSE / WM_QUIT, wParam 15, lParam 255.
bool CloseProgram(const std::string& path, bool fullPathOnly);
bool QuitProgram(const std::string& path, bool fullPathOnly);
// Terminates the matching process with exit code 0; false when none matches
// or the termination failed.
bool TerminateProgram(const std::string& path, bool fullPathOnly);
// Returns when no top-level window of that class and title exists; an empty
// class or a null title matches any. No time limit: the caller must know the
// window goes away.
void WaitWindowGone(const std::string& className, const char* title);
// The top-most owner of a window, or nullptr for a window without owner.
HWND RootOwner(HWND window);

// The processes role over the functions above.
TProcesses& SystemProcesses();

}  // namespace stub
#endif
