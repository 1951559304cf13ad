/*
 * Wraps the shell calls an install needs: known folders, shortcut files through the shell-link
 * object, a folder picker that falls back to the older browser, and path text helpers. Each
 * shell-object call starts COM lazily and records it in comStarted, which EndCom reads to balance
 * it. FullPath normalises paths. FolderOf steps one level up and returns its input at the top, and
 * callers use that to end their upward walks.
 */
#include "EngineShell.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace engine {
namespace {

std::wstring CsidlFolder(int csidl) {
  wchar_t path[MAX_PATH] = L"";
  // CSIDL_FLAG_CREATE has the system create a missing folder. Any result other than S_OK,
  // including S_FALSE, gives "".
  if (SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, path) != S_OK) return L"";
  return path;
}

std::wstring Upper(std::wstring s) {
  // As CharUpperBuffW, without loading the window manager's library.
  if (!s.empty())
    LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, &s[0], (int)s.size(), &s[0], (int)s.size());
  return s;
}

// Releases a COM interface at the end of a scope.
template <class T>
struct ComRef {
  T* p = nullptr;
  ~ComRef() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
};

// Set only when CoInitialize succeeds. A failed start is retried on the next shell call, and
// EndCom never balances it.
bool comStarted = false;

void StartCom() {
  // S_FALSE, the answer when COM was already started on this thread, also counts as success and
  // needs its own CoUninitialize.
  if (!comStarted) comStarted = SUCCEEDED(CoInitialize(nullptr));
}

// FOLDERID_UserProgramFiles {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}
const GUID kUserProgramFiles = {
    0x5cd7aee2, 0x2219, 0x4a67, {0xb8, 0x5d, 0x6c, 0x9c, 0xe1, 0x56, 0x60, 0xcb}};

}  // namespace

std::wstring UserProgramsFolder() {
  // Looked up by name: systems before the known-folder interface lack it,
  // and Wine does not know this folder (it answers E_INVALIDARG).
  typedef HRESULT(WINAPI * KnownFolderFn)(REFGUID, DWORD, HANDLE, PWSTR*);
  if (HMODULE shell = GetModuleHandleW(L"shell32.dll")) {
    auto known = reinterpret_cast<KnownFolderFn>(
        reinterpret_cast<void*>(GetProcAddress(shell, "SHGetKnownFolderPath")));
    PWSTR path = nullptr;
    if (known && SUCCEEDED(known(kUserProgramFiles, KF_FLAG_CREATE, nullptr, &path)) && path) {
      std::wstring result = path;
      // The returned string belongs to the caller, so it is freed once copied.
      CoTaskMemFree(path);
      if (!result.empty()) return FullPath(result);
    }
  }
  std::wstring local = CsidlFolder(CSIDL_LOCAL_APPDATA);
  return local.empty() ? L"" : FullPath(local) + L"\\Programs";
}

std::wstring StartMenuPrograms() { return CsidlFolder(CSIDL_PROGRAMS); }
std::wstring StartupFolder() { return CsidlFolder(CSIDL_STARTUP); }

void EndCom() {
  if (comStarted) CoUninitialize();
  comStarted = false;
}

bool CreateShortcut(const std::wstring& link, const std::wstring& target,
                    const std::wstring& workingDir, const std::wstring& arguments) {
  StartCom();
  ComRef<IShellLinkW> shell;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              (void**)&shell.p)))
    return false;
  // The setter results are not checked. Only a failed create, query or save makes the result
  // false.
  shell->SetPath(target.c_str());
  shell->SetWorkingDirectory(workingDir.c_str());
  if (!arguments.empty()) shell->SetArguments(arguments.c_str());
  ComRef<IPersistFile> file;
  if (FAILED(shell->QueryInterface(IID_IPersistFile, (void**)&file.p))) return false;
  // TRUE makes the saved file the object's current file.
  return SUCCEEDED(file->Save(link.c_str(), TRUE));
}

std::wstring ShortcutTarget(const std::wstring& link) {
  StartCom();
  ComRef<IShellLinkW> shell;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              (void**)&shell.p)))
    return L"";
  ComRef<IPersistFile> file;
  if (FAILED(shell->QueryInterface(IID_IPersistFile, (void**)&file.p))) return L"";
  if (FAILED(file->Load(link.c_str(), STGM_READ))) return L"";
  wchar_t target[MAX_PATH * 2] = L"";
  // SLGP_RAWPATH returns the path as stored, with environment variables unexpanded, into a buffer
  // twice MAX_PATH long.
  if (FAILED(shell->GetPath(target, MAX_PATH * 2, nullptr, SLGP_RAWPATH))) return L"";
  return target;
}

std::wstring PickFolder(HWND owner, const std::wstring& title, const std::wstring& initial) {
  StartCom();
  ComRef<IFileOpenDialog> dialog;
  if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IFileOpenDialog, (void**)&dialog.p))) {
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(title.c_str());
    // Start in the nearest folder of the current choice that exists.
    std::wstring start = FullPath(initial);
    // Stops when FolderOf returns its input, at a drive root or a bare name.
    while (!start.empty() && GetFileAttributesW(start.c_str()) == INVALID_FILE_ATTRIBUTES) {
      std::wstring up = FolderOf(start);
      if (up == start) break;
      start = up;
    }
    // Looked up by name like the known-folder call, so that the engine
    // still starts where the item dialog is missing.
    typedef HRESULT(WINAPI * ItemFromPathFn)(PCWSTR, IBindCtx*, REFIID, void**);
    auto itemFromPath = reinterpret_cast<ItemFromPathFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"shell32.dll"), "SHCreateItemFromParsingName")));
    ComRef<IShellItem> folder;
    // If the start folder cannot become a shell item, the dialog opens in its own default place.
    if (itemFromPath && !start.empty() &&
        SUCCEEDED(itemFromPath(start.c_str(), nullptr, IID_IShellItem, (void**)&folder.p)))
      dialog->SetFolder(folder.p);
    // Cancelling makes Show fail, which gives "" like any other failure.
    if (FAILED(dialog->Show(owner))) return L"";
    ComRef<IShellItem> item;
    if (FAILED(dialog->GetResult(&item.p))) return L"";
    PWSTR path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return L"";
    std::wstring result = path;
    CoTaskMemFree(path);
    return result;
  }
  // Systems without the item dialog: the older folder browser.
  BROWSEINFOW bi{};
  bi.hwndOwner = owner;
  bi.lpszTitle = title.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&bi);
  if (!list) return L"";
  // In this fallback the result must fit a MAX_PATH buffer.
  wchar_t path[MAX_PATH] = L"";
  bool ok = SHGetPathFromIDListW(list, path) != FALSE;
  CoTaskMemFree(list);
  return ok ? path : L"";
}

std::wstring FullPath(const std::wstring& path) {
  if (path.empty()) return L"";
  // The first call returns the size needed including the terminator. The second returns the length
  // without it, hence the resize.
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return L"";
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, &full[0], nullptr);
  full.resize(n);
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  return full;
}

bool IsAbsoluteFolder(const std::wstring& path) {
  if (path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
      path[1] == L':' && (path[2] == L'\\' || path[2] == L'/'))
    return true;
  // A UNC path, but not a device path starting with \\? or \\.
  return path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?' &&
         path[2] != L'.';
}

bool SameFolder(const std::wstring& a, const std::wstring& b) {
  std::wstring fa = FullPath(a), fb = FullPath(b);
  // An empty first path is never the same folder, not even as an empty second one.
  return !fa.empty() && Upper(fa) == Upper(fb);
}

std::wstring FolderOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  // With no separator the path itself comes back, which callers read as reaching the top.
  if (slash == std::wstring::npos) return path;
  // Example: "C:\Apps" gives "C:\", "C:\" gives itself, and "\\srv\share" gives "\\srv".
  if (slash == 2 && path.size() > 1 && path[1] == L':') return path.substr(0, 3);
  return path.substr(0, slash);
}

std::wstring ModulePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, &buf[0], (DWORD)buf.size());
    // When the name is truncated, the call returns the full buffer size, so only a shorter result
    // fits. Otherwise the buffer doubles and the call repeats.
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}

bool FileExists(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  // A folder counts as not existing.
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring SystemErrorText(DWORD code) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, (LPWSTR)&text, 0, nullptr);
  std::wstring out = n && text ? std::wstring(text, n) : L"";
  if (text) LocalFree(text);
  while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r' || out.back() == L' '))
    out.pop_back();
  // Trailing breaks and spaces are trimmed. A code without system text, such as 1234, gives "error
  // 1234".
  return out.empty() ? L"error " + std::to_wstring(code) : out;
}

}  // namespace engine
