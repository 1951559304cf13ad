#include "Uninstall.h"

#include <windows.h>

#include "AgentSettingsKeys.h"
#include "EngineShell.h"
#include "Install.h"
#include "Programs.h"
#include "ScopedWin.h"
#include "ScriptText.h"
#include "ShortcutRule.h"

using stub::TScopedFind;
using stub::TScopedKey;

namespace engine {
namespace {

// The update agent's shortcuts, named in the section "UnInstall" of its
// settings file (the ".original" file beside it).
std::vector<std::wstring> AgentShortcuts(const std::wstring& folder) {
  std::vector<std::wstring> links;
  WIN32_FIND_DATAW fd;
  TScopedFind find(FindFirstFileW((folder + L"\\*" + agentkeys::kExtension.wide).c_str(), &fd));
  if (!find) return links;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::wstring ini = folder + L"\\" + fd.cFileName;
    for (const auto& key : agentkeys::kShortcuts) {
      wchar_t buf[MAX_PATH * 2] = L"";
      GetPrivateProfileStringW(agentkeys::kUnInstall.wide, key.wide, L"", buf, MAX_PATH * 2,
                               ini.c_str());
      if (buf[0]) links.push_back(buf);
    }
  } while (FindNextFileW(find.Get(), &fd));
  return links;
}

// A shortcut goes only by the shared rule (ShortcutRule.h): a shell link
// that points into the folder being removed.
bool RemoveShortcut(const std::wstring& link, const std::wstring& folder, std::wstring& errors) {
  if (!FileExists(link)) return true;
  if (!shortcut_rule::MayRemoveShortcut(link, FullPath(ShortcutTarget(link)),
                                        FullPath(folder)))
    return true;
  if (DeleteFileW(link.c_str())) return true;
  errors += link + L": " + SystemErrorText(GetLastError()) + L"\r\n";
  return false;
}

bool KeyIsEmpty(const std::wstring& path) {
  TScopedKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
    return false;
  DWORD subkeys = 1, values = 1;
  return RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                          &values, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
         subkeys == 0 && values == 0;
}

std::wstring RegText(const std::wstring& path, const wchar_t* name) {
  wchar_t buf[MAX_PATH * 2] = L"";
  DWORD size = sizeof buf;
  if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_REG_SZ, nullptr, buf, &size) !=
      ERROR_SUCCESS)
    return L"";
  return buf;
}

// The uninstall entry and the remembered folder, each only while it names
// this folder: after a later install elsewhere they belong to that one.
void ForgetFolder(const InstallRecord& rec, const std::wstring& folder) {
  std::wstring entry = std::wstring(kUninstallRoot) + L"\\" + rec.id;
  if (SameFolder(RegText(entry, L"InstallLocation"), folder))
    RegDeleteKeyW(HKEY_CURRENT_USER, entry.c_str());
  if (!rec.registryKey.empty() && SameFolder(RememberedFolder(rec.registryKey), folder)) {
    TScopedKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, rec.registryKey.c_str(), 0, KEY_SET_VALUE, key.Out()) ==
        ERROR_SUCCESS)
      RegDeleteValueW(key.Get(), L"InstallDir");
    if (KeyIsEmpty(rec.registryKey)) RegDeleteKeyW(HKEY_CURRENT_USER, rec.registryKey.c_str());
  }
}

}  // namespace

std::vector<std::wstring> ExistingKeptFiles(const std::wstring& folder,
                                            const InstallRecord& record) {
  std::vector<std::wstring> out;
  for (const auto& k : record.keep)
    if (FileExists(folder + L"\\" + k)) out.push_back(k);
  return out;
}

UninstallResult Uninstall(const UninstallRequest& r) {
  const InstallRecord& rec = *r.record;
  const std::wstring folder = FullPath(r.folder);
  auto status = [&r](const wchar_t* key, const std::wstring& file) {
    if (r.status) r.status(key, file);
  };
  UninstallResult result;

  // Running programs keep their files: end them first, politely.
  if (!rec.program.empty()) {
    status(L"Closing", rec.program);
    EndProgram(folder + L"\\" + rec.program, StopRequest::kClose, 10000);
  }
  if (!rec.agent.empty()) {
    status(L"Closing", rec.agent);
    EndProgram(folder + L"\\X_" + rec.agent, StopRequest::kAgentStop, 10000);
    EndProgram(folder + L"\\" + rec.agent, StopRequest::kAgentStop, 5000);
  }

  // Read before the files go: the agent's settings file may be one of them.
  std::vector<std::wstring> links = rec.shortcuts;
  for (const auto& l : AgentShortcuts(folder)) links.push_back(l);

  std::wstring errors;
  for (const auto& name : FilesToRemove(rec, r.removeSettings)) {
    const std::wstring path = folder + L"\\" + name;
    if (!FileExists(path)) continue;
    status(L"Removing", name);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(path.c_str())) errors += name + L": " + SystemErrorText(GetLastError()) + L"\r\n";
  }
  result.settingsKept = !r.removeSettings && !ExistingKeptFiles(folder, rec).empty();
  // Anything left: the record, the entry and the uninstaller stay, so the
  // user can run the uninstaller again once the file is free.
  if (!errors.empty()) {
    result.error = errors;
    return result;
  }

  for (const auto& link : links) RemoveShortcut(link, folder, errors);

  ForgetFolder(rec, folder);
  // The record goes last of what describes the files: only now are they gone.
  DeleteFileW((folder + L"\\" + kLogName).c_str());
  DeleteFileW((folder + L"\\" + kRecordName).c_str());
  if (!r.runningFromFolder) {
    DeleteFileW((folder + L"\\" + kUninstallerName).c_str());
    RemoveDirectoryW(folder.c_str());
  }
  result.complete = errors.empty();
  result.error = errors;
  return result;
}

}  // namespace engine
