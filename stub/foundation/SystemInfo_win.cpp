// The system's and this program's own facts through the Win32 API.
#include "SystemInfo_win.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "Library_win.h"
#include "Numbers.h"
#include "PathsAndArgs.h"
#include "Registry_win.h"
#include "ScopedWin.h"
#include "Text.h"

namespace stub {

namespace {

const DWORD kNameBuffer = 256;
const DWORD kDirBuffer = 261;

// This is the command-line source installed through SetCommandLineSource; while it is null,
// ArgumentsText reads GetCommandLineA.
CommandLineFn g_commandLine = nullptr;
// The vertical screen dpi stays 0 until PointsToPixels first reads it. After that it is never read
// again in this process.
int g_dpi = 0;

// The ANSI folder calls return the copied length on success, a larger needed size when the buffer
// is too small, and 0 on failure. Only 0 < n < size is a complete path; anything else gives "".
std::string Buffered(const char* buf, UINT n, UINT size) {
  return (n > 0 && n < size) ? std::string(buf, n) : std::string();
}

}  // namespace

// ------------------------------------------------------------ system
bool IsWinNT() {
  // GetVersionExA requires the structure size to be set before the call.
  OSVERSIONINFOA vi = {};
  vi.dwOSVersionInfoSize = sizeof vi;
  return GetVersionExA(&vi) && vi.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

std::string WindowsVersionKey() {
  return std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\") +
         (IsWinNT() ? "Windows NT" : "Windows") + "\\CurrentVersion";
}

std::string LoggedUserName() {
  char buf[kNameBuffer];
  DWORD n = kNameBuffer;
  // n goes in as the buffer size. On failure the result is empty rather than a partly filled
  // buffer.
  if (!GetUserNameA(buf, &n)) return std::string();
  return Trim(std::string(buf));
}

std::string ComputerNameText() {
  char buf[kNameBuffer];
  DWORD n = kNameBuffer;
  if (!GetComputerNameA(buf, &n)) return std::string();
  // On success n is the length without the terminator. A length that is not below the buffer size
  // is treated as empty.
  return Trim(std::string(buf, n < kNameBuffer ? n : 0));
}

std::string RegisteredOwner() {
  // The logged user name is the registry default, so an unreadable value still yields a name; the
  // result is trimmed either way.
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
  // Both sizes are in/out parameters of LookupAccountNameA, and the null system name looks the
  // account up on the local machine.
  DWORD sidSize = sizeof sid, domainSize = kNameBuffer;
  SID_NAME_USE use;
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
  const SizeFn getSize = reinterpret_cast<SizeFn>(
      reinterpret_cast<void*>(LoadProc("version.dll", "GetFileVersionInfoSizeA")));
  const InfoFn getInfo = reinterpret_cast<InfoFn>(
      reinterpret_cast<void*>(LoadProc("version.dll", "GetFileVersionInfoA")));
  const QueryFn query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void*>(LoadProc("version.dll", "VerQueryValueA")));
  if (!getSize || !getInfo || !query) return std::string();
  // An empty name asks for the running executable's own version.
  const std::string path = file.empty() ? ExePath(false) : file;
  DWORD handle = 0;
  const DWORD size = getSize(path.c_str(), &handle);
  if (size == 0) return std::string();
  std::string data(size, '\0');
  if (!getInfo(path.c_str(), 0, size, &data[0])) return std::string();
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  // The "\\" block is the fixed version information. Its length is checked before any field is
  // read.
  if (!query(data.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &len) || !fixed ||
      len < sizeof(VS_FIXEDFILEINFO))
    return std::string();
  // The MS word holds major and minor, and the LS word holds release and build. For example, MS
  // 0x000A0000 and LS 0x4A610000 give "10.0.19041.0".
  return IntText(HIWORD(fixed->dwFileVersionMS)) + "." + IntText(LOWORD(fixed->dwFileVersionMS)) + "." +
         IntText(HIWORD(fixed->dwFileVersionLS)) + "." + IntText(LOWORD(fixed->dwFileVersionLS));
}

std::string LastErrorText() {
  const DWORD code = GetLastError();
  // Codes with the top bit set, such as 0x80070005, skip FormatMessage and give the fallback text.
  if (static_cast<int32_t>(code) < 0) return kLastErrorFallback;
  char buf[256];
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, buf, sizeof buf, nullptr);
  // FormatMessageA returns 0 on failure, which gives an empty message before the tail is trimmed.
  return TrimMessageTail(std::string(buf, n < sizeof buf ? n : 0));
}

// ------------------------------------------------------------ own paths
std::string ExePath(bool nameOnly) {
  // GetModuleFileNameA returns the full buffer size when it truncates. The buffer then doubles
  // (260, 520, …, 33280), and the function gives up once a buffer of 32768 or more still
  // truncates.
  std::string buf(MAX_PATH, '\0');
  for (;;) {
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
  // Only the last extension is dropped, so "a.b.exe" gives "a.b"; a name without a dot is kept
  // whole.
  std::string name = FileNamePart(buf);
  const size_t dot = name.rfind('.');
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
  // GetTempPathA takes the size first and the buffer second, the reverse of the two calls above.
  return AdjustTrailingBackslash(Buffered(buf, GetTempPathA(kDirBuffer, buf), kDirBuffer),
                                 trailingBackslash);
}

// ------------------------------------------------------------ command line
void SetCommandLineSource(CommandLineFn source) { g_commandLine = source; }

std::string ArgumentsText() {
  // A source that returns null counts as an empty command line. The executable's file name and
  // full path go along to ArgumentsTextOf.
  const char* cmd = g_commandLine ? g_commandLine() : GetCommandLineA();
  const std::string path = ExePath(false);
  return ArgumentsTextOf(cmd ? cmd : "", FileNamePart(path), path);
}

// Each call reads the command line again, so a newly installed source is seen at once.
bool HasSwitch(const std::string& sw) { return HasSwitchIn(ArgumentsText(), sw); }
std::string SwitchValue(const std::string& sw) { return SwitchValueIn(ArgumentsText(), sw); }
int64_t SwitchInt(const std::string& sw, int64_t def) {
  return SwitchIntIn(ArgumentsText(), sw, def);
}

// ------------------------------------------------------------ screen, locale
int PointsToPixels(int points) {
  // No screen DC, or a dpi that is not positive, falls back to 96. For example, 12 points at 96
  // dpi is 16 pixels.
  if (g_dpi == 0) {
    TWindowDC screen(nullptr);
    g_dpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    if (g_dpi <= 0) g_dpi = 96;
  }
  return PointsToPixelsAt(points, g_dpi);
}

void CenterInWorkArea(int width, int height, int& left, int& top) {
  // The rectangle starts as the whole screen and is then overwritten with the desktop work area.
  RECT r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  CenterInArea(r.left, r.top, r.right - r.left, r.bottom - r.top, width, height, left, top);
}

namespace {
char LocaleChar(LCTYPE type, char fallback) {
  char buf[8] = {};
  // The returned count includes the terminator, so more than 1 means at least one character. Only
  // the first character is kept.
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf, sizeof buf) > 1 && buf[0]) return buf[0];
  return fallback;
}
}  // namespace

char LocaleDateSeparator() { return LocaleChar(LOCALE_SDATE, '/'); }
char LocaleTimeSeparator() { return LocaleChar(LOCALE_STIME, ':'); }

}  // namespace stub
