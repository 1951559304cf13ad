// Win32 half of Process: process enumeration (PSAPI, or the tool-help
// snapshot where PSAPI is missing), main-window search, posting, termination
// and waits.
#include "Process.h"

#include "MessagePump.h"
#include "ScopedWin.h"
#include "Library_win.h"
#include "PathsAndArgs.h"
#include "SystemInfo_win.h"
#include "Text.h"

#include <windows.h>
#include <tlhelp32.h>

#include <memory>
#include <vector>

namespace stub {

namespace {

// ---------------------------------------------------------------- libraries

typedef BOOL(WINAPI* EnumProcessesFn)(DWORD*, DWORD, DWORD*);
typedef BOOL(WINAPI* EnumProcessModulesFn)(HANDLE, HMODULE*, DWORD, DWORD*);
typedef DWORD(WINAPI* GetModuleTextFn)(HANDLE, HMODULE, LPSTR, DWORD);

struct Psapi {
  bool loaded = false;
  EnumProcessesFn enumProcesses = nullptr;
  EnumProcessModulesFn enumModules = nullptr;
  GetModuleTextFn fileName = nullptr;
  GetModuleTextFn baseName = nullptr;
  bool Usable() const { return enumProcesses && enumModules && fileName && baseName; }
};

template <class Fn>
Fn Bind(HMODULE lib, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
}

// Loaded on first use, from the system directory only (LoadSystemLibrary),
// and kept for the life of the process. Systems outside the NT line have no
// process-status interface: they use the tool-help snapshot.
const Psapi& PsapiLib() {
  static Psapi p;
  if (!p.loaded) {
    p.loaded = true;
    if (HMODULE lib = IsWinNT() ? LoadSystemLibrary("PSAPI.dll") : nullptr) {
      p.enumProcesses = Bind<EnumProcessesFn>(lib, "EnumProcesses");
      p.enumModules = Bind<EnumProcessModulesFn>(lib, "EnumProcessModules");
      p.fileName = Bind<GetModuleTextFn>(lib, "GetModuleFileNameExA");
      p.baseName = Bind<GetModuleTextFn>(lib, "GetModuleBaseNameA");
    }
  }
  return p;
}

// ---------------------------------------------------------------- texts

std::string ShortForm(const std::string& path) {
  if (path.empty()) return "";
  char buf[MAX_PATH * 2];
  DWORD n = GetShortPathNameA(path.c_str(), buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) return "";
  return std::string(buf, n);
}

// The caller's path prepared once for matching, with its short form.
struct Wanted {
  std::string path, shortPath;
  bool fullPathOnly;
  Wanted(const std::string& p, bool fullOnly)
      : path(p), shortPath(ShortForm(p)), fullPathOnly(fullOnly) {}
  bool Matches(const std::string& exePath, const std::string& exeName) const {
    return ProcessMatches(exePath, exeName, ShortForm(exePath), path, shortPath, fullPathOnly);
  }
};

// ---------------------------------------------------------------- processes

std::vector<DWORD> ProcessIds() {
  const Psapi& p = PsapiLib();
  std::vector<DWORD> ids;
  if (!p.Usable()) return ids;
  DWORD bytes = 1024;
  for (;;) {
    ids = std::vector<DWORD>(bytes / sizeof(DWORD));
    DWORD got = 0;
    if (!p.enumProcesses(ids.data(), bytes, &got)) {
      ids.clear();
      return ids;
    }
    // A full buffer may have cut the list: grow and ask again.
    if (got < bytes) {
      ids.erase(ids.begin() + got / sizeof(DWORD), ids.end());
      return ids;
    }
    bytes += 1024;
  }
}

typedef BOOL(WINAPI* ImageNameFn)(HANDLE, DWORD, LPSTR, PDWORD);

// The executable path through the image-name query (kernel32, bound by name:
// older systems lack it).
bool ImageName(HANDLE process, std::string* path) {
  static ImageNameFn query = nullptr;
  static bool looked = false;
  if (!looked) {
    looked = true;
    if (HMODULE kernel = GetModuleHandleA("kernel32.dll"))
      query = Bind<ImageNameFn>(kernel, "QueryFullProcessImageNameA");
  }
  if (!query) return false;
  char buf[MAX_PATH * 2];
  DWORD len = sizeof buf;
  if (!query(process, 0, buf, &len) || len == 0 || len >= sizeof buf) return false;
  *path = std::string(buf, len);
  return true;
}

// Full path and base name of the process's first module; false when the
// process cannot be opened or read.
//
// Where the module list cannot be read although the process can be queried
// (a 32-bit stub looking at a 64-bit process, and, under Wine's 32-bit
// loader, at any process at all), the process's image name gives the same
// executable path, so such a process can still be found.
bool ModuleTexts(DWORD pid, std::string* path, std::string* name) {
  const Psapi& p = PsapiLib();
  TScopedHandle h(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
  if (!h) h.Reset(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!h) return false;
  HMODULE first = nullptr;
  DWORD needed = 0;
  if (p.enumModules(h.Get(), &first, sizeof first, &needed) && needed >= sizeof first) {
    char full[256] = "", base[256] = "";
    DWORD nf = p.fileName(h.Get(), first, full, sizeof full);
    DWORD nb = p.baseName(h.Get(), first, base, sizeof base);
    if (nf > 0) {
      *path = std::string(full, nf < sizeof full ? nf : sizeof full - 1);
      *name = std::string(base, nb < sizeof base ? nb : sizeof base - 1);
      return true;
    }
  }
  if (!ImageName(h.Get(), path)) return false;
  *name = FileNamePart(*path);
  return true;
}

typedef HANDLE(WINAPI* SnapshotFn)(DWORD, DWORD);
typedef BOOL(WINAPI* ProcessWalkFn)(HANDLE, PROCESSENTRY32*);

// Tool-help form, for systems without PSAPI: the last matching entry.
DWORD FindBySnapshot(const Wanted& wanted) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (!kernel) return 0;
  SnapshotFn snapshot = Bind<SnapshotFn>(kernel, "CreateToolhelp32Snapshot");
  ProcessWalkFn first = Bind<ProcessWalkFn>(kernel, "Process32First");
  ProcessWalkFn next = Bind<ProcessWalkFn>(kernel, "Process32Next");
  if (!snapshot || !first || !next) return 0;
  TScopedHandle snap(snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snap) return 0;
  DWORD found = 0;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = first(snap.Get(), &entry); more; more = next(snap.Get(), &entry)) {
    std::string exe = entry.szExeFile;
    if (wanted.Matches(exe, FileNamePart(exe))) found = entry.th32ProcessID;
    entry.dwSize = sizeof entry;
  }
  return found;
}

DWORD FindProcess(const Wanted& wanted) {
  if (!PsapiLib().Usable()) return FindBySnapshot(wanted);
  std::vector<DWORD> ids = ProcessIds();
  // From the last id to the first: the first hit is the last match.
  for (size_t i = ids.size(); i-- > 0;) {
    std::string path, name;
    if (!ModuleTexts(ids[i], &path, &name)) continue;
    if (wanted.Matches(path, wanted.fullPathOnly ? std::string("*X*") : name)) return ids[i];
  }
  return 0;
}

bool StillListed(DWORD pid) {
  for (DWORD id : ProcessIds())
    if (id == pid) return true;
  return false;
}

// ---------------------------------------------------------------- windows

BOOL CALLBACK CollectWindow(HWND wnd, LPARAM param) {
  TAnalizer* a = reinterpret_cast<TAnalizer*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(wnd, &owner);
  if (owner != a->ProcessId()) return TRUE;
  // The system gives every GUI thread input-method windows ("Default IME",
  // titled, and owned by the thread's first window on some systems). They
  // are not the program's: counted, they would make a program with only a
  // hidden untitled window look as if it had a main window, and a close
  // request would go to the input-method window.
  char cls[32] = "";
  GetClassNameA(wnd, cls, sizeof cls);
  if (lstrcmpiA(cls, "IME") == 0 || lstrcmpiA(cls, "MSCTFIME UI") == 0) return TRUE;
  // GetWindowTextA reads another process's caption without sending it a
  // message, so a hung program cannot block the search.
  char title[2] = "";
  bool titled = GetWindowTextA(wnd, title, sizeof title) > 0;
  a->Add(reinterpret_cast<WindowRef>(wnd), reinterpret_cast<WindowRef>(RootOwner(wnd)), titled,
         IsWindowVisible(wnd) != FALSE);
  return TRUE;
}

}  // namespace

DWORD FindProgramProcess(const std::string& path, bool fullPathOnly) {
  return FindProcess(Wanted(path, fullPathOnly));
}

bool IsProgramRunning(const std::string& path) {
  return FindProgramProcess(TrimUnquote(path, false), false) != 0;
}

HANDLE StartProcess(const std::string& commandLine, int showMode) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = (WORD)showMode;
  PROCESS_INFORMATION pi{};
  std::string cmd = commandLine;
  if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return nullptr;
  TScopedHandle thread(pi.hThread);
  return pi.hProcess;
}

void WaitProgramExit(const std::string& path, DWORD timeoutMs) {
  std::string p = TrimUnquote(path, false);
  DWORD start = GetTickCount();
  WaitPumping(1000);
  if (!PsapiLib().Usable()) {
    for (;;) {
      WaitPumping(1000);
      if (timeoutMs && GetTickCount() - start > timeoutMs) return;
      if (!FindProgramProcess(p, false)) return;
    }
  }
  DWORD pid = FindProgramProcess(p, false);
  if (!pid) return;
  // The process itself, when it can be opened: its handle is signalled at
  // its end, and a later process that reuses the id cannot stand in for it.
  TScopedHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (process) {
    DWORD limit = INFINITE;
    if (timeoutMs) {
      const DWORD spent = GetTickCount() - start;
      limit = spent >= timeoutMs ? 0 : timeoutMs - spent;
    }
    WaitObjectPumping(process.Get(), limit);
    return;
  }
  for (;;) {
    WaitPumping(1000);
    if (timeoutMs && GetTickCount() - start > timeoutMs) return;
    if (!StillListed(pid)) return;
  }
}

HWND RootOwner(HWND window) {
  HWND owner = window ? GetWindow(window, GW_OWNER) : nullptr;
  if (!owner) return nullptr;
  // Bounded: a corrupt owner chain must not loop for ever.
  for (int i = 0; i < 10000; ++i) {
    HWND up = GetWindow(owner, GW_OWNER);
    if (!up) break;
    owner = up;
  }
  return owner;
}

HWND FindMainWindow(const std::string& path, bool fullPathOnly) {
  DWORD pid = FindProgramProcess(path, fullPathOnly);
  if (!pid) return nullptr;
  std::unique_ptr<TAnalizer> a(new TAnalizer(pid));
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(a.get()));
  int best = a->ChooseMain();
  return best < 0 ? nullptr : reinterpret_cast<HWND>(a->Window(best));
}

bool PostProcessMessage(const std::string& path, bool fullPathOnly, UINT msg, WPARAM wParam,
                        LPARAM lParam) {
  HWND wnd = FindMainWindow(path, fullPathOnly);
  if (!wnd) return false;
  PostMessageA(wnd, msg, wParam, lParam);
  return true;
}

bool CloseProgram(const std::string& path, bool fullPathOnly) {
  return PostProcessMessage(path, fullPathOnly, WM_CLOSE, 15, 255);
}

bool QuitProgram(const std::string& path, bool fullPathOnly) {
  return PostProcessMessage(path, fullPathOnly, WM_QUIT, 15, 255);
}

bool TerminateProgram(const std::string& path, bool fullPathOnly) {
  DWORD pid = FindProgramProcess(path, fullPathOnly);
  if (!pid) return false;
  TScopedHandle h(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
  return h && TerminateProcess(h.Get(), 0) != FALSE;
}

void WaitWindowGone(const std::string& className, const char* title) {
  const char* cls = className.empty() ? nullptr : className.c_str();
  while (FindWindowA(cls, title)) PumpMessages(100);
}

namespace {

class TSystemStarted : public TStartedProgram {
 public:
  explicit TSystemStarted(HANDLE process) : process_(process) {}
  uint32_t WaitExit() override {
    WaitObjectPumping(process_.Get(), INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.Get(), &code)) code = 0;
    return code;
  }

 private:
  TScopedHandle process_;
};

class TSystemProcesses : public TProcesses {
 public:
  bool IsProgramRunning(const std::string& path) override { return stub::IsProgramRunning(path); }
  void CloseProgram(const std::string& path) override { stub::CloseProgram(path, true); }
  void QuitProgram(const std::string& path) override { stub::QuitProgram(path, true); }
  void TerminateProgram(const std::string& path) override { stub::TerminateProgram(path, true); }
  void WaitProgramExit(const std::string& path) override { stub::WaitProgramExit(path, 0); }
  bool StartProgram(const std::string& commandLine, bool shown) override {
    TScopedHandle child(StartProcess(commandLine, shown ? SW_SHOWNORMAL : SW_HIDE));
    return child.Valid();
  }
  stub::TResultOf<std::unique_ptr<TStartedProgram>> StartWatched(const std::string& commandLine,
                                                                 bool shown) override {
    HANDLE process = StartProcess(commandLine, shown ? SW_SHOW : SW_HIDE);
    if (!process) return stub::TResult::Fail(LastErrorText());
    return std::unique_ptr<TStartedProgram>(new TSystemStarted(process));
  }
  void WaitWindowGone(const std::string& className) override {
    stub::WaitWindowGone(className, nullptr);
  }
  void PutAtom(const std::string& name) override { GlobalAddAtomA(name.c_str()); }
  bool TakeAtom(const std::string& name) override {
    const ATOM atom = GlobalFindAtomA(name.c_str());
    if (atom) GlobalDeleteAtom(atom);
    return atom != 0;
  }
};

}  // namespace

TProcesses& SystemProcesses() {
  static TSystemProcesses processes;
  return processes;
}

}  // namespace stub
