// Reference setup engine. The setup stub extracts a package into a temporary
// folder and starts this program from there; it installs the other files of
// that folder for the current user. The same program, left in the installed
// folder as its uninstaller, removes the installation again.
//
// Contract with the stub:
//   /TH_ID=<token>  the dialog window's class is ".SDialog_Class_Name." + token,
//                   and the global atom "AutoUpdateAtomTokenByZorvan" + token is
//                   deleted when, and only when, the installation completed;
//   exit code       0 done, 1 cancelled by the user, 2 failed.
// Own switches: see EngineArgs.h and docs/engine.md.
#include <windows.h>

#include <string>
#include <vector>

#include "Dialog.h"
#include "EngineArgs.h"
#include "EngineShell.h"
#include "Files.h"
#include "Install.h"
#include "InstallRecord.h"
#include "InstallScript.h"
#include "Programs.h"
#include "SLangId.h"
#include "Uninstall.h"
#include "SystemInfo_win.h"

using stub::ExePath;
using stub::ScheduleSelfDelete;
using stub::UserLanguageName;

namespace {

using namespace engine;

const wchar_t kAtomPrefix[] = L"AutoUpdateAtomTokenByZorvan";
const wchar_t kDialogPrefix[] = L".SDialog_Class_Name.";

enum ExitCode { kDone = 0, kCancelled = 1, kFailed = 2 };

// The engine's log of one run: kept in memory and written at the end, so a
// run writes nothing into a folder it leaves as it found it. The update
// agent reads it after a failed update: it is in the system's code page, as
// the agent's texts are, and its last line, the run's outcome, has no line
// break after it.
class TRunLog {
 public:
  void Add(const std::wstring& line) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    const std::wstring stamp = Digits(t.wYear, 4) + L"-" + Digits(t.wMonth, 2) + L"-" +
                               Digits(t.wDay, 2) + L" " + Digits(t.wHour, 2) + L":" +
                               Digits(t.wMinute, 2) + L":" + Digits(t.wSecond, 2) + L" ";
    text_ += (text_.empty() ? L"" : L"\r\n") + stamp + line;
  }
  bool Empty() const { return text_.empty(); }
  // Replaces the file: the log holds the last run on the folder.
  void WriteTo(const std::wstring& path) const {
    int n = WideCharToMultiByte(CP_ACP, 0, text_.c_str(), (int)text_.size(), nullptr, 0, nullptr,
                                nullptr);
    std::string bytes(n > 0 ? n : 0, '\0');
    if (n > 0)
      WideCharToMultiByte(CP_ACP, 0, text_.c_str(), (int)text_.size(), &bytes[0], n, nullptr,
                          nullptr);
    WriteFileBytes(path, bytes);
  }

 private:
  std::wstring text_;
};

std::wstring TempFolder() {
  wchar_t buf[MAX_PATH + 1] = L"";
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  return n ? FullPath(buf) : L"";
}

struct Run {
  HINSTANCE instance = nullptr;
  EngineArgs args;
  std::wstring sourceDir, engineName;
  bool hasScript = false, scriptOk = false;
  InstallScript script;
  std::wstring userLanguage;
  bool startedHidden = false;
  bool deleteSelf = false;  // the installed uninstaller removes its own file after the end
  TRunLog log;

  // The stub starts the engine hidden when the setup runs in the background
  // (its hidden-setup option) without passing "/hide": a page shown in a
  // hidden window would wait for a click nobody can give.
  bool Quiet() const { return args.hide || args.update || startedHidden; }
  std::wstring DialogClass() const { return kDialogPrefix + args.token; }
  // Only a run with the stub's token has an atom to delete.
  void Completed() const {
    if (args.token.empty()) return;
    ATOM atom = GlobalFindAtomW((kAtomPrefix + args.token).c_str());
    if (atom) GlobalDeleteAtom(atom);
  }
  // A stub that started the engine added its completion atom first and
  // removes its extraction folder once the engine has ended: that folder's
  // files may leave it. Started otherwise, the folder is someone's own.
  bool StartedByStub() const {
    return !args.token.empty() && GlobalFindAtomW((kAtomPrefix + args.token).c_str()) != 0;
  }
};

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::wstring Joined(const std::vector<std::wstring>& names) {
  std::wstring out;
  for (const auto& n : names) out += (out.empty() ? L"" : L", ") + n;
  return out;
}

// The folder to offer or use: an update goes where the last install went;
// otherwise /DIR=, else the folder of an earlier install of this product
// (while it still holds its record), else the user's programs folder.
std::wstring TargetFolder(const Run& run) {
  const InstallScript& s = run.script;
  std::wstring remembered = RememberedFolder(s.registryKey);
  if (run.args.update && !remembered.empty()) return remembered;
  if (!run.args.dir.empty()) return run.args.dir;
  InstallRecord earlier;
  if (!remembered.empty() && ReadRecord(remembered, s.folder, earlier)) return remembered;
  std::wstring programs = UserProgramsFolder();
  return programs.empty() ? L"" : programs + L"\\" + s.folder;
}

// Installs and writes the run's log: into the folder, or, when a failed
// first install left no folder of its own, into the user's temporary folder
// as <Folder>-install.log.
bool InstallInto(Run& run, TEngineDialog& dialog, const TTexts& texts, const std::wstring& target,
                 std::wstring& error) {
  InstallRequest request;
  request.script = &run.script;
  request.sourceDir = run.sourceDir;
  request.engineName = run.engineName;
  request.target = target;
  request.update = run.args.update;
  request.moveFiles = run.StartedByStub();
  request.status = [&](const wchar_t* key, const std::wstring& file) {
    dialog.SetStatus(texts.Get(key, file));
  };
  request.log = [&run](const std::wstring& line) { run.log.Add(line); };
  run.log.Add(std::wstring(run.args.update ? L"Update" : L"Install") + L" of " +
              run.script.product + L" " + run.script.version + L" into " + target);
  InstallOutcome outcome = Install(request);
  error = outcome.error;
  run.log.Add(outcome.ok ? L"Installed" : L"Failed: " + outcome.error);
  const std::wstring folder = FullPath(target);
  if (outcome.ok || (!outcome.fresh && FileExists(folder + L"\\" + kRecordName)))
    run.log.WriteTo(folder + L"\\" + kLogName);
  else if (!TempFolder().empty())
    run.log.WriteTo(TempFolder() + L"\\" + run.script.folder + L"-install.log");
  return outcome.ok;
}

int RunInstall(Run& run) {
  if (!run.scriptOk) {
    if (!run.Quiet())
      MessageBoxW(nullptr, L"The install script is missing or damaged.", L"Setup",
                  MB_OK | MB_ICONERROR);
    return kFailed;
  }
  TTexts texts(run.script.languages, run.userLanguage);
  texts.product = run.script.product;
  std::wstring target = TargetFolder(run);

  // A silent run makes no window: nobody would see it, and the stub's wait
  // for its class to go is then over at once. The status lines go nowhere.
  TEngineDialog dialog;
  if (run.Quiet()) {
    std::wstring error;
    if (target.empty() || !InstallInto(run, dialog, texts, target, error)) return kFailed;
    run.Completed();
    return kDone;
  }
  if (!dialog.Create(run.instance, run.DialogClass(), &texts, texts.Get(L"Caption"),
                     run.script.folder))
    return kFailed;

  int result = kCancelled;
  dialog.ShowInstallPage(target);
  for (;;) {
    if (dialog.Wait() != TEngineDialog::kInstall) break;
    target = dialog.Folder();
    texts.folder = target;
    if (!IsAbsoluteFolder(target)) {
      dialog.ErrorBox(texts.Get(L"NoFolder"));
      continue;
    }
    dialog.SetBusy(true);
    std::wstring error;
    if (!InstallInto(run, dialog, texts, target, error)) {
      // The user may choose another folder, or give up.
      texts.error = error;
      dialog.ErrorBox(texts.Get(L"InstallFailed"));
      dialog.ShowInstallPage(target);
      result = kFailed;
      continue;
    }
    run.Completed();
    result = kDone;
    texts.folder = FullPath(target);
    std::wstring program = texts.folder + L"\\" + run.script.program;
    dialog.ShowFinishPage(texts.Get(L"Installed"),
                          FileExists(program) ? texts.Get(L"StartNow") : L"");
    if (dialog.Wait() == TEngineDialog::kFinish && dialog.Checked(kStartCheck))
      StartProgram(program);
    break;
  }
  return result;
}

// Which folder to remove: the installed uninstaller's own; otherwise (the
// engine run from a setup with /uninstall) /DIR= or the remembered folder.
std::wstring FolderToRemove(const Run& run, bool& runningFromFolder) {
  InstallRecord own;
  runningFromFolder = !run.hasScript && ReadRecord(run.sourceDir, L"", own);
  if (runningFromFolder) return run.sourceDir;
  if (!run.args.dir.empty()) return FullPath(run.args.dir);
  return run.scriptOk ? RememberedFolder(run.script.registryKey) : L"";
}

int RunUninstall(Run& run) {
  bool runningFromFolder = false;
  std::wstring folder = FolderToRemove(run, runningFromFolder);
  // A run cut on the folder is finished first: the record then describes
  // the files that are there.
  RecoveryOutcome recovered = RecoverFolder(folder, nullptr);
  if (recovered.result == RecoveryResult::kFailed) {
    if (!run.Quiet()) {
      TTexts texts(run.scriptOk ? run.script.languages : std::vector<LanguageEntry>{},
                   run.userLanguage);
      texts.product = run.scriptOk ? run.script.product : L"";
      MessageBoxW(nullptr, recovered.error.c_str(), texts.Get(L"UninstallCaption").c_str(),
                  MB_OK | MB_ICONERROR);
    }
    return kFailed;
  }
  InstallRecord record;
  // From a setup, the folder must hold this product's record; the installed
  // uninstaller reads the record beside itself.
  std::wstring id = run.scriptOk ? run.script.folder : L"";
  if (folder.empty() || !ReadRecord(folder, id, record)) {
    if (!run.Quiet()) {
      TTexts texts(run.scriptOk ? run.script.languages : std::vector<LanguageEntry>{},
                   run.userLanguage);
      texts.product = run.scriptOk ? run.script.product : L"";
      texts.folder = folder;
      MessageBoxW(nullptr, texts.Get(L"NotInstalled").c_str(),
                  texts.Get(L"UninstallCaption").c_str(), MB_OK | MB_ICONERROR);
    }
    return kFailed;
  }
  TTexts texts(record.languages, run.userLanguage);
  texts.product = record.product;
  texts.folder = folder;

  TEngineDialog dialog;  // a quiet run makes no window, as a silent install
  bool removeSettings = run.args.removeSettings;
  if (!run.Quiet()) {
    if (!dialog.Create(run.instance, run.DialogClass(), &texts, texts.Get(L"UninstallCaption"),
                       record.id))
      return kFailed;
    std::vector<std::wstring> kept = ExistingKeptFiles(folder, record);
    dialog.ShowUninstallPage(texts.Get(L"UninstallAsk"),
                             kept.empty() ? L"" : texts.Get(L"RemoveSettings", Joined(kept)));
    if (dialog.Wait() != TEngineDialog::kRemove) return kCancelled;
    removeSettings = dialog.Checked(kSettingsCheck);
    dialog.SetBusy(true);
  }

  UninstallRequest request;
  request.folder = folder;
  request.record = &record;
  request.removeSettings = removeSettings;
  request.runningFromFolder = runningFromFolder;
  request.status = [&](const wchar_t* key, const std::wstring& file) {
    dialog.SetStatus(texts.Get(key, file));
  };
  UninstallResult result = Uninstall(request);
  if (!result.complete) {
    texts.error = result.error;
    if (!run.Quiet()) dialog.ErrorBox(texts.Get(L"RemoveFailed"));
    return kFailed;
  }
  run.Completed();
  run.deleteSelf = runningFromFolder;
  if (!run.Quiet()) {
    std::wstring text = texts.Get(L"Removed");
    if (result.settingsKept) text += L"\r\n\r\n" + texts.Get(L"SettingsKept");
    dialog.ShowFinishPage(text, L"");
    dialog.Wait();
  }
  return kDone;
}

// The installed uninstaller cannot delete its own running file: the stub's
// self-delete batch removes it once this process has ended, then the folder
// when nothing else is left in it. The batch names files in the system code
// page; a path that page cannot hold would make it delete nothing and
// retry for ever, so such a path keeps the uninstaller instead.
void ScheduleOwnRemoval() {
  std::string ansi = ExePath(false);
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), (int)ansi.size(), nullptr, 0);
  std::wstring back(n, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), (int)ansi.size(), &back[0], n);
  if (n > 0 && back == ModulePath()) ScheduleSelfDelete(true);
}

bool HasJournal(const std::wstring& folder) {
  return FileExists(folder + L"\\" + kJournalName) || FileExists(folder + L"\\" + kJournalNewName);
}

// "/recover": only finishes a run cut on the folder (the update agent's
// start): /DIR=, else the engine's own folder. Nothing else is done.
int RunRecover(Run& run) {
  const std::wstring folder = FullPath(run.args.dir.empty() ? run.sourceDir : run.args.dir);
  if (!HasJournal(folder)) return kDone;
  RecoveryOutcome recovered =
      RecoverFolder(folder, [&run](const std::wstring& line) { run.log.Add(line); });
  if (!run.log.Empty() && FileExists(folder + L"\\" + kRecordName))
    run.log.WriteTo(folder + L"\\" + kLogName);
  return recovered.result == RecoveryResult::kFailed ? kFailed : kDone;
}

int Main(HINSTANCE instance) {
  Run run;
  run.instance = instance;
  std::vector<std::wstring> args = SplitCommandLine(GetCommandLineW());
  args.erase(args.begin());
  run.args = ParseEngineArgs(args);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  GetStartupInfoW(&si);
  run.startedHidden = (si.dwFlags & STARTF_USESHOWWINDOW) && si.wShowWindow == SW_HIDE;

  std::wstring self = ModulePath();
  run.sourceDir = FolderOf(self);
  run.engineName = self.substr(self.find_last_of(L'\\') + 1);
  run.userLanguage = Widen(UserLanguageName());

  std::string text, error;
  run.hasScript = ReadFileBytes(run.sourceDir + L"\\" + kScriptName, text, 1 << 20);
  run.scriptOk = run.hasScript && ParseInstallScript(text, run.script, error);

  if (run.args.recover) return RunRecover(run);
  // The uninstaller in an installed folder has a record beside it and no
  // script: started without switches (from the folder), it uninstalls too.
  // A cut run may have left its record aside: the folder is finished first.
  if (!run.hasScript && HasJournal(run.sourceDir)) RecoverFolder(run.sourceDir, nullptr);
  bool uninstall = run.args.uninstall ||
                   (!run.hasScript && FileExists(run.sourceDir + L"\\" + kRecordName));
  int code = uninstall ? RunUninstall(run) : RunInstall(run);
  if (run.deleteSelf) ScheduleOwnRemoval();
  return code;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int code = Main(instance);
  engine::EndCom();
  return code;
}
