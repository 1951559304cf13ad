// The setup run on Windows: temporary folders, the free-space question,
// extraction, the engine's start and the waits for it; disk spanning's
// level-2 start and the web install.
#include <windows.h>

#include "AUShortcuts.h"
#include "AgentImage.h"
#include "AgentSettings.h"
#include "ErrorPage.h"
#include "Files.h"
#include "GFileInfo.h"
#include "InetHTTP.h"
#include "LangKeys.h"
#include "MessagePump.h"
#include "Process.h"
#include "PrivateFiles.h"
#include "ScopedWin.h"
#include "Signature.h"
#include "StubSetup.h"
#include "UnPack.h"
#include "UserInterface.h"
#include "Clock.h"
#include "PathsAndArgs.h"
#include "Registry_win.h"
#include "SystemInfo_win.h"
#include "Text.h"
#include "ZDebug.h"

namespace {

const char kAtomPrefix[] = "AutoUpdateAtomTokenByZorvan";
const char kDialogClassPrefix[] = ".SDialog_Class_Name.";
const char kSpanDiskKey[] = "HKEY_CURRENT_USER\\Software\\Morvath\\Zorvan\\SpanDisk";

std::string ThreadToken() { return "_" + UIntText(GetCurrentThreadId()); }

std::string Text(const TGFileInfo& reader, const LangKey& key) {
  return reader.LangText(key.name, key.fallback);
}

// Extraction of the package for the engine, with the disk prompt in the
// package's language. A foreground run shows the main window and paces the
// display; a hidden one goes straight through.
TExtractResult ExtractForEngine(TSetupRun& run, const TGFileInfo& reader, const std::string& target,
                                const std::string& packagePath, const std::string& agentFileName,
                                bool foregroundOp) {
  TExtractRequest rq;
  rq.PackagePath = packagePath;
  rq.TargetFolder = target;
  rq.AgentFileName = agentFileName;
  rq.ForcePrompt = ForcePromptSetting();
  rq.Charset = reader.Charset();
  rq.Buttons = Text(reader, lang::kBtnText);
  rq.PromptCaption = Text(reader, lang::kAttention);
  rq.PromptText = Text(reader, lang::kInsertDisk);
  // Later parts must be the ones this first part lists (when it lists any):
  // a part planted beside the set could otherwise add files or choose the
  // engine.
  TPartDigestCheck partCheck(SystemSignatureCrypto(), reader, &run.ui);
  rq.PartCheck = &partCheck;
  rq.PaceDisplay = foregroundOp;
  rq.SaveErrorsShown = &run.saveErrorsShown;
  if (foregroundOp) {
    run.ui.ShowMainWindow(true);
    run.ui.Wait(1000);
  }
  TExtractResult x = ExtractPackage(rq, run.ui, run.files);
  if (foregroundOp) run.ui.Wait(1000);
  return x;
}

// Starts the engine, waits for its process and its dialog, takes its exit
// code; true when it deleted the completion atom (the installation
// completed). The waits end on the engine's process handle and window; only
// a foreground run adds the pauses that pace the display.
bool RunEngine(TSetupRun& run, const std::string& command, const std::string& token,
               bool foregroundOp) {
  TracePidLine(" ==== WinExec(Engine.exe) >>" + command + "<<");
  const std::string atomName = kAtomPrefix + token;
  const ATOM added = GlobalAddAtomA(atomName.c_str());
  TScopedHandle engine(StartProcess(command, foregroundOp ? SW_SHOW : SW_HIDE));
  if (!engine) {
    TracePidLine(" ==== Engine.exe could not be started: " + LastErrorText());
    if (added) GlobalDeleteAtom(added);
    run.exitCode = kExitEngineNotStarted;
    return false;
  }
  run.ui.ShowMainWindow(false);
  if (foregroundOp) run.ui.Wait(1000);
  WaitProcessEnd(engine.Get());
  DWORD code = 0;
  if (!GetExitCodeProcess(engine.Get(), &code)) code = 0;
  engine.Close();
  run.exitCode = static_cast<int>(code);
  WaitWindowGone(kDialogClassPrefix + token, "");
  if (foregroundOp) run.ui.Wait(1000);
  const ATOM atom = GlobalFindAtomA(atomName.c_str());
  if (atom) GlobalDeleteAtom(atom);
  return atom == 0;
}

// The web install's agent copy goes into the setup folder.
void WriteWebAgentCopy(TSetupRun& run, TSetupFolders& folders, const std::string& agentFileName) {
  const stub::TResultOf<std::string> folder = folders.RunFolder();
  const std::string bytes = folder ? run.files.ReadFile(run.ownExePath, 0, 0) : "";
  if (bytes.empty()) return;
  WriteAgentImage(run.files, folder.Value(), agentFileName,
                  AgentImageOfWebStub(bytes), run.files.FileDosDate(run.ownExePath));
}

// Fetches the web install's setup file into a private file beside
// `setupFile` (its path in `privateFile`); `error` is the cancel marker "!"
// when the user declined, else the message to show.
bool DownloadSetupFile(TSetupRun& run, const TGFileInfo& own, const std::string& url,
                       const std::string& setupFile, bool hidden, std::string& privateFile,
                       std::string& error) {
  run.ui.SetStatusText(Text(own, lang::kDownloading), own.FontName(), own.Charset(),
                       own.FontSize());
  if (own.ConfirmDownload() && !hidden) {
    int64_t size = 0;
    if (!ParseInt64(own.WebFileSize(), size)) size = 0;
    std::string text = ReplaceAll(Text(own, lang::kDownloadQuestion), "<SIZE>", MegabyteText(size));
    if (!run.ui.ConfirmYesNo(kBoxWithHeader, text, Text(own, lang::kConfirm), own.Charset(),
                             Text(own, lang::kBtnText)))
      error = "!";
  }
  std::string reason;
  if (!run.network.InternetConnected(reason)) {
    error = Text(own, lang::kNoConnection);
    if (!reason.empty()) error += "<P><P>" + reason;
  }
  run.network.SetAbort(false);
  bool downloaded = false;
  if (error.empty()) {
    // The bytes land in a private file and take the setup's name only when
    // they passed the checks (WebInstallRun); a setup whose digest the
    // package carries may not be larger than the size it names.
    const TSignedFileEntry entry = WebSetupEntry(own);
    const uint64_t limit = entry.HasDigest && entry.HasSize ? entry.Size : kAnySize;
    std::string content;
    if (!CreatePrivateFile(run.files, DirPart(setupFile), privateFile))
      error = FileNamePart(setupFile) + " --- Error writing file";
    else
      run.network.Download(url, privateFile, content, run.ui.DownloadProgress(!hidden), error,
                           limit);
    downloaded = error.empty();
  }
  if (!hidden) run.ui.Wait(300);
  run.ui.ProgressReset(10, 1, 0);
  if (!hidden) run.ui.Wait(700);
  return downloaded;
}

// Why the setup at `path` may not run, by the publisher's checks; "" when it
// may. The web list carries the setup's size and SHA-256 when the setup was
// known at build time: then the file must match them. A stub that carries a
// publisher key but no digest runs nothing it fetches: it cannot tell a
// planted setup from the publisher's.
std::string WebSetupRefusal(const TGFileInfo& own, TFileSystem& files, const std::string& path) {
  const TSignedFileEntry entry = WebSetupEntry(own);
  if (!entry.HasDigest && PublisherKeyText(own).empty()) return std::string();
  std::unique_ptr<TByteSource> file = files.OpenRead(path);
  const TTrustResult trust =
      file ? CheckFileAgainstEntry(SystemSignatureCrypto(), entry, *file)
           : TTrustResult{TTrustCheck::CheckFailed, "the file cannot be read"};
  if (trust.Ok()) return std::string();
  LogLine("ERROR: Refused " + path + ": " + trust.Text());
  TracePidLine(" WebInstallRun: refused " + path + ": " + trust.Text());
  return trust.Text();
}

}  // namespace

bool TempFits(TFileSystem& files, const std::string& targetFolder, const TGFileInfo& reader) {
  return reader.SpaceNeededForCluster(files.ClusterSize(targetFolder)) <
             files.DiskFree(targetFolder) &&
         files.DirectoryExists(targetFolder);
}

bool ConfirmTempSpace(TSetupRun& run, const std::string& targetFolder, const TGFileInfo& reader) {
  std::string text = TempSpaceQuestion(
      reader, targetFolder, reader.SpaceNeededForCluster(run.files.ClusterSize(targetFolder)),
      run.files.DiskFree(targetFolder));
  if (text.empty()) return true;
  return run.ui.ConfirmYesNo(kBoxWithHeader, text, Text(reader, lang::kConfirm), reader.Charset(),
                             Text(reader, lang::kBtnText));
}

void WaitProcessEnd(HANDLE process) {
  // The handle, not the exit code: an engine may well end with 259, the
  // value that also means "still running".
  WaitObjectPumping(process, INFINITE);
}

void StartSpanLevel2(TSetupRun& run) {
  TSetupFolders folders(run.files, run.ui, run.ownExePath, CurrentProcessId());
  const stub::TResultOf<std::string> folder = folders.RunFolder();
  if (!folder) return;
  const std::string copy = folder.Value() + "\\Y_" + FileNamePart(run.ownExePath);
  // The copy keeps the file's date, so it derives the same SETUP_ name; and
  // it is writable (a stub on a CD is read-only), so it can delete itself.
  if (!run.files.CopyWritable(run.ownExePath, copy)) return;
  std::string command = SpanLevel2CommandLine(copy, run.arguments, run.ownExePath);
  TracePidLine(" ==== Span level 2 >>" + command + "<<");
  TScopedHandle child(StartProcess(command, SW_HIDE));
  if (child) folders.HandOver();
}

void WebInstallRun(TSetupRun& run, TSetupFolders& folders, const std::string& source,
                   const std::string& fileName) {
  const TGFileInfo* own = run.ownPackage;
  if (!own) return;
  std::string error;
  bool downloaded = false;
  const bool hidden = run.hidden;
  // The name comes from the package and becomes a path in two folders: only
  // a plain file name is used.
  if (!IsSafeRecordName(fileName) || fileName.find_first_of("\\/") != std::string::npos) {
    run.exitCode = kExitWebSetupFailed;
    run.ui.ErrorBox(kBoxWithHeader, "Bad setup file name: " + fileName, Text(*own, lang::kError),
                    own->Charset(), Text(*own, lang::kBtnText));
    return;
  }
  std::string setupFile = AdjustTrailingBackslash(source, true) + fileName;
  std::string fetched;  // the private file a download went to
  if (!run.files.FileExists(setupFile)) {
    setupFile = run.files.TempFolder() + fileName;
    downloaded =
        DownloadSetupFile(run, *own, source + "/" + fileName, setupFile, hidden, fetched, error);
  }
  const std::string checked = downloaded ? fetched : setupFile;
  // The setup's package, read once: checked here, then run.
  TGFileInfo setup = PackageOf(run.files, "");
  if (error.empty()) {
    setup = PackageOf(run.files, checked);
    if (!setup.SameWebToken(*own))
      ErrorPageMessage(run.files, checked, "", source + "/" + fileName, "Bad Secret Token!",
                       error);
  }
  if (error.empty()) {
    const std::string refused = WebSetupRefusal(*own, run.files, checked);
    if (!refused.empty()) error = fileName + ": " + refused;
  }
  bool placed = false;  // a download took the setup's name: it goes at the end
  if (error.empty() && downloaded) {
    placed = run.files.MoveReplace(fetched, setupFile);
    if (!placed) error = fileName + " --- Error writing file";
  }
  if (!fetched.empty()) RemovePrivateFile(run.files, fetched);
  if (error.empty()) RunSetup(run, folders, setup, setupFile, "", !hidden, run.arguments);
  if (placed) run.files.RemoveFile(setupFile);
  if (!error.empty() && error != "!") {
    run.exitCode = kExitWebSetupFailed;
    TracePidLine(" ==== Web install failed, exit code " + IntText(run.exitCode));
    run.ui.ErrorBox(kBoxWithHeader, error, Text(*own, lang::kError), own->Charset(),
                    Text(*own, lang::kBtnText));
  }
}

bool ForcePromptSetting() {
  return RegReadValue(kSpanDiskKey, "ForcePrompt", "0", Registry64View) == "1";
}

bool RunSetup(TSetupRun& run, TSetupFolders& folders, const TGFileInfo& reader,
              const std::string& packagePath, const std::string& agentFileName, bool foregroundOp,
              const std::string& extraParameters) {
  bool result = false;
  const stub::TResultOf<std::string> runFolder = folders.RunFolder();
  if (!runFolder) {
    // No folder of the run's own: extracting into a shared one would hand
    // the engine files another setup may be changing.
    TracePidLine(" ==== No setup folder: " + runFolder.Reason());
    run.exitCode = kExitNoTempFolder;
    run.ui.ErrorBox(kBoxWithHeader,
                    AdjustTrailingBackslash(run.files.TempFolder(), false) +
                        "<P><P>Unable to create Directory!<P><P>" + runFolder.Reason(),
                    Text(reader, lang::kError), reader.Charset(), Text(reader, lang::kBtnText));
    return false;
  }
  std::string target = runFolder.Value();
  if (reader.ShowActivityBar()) run.ui.ShowActivityBar();
  run.ui.SetStatusText(Text(reader, lang::kExtracting), reader.FontName(), reader.Charset(),
                       reader.FontSize());
  if (!TempFits(run.files, target, reader)) {
    // When no folder can be made there, the normal one it is.
    const std::string alternative = folders.AlternativeFolder();
    if (!alternative.empty()) target = alternative;
  }
  TraceTextLine("========= ForegroundOp=" + BoolText(foregroundOp) + " ==========");

  if (!foregroundOp || ConfirmTempSpace(run, target, reader)) {
    const TExtractResult x =
        ExtractForEngine(run, reader, target, packagePath, agentFileName, foregroundOp);
    const bool closed = run.ui.WindowClosed();
    if (!closed && !x.EngineEntry.empty() && x.ChecksPassed) {
      const std::string token = ThreadToken();
      const std::string command = EngineCommandLine(target, x.EngineEntry, extraParameters, token,
                                                    run.ownExePath, run.updateAgent);
      // The shortcut paths are read before the engine may rewrite the files.
      // An update's run leaves them to the agent's after-update step.
      const TGFileInfo* own = run.updateAgent ? nullptr : run.ownPackage;
      AgentSettings settings(AdjustTrailingBackslash(ExeDir(false), true),
                             own ? own->InfoFileName() : "", own ? own->OriginalFileName() : "");
      const TSetupShortcuts shortcuts = own ? SetupShortcutsOf(settings) : TSetupShortcuts();
      result = RunEngine(run, command, token, foregroundOp);
      // A shortcut that stays does not change the run's outcome.
      if (result && own) (void)RemoveSetupShortcuts(shortcuts, settings, run.files);
    } else {
      run.exitCode = ExitCodeWithoutEngine(closed, x);
      TracePidLine(" ==== No engine started, exit code " + IntText(run.exitCode));
      // A write failure has had its own box; a closed window wants none.
      if (!closed && !x.ChecksPassed && !x.WriteFailed)
        run.ui.ErrorBox(kBoxWithHeader, Text(reader, lang::kBadCrc), Text(reader, lang::kError),
                        reader.Charset(), Text(reader, lang::kBtnText));
    }
  }
  return result;
}

void SetupTimerTick(TSetupRun& run, HWND window) {
  KillTimer(window, 1);
  RunOwnSetup(run);
  PostQuitMessage(0);
}

void RunOwnSetup(TSetupRun& run) {
  const TGFileInfo* own = run.ownPackage;
  const std::string agent = own && own->CreateAgent() ? own->AgentFileName() : "";
  // Whatever the run made goes with `folders` at the end of this call.
  TSetupFolders folders(run.files, run.ui, run.ownExePath, CurrentProcessId());
  if (own && own->WebInstall()) {
    if (!agent.empty()) WriteWebAgentCopy(run, folders, agent);
    std::string name = own->WebFileName();
    std::string source = own->WebURL();
    std::string ownDir = DirPart(run.ownExePath);
    if (!own->AlwaysDownload() && IsSafeRecordName(name) &&
        run.files.FileExists(ownDir + "\\" + name))
      source = ownDir;
    WebInstallRun(run, folders, source, name);
  } else {
    // The own package was read at the start; a disk set's first part is read here.
    if (run.spanDiskFile.empty() && own) {
      RunSetup(run, folders, *own, run.ownExePath, agent, !run.hidden, run.arguments);
    } else {
      const std::string path = run.spanDiskFile.empty() ? run.ownExePath : run.spanDiskFile;
      RunSetup(run, folders, PackageOf(run.files, path), path, agent, !run.hidden, run.arguments);
    }
  }
}

bool TUpdateSetupRunner::RunSetup(const std::string& setupFile, const std::string& agentFileName,
                                  bool foreground, const std::string& extraParameters) {
  TSetupFolders folders(run_.files, run_.ui, run_.ownExePath, CurrentProcessId());
  return ::RunSetup(run_, folders, PackageOf(run_.files, setupFile), setupFile, agentFileName,
                    foreground, extraParameters);
}
