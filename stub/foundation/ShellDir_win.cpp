/*
 * Supplies this machine's values to the directory macros. Each SystemProvider method asks the
 * system, the registry or the locale on every call, and SystemDirProvider hands out one shared
 * instance that ExpandDirMacros and ShellFolder pass to the portable ExpandDirMacrosWith and
 * ShellFolderOf. A shell folder request uses SHGetFolderPathA with the create flag when creation
 * is wanted, and SHGetSpecialFolderPathA otherwise. Any failure returns false, so ShellFolderOf
 * moves on to its next candidate.
 */
#include "ShellDir.h"

#include <windows.h>

#include "Files.h"
#include "Library_win.h"
#include "Registry_win.h"
#include "SystemInfo_win.h"

namespace stub {

namespace {

// The shell functions are optional on old systems: looked up by name at each
// call, from the system directory only (LoadProc), so a DLL planted beside a
// downloaded setup file is never used.
typedef HRESULT(WINAPI* SHGetFolderPathAFn)(HWND, int, HANDLE, DWORD, LPSTR);
typedef BOOL(WINAPI* SHGetSpecialFolderPathAFn)(HWND, LPSTR, int, BOOL);

// The shell writes at most MAX_PATH characters; the buffer leaves room.
const size_t kShellBuffer = 1025;

class SystemProvider : public DirValueProvider {
 public:
  std::string LoggedUserName() override { return stub::LoggedUserName(); }
  std::string RegisteredOwner() override { return stub::RegisteredOwner(); }
  std::string RegisteredOrganization() override { return stub::RegisteredOrganization(); }
  std::string ComputerName() override { return ComputerNameText(); }
  std::string UserDomainName() override { return stub::UserDomainName(); }
  std::string WindowsDir() override { return stub::WindowsDir(false); }
  std::string SystemDir() override { return stub::SystemDir(false); }
  std::string TempDir() override { return stub::TempDir(false); }
  std::string ExePath() override { return stub::ExePath(false); }
  std::string CommandLine() override {
    const char* line = GetCommandLineA();
    return line ? line : "";
  }
  std::string RegValue(const std::string& keyPath, const std::string& name) override {
    // An empty default makes a missing value come back empty, as the interface requires.
    return RegReadValue(keyPath, name, "", Registry64View);
  }
  bool DirExists(const std::string& path) override { return DirectoryExists(path); }
  bool ShellFolder(int csidl, bool create, std::string& path) override {
    char buf[kShellBuffer] = {};
    if (create) {
      auto fn = reinterpret_cast<SHGetFolderPathAFn>(
          reinterpret_cast<void*>(LoadProc("SHFolder.dll", "SHGetFolderPathA")));
      // The create flag is OR'd into the folder number, so application data 26 becomes 0x801A. Any
      // nonzero HRESULT counts as failure.
      if (!fn || fn(nullptr, csidl | kCsidlFlagCreate, nullptr, 0, buf) != 0) return false;
    } else {
      auto fn = reinterpret_cast<SHGetSpecialFolderPathAFn>(
          reinterpret_cast<void*>(LoadProc("shell32.dll", "SHGetSpecialFolderPathA")));
      if (!fn || !fn(nullptr, buf, csidl, FALSE)) return false;
    }
    // Guarantees termination even if the function filled the whole buffer.
    buf[kShellBuffer - 1] = '\0';
    path = buf;
    return true;
  }
  std::string FullPath(const std::string& path) override {
    char buf[MAX_PATH * 4];
    char* namePart = nullptr;
    DWORD n = GetFullPathNameA(path.c_str(), sizeof buf, buf, &namePart);
    // GetFullPathNameA returns 0 on failure and the needed size when the buffer is too small. In
    // either case the text comes back unchanged.
    if (n == 0 || n >= sizeof buf) return path;
    return std::string(buf, n);
  }
  std::string MonthName(int month) override {
    if (month < 1 || month > 12) return std::string();
    char buf[128];
    // The month-name constants are consecutive, so June uses LOCALE_SMONTHNAME1 + 5. The count n
    // includes the terminator, which is why n - 1 characters are kept; n ≤ 1 yields empty text.
    int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + (month - 1), buf, sizeof buf);
    return n > 1 ? std::string(buf, n - 1) : std::string();
  }
  char DateSeparator() override { return LocaleDateSeparator(); }
  char TimeSeparator() override { return LocaleTimeSeparator(); }
};

}  // namespace

DirValueProvider& SystemDirProvider() {
  // Created on the first call; every later call returns the same object.
  static SystemProvider provider;
  return provider;
}

std::string ExpandDirMacros(const std::string& text, const std::string& separator,
                            const TInstallFolders& folders) {
  return ExpandDirMacrosWith(text, separator, folders, SystemDirProvider());
}

std::string ShellFolder(TShellFolder which, bool trailingBackslash) {
  return ShellFolderOf(which, trailingBackslash, SystemDirProvider());
}

}  // namespace stub
