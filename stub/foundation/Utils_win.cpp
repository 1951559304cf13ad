// Win32 half of Utils: INI files, registry, system names, own paths, the real
// command line, shell, libraries, screen geometry and locale.
#include "Utils.h"

#include <shellapi.h>


#include "ScopedWin.h"

namespace {

// Read buffers for INI and registry values. A registry value longer than kRegBuffer bytes is not
// read at all. An INI value longer than kIniBuffer comes back cut to kIniBuffer - 1 characters.
const DWORD kIniBuffer = 10241;
const DWORD kRegBuffer = 10241;
const DWORD kNameBuffer = 256;
const DWORD kDirBuffer = 261;

// This is the optional command-line source installed by SetCommandLineSource; while it is null,
// ArgumentsText reads the process's own command line.
CommandLineFn g_commandLine = nullptr;
// PointsToPixels stores the screen DPI here on first use; zero means it has not been measured yet.
int g_dpi = 0;

// The text is kept only when the reported length fits. Zero signals failure, and a result of size
// or more is the length a too-small buffer would have needed, so both give an empty string.
std::string Buffered(const char* buf, UINT n, UINT size) {
  return (n > 0 && n < size) ? std::string(buf, n) : std::string();
}

// Any backslash, slash or drive colon marks the name as a path rather than a bare library name.
bool HasPath(const std::string& name) {
  return name.find_first_of("\\/:") != std::string::npos;
}

// The profile functions take at most MAX_PATH characters; some versions
// fault on much longer names instead of failing, so those never reach them.
bool UsableIniPath(const std::string& file) {
  return !file.empty() && file.size() < MAX_PATH;
}

}  // namespace

// ------------------------------------------------------------ INI files
std::string ReadIniString(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& def) {
  // An empty section name is never passed on, so a "[]" section in the file cannot be reached and
  // the default comes back.
  if (section.empty()) return def;
  if (!UsableIniPath(file)) return def;
  std::string buf(kIniBuffer, '\0');
  // def is also the API's own default, so a missing key yields def's text.
  const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), &buf[0],
                                           kIniBuffer, file.c_str());
  // An empty value such as "key=" also reports zero characters, so it returns def too.
  if (n == 0) return def;
  buf.resize(n);
  return buf;
}

int64_t ReadIniInt(const std::string& file, const std::string& section, const std::string& key,
                   int64_t def) {
  int64_t v;
  // The default goes in as text so that a missing key parses back to def exactly. Text that does
  // not parse whole, such as "12x", also yields def.
  return ParseInt64(ReadIniString(file, section, key, IntText(def)), v) ? v : def;
}

bool WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) {
  if (!UsableIniPath(file)) return false;
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) !=
         FALSE;
}

bool WriteIniInt(const std::string& file, const std::string& section, const std::string& key,
                 int64_t value) {
  return WriteIniString(file, section, key, IntText(value));
}

// ------------------------------------------------------------ registry
HKEY RegRootKey(TRegRoot root) {
  // rrCurrentUser and any value outside the listed cases fall through to HKEY_CURRENT_USER.
  switch (root) {
    case rrClassesRoot: return HKEY_CLASSES_ROOT;
    case rrLocalMachine: return HKEY_LOCAL_MACHINE;
    case rrUsers: return HKEY_USERS;
    case rrCurrentConfig: return HKEY_CURRENT_CONFIG;
    case rrDynData: return HKEY_DYN_DATA;
    case rrCurrentUser: break;
  }
  return HKEY_CURRENT_USER;
}

std::string RegReadValue(const std::string& keyPath, const std::string& valueName,
                         const std::string& def, bool view64) {
  TRegRoot root;
  std::string subkey;
  SplitRegPath(keyPath, root, subkey);
  // view64 adds KEY_WOW64_64KEY so that a 32-bit build reads the 64-bit registry view instead of
  // the redirected one.
  const REGSAM access = view64 ? (KEY_READ | KEY_WOW64_64KEY) : KEY_READ;
  TScopedKey key;
  if (RegOpenKeyExA(RegRootKey(root), subkey.c_str(), 0, access, key.Out()) != ERROR_SUCCESS)
    return def;
  std::string buf(kRegBuffer, '\0');
  DWORD type = 0, size = kRegBuffer;
  // A value larger than the buffer makes the query fail with more data pending, so it yields def
  // rather than a truncated prefix. A value of exactly kRegBuffer bytes still fits.
  if (RegQueryValueExA(key.Get(), valueName.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(&buf[0]), &size) != ERROR_SUCCESS)
    return def;
  // size is clamped to the buffer so RegValueText never reads past the bytes actually held.
  return RegValueText(type, buf.data(), size <= kRegBuffer ? size : kRegBuffer);
}

// ------------------------------------------------------------ system
bool IsWinNT() {
  OSVERSIONINFOA vi = {};
  vi.dwOSVersionInfoSize = sizeof vi;
  return GetVersionExA(&vi) && vi.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

std::string WindowsVersionKey() {
  // On an NT system this gives "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows
  // NT\\CurrentVersion".
  return std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\") +
         (IsWinNT() ? "Windows NT" : "Windows") + "\\CurrentVersion";
}

std::string LoggedUserName() {
  char buf[kNameBuffer];
  DWORD n = kNameBuffer;
  // The length reported here counts the terminator, so the string is built from the
  // null-terminated buffer instead.
  if (!GetUserNameA(buf, &n)) return std::string();
  return Trim(std::string(buf));
}

std::string ComputerNameText() {
  char buf[kNameBuffer];
  DWORD n = kNameBuffer;
  if (!GetComputerNameA(buf, &n)) return std::string();
  // On success n excludes the terminator; a length that fills the buffer is treated as empty.
  return Trim(std::string(buf, n < kNameBuffer ? n : 0));
}

std::string RegisteredOwner() {
  // The logged-on user name is fetched on every call as the fallback for an unreadable value. A
  // value that exists but is empty stays empty.
  return Trim(RegReadValue(WindowsVersionKey(), "RegisteredOwner", LoggedUserName(), Registry64View));
}

std::string RegisteredOrganization() {
  return Trim(RegReadValue(WindowsVersionKey(), "RegisteredOrganization", "", Registry64View));
}

std::string UserDomainName() {
  const std::string user = LoggedUserName();
  if (user.empty()) return std::string();
  BYTE sid[SECURITY_MAX_SID_SIZE];
  char domain[kNameBuffer];
  DWORD sidSize = sizeof sid, domainSize = kNameBuffer;
  SID_NAME_USE use;
  // The account is looked up on the local machine, and the domain that resolves it is returned.
  // Any failure, including a name too long for the fixed buffers, gives an empty string.
  if (!LookupAccountNameA(nullptr, user.c_str(), sid, &sidSize, domain, &domainSize, &use))
    return std::string();
  return std::string(domain);
}

std::string FileVersionText(const std::string& file) {
  // version.dll is not one of the system's known DLLs: a static import would
  // be resolved from the program's folder first, so it is bound by name from
  // the system directory instead.
  typedef DWORD(WINAPI * SizeFn)(LPCSTR, LPDWORD);
  typedef BOOL(WINAPI * InfoFn)(LPCSTR, DWORD, DWORD, LPVOID);
  typedef BOOL(WINAPI * QueryFn)(LPCVOID, LPCSTR, LPVOID*, PUINT);
  // Each LoadProc call leaves version.dll loaded, so the three lookups share one loaded module.
  const SizeFn getSize = reinterpret_cast<SizeFn>(
      reinterpret_cast<void*>(LoadProc("version.dll", "GetFileVersionInfoSizeA")));
  const InfoFn getInfo = reinterpret_cast<InfoFn>(
      reinterpret_cast<void*>(LoadProc("version.dll", "GetFileVersionInfoA")));
  const QueryFn query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void*>(LoadProc("version.dll", "VerQueryValueA")));
  if (!getSize || !getInfo || !query) return std::string();
  // An empty file name means this program's own executable.
  const std::string path = file.empty() ? ExePath(false) : file;
  DWORD handle = 0;
  const DWORD size = getSize(path.c_str(), &handle);
  if (size == 0) return std::string();
  std::string data(size, '\0');
  if (!getInfo(path.c_str(), 0, size, &data[0])) return std::string();
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  // The root query "\\" returns the fixed-size block. A block shorter than VS_FIXEDFILEINFO is
  // rejected before any field is read.
  if (!query(data.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &len) || !fixed ||
      len < sizeof(VS_FIXEDFILEINFO))
    return std::string();
  // The version is four 16-bit parts, high word first. A most-significant DWORD with words 10 and
  // 0 and a least-significant one with 19041 and 1 gives "10.0.19041.1".
  return IntText(HIWORD(fixed->dwFileVersionMS)) + "." + IntText(LOWORD(fixed->dwFileVersionMS)) + "." +
         IntText(HIWORD(fixed->dwFileVersionLS)) + "." + IntText(LOWORD(fixed->dwFileVersionLS));
}

std::string LastErrorText() {
  const DWORD code = GetLastError();
  // Codes with the top bit set are not formatted and give the fallback text instead.
  if (static_cast<int32_t>(code) < 0) return kLastErrorFallback;
  char buf[256];
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, buf, sizeof buf, nullptr);
  // A zero or buffer-filling length becomes empty before the message's tail is trimmed.
  return TrimMessageTail(std::string(buf, n < sizeof buf ? n : 0));
}

// ------------------------------------------------------------ own paths
std::string ExePath(bool nameOnly) {
  std::string buf(MAX_PATH, '\0');
  for (;;) {
    // A result equal to the buffer size means the path was cut, so the buffer doubles: 260, 520
    // and so on up to 33280 characters. Past that, an empty string is returned.
    const DWORD n = GetModuleFileNameA(nullptr, &buf[0], static_cast<DWORD>(buf.size()));
    if (n == 0) return std::string();
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    if (buf.size() >= 32768) return std::string();
    buf.resize(buf.size() * 2);
  }
  if (!nameOnly) return buf;
  std::string name = FileNamePart(buf);
  const size_t dot = name.rfind('.');
  // Only the last extension is removed, so "foundation_win_test.exe" becomes
  // "foundation_win_test". A name without a dot is kept whole.
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string ExeDir(bool trailingBackslash) {
  return AdjustTrailingBackslash(DirPart(ExePath(false)), trailingBackslash);
}

std::string WindowsDir(bool trailingBackslash) {
  char buf[kDirBuffer];
  return AdjustTrailingBackslash(Buffered(buf, GetWindowsDirectoryA(buf, kDirBuffer), kDirBuffer),
                                 trailingBackslash);
}

std::string SystemDir(bool trailingBackslash) {
  char buf[kDirBuffer];
  return AdjustTrailingBackslash(Buffered(buf, GetSystemDirectoryA(buf, kDirBuffer), kDirBuffer),
                                 trailingBackslash);
}

std::string TempDir(bool trailingBackslash) {
  char buf[kDirBuffer];
  // GetTempPathA takes the size first, unlike the two calls above. Its result already ends in a
  // backslash, which AdjustTrailingBackslash then keeps or removes.
  return AdjustTrailingBackslash(Buffered(buf, GetTempPathA(kDirBuffer, buf), kDirBuffer),
                                 trailingBackslash);
}

// ------------------------------------------------------------ command line
void SetCommandLineSource(CommandLineFn source) { g_commandLine = source; }

std::string ArgumentsText() {
  // An installed source takes precedence over the real command line, and a null result from it
  // counts as an empty line.
  const char* cmd = g_commandLine ? g_commandLine() : GetCommandLineA();
  const std::string path = ExePath(false);
  // The raw line goes to ArgumentsTextOf with the program's file name and full path. The result is
  // the text after the program token, for example "/SpanCdLvl=2 /Quiet".
  return ArgumentsTextOf(cmd ? cmd : "", FileNamePart(path), path);
}

// Each call re-reads the command line, so a change of source takes effect at once.
bool HasSwitch(const std::string& sw) { return HasSwitchIn(ArgumentsText(), sw); }
std::string SwitchValue(const std::string& sw) { return SwitchValueIn(ArgumentsText(), sw); }
int64_t SwitchInt(const std::string& sw, int64_t def) {
  return SwitchIntIn(ArgumentsText(), sw, def);
}

// ------------------------------------------------------------ shell, libraries
bool ShellOpen(const std::string& file, const std::string& parameters, int showMode) {
  const HINSTANCE r =
      ShellExecuteA(GetDesktopWindow(), nullptr, file.c_str(),
                    parameters.empty() ? nullptr : parameters.c_str(), nullptr, showMode);
  // ShellExecuteA reports success with a value above 32; values of 32 and below are error codes.
  return reinterpret_cast<INT_PTR>(r) > 32;
}

HMODULE LoadSystemLibrary(const std::string& name) {
  if (name.empty()) return nullptr;
  // A name that carries a path is loaded exactly as given; only bare names are confined to the
  // system directory.
  if (HasPath(name)) return LoadLibraryA(name.c_str());
  // LOAD_LIBRARY_SEARCH_SYSTEM32 keeps the loader out of the program's folder and the current
  // directory, so a same-named DLL placed there is not picked up.
  HMODULE h = LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Systems without the search flags reject it as an invalid parameter; the
  // full system path gives the same guarantee there.
  if (!h && GetLastError() == ERROR_INVALID_PARAMETER) {
    const std::string dir = SystemDir(true);
    if (dir.size() > 1) h = LoadLibraryA((dir + name).c_str());
  }
  return h;
}

FARPROC LoadProc(const std::string& library, const std::string& procedure, HMODULE& handle) {
  handle = LoadSystemLibrary(library);
  // Handles of 32 or below count as failure, and handle is reset so the caller never receives one.
  if (reinterpret_cast<UINT_PTR>(handle) <= 32) {
    handle = nullptr;
    return nullptr;
  }
  const FARPROC p = GetProcAddress(handle, procedure.c_str());
  // When the procedure is missing, the library is released and handle cleared. On success the
  // caller owns handle.
  if (!p) {
    FreeLibrary(handle);
    handle = nullptr;
  }
  return p;
}

FARPROC LoadProc(const std::string& library, const std::string& procedure) {
  HMODULE handle;
  return LoadProc(library, procedure, handle);  // the library stays loaded
}

int LoadStartupLibraries() {
  static const char* const kNames[] = {"shell32.dll", "USP10.dll", "MSLS31.dll", "RICHED32.DLL"};
  int loaded = 0;
  for (const char* name : kNames) {
    // Error dialogs for missing or unreadable files are suppressed around each load. The previous
    // mode is restored right after, so the process's own setting survives.
    const UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The count says how many of the four names loaded; the loaded modules are never freed.
    if (LoadSystemLibrary(name)) ++loaded;
    SetErrorMode(old);
  }
  return loaded;
}

// ------------------------------------------------------------ geometry, locale
int PointsToPixels(int points) {
  // The DPI is measured once per process, so later display changes are not seen.
  if (g_dpi == 0) {
    TWindowDC screen(nullptr);
    g_dpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    // A missing screen DC or a non-positive reading falls back to 96.
    if (g_dpi <= 0) g_dpi = 96;
  }
  return PointsToPixelsAt(points, g_dpi);
}

void CenterInWorkArea(int width, int height, int& left, int& top) {
  // The full screen is preset as the area, so it stands if the work-area query leaves the
  // rectangle untouched.
  RECT r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  // Take a 1920x1040 work area at the origin and a 200x100 window: left is (1920-200)/2 = 860 and
  // top is (1040-100)/2 = 470.
  CenterInArea(r.left, r.top, r.right - r.left, r.bottom - r.top, width, height, left, top);
}

std::string WindowTextOf(HWND window) {
  if (!window) return std::string();
  char buf[1024];
  // At most 1023 characters fit beside the terminator, so longer titles come back cut.
  const int n = GetWindowTextA(window, buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

namespace {
char LocaleChar(LCTYPE type, char fallback) {
  char buf[8] = {};
  // A count above 1 means at least one character plus the terminator. Only the first character of
  // the separator is used, and any failure gives the fallback.
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf, sizeof buf) > 1 && buf[0]) return buf[0];
  return fallback;
}
}  // namespace

char LocaleDateSeparator() { return LocaleChar(LOCALE_SDATE, '/'); }
char LocaleTimeSeparator() { return LocaleChar(LOCALE_STIME, ':'); }
