#include "Install.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "AgentSettingsFile.h"
#include "DiskFiles.h"
#include "EngineShell.h"
#include "Programs.h"
#include "ScopedWin.h"
#include "ScriptText.h"

using stub::TScopedFind;
using stub::TScopedKey;

namespace engine {

const wchar_t kUninstallRoot[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

namespace {

// Room kept free beyond what the run writes: the journal, the log, and the
// file system's own bookkeeping.
const unsigned long long kRoomMargin = 1 << 20;
const unsigned long long kCluster = 4096;

class TUserKey {
 public:
  bool Create(const std::wstring& path) {
    return RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                           key_.Out(), nullptr) == ERROR_SUCCESS;
  }
  bool Text(const wchar_t* name, const std::wstring& value) {
    return RegSetValueExW(key_.Get(), name, 0, REG_SZ, (const BYTE*)value.c_str(),
                          (DWORD)((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  bool Number(const wchar_t* name, DWORD value) {
    return RegSetValueExW(key_.Get(), name, 0, REG_DWORD, (const BYTE*)&value, sizeof value) ==
           ERROR_SUCCESS;
  }

 private:
  TScopedKey key_;
};

// In name order, whatever order the file system lists them in: every run
// of a package stages and replaces its files in the same order.
std::vector<std::wstring> ListFiles(const std::wstring& dir) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW fd;
  TScopedFind find(FindFirstFileW((dir + L"\\*").c_str(), &fd));
  if (!find) return names;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
  } while (FindNextFileW(find.Get(), &fd));
  std::sort(names.begin(), names.end(),
            [](const std::wstring& a, const std::wstring& b) { return Lower(a) < Lower(b); });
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

// A shortcut the finish makes, as the journal's finish section holds it:
// "<link>|<target>|<arguments>" (none of the three can hold a "|").
struct Link {
  std::wstring path, target, arguments;
};

std::wstring LinkLine(const Link& l) { return l.path + L"|" + l.target + L"|" + l.arguments; }

bool ParseLink(const std::wstring& line, Link& l) {
  size_t a = line.find(L'|'), b = a == std::wstring::npos ? a : line.find(L'|', a + 1);
  if (b == std::wstring::npos) return false;
  l.path = line.substr(0, a);
  l.target = line.substr(a + 1, b - a - 1);
  l.arguments = line.substr(b + 1);
  return !l.path.empty() && !l.target.empty();
}

// The shortcuts of this install: the program's in the Start menu, and the
// update agent's (at logon from the Startup folder, "check now" in the Start
// menu), the agent's only when its file is there after the install.
std::vector<Link> PlannedLinks(const InstallScript& s, const std::wstring& target,
                               bool agentThere, std::wstring& startupLink,
                               std::wstring& checkLink) {
  std::vector<Link> links;
  // The shell's folders are looked up only for a shortcut to make: a run
  // without one need not load the shell.
  const bool agentLinks = agentThere && (!s.agentStartup.empty() || !s.agentCheck.empty());
  const std::wstring programs =
      !s.shortcut.empty() || (agentLinks && !s.agentCheck.empty()) ? StartMenuPrograms() : L"";
  if (!s.shortcut.empty() && !programs.empty())
    links.push_back({programs + L"\\" + s.shortcut + L".lnk", target + L"\\" + s.program, L""});
  if (!agentLinks) return links;
  const std::wstring agent = target + L"\\" + s.agent;
  const std::wstring startup = s.agentStartup.empty() ? L"" : StartupFolder();
  if (!s.agentStartup.empty() && !startup.empty()) {
    startupLink = startup + L"\\" + s.agentStartup + L".lnk";
    links.push_back({startupLink, agent, L""});
  }
  if (!s.agentCheck.empty() && !programs.empty()) {
    checkLink = programs + L"\\" + s.agentCheck + L".lnk";
    links.push_back({checkLink, agent, kAgentCheckArguments});
  }
  return links;
}

// The entry in the system's list of installed programs, for this user.
void WriteUninstallEntry(const Journal& j, const std::wstring& target) {
  InstallRecord record;
  const std::wstring id = FinishValue(j, L"Id");
  TUserKey key;
  if (!ReadRecord(target, id, record) || !key.Create(std::wstring(kUninstallRoot) + L"\\" + id))
    return;
  unsigned long long bytes = FileSize(target + L"\\" + kUninstallerName) +
                             FileSize(target + L"\\" + kRecordName);
  for (const auto& f : record.files) bytes += FileSize(target + L"\\" + f);
  for (const auto& f : record.keep) bytes += FileSize(target + L"\\" + f);
  std::wstring uninstaller = L"\"" + target + L"\\" + kUninstallerName + L"\" /uninstall";
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::wstring date = Digits(now.wYear, 4) + Digits(now.wMonth, 2) + Digits(now.wDay, 2);
  key.Text(L"DisplayName", FinishValue(j, L"Product"));
  key.Text(L"DisplayVersion", FinishValue(j, L"Version"));
  key.Text(L"Publisher", FinishValue(j, L"Publisher"));
  key.Text(L"InstallLocation", target);
  key.Text(L"DisplayIcon", target + L"\\" + FinishValue(j, L"Program"));
  key.Number(L"EstimatedSize", (DWORD)((bytes + 1023) / 1024));
  key.Text(L"UninstallString", uninstaller);
  key.Text(L"QuietUninstallString", uninstaller + L" /quiet");
  key.Text(L"InstallDate", date);
  key.Number(L"NoModify", 1);
  key.Number(L"NoRepair", 1);
}

// What only a finished installation has, from the journal, so that a cut
// run is completed with the same: shortcuts, remembered folder, uninstall
// entry. Each is written whole again when repeated.
void FinishInstall(const std::wstring& target, const Journal& j) {
  for (const auto& line : FinishValues(j, L"Shortcut")) {
    Link l;
    if (ParseLink(line, l)) CreateShortcut(l.path, l.target, target, l.arguments);
  }
  const std::wstring registryKey = FinishValue(j, L"RegistryKey");
  if (!registryKey.empty()) {
    TUserKey key;
    if (key.Create(registryKey)) key.Text(L"InstallDir", target);
  }
  WriteUninstallEntry(j, target);
}

// The folders that making `target` creates, innermost first.
std::vector<std::wstring> MissingFolders(const std::wstring& target) {
  std::vector<std::wstring> missing;
  for (std::wstring f = target; GetFileAttributesW(f.c_str()) == INVALID_FILE_ATTRIBUTES;) {
    missing.push_back(f);
    std::wstring up = FolderOf(f);
    if (up == f) break;
    f = up;
  }
  return missing;
}

unsigned long long Clusters(unsigned long long bytes) {
  return (bytes + kCluster - 1) / kCluster * kCluster;
}

// What the run writes on the target's volume: files copied or written
// (a file moved within the volume writes nothing), and the copy kept of a
// file replaced in place.
unsigned long long RoomNeeded(const std::vector<TNewFile>& files, const std::wstring& target) {
  unsigned long long bytes = kRoomMargin;
  for (const auto& f : files) {
    if (f.from.empty())
      bytes += Clusters(f.bytes.size());
    else if (!f.movable || !SameVolume(f.from, target))
      bytes += Clusters(FileSize(f.from));
    if (f.keepInPlace) bytes += Clusters(FileSize(target + L"\\" + f.name));
  }
  return bytes;
}

std::wstring KiB(unsigned long long bytes) { return std::to_wstring((bytes + 1023) / 1024) + L" KB"; }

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

RecoveryOutcome RecoverFolder(const std::wstring& folder,
                              const std::function<void(const std::wstring&)>& log) {
  RecoveryOutcome out;
  const std::wstring target = FullPath(folder);
  if (target.empty() || (!FileExists(target + L"\\" + kJournalName) &&
                         !FileExists(target + L"\\" + kJournalNewName)))
    return out;
  TDiskFiles disk;
  TxnError error;
  out.result = Recover(disk, target, [&](const Journal& j) { FinishInstall(target, j); }, error);
  if (out.result == RecoveryResult::kFailed) out.error = error.Text(disk);
  if (log)
    log(std::wstring(L"Recovery of ") + target + L": " + RecoveryText(out.result) +
        (out.error.empty() ? L"" : L" (" + out.error + L")"));
  return out;
}

InstallOutcome Install(const InstallRequest& r) {
  const InstallScript& s = *r.script;
  auto status = [&r](const wchar_t* key, const std::wstring& file) {
    if (r.status) r.status(key, file);
  };
  auto log = [&r](const std::wstring& line) {
    if (r.log) r.log(line);
  };
  InstallOutcome out;
  const std::wstring target = FullPath(r.target);
  if (!IsAbsoluteFolder(r.target) || target.empty()) {
    out.error = r.target;
    return out;
  }
  // A run cut on this folder is finished before anything else happens here.
  RecoveryOutcome recovered = RecoverFolder(target, r.log);
  if (recovered.result == RecoveryResult::kFailed) {
    out.error = recovered.error;
    return out;
  }
  InstallRecord previous;
  const bool hadRecord = ReadRecord(target, s.folder, previous);
  // A record held open by another program is not read, but it is there.
  out.fresh = !hadRecord && !FileExists(target + L"\\" + kRecordName);

  // Every file of the run, in the order they are put in place: the
  // program's files, then what describes them (the agent's settings, the
  // record, the uninstaller), so those change only once the files are there.
  std::vector<TNewFile> files;
  std::vector<std::wstring> installed, kept;
  for (const auto& name : FilesToInstall(ListFiles(r.sourceDir), r.engineName)) {
    // Made below, once the shortcuts it names are known.
    if (!s.agentSettings.empty() && SameNoCase(name, s.agentSettings)) continue;
    // The user's settings survive a reinstall and every update.
    if (ContainsName(s.keep, name) && FileExists(target + L"\\" + name)) {
      kept.push_back(name);
      continue;
    }
    TNewFile f;
    f.name = name;
    f.from = r.sourceDir + L"\\" + name;
    f.movable = r.moveFiles;
    files.push_back(f);
    (ContainsName(s.keep, name) ? kept : installed).push_back(name);
  }
  for (const auto& name : s.keep)
    if (!ContainsName(kept, name) && FileExists(target + L"\\" + name)) kept.push_back(name);

  const bool agentThere = !s.agent.empty() && (ContainsName(installed, s.agent) ||
                                                FileExists(target + L"\\" + s.agent));
  std::wstring startupLink, checkLink;
  const std::vector<Link> links = PlannedLinks(s, target, agentThere, startupLink, checkLink);
  if (!s.agentSettings.empty() && FileExists(r.sourceDir + L"\\" + s.agentSettings)) {
    // The package's file filled in for this folder, with the state an
    // earlier install's agent recorded kept.
    const std::wstring from = r.sourceDir + L"\\" + s.agentSettings;
    std::string release, existing;
    if (!ReadFileBytes(from, release, 1 << 20)) {
      out.error = Failure(from, GetLastError());
      return out;
    }
    const bool hadFile = ReadFileBytes(target + L"\\" + s.agentSettings, existing, 1 << 20);
    TNewFile f;
    f.name = s.agentSettings;
    f.bytes = MergeAgentSettings(release, hadFile ? &existing : nullptr,
                                 {Ansi(target), Ansi(startupLink), Ansi(checkLink)});
    files.push_back(f);
    installed.push_back(s.agentSettings);
  }
  std::vector<std::wstring> shortcuts;
  for (const auto& l : links) shortcuts.push_back(l.path);
  TNewFile record;
  record.name = kRecordName;
  record.bytes =
      RecordText(MakeRecord(s, installed, kept, shortcuts, hadRecord ? &previous : nullptr));
  files.push_back(record);
  // The uninstaller is the engine itself, left beside the program. It runs
  // the recovery of a cut run (uninstall.exe /recover), so it is never
  // missing from the folder; and it goes in last: once it is new, every
  // other file is in place and a cut run is completed, never undone, so the
  // uninstaller never has to put back its own running file.
  TNewFile uninstaller;
  uninstaller.name = kUninstallerName;
  uninstaller.from = r.sourceDir + L"\\" + r.engineName;
  uninstaller.keepInPlace = true;
  files.push_back(uninstaller);

  // Room first: too little, and nothing is touched.
  TDiskFiles disk;
  unsigned long long free = 0;
  const unsigned long long needed = RoomNeeded(files, target);
  if (!disk.SkipRoomCheck() && FreeBytes(target, free) && free < needed) {
    out.error = Failure(target, ERROR_DISK_FULL) + L" (" + KiB(needed) + L" needed, " +
                KiB(free) + L" free)";
    return out;
  }

  Journal plan;
  plan.madeFolders = MissingFolders(target);
  // Outermost first; a folder made meanwhile by someone else is as good.
  DWORD made = ERROR_SUCCESS;
  for (auto f = plan.madeFolders.rbegin(); f != plan.madeFolders.rend() && !made; ++f)
    if (!CreateDirectoryW(f->c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      made = GetLastError();
  if (made != ERROR_SUCCESS) {
    out.error = Failure(target, (DWORD)made);
    for (const auto& f : plan.madeFolders) RemoveDirectoryW(f.c_str());
    return out;
  }
  // A program still running from the folder keeps its file locked. An update
  // run leaves this to the update agent, which ends it as its publisher chose.
  const std::wstring program = target + L"\\" + s.program;
  if (!r.update && FileExists(program)) {
    status(L"Closing", s.program);
    EndProgram(program, StopRequest::kClose, 10000);
  }

  plan.finish = {{L"Id", s.folder},         {L"Product", s.product},
                 {L"Version", s.version},   {L"Publisher", s.publisher},
                 {L"Program", s.program},   {L"RegistryKey", s.registryKey}};
  for (const auto& l : links) plan.finish.push_back({L"Shortcut", LinkLine(l)});
  TReplaceRun run(disk, target);
  run.staging = [&status](const std::wstring& name) { status(L"Copying", name); };
  std::wstring names;
  for (const auto& f : files) names += (names.empty() ? L"" : L", ") + f.name;
  log(L"Replacing in one step: " + names);
  TxnError error;
  const bool done = run.Run(plan, files,
                            [&](const Journal& j) {
                              FinishInstall(target, j);
                              disk.Step();
                            },
                            error);
  if (!done) {
    out.error = error.Text(disk);
    return out;
  }
  log(std::to_wstring(run.MovedCount()) + L" of " + std::to_wstring(files.size()) +
      L" files moved out of " + r.sourceDir + L", the others copied or written");
  out.ok = true;
  return out;
}

}  // namespace engine
