/*
 * Implements the end-to-end test driver. Path helpers turn the KV_BIN, KV_SOURCE and KV_SHOTS
 * environment variables into Wine Z: paths, and the small file and registry readers fall back to
 * fixed values when a read fails. Process owns the handle of one started program, and the window
 * helpers find top-level windows by process, class and title and work their controls through
 * window messages. Settle and each Wait function poll through WaitFor, which dispatches the
 * calling thread's messages between checks. Screenshot copies the screen into a 32-bit top-down
 * bitmap and hands its BGRA bytes to the PNG writer here.
 */
#include "Driver.h"

#include <objidl.h>
#include <shellapi.h>
#include <shobjidl.h>
#include <tlhelp32.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cwctype>

namespace kv {
namespace {

// Converts UTF-8 to UTF-16 in two passes: the first call only measures the length in wide
// characters, and the second fills a string of exactly that size.
std::wstring Widen(const std::string& s) {
  // Returns early because a length of zero would make the measuring call report a failure instead
  // of an empty result.
  if (s.empty()) return L"";
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), &w[0], n);
  return w;
}

// An unset variable reads as an empty string, so callers build paths from "" instead of
// dereferencing null.
std::string EnvVar(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Waits in small steps, letting this thread's own messages through.
template <class Pred>
bool WaitFor(DWORD limitMs, Pred pred) {
  // The predicate is checked before the clock, so it returns true at once when the condition
  // already holds, even with a limit of 0. Unsigned subtraction of tick counts keeps the elapsed
  // time right across a GetTickCount wrap.
  DWORD start = GetTickCount();
  for (;;) {
    if (pred()) return true;
    if (GetTickCount() - start >= limitMs) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(20);
  }
}

// Match criteria for CollectTop: a null class or title, or a pid of 0, matches any window.
struct Finder {
  const wchar_t* cls;
  const wchar_t* title;
  DWORD pid;
  std::vector<HWND> found;
};

// Always returns TRUE, so EnumWindows visits every top-level window and all matches are collected,
// not just the first.
BOOL CALLBACK CollectTop(HWND wnd, LPARAM param) {
  auto* f = reinterpret_cast<Finder*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(wnd, &owner);
  if (f->pid && owner != f->pid) return TRUE;
  if (f->cls && ClassOf(wnd) != f->cls) return TRUE;
  if (f->title && Text(wnd) != f->title) return TRUE;
  f->found.push_back(wnd);
  return TRUE;
}

// Returns the matches in EnumWindows order, hidden windows included; callers filter for
// visibility.
std::vector<HWND> FindTop(const wchar_t* cls, const wchar_t* title, DWORD pid) {
  Finder f{cls, title, pid, {}};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

// Minimal PNG writer: 8-bit RGB, one IDAT, zlib from the toolchain.
void PutBE32(std::string& out, uint32_t v) {
  // Writes the value most significant byte first, as PNG requires for lengths, sizes and CRCs.
  out.push_back(char(v >> 24));
  out.push_back(char(v >> 16));
  out.push_back(char(v >> 8));
  out.push_back(char(v));
}

// The length field counts only the data, while the CRC covers the four-byte type plus the data, as
// the PNG chunk layout requires.
void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBE32(out, (uint32_t)data.size());
  std::string body = std::string(type, 4) + data;
  out += body;
  PutBE32(out, (uint32_t)crc32(0, (const Bytef*)body.data(), (uInt)body.size()));
}

// Expects `bgra` to hold h rows of w pixels at 4 bytes each, top row first, which is the layout
// Screenshot produces.
bool WritePng(const std::wstring& path, int w, int h, const std::vector<unsigned char>& bgra) {
  std::string raw;
  // Each row is one filter byte plus 3 bytes per pixel, so a 2x1 image needs 1 + 6 = 7 bytes.
  raw.reserve((size_t)h * (w * 3 + 1));
  for (int y = 0; y < h; ++y) {
    raw.push_back('\0');  // filter: none
    const unsigned char* row = &bgra[(size_t)y * w * 4];
    for (int x = 0; x < w; ++x) {
      // Reorders B,G,R,A into R,G,B and drops alpha, because the header declares colour type 2
      // (truecolour without alpha).
      raw.push_back((char)row[x * 4 + 2]);
      raw.push_back((char)row[x * 4 + 1]);
      raw.push_back((char)row[x * 4 + 0]);
    }
  }
  // compressBound gives the worst-case output size for level 6. The buffer is then trimmed to the
  // length compress2 reports.
  uLongf zlen = compressBound((uLong)raw.size());
  std::string z(zlen, '\0');
  if (compress2((Bytef*)&z[0], &zlen, (const Bytef*)raw.data(), (uLong)raw.size(), 6) != Z_OK)
    return false;
  z.resize(zlen);
  std::string ihdr;
  PutBE32(ihdr, (uint32_t)w);
  PutBE32(ihdr, (uint32_t)h);
  // The remaining IHDR fields are bit depth 8, colour type 2, and compression, filter and
  // interlace methods all 0.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutChunk(png, "IHDR", ihdr);
  PutChunk(png, "IDAT", z);
  PutChunk(png, "IEND", "");
  // A failed open or short write gives false. The fclose result is still checked, because buffered
  // data is only flushed there.
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  bool ok = fwrite(png.data(), 1, png.size(), f) == png.size();
  return fclose(f) == 0 && ok;
}

}  // namespace

// For example, "/tmp/kv/" becomes "Z:\tmp\kv". Trailing backslashes are trimmed only while more
// than three characters remain, so "/" still gives the drive root "Z:\".
std::wstring WinePath(const std::string& unixPath) {
  std::wstring w = L"Z:" + Widen(unixPath);
  for (auto& c : w)
    if (c == L'/') c = L'\\';
  while (w.size() > 3 && w.back() == L'\\') w.pop_back();
  return w;
}

// With KV_BIN unset this gives "Z:\bin".
std::wstring BinDir() { return WinePath(EnvVar("KV_BIN") + "/bin"); }
std::wstring BinPath(const std::wstring& name) { return BinDir() + L"\\" + name; }
// The relative path may use forward slashes; they are turned into backslashes before it is joined
// to the KV_SOURCE root.
std::wstring SourcePath(const std::wstring& relative) {
  std::wstring r = relative;
  for (auto& c : r)
    if (c == L'/') c = L'\\';
  return WinePath(EnvVar("KV_SOURCE")) + L"\\" + r;
}

// Converts with the process ANSI code page, so characters that page cannot represent are replaced
// rather than kept.
std::string Narrow(const std::wstring& text) {
  if (text.empty()) return "";
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), nullptr, 0, nullptr,
                              nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), &s[0], n, nullptr, nullptr);
  return s;
}

std::string ReadFileText(const std::wstring& path) {
  std::string out;
  // FILE_SHARE_WRITE lets the file be read while a running program still holds it open for
  // writing.
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return out;
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(f, buf, sizeof buf, &n, nullptr) && n) out.append(buf, n);
  CloseHandle(f);
  return out;
}

bool MakeShortcut(const std::wstring& link, const std::wstring& target) {
  // Shell link objects need COM on this thread, so COM is initialised before the instance is
  // created.
  CoInitialize(nullptr);
  IShellLinkW* shell = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              (void**)&shell)))
    return false;
  shell->SetPath(target.c_str());
  IPersistFile* file = nullptr;
  // True only when the IPersistFile interface was obtained and Save wrote the link file.
  bool ok = SUCCEEDED(shell->QueryInterface(IID_IPersistFile, (void**)&file)) &&
            SUCCEEDED(file->Save(link.c_str(), TRUE));
  if (file) file->Release();
  shell->Release();
  return ok;
}

bool WriteFileText(const std::wstring& path, const std::string& bytes) {
  // CREATE_ALWAYS truncates an existing file. Share mode 0 keeps others from opening it until the
  // handle is closed.
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // Empty content skips WriteFile, so the result is a zero-length file.
  bool ok = bytes.empty() ||
            (WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, nullptr) &&
             written == bytes.size());
  return CloseHandle(f) && ok;
}

bool WaitPathGone(const std::wstring& path, DWORD limitMs) {
  return WaitFor(limitMs, [&] { return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

std::wstring UserRegText(const std::wstring& key, const wchar_t* name) {
  wchar_t buf[2048] = L"";
  DWORD size = sizeof buf;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buf, &size) !=
      ERROR_SUCCESS)
    return L"<none>";
  return buf;
}

DWORD UserRegNumber(const std::wstring& key, const wchar_t* name) {
  // The sentinel 0xFFFFFFFF is also returned for a stored value of 0xFFFFFFFF, so the two cases
  // cannot be told apart.
  DWORD value = 0xFFFFFFFF, size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value,
                   &size) != ERROR_SUCCESS)
    return 0xFFFFFFFF;
  return value;
}

bool UserRegKeyExists(const std::wstring& key) {
  HKEY h;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

std::wstring ScratchDir(const std::wstring& name) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  // GetTempPathW returns the folder with a trailing backslash, so the name is appended directly.
  std::wstring dir = std::wstring(tmp) + L"kv-" + name;
  // Clear what an earlier run left behind.
  std::wstring from = dir + L'\0';
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NO_UI;
  // A program that ran from the folder a moment ago can hold it, or a file
  // in it, a little longer than its process: try again until the folder is
  // gone and made anew, so no caller ever gets yesterday's files.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (GetFileAttributesW(dir.c_str()) != INVALID_FILE_ATTRIBUTES) SHFileOperationW(&op);
    if (CreateDirectoryW(dir.c_str(), nullptr)) return dir;
    Sleep(100);
  }
  // After the last attempt the path is returned anyway, so callers continue with a folder that may
  // hold old files or may not exist.
  std::fprintf(stderr, "ScratchDir: cannot make %s afresh\n", Narrow(dir).c_str());
  return dir;
}

bool CopyInto(const std::wstring& file, const std::wstring& folder) {
  // Takes the file name after the last slash of either kind, and the copy overwrites any file of
  // that name in `folder`.
  size_t slash = file.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? file : file.substr(slash + 1);
  return CopyFileW(file.c_str(), (folder + L"\\" + name).c_str(), FALSE) != 0;
}

// ------------------------------------------------------------------ Process

Process::~Process() { Kill(); }

// The source is left empty, so its destructor has no process to kill.
Process::Process(Process&& other) noexcept : process_(other.process_), pid_(other.pid_) {
  other.process_ = nullptr;
  other.pid_ = 0;
}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    // The process owned so far is killed before the other one is taken over. The self-move check
    // keeps the object from killing its own process.
    Kill();
    process_ = other.process_;
    pid_ = other.pid_;
    other.process_ = nullptr;
    other.pid_ = 0;
  }
  return *this;
}

bool Process::Start(const std::wstring& exe, const std::wstring& args, const std::wstring& cwd) {
  // Any program started earlier by this object is ended first, so one object never owns two
  // processes.
  Kill();
  // The exe is quoted so a path with spaces stays the first token of the command line.
  std::wstring cmd = L"\"" + exe + L"\"";
  if (!args.empty()) cmd += L" " + args;
  std::wstring dir = cwd;
  if (dir.empty()) {
    size_t slash = exe.find_last_of(L"\\/");
    if (slash != std::wstring::npos) dir = exe.substr(0, slash);
  }
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may modify the command-line buffer, which is why it gets the string's writable
  // storage rather than c_str(). Handles are not inherited.
  if (!CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr,
                      dir.empty() ? nullptr : dir.c_str(), &si, &pi))
    return false;
  // Only the process handle is kept, so the thread handle is closed at once.
  CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  pid_ = pi.dwProcessId;
  return true;
}

bool Process::Running() const {
  // A zero-timeout wait only tests the handle: WAIT_TIMEOUT means the process has not signalled
  // its end.
  return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

bool Process::WaitExit(DWORD limitMs, DWORD* exitCode) {
  if (!process_) return false;
  // Polls through WaitFor instead of blocking, so the test thread's own messages still get
  // dispatched during the wait.
  if (!WaitFor(limitMs, [&] { return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }))
    return false;
  // The exit code is written only when the process ended within the limit.
  if (exitCode) GetExitCodeProcess(process_, exitCode);
  return true;
}

void Process::Kill() {
  if (!process_) return;
  // Only a running process is terminated, with exit code 255. The wait of up to five seconds lets
  // termination finish before the handle is closed.
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 255);
    WaitForSingleObject(process_, 5000);
  }
  CloseHandle(process_);
  process_ = nullptr;
  pid_ = 0;
}

void KillProcessesIn(const std::wstring& dir) {
  auto lower = [](std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(towlower(c));
    return s;
  };
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W pe{};
  pe.dwSize = sizeof pe;
  // Image paths are compared in lower case, making the prefix match case-insensitive as Windows
  // paths are.
  const std::wstring prefix = lower(dir);
  for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe)) {
    // Processes that cannot be opened with query and terminate rights are skipped.
    HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                           pe.th32ProcessID);
    if (!p) continue;
    wchar_t image[MAX_PATH] = L"";
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(p, 0, image, &size) &&
        lower(image).compare(0, prefix.size(), prefix) == 0)
      TerminateProcess(p, 1);
    CloseHandle(p);
  }
  CloseHandle(snap);
}

// ------------------------------------------------------------------ windows

HWND WaitWindow(const wchar_t* cls, const wchar_t* title, DWORD pid, DWORD limitMs) {
  HWND found = nullptr;
  // Takes the first visible match, so windows that exist but are not shown yet keep the wait
  // going.
  WaitFor(limitMs, [&] {
    auto all = FindTop(cls, title, pid);
    for (HWND w : all)
      if (IsWindowVisible(w)) {
        found = w;
        return true;
      }
    return false;
  });
  return found;
}

std::vector<HWND> TopWindows(DWORD pid) {
  std::vector<HWND> visible;
  for (HWND w : FindTop(nullptr, nullptr, pid))
    if (IsWindowVisible(w)) visible.push_back(w);
  return visible;
}

// Returns the first visible top-level window of `pid` missing from `known`. A caller takes `known`
// from TopWindows before the action that opens the dialog.
HWND WaitNewWindow(DWORD pid, const std::vector<HWND>& known, DWORD limitMs) {
  HWND found = nullptr;
  WaitFor(limitMs, [&] {
    for (HWND w : TopWindows(pid)) {
      bool old = false;
      for (HWND k : known) old = old || k == w;
      if (!old) {
        found = w;
        return true;
      }
    }
    return false;
  });
  return found;
}

bool WaitGone(HWND wnd, DWORD limitMs) {
  return WaitFor(limitMs, [&] { return !IsWindow(wnd); });
}

HWND Child(HWND parent, int id) { return GetDlgItem(parent, id); }

std::wstring ClassOf(HWND wnd) {
  wchar_t buf[256] = L"";
  GetClassNameW(wnd, buf, 256);
  return buf;
}

std::wstring Text(HWND wnd) {
  DWORD_PTR len = 0;
  // SMTO_ABORTIFHUNG with a five-second limit keeps a hung target from blocking the test. On
  // failure the text is reported as empty.
  if (!SendMessageTimeoutW(wnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &len))
    return L"";
  // One extra character leaves room for the terminator WM_GETTEXT writes. The string is then cut
  // to the count actually copied.
  std::wstring s(len + 1, L'\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutW(wnd, WM_GETTEXT, len + 1, reinterpret_cast<LPARAM>(&s[0]),
                      SMTO_ABORTIFHUNG, 5000, &got);
  s.resize(got);
  return s;
}

void SetText(HWND wnd, const std::wstring& text) {
  DWORD_PTR r = 0;
  SendMessageTimeoutW(wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                      SMTO_ABORTIFHUNG, 5000, &r);
}

void TypeChars(HWND wnd, const std::wstring& text) {
  for (wchar_t c : text) {
    DWORD_PTR r = 0;
    // lParam 1 is a repeat count of one, as a single keystroke would carry.
    SendMessageTimeoutW(wnd, WM_CHAR, c, 1, SMTO_ABORTIFHUNG, 5000, &r);
  }
}

void Click(HWND button) {
  // Posted, not sent: a click that opens a modal window must not block the
  // test until that window closes.
  PostMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

// Posts the same notification as Click, built from the control id, so the caller does not need the
// button handle.
void ClickId(HWND parent, int id) {
  PostMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(parent, id)));
}

// "#32770" is the dialog class, so any standard dialog of the process matches, not only message
// boxes.
HWND WaitMessageBox(DWORD pid, DWORD limitMs) { return WaitWindow(L"#32770", nullptr, pid, limitMs); }

std::wstring MessageBoxText(HWND box) {
  // The text of a standard message box is its static control 0xFFFF.
  HWND text = GetDlgItem(box, 0xFFFF);
  return text ? Text(text) : L"";
}

namespace {
struct ButtonFinder {
  std::wstring caption;
  HWND found;
};
// Stops the enumeration at the first match by returning FALSE. EnumChildWindows also visits nested
// children.
BOOL CALLBACK FindButton(HWND wnd, LPARAM param) {
  auto* f = reinterpret_cast<ButtonFinder*>(param);
  std::wstring t;
  // The "&" characters mark keyboard mnemonics, so removing them makes "&OK" compare equal to
  // "OK".
  for (wchar_t c : Text(wnd))
    if (c != L'&') t += c;
  if (t == f->caption && ClassOf(wnd) == L"Button") {
    f->found = wnd;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

bool PressButton(HWND dialog, const std::wstring& caption) {
  ButtonFinder f{caption, nullptr};
  EnumChildWindows(dialog, FindButton, reinterpret_cast<LPARAM>(&f));
  if (!f.found) return false;
  Click(f.found);
  return true;
}

void Settle(DWORD ms) {
  // The predicate never holds, so this always waits the full time, dispatching messages
  // throughout.
  WaitFor(ms, [] { return false; });
}

bool Screenshot(const std::string& name) {
  std::string dir = EnvVar("KV_SHOTS");
  // Without KV_SHOTS nothing is captured and the result is false.
  if (dir.empty()) return false;
  std::wstring wdir = WinePath(dir);
  // Failure is ignored here because the folder usually exists already; a missing folder shows up
  // as the PNG write failing.
  CreateDirectoryW(wdir.c_str(), nullptr);
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // A negative height makes a top-down DIB, so row 0 is the top of the screen, which is the row
  // order WritePng writes.
  bi.bmiHeader.biHeight = -h;  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  // 32 bits per pixel gives the 4-byte B,G,R,x pixels WritePng reads.
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (bmp) {
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    // The pixels are copied out before DeleteObject frees the section's memory: w*h*4 bytes.
    std::vector<unsigned char> pixels((const unsigned char*)bits,
                                      (const unsigned char*)bits + (size_t)w * h * 4);
    ok = WritePng(wdir + L"\\" + Widen(name) + L".png", w, h, pixels);
    DeleteObject(bmp);
  }
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return ok;
}

}  // namespace kv
