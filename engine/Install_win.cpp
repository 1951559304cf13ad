#include "Install.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "AgentSettingsFile.h"
#include "EngineShell.h"
#include "Programs.h"
#include "ScriptText.h"

namespace engine {

const wchar_t kUninstallRoot[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

namespace {

struct RegKey {
  HKEY key = nullptr;
  ~RegKey() {
    if (key) RegCloseKey(key);
  }
  bool Create(const std::wstring& path) {
    return RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                           &key, nullptr) == ERROR_SUCCESS;
  }
  bool Text(const wchar_t* name, const std::wstring& value) {
    return RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)value.c_str(),
                          (DWORD)((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  bool Number(const wchar_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, (const BYTE*)&value, sizeof value) ==
           ERROR_SUCCESS;
  }
};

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

unsigned long long FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return ((unsigned long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

std::wstring Failure(const std::wstring& what, DWORD code) {
  return what + L": " + SystemErrorText(code);
}

// The agent reads its settings with the system code page's functions. A
// path that code page cannot spell (a Russian shortcut name on a Western
// system) would reach the agent as question marks, a name of no file: it is
// left empty instead, so the agent finds nothing rather than a wrong name.
std::string Ansi(const std::wstring& text) {
  if (text.empty()) return std::string();
  BOOL lossy = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), (int)text.size(),
                              nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return std::string();
  std::string out(n, '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), (int)text.size(), &out[0], n,
                      nullptr, &lossy);
  return lossy ? std::string() : out;
}

// The update agent's shortcuts: at logon from the Startup folder, and "check
// now" in the Start menu. Only for an agent that was installed.
void MakeAgentShortcuts(const InstallScript& s, const std::wstring& target,
                        std::vector<std::wstring>& shortcuts, std::wstring& startupLink,
                        std::wstring& checkLink) {
  const std::wstring agent = target + L"\\" + s.agent;
  if (s.agent.empty() || !FileExists(agent)) return;
  std::wstring startup = StartupFolder(), programs = StartMenuPrograms();
  if (!s.agentStartup.empty() && !startup.empty()) {
    std::wstring link = startup + L"\\" + s.agentStartup + L".lnk";
    if (CreateShortcut(link, agent, target)) shortcuts.push_back(startupLink = link);
  }
  if (!s.agentCheck.empty() && !programs.empty()) {
    std::wstring link = programs + L"\\" + s.agentCheck + L".lnk";
    if (CreateShortcut(link, agent, target, kAgentCheckArguments))
      shortcuts.push_back(checkLink = link);
  }
}

// The agent's settings file: the package's, filled in for this folder, with
// the state an earlier install's agent recorded kept.
bool InstallAgentSettings(const InstallRequest& r, const std::wstring& target,
                          const std::wstring& startupLink, const std::wstring& checkLink,
                          std::wstring& error) {
  const InstallScript& s = *r.script;
  const std::wstring from = r.sourceDir + L"\\" + s.agentSettings;
  const std::wstring to = target + L"\\" + s.agentSettings;
  std::string release, existing;
  if (!ReadFileBytes(from, release, 1 << 20)) {
    error = Failure(from, GetLastError());
    return false;
  }
  const bool hadFile = ReadFileBytes(to, existing, 1 << 20);
  const std::string merged = MergeAgentSettings(
      release, hadFile ? &existing : nullptr, {Ansi(target), Ansi(startupLink), Ansi(checkLink)});
  if (!WriteFileBytes(to, merged)) {
    error = Failure(to, GetLastError());
    return false;
  }
  return true;
}

// The entry in the system's list of installed programs, for this user.
void WriteUninstallEntry(const InstallScript& s, const std::wstring& target,
                         const InstallRecord& record) {
  RegKey key;
  if (!key.Create(std::wstring(kUninstallRoot) + L"\\" + record.id)) return;
  unsigned long long bytes = FileSize(target + L"\\" + kUninstallerName) +
                             FileSize(target + L"\\" + kRecordName);
  for (const auto& f : record.files) bytes += FileSize(target + L"\\" + f);
  for (const auto& f : record.keep) bytes += FileSize(target + L"\\" + f);
  std::wstring uninstaller = L"\"" + target + L"\\" + kUninstallerName + L"\" /uninstall";
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t date[16];
  wsprintfW(date, L"%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
  key.Text(L"DisplayName", s.product);
  key.Text(L"DisplayVersion", s.version);
  key.Text(L"Publisher", s.publisher);
  key.Text(L"InstallLocation", target);
  key.Text(L"DisplayIcon", target + L"\\" + s.program);
  key.Number(L"EstimatedSize", (DWORD)((bytes + 1023) / 1024));
  key.Text(L"UninstallString", uninstaller);
  key.Text(L"QuietUninstallString", uninstaller + L" /quiet");
  key.Text(L"InstallDate", date);
  key.Number(L"NoModify", 1);
  key.Number(L"NoRepair", 1);
}

}  // namespace

std::wstring RememberedFolder(const std::wstring& registryKey) {
  if (registryKey.empty()) return L"";
  wchar_t buf[MAX_PATH * 2] = L"";
  DWORD size = sizeof buf;
  if (RegGetValueW(HKEY_CURRENT_USER, registryKey.c_str(), L"InstallDir", RRF_RT_REG_SZ, nullptr,
                   buf, &size) != ERROR_SUCCESS)
    return L"";
  return buf;
}

bool Install(const InstallRequest& r, std::wstring& error) {
  const InstallScript& s = *r.script;
  auto status = [&r](const wchar_t* key, const std::wstring& file) {
    if (r.status) r.status(key, file);
  };
  const std::wstring target = FullPath(r.target);
  if (!IsAbsoluteFolder(r.target) || target.empty()) {
    error = r.target;
    return false;
  }
  int made = SHCreateDirectoryExW(nullptr, target.c_str(), nullptr);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) {
    error = Failure(target, (DWORD)made);
    return false;
  }
  // A program still running from the folder keeps its file locked. An update
  // run leaves this to the update agent, which ends it as its publisher chose.
  const std::wstring program = target + L"\\" + s.program;
  if (!r.update && FileExists(program)) {
    status(L"Closing", s.program);
    EndProgram(program, StopRequest::kClose, 10000);
  }

  std::vector<std::wstring> installed, kept;
  for (const auto& name : FilesToInstall(ListFiles(r.sourceDir), r.engineName)) {
    const std::wstring to = target + L"\\" + name;
    // Made below, once the shortcuts it names exist.
    if (!s.agentSettings.empty() && SameNoCase(name, s.agentSettings)) continue;
    // The user's settings survive a reinstall and every update.
    if (ContainsName(s.keep, name) && FileExists(to)) {
      kept.push_back(name);
      continue;
    }
    status(L"Copying", name);
    if (!CopyFileW((r.sourceDir + L"\\" + name).c_str(), to.c_str(), FALSE)) {
      error = Failure(to, GetLastError());
      return false;
    }
    (ContainsName(s.keep, name) ? kept : installed).push_back(name);
  }
  for (const auto& name : s.keep)
    if (!ContainsName(kept, name) && FileExists(target + L"\\" + name)) kept.push_back(name);

  // The uninstaller is the engine itself, left beside the program.
  const std::wstring uninstaller = target + L"\\" + kUninstallerName;
  if (!CopyFileW((r.sourceDir + L"\\" + r.engineName).c_str(), uninstaller.c_str(), FALSE)) {
    error = Failure(uninstaller, GetLastError());
    return false;
  }

  std::vector<std::wstring> shortcuts;
  if (!s.shortcut.empty()) {
    std::wstring programs = StartMenuPrograms();
    std::wstring link = programs + L"\\" + s.shortcut + L".lnk";
    if (!programs.empty() && CreateShortcut(link, program, target)) shortcuts.push_back(link);
  }
  std::wstring startupLink, checkLink;
  MakeAgentShortcuts(s, target, shortcuts, startupLink, checkLink);
  if (!s.agentSettings.empty() && FileExists(r.sourceDir + L"\\" + s.agentSettings)) {
    status(L"Copying", s.agentSettings);
    if (!InstallAgentSettings(r, target, startupLink, checkLink, error)) return false;
    installed.push_back(s.agentSettings);
  }

  InstallRecord previous;
  bool hadRecord = ReadRecord(target, s.folder, previous);
  InstallRecord record = MakeRecord(s, installed, kept, shortcuts, hadRecord ? &previous : nullptr);
  if (!WriteRecord(target, record)) {
    error = Failure(target + L"\\" + kRecordName, GetLastError());
    return false;
  }
  if (!s.registryKey.empty()) {
    RegKey key;
    if (key.Create(s.registryKey)) key.Text(L"InstallDir", target);
  }
  WriteUninstallEntry(s, target, record);
  return true;
}

}  // namespace engine
