#include "Programs.h"

#include <vector>

#include "EngineShell.h"
#include "Process.h"
#include "ScopedWin.h"

using stub::CloseProgram;
using stub::FindProgramProcess;
using stub::PostProcessMessage;
using stub::TScopedHandle;
using stub::TerminateProgram;
using stub::WaitProgramExit;

namespace engine {
namespace {

const UINT wm_ShutDown = WM_USER + 99;

// The process helpers work on paths in the system code page. A path that
// the code page cannot hold would name another file: such a program cannot
// be found and is left alone (its files then fail to go, which is reported).
bool ToAnsi(const std::wstring& wide, std::string& out) {
  if (wide.empty()) return false;
  BOOL lossy = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), (int)wide.size(),
                              nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  out.assign(n, '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), (int)wide.size(), &out[0], n,
                      nullptr, &lossy);
  return !lossy;
}

}  // namespace

bool EndProgram(const std::wstring& exePath, StopRequest how, DWORD politeMs) {
  std::string path;
  if (!ToAnsi(exePath, path)) return !FileExists(exePath);
  DWORD start = GetTickCount();
  std::vector<DWORD> asked;
  for (;;) {
    DWORD pid = FindProgramProcess(path, true);
    if (!pid) return true;
    DWORD spent = GetTickCount() - start;
    if (spent >= politeMs) break;
    bool known = false;
    for (DWORD a : asked) known = known || a == pid;
    if (!known) {
      asked.push_back(pid);
      bool heard = how == StopRequest::kClose
                       ? CloseProgram(path, true)
                       : PostProcessMessage(path, true, wm_ShutDown, 0, 0);
      // No window to ask: nothing would make it end by itself.
      if (!heard) break;
    }
    WaitProgramExit(path, politeMs - spent);
  }
  // Last resort, for a program that did not listen or has no window.
  for (int i = 0; i < 5; ++i) {
    if (!FindProgramProcess(path, true)) return true;
    TerminateProgram(path, true);
    WaitProgramExit(path, 3000);
  }
  return !FindProgramProcess(path, true);
}

bool StartProgram(const std::wstring& exePath) {
  std::wstring cmd = L"\"" + exePath + L"\"";
  std::wstring dir = FolderOf(exePath);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exePath.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(),
                      &si, &pi))
    return false;
  TScopedHandle thread(pi.hThread), process(pi.hProcess);
  return true;
}

}  // namespace engine
