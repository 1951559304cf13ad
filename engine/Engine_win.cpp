// Reference setup engine. The setup stub extracts a package into a temporary
// folder and starts this program from there; it installs the other files of
// that folder into the product's folder.
//
// Contract with the stub:
//   /TH_ID=<token>  the dialog window's class is ".SDialog_Class_Name." + token,
//                   and the global atom "AutoUpdateAtomTokenByZorvan" + token is
//                   deleted when, and only when, the installation completed;
//   exit code       0 installed, 1 cancelled by the user, 2 failed.
// Own switches: /hide (silent, default or /DIR= folder), /DIR=<folder>,
// /AutoUpdateProg (install into the folder remembered by the last install).
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>
#include <vector>

#include "InstallScript.h"

namespace {

const wchar_t kScriptName[] = L"install.script";
const wchar_t kAtomPrefix[] = L"AutoUpdateAtomTokenByZorvan";
const wchar_t kDialogPrefix[] = L".SDialog_Class_Name.";

enum ExitCode { kInstalled = 0, kCancelled = 1, kFailed = 2 };
enum ControlId { kFolderEdit = 101, kInstallButton = 102, kCancelButton = 103, kStatus = 104 };

struct Engine {
  engine::InstallScript script;
  engine::EngineArgs args;
  std::wstring sourceDir;
  std::wstring engineName;
  std::wstring target;
  HWND dialog = nullptr;
  int result = kCancelled;
};

Engine* g_engine = nullptr;

std::wstring ModulePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, &buf[0], (DWORD)buf.size());
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}

std::wstring Folder(int csidl) {
  wchar_t path[MAX_PATH] = L"";
  if (SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, path) != S_OK) return L"";
  return path;
}

bool ReadFileBytes(const std::wstring& path, std::string& out) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(f, &size) && size.QuadPart < (1 << 20);
  if (ok) {
    out.resize((size_t)size.QuadPart);
    DWORD got = 0;
    ok = out.empty() || (ReadFile(f, &out[0], (DWORD)out.size(), &got, nullptr) && got == out.size());
  }
  CloseHandle(f);
  return ok;
}

std::vector<std::wstring> ListFiles(const std::wstring& dir) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}

std::wstring RememberedFolder(const engine::InstallScript& s) {
  if (s.registryKey.empty()) return L"";
  wchar_t buf[MAX_PATH] = L"";
  DWORD size = sizeof buf;
  if (RegGetValueW(HKEY_CURRENT_USER, s.registryKey.c_str(), L"InstallDir", RRF_RT_REG_SZ, nullptr,
                   buf, &size) != ERROR_SUCCESS)
    return L"";
  return buf;
}

void RememberFolder(const engine::InstallScript& s, const std::wstring& folder) {
  if (s.registryKey.empty()) return;
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, s.registryKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExW(key, L"InstallDir", 0, REG_SZ, (const BYTE*)folder.c_str(),
                 (DWORD)((folder.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

bool CreateShortcut(const std::wstring& link, const std::wstring& target, const std::wstring& dir) {
  IShellLinkW* shell = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              (void**)&shell)))
    return false;
  shell->SetPath(target.c_str());
  shell->SetWorkingDirectory(dir.c_str());
  IPersistFile* file = nullptr;
  bool ok = SUCCEEDED(shell->QueryInterface(IID_IPersistFile, (void**)&file));
  if (ok) {
    ok = SUCCEEDED(file->Save(link.c_str(), TRUE));
    file->Release();
  }
  shell->Release();
  return ok;
}

void SetStatus(const std::wstring& text) {
  if (g_engine->dialog) SetDlgItemTextW(g_engine->dialog, kStatus, text.c_str());
}

// Copies the files and records the installation. The completion atom goes
// only after everything else succeeded.
bool Install(Engine& e) {
  std::wstring target = e.target;
  while (target.size() > 3 && (target.back() == L'\\' || target.back() == L'/')) target.pop_back();
  if (target.empty()) return false;
  int made = SHCreateDirectoryExW(nullptr, target.c_str(), nullptr);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS)
    return false;
  auto files = engine::FilesToInstall(ListFiles(e.sourceDir), e.engineName, kScriptName);
  for (const auto& name : files) {
    SetStatus(L"Copying " + name);
    if (!CopyFileW((e.sourceDir + L"\\" + name).c_str(), (target + L"\\" + name).c_str(), FALSE))
      return false;
  }
  RememberFolder(e.script, target);
  if (!e.script.shortcut.empty()) {
    std::wstring programs = Folder(CSIDL_PROGRAMS);
    if (!programs.empty())
      CreateShortcut(programs + L"\\" + e.script.shortcut + L".lnk",
                     target + L"\\" + e.script.program, target);
  }
  ATOM atom = GlobalFindAtomW((kAtomPrefix + e.args.token).c_str());
  if (atom) GlobalDeleteAtom(atom);
  return true;
}

void Finish(HWND wnd, int code) {
  g_engine->result = code;
  DestroyWindow(wnd);
}

LRESULT CALLBACK DialogProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == kInstallButton) {
        wchar_t buf[MAX_PATH] = L"";
        GetDlgItemTextW(wnd, kFolderEdit, buf, MAX_PATH);
        g_engine->target = buf;
        EnableWindow(GetDlgItem(wnd, kInstallButton), FALSE);
        Finish(wnd, Install(*g_engine) ? kInstalled : kFailed);
      } else if (LOWORD(wp) == kCancelButton) {
        Finish(wnd, kCancelled);
      }
      return 0;
    case WM_CLOSE:
      Finish(wnd, kCancelled);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

HWND MakeControl(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y,
                 int w, int h, int id, HFONT font) {
  HWND c = CreateWindowExW(cls == std::wstring(L"EDIT") ? WS_EX_CLIENTEDGE : 0, cls, text,
                           WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           (HMENU)(INT_PTR)id, nullptr, nullptr);
  SendMessageW(c, WM_SETFONT, (WPARAM)font, TRUE);
  return c;
}

HWND CreateDialogWindow(Engine& e, HINSTANCE inst) {
  std::wstring cls = kDialogPrefix + e.args.token;
  WNDCLASSW wc{};
  wc.lpfnWndProc = DialogProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = cls.c_str();
  if (!RegisterClassW(&wc)) return nullptr;
  DWORD style = WS_CAPTION | WS_SYSMENU;
  RECT r{0, 0, 420, 150};
  AdjustWindowRect(&r, style, FALSE);
  int w = r.right - r.left, h = r.bottom - r.top;
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  HWND wnd = CreateWindowExW(0, cls.c_str(), (e.script.product + L" Setup").c_str(), style,
                             work.left + (work.right - work.left - w) / 2,
                             work.top + (work.bottom - work.top - h) / 2, w, h, nullptr, nullptr,
                             inst, nullptr);
  if (!wnd) return nullptr;
  HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  MakeControl(wnd, L"STATIC", (L"Install " + e.script.product + L" into:").c_str(), 0, 12, 12, 396,
              18, 0, font);
  MakeControl(wnd, L"EDIT", e.target.c_str(), ES_AUTOHSCROLL | WS_TABSTOP, 12, 34, 396, 22,
              kFolderEdit, font);
  MakeControl(wnd, L"STATIC", L"", 0, 12, 66, 396, 18, kStatus, font);
  MakeControl(wnd, L"BUTTON", L"&Install", BS_DEFPUSHBUTTON | WS_TABSTOP, 236, 112, 80, 26,
              kInstallButton, font);
  MakeControl(wnd, L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 328, 112, 80, 26,
              kCancelButton, font);
  return wnd;
}

int Run(HINSTANCE inst) {
  Engine e;
  g_engine = &e;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> args;
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  LocalFree(argv);
  e.args = engine::ParseEngineArgs(args);

  std::wstring self = ModulePath();
  size_t slash = self.find_last_of(L'\\');
  e.sourceDir = self.substr(0, slash);
  e.engineName = self.substr(slash + 1);

  std::string text, error;
  if (!ReadFileBytes(e.sourceDir + L"\\" + kScriptName, text) ||
      !engine::ParseInstallScript(text, e.script, error)) {
    if (!e.args.hide)
      MessageBoxW(nullptr, L"The install script is missing or damaged.", L"Setup",
                  MB_OK | MB_ICONERROR);
    return kFailed;
  }

  if (e.args.update) e.target = RememberedFolder(e.script);
  if (e.target.empty()) e.target = e.args.dir;
  if (e.target.empty()) {
    std::wstring programFiles = Folder(CSIDL_PROGRAM_FILES);
    if (programFiles.empty()) return kFailed;
    e.target = programFiles + L"\\" + e.script.folder;
  }

  // The window exists in silent runs too: the stub waits for its class.
  e.dialog = CreateDialogWindow(e, inst);
  if (!e.dialog) return kFailed;
  if (e.args.hide || e.args.update) {
    Finish(e.dialog, Install(e) ? kInstalled : kFailed);
  } else {
    ShowWindow(e.dialog, SW_SHOWNORMAL);
    SetFocus(GetDlgItem(e.dialog, kInstallButton));
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageW(e.dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return e.result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int) {
  CoInitialize(nullptr);
  int code = Run(inst);
  CoUninitialize();
  return code;
}
