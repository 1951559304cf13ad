// The setup run, portable: its folders, extraction, the engine's start and
// the waits for it, the web install and disk spanning's level-2 start, all
// through the roles of TSetupRun.
#include "StubSetup.h"

#include "AUShortcuts.h"
#include "AgentImage.h"
#include "AgentSettings.h"
#include "Clock.h"
#include "ErrorPage.h"
#include "Files.h"
#include "GFileInfo.h"
#include "InetHTTP.h"
#include "LangKeys.h"
#include "Numbers.h"
#include "PathsAndArgs.h"
#include "PrivateFiles.h"
#include "Process.h"
#include "Signature.h"
#include "Text.h"
#include "UnPack.h"
#include "UserInterface.h"
#include "ZDebug.h"

namespace stub {

TGFileInfo PackageOf(TFileSystem& files, const std::string& path) {
  std::unique_ptr<TByteSource> file = path.empty() ? nullptr : files.OpenRead(path);
  return file ? TGFileInfo(*file) : TGFileInfo(TMemorySource(std::string()));
}

std::string MegabyteText(int64_t bytes) {
  if (bytes < 0) bytes = 0;
  const int64_t mb = 1048576;
  const int decimals = bytes > 10 * mb ? 1 : (bytes < mb ? 3 : 2);
  return FixedText(bytes, mb, decimals);
}

std::string RemoveSwitch(const std::string& commandLine, const std::string& sw) {
  if (sw.empty()) return commandLine;
  size_t start = commandLine.find(sw);
  if (start == std::string::npos) return commandLine;
  size_t next = commandLine.find('/', start + 1);
  std::string out = commandLine.substr(0, start);
  if (next != std::string::npos) out += commandLine.substr(next);
  return out;
}

std::string EngineCommandLine(const std::string& targetFolder, const std::string& engineEntry,
                              const std::string& extraParameters, const std::string& threadToken,
                              const std::string& ownExePath, bool updateAgent) {
  std::string engine = engineEntry;
  std::string extra = extraParameters;
  size_t star = engineEntry.find('*');
  if (star != std::string::npos) {
    engine = Trim(engineEntry.substr(0, star));
    extra = Trim(extra + " " + Trim(engineEntry.substr(star + 1)));
  }
  // Appended piece by piece: no temporary texts.
  std::string command = "\"" + AdjustTrailingBackslash(targetFolder, true);
  command += engine;
  command += '"';
  if (!extra.empty()) {
    command += ' ';
    command += extra;
  }
  command += " /TH_ID=";
  command += threadToken;
  if (command.find("/OriginExe=") == std::string::npos) {
    command += " /OriginExe=\"";
    command += ownExePath;
    command += '"';
  }
  if (updateAgent) command += " /AutoUpdateProg";
  command = RemoveSwitch(command, "/SpanCdLvl=");
  command = RemoveSwitch(command, "/SpanDiskFName1=");
  return command;
}

std::string SpanLevel2CommandLine(const std::string& copyPath, const std::string& ownArguments,
                                  const std::string& level1Path) {
  std::string args = Trim(ownArguments + " /SpanCdLvl=2 /SpanDiskFName1=\"" + level1Path +
                          ".001\" /OriginExe=\"" + level1Path + "\"");
  return "\"" + copyPath + "\" " + args;
}

namespace {
std::string Text(const TGFileInfo& reader, const LangKey& key) {
  return reader.LangText(key.name, key.fallback);
}

// The run's boxes and status line, in the language, charset and font of
// `reader`'s package.
void ShowError(TUserInterface& ui, const TGFileInfo& reader, const std::string& text) {
  ui.ErrorBox(kBoxWithHeader, text, Text(reader, lang::kError), reader.Charset(),
              Text(reader, lang::kBtnText));
}
bool AskYesNo(TUserInterface& ui, const TGFileInfo& reader, const std::string& text) {
  return ui.ConfirmYesNo(kBoxWithHeader, text, Text(reader, lang::kConfirm), reader.Charset(),
                         Text(reader, lang::kBtnText));
}
void ShowStatus(TUserInterface& ui, const TGFileInfo& reader, const LangKey& key) {
  ui.SetStatusText(Text(reader, key), reader.FontName(), reader.Charset(), reader.FontSize());
}
}  // namespace

std::string TempSpaceQuestion(const TGFileInfo& reader, const std::string& targetFolder,
                              double needed, double freeBytes) {
  std::string drive = targetFolder.empty() ? "" : UpperText(targetFolder.substr(0, 1)) + ":";
  std::string note = reader.ShowTempDriveNote() ? Text(reader, lang::kTempDriveNote) : "";
  if (needed >= freeBytes) note = Text(reader, lang::kLowSpaceNote);
  if (note.empty()) return "";
  std::string text = note + Text(reader, lang::kSpaceRequired) +
                     Text(reader, lang::kSpaceAvailable) + Text(reader, lang::kContinueSetup);
  text = ReplaceAll(text, "<DRIVE>", drive);
  text = ReplaceAll(text, "<SPACE_REQ>", MegabyteText((int64_t)needed));
  text = ReplaceAll(text, "<SPACE_AVAIL>", MegabyteText((int64_t)freeBytes));
  return text;
}

char ChooseTempDrive(char systemDrive, const double freeCDE[3]) {
  char best = systemDrive;
  double bestFree = 0;
  for (int i = 0; i < 3; ++i) {
    if (freeCDE[i] > bestFree) {
      best = (char)('C' + i);
      bestFree = freeCDE[i];
    }
  }
  return best;
}

int ExitCodeWithoutEngine(bool windowClosed, const TExtractResult& x) {
  if (windowClosed) return kExitCancelled;
  if (x.Cancelled) return 0;  // the user cancelled a disk prompt
  if (x.WriteFailed) return kExitWriteFailed;
  if (!x.ChecksPassed) return kExitPackageDamaged;
  return kExitEngineNotStarted;
}

namespace {
// The first of the run's folder names: `tempDir` + "SETUP_" + the low 16
// bits of the DOS date-time.
std::string SetupFolderBase(const std::string& tempDir, uint32_t dosDate) {
  return AdjustTrailingBackslash(tempDir, true) + "SETUP_" + UIntText(dosDate & 0xFFFF);
}
}  // namespace

std::vector<std::string> SetupFolderNames(const std::string& tempDir, uint32_t dosDate,
                                          unsigned long processId) {
  const std::string base = SetupFolderBase(tempDir, dosDate);
  const std::string own = base + "_" + UIntText(processId);
  std::vector<std::string> names{base, own};
  for (int i = 2; i <= 9; ++i) names.push_back(own + "_" + IntText(i));
  return names;
}

bool IsSetupFolderOf(const std::string& exeDir, const std::string& tempDir, uint32_t dosDate) {
  const std::string base = SetupFolderBase(tempDir, dosDate);
  const std::string dir = AdjustTrailingBackslash(exeDir, false);
  if (UpperText(dir) == UpperText(base)) return true;
  if (!StartsWith(base + "_", dir, true)) return false;
  // Only the forms SetupFolderNames makes: digits and "_" after the base.
  const std::string rest = dir.substr(base.size() + 1);
  return !rest.empty() && rest.find_first_not_of("0123456789_") == std::string::npos;
}

std::string AlternativeDriveFolder(char drive, bool tempFolderExists) {
  std::string folder = std::string(1, drive) + ":\\TEMP";
  if (tempFolderExists) folder += "\\TEMP";
  return folder;
}

// ---------------------------------------------------------------- TSetupFolders

TSetupFolders::TSetupFolders(TFileSystem& files, TUserInterface& ui, const std::string& ownExePath,
                             unsigned long processId)
    : files_(files), ui_(ui), ownExePath_(ownExePath), processId_(processId) {}

TSetupFolders::~TSetupFolders() {
  if (!runFolder_.empty() && !handedOver_) {
    // The engine's program file can stay locked for a moment after its
    // process handle is signalled (the system is still unmapping it): a few
    // more tries, a short pause apart, so the folder does not stay behind.
    files_.RemoveTree(runFolder_, false);
    for (int i = 0; i < 40 && files_.DirectoryExists(runFolder_); ++i) {
      ui_.Wait(50);
      files_.RemoveTree(runFolder_, false);
    }
  }
  if (!altFolder_.empty() && files_.DirectoryExists(altFolder_))
    files_.RemoveTree(altFolder_, true);
  // The lock goes last, after the folder it guards.
}

bool TSetupFolders::TakeLock(const std::string& folder) {
  std::unique_ptr<TFileLock> lock = files_.LockFile(folder + ".lock");
  if (!lock) return false;
  lock_ = std::move(lock);
  return true;
}

void TSetupFolders::MakeRunFolder() {
  const std::string temp = files_.TempFolder();
  const uint32_t date = files_.FileDosDate(ownExePath_);
  const std::string ownDir = DirPart(ownExePath_);
  if (IsSetupFolderOf(ownDir, temp, date)) {
    // Level 1 holds the lock until it has ended, a moment after the start.
    for (int i = 0; i < 50 && !TakeLock(ownDir); ++i) ui_.Wait(100);
    runFolder_ = AdjustTrailingBackslash(ownDir, false);
    return;
  }
  for (const std::string& name : SetupFolderNames(temp, date, processId_)) {
    if (!TakeLock(name)) {
      TracePidLine(" ==== Setup folder in use by another setup: " + name);
      failure_ = files_.LastErrorText();
      continue;
    }
    // A folder left by an earlier run that ended without removing it.
    if (files_.DirectoryExists(name)) files_.RemoveTree(name, true);
    if (files_.MakePrivateFolder(name)) {
      runFolder_ = name;
      return;
    }
    failure_ = files_.LastErrorText();
    TracePidLine(" ==== Setup folder cannot be made afresh: " + name + " (" + failure_ + ")");
    lock_.reset();
  }
}

stub::TResultOf<std::string> TSetupFolders::RunFolder() {
  if (!runFolderMade_) {
    runFolderMade_ = true;
    MakeRunFolder();
  }
  if (runFolder_.empty()) return stub::TResult::Fail(failure_);
  return runFolder_;
}

std::string TSetupFolders::RoomierDriveFolder() {
  double noted[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const std::string root = std::string(1, char('C' + i)) + ":\\";
    if (!files_.FixedDrive(root)) continue;
    std::string folder = root + "TEMP";
    if (files_.DirectoryExists(folder)) folder += "\\TEMP" + IntText(RandomRange(100000, 10000));
    // Only a folder made here is probed and deleted again.
    if (!files_.MakePrivateFolder(folder)) continue;
    const std::string probe = folder + "\\~aa.tmp";
    files_.WriteFile(probe, "aa", 0, false);
    if (files_.FileExists(probe)) noted[i] = files_.DiskFree(root);
    files_.RemoveTree(folder, true);
  }
  const std::string temp = files_.TempFolder();
  const char systemDrive = temp.empty() ? 'C' : UpperText(temp.substr(0, 1))[0];
  const char best = ChooseTempDrive(systemDrive, noted);
  if (best == systemDrive) return std::string();
  return AlternativeDriveFolder(best, files_.DirectoryExists(AlternativeDriveFolder(best, false)));
}

std::string TSetupFolders::AlternativeFolder() {
  if (!driveSearched_) {
    driveSearched_ = true;
    altDriveFolder_ = RoomierDriveFolder();
  }
  // Made afresh for this run only: a drive root is open to every local
  // user, so an existing folder of that name is never taken over.
  for (int i = 0; i < 10 && altFolder_.empty() && !altDriveFolder_.empty(); ++i) {
    const std::string name = altDriveFolder_ + "_" + IntText(RandomRange(100000, 10000));
    if (files_.MakePrivateFolder(name)) altFolder_ = name;
  }
  return altFolder_;
}

// ---------------------------------------------------------------- the run

namespace {

const char kAtomPrefix[] = "AutoUpdateAtomTokenByZorvan";
const char kDialogClassPrefix[] = ".SDialog_Class_Name.";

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
  rq.ForcePrompt = run.forcePrompt;
  rq.Charset = reader.Charset();
  rq.Buttons = Text(reader, lang::kBtnText);
  rq.PromptCaption = Text(reader, lang::kAttention);
  rq.PromptText = Text(reader, lang::kInsertDisk);
  // Later parts must be the ones this first part lists (when it lists any):
  // a part planted beside the set could otherwise add files or choose the
  // engine.
  TPartDigestCheck partCheck(run.crypto, reader, &run.ui);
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
// completed). The waits end on the engine's process and window; only a
// foreground run adds the pauses that pace the display.
bool RunEngine(TSetupRun& run, const std::string& command, bool foregroundOp) {
  TracePidLine(" ==== WinExec(Engine.exe) >>" + command + "<<");
  const std::string atomName = kAtomPrefix + run.threadToken;
  run.processes.PutAtom(atomName);
  stub::TResultOf<std::unique_ptr<TStartedProgram>> engine =
      run.processes.StartWatched(command, foregroundOp);
  if (!engine) {
    TracePidLine(" ==== Engine.exe could not be started: " + engine.Reason());
    run.processes.TakeAtom(atomName);
    run.exitCode = kExitEngineNotStarted;
    return false;
  }
  run.ui.ShowMainWindow(false);
  if (foregroundOp) run.ui.Wait(1000);
  run.exitCode = static_cast<int>(engine.Value()->WaitExit());
  engine.Value().reset();
  run.processes.WaitWindowGone(kDialogClassPrefix + run.threadToken);
  if (foregroundOp) run.ui.Wait(1000);
  return !run.processes.TakeAtom(atomName);
}

// The web install's agent copy goes into the setup folder.
void WriteWebAgentCopy(TSetupRun& run, TSetupFolders& folders, const std::string& agentFileName) {
  const stub::TResultOf<std::string> folder = folders.RunFolder();
  const std::string bytes = folder ? run.files.ReadFile(run.ownExePath, 0, 0) : "";
  if (bytes.empty()) return;
  WriteAgentImage(run.files, folder.Value(), agentFileName, AgentImageOfWebStub(bytes),
                  run.files.FileDosDate(run.ownExePath));
}

// What a web install's download fails with when the user declined it: the
// run ends without an error box.
const char kDeclined[] = "!";

// Fetches the web install's setup file into a private file beside
// `setupFile` (its path in `privateFile`). Fails with the message to show,
// or with kDeclined when the user declined the download.
TResult DownloadSetupFile(TSetupRun& run, const TGFileInfo& own, const std::string& url,
                          const std::string& setupFile, bool hidden, std::string& privateFile) {
  ShowStatus(run.ui, own, lang::kDownloading);
  TResult outcome;
  if (own.ConfirmDownload() && !hidden) {
    int64_t size = 0;
    if (!ParseInt64(own.WebFileSize(), size)) size = 0;
    std::string text = ReplaceAll(Text(own, lang::kDownloadQuestion), "<SIZE>", MegabyteText(size));
    if (!AskYesNo(run.ui, own, text)) outcome = TResult::Fail(kDeclined);
  }
  const TResult connection = run.network.InternetConnected();
  if (!connection)
    outcome = TResult::Fail(Text(own, lang::kNoConnection) + "<P><P>" + connection.Reason());
  run.network.SetAbort(false);
  if (outcome) {
    // The bytes land in a private file and take the setup's name only when
    // they passed the checks (WebInstallRun); a setup whose digest the
    // package carries may not be larger than the size it names.
    const TSignedFileEntry entry = WebSetupEntry(own);
    const uint64_t limit = entry.HasDigest && entry.HasSize ? entry.Size : kAnySize;
    std::string content;
    if (!CreatePrivateFile(run.files, DirPart(setupFile), privateFile))
      outcome = TResult::Fail(FileNamePart(setupFile) + " --- Error writing file");
    else
      outcome =
          run.network.Download(url, privateFile, content, run.ui.DownloadProgress(!hidden), limit);
  }
  if (!hidden) run.ui.Wait(300);
  run.ui.ProgressReset(10, 1, 0);
  if (!hidden) run.ui.Wait(700);
  return outcome;
}

// Whether the setup at `path` may run by the publisher's checks, or why not.
// The web list carries the setup's size and SHA-256 when the setup was
// known at build time: then the file must match them. A stub that carries a
// publisher key but no digest runs nothing it fetches: it cannot tell a
// planted setup from the publisher's.
stub::TResult WebSetupTrusted(TSetupRun& run, const TGFileInfo& own, const std::string& path) {
  const TSignedFileEntry entry = WebSetupEntry(own);
  if (!entry.HasDigest && PublisherKeyText(own).empty()) return stub::TResult::Ok();
  std::unique_ptr<TByteSource> file = run.files.OpenRead(path);
  const TTrustResult trust =
      file ? CheckFileAgainstEntry(run.crypto, entry, *file)
           : TTrustResult{TTrustCheck::CheckFailed, "the file cannot be read"};
  if (trust.Ok()) return stub::TResult::Ok();
  LogLine("ERROR: Refused " + path + ": " + trust.Text());
  TracePidLine(" WebInstallRun: refused " + path + ": " + trust.Text());
  return stub::TResult::Fail(trust.Text());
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
  return AskYesNo(run.ui, reader, text);
}

void StartSpanLevel2(TSetupRun& run) {
  TSetupFolders folders(run.files, run.ui, run.ownExePath, run.processId);
  const stub::TResultOf<std::string> folder = folders.RunFolder();
  if (!folder) return;
  const std::string copy = folder.Value() + "\\Y_" + FileNamePart(run.ownExePath);
  // The copy keeps the file's date, so it derives the same SETUP_ name; and
  // it is writable (a stub on a CD is read-only), so it can delete itself.
  if (!run.files.CopyWritable(run.ownExePath, copy)) return;
  const std::string command = SpanLevel2CommandLine(copy, run.arguments, run.ownExePath);
  TracePidLine(" ==== Span level 2 >>" + command + "<<");
  if (run.processes.StartProgram(command, false)) folders.HandOver();
}

void WebInstallRun(TSetupRun& run, TSetupFolders& folders, const std::string& source,
                   const std::string& fileName) {
  const TGFileInfo* own = run.ownPackage;
  if (!own) return;
  TResult outcome;
  bool downloaded = false;
  const bool hidden = run.hidden;
  // The name comes from the package and becomes a path in two folders: only
  // a plain file name is used.
  if (!IsSafeRecordName(fileName) || fileName.find_first_of("\\/") != std::string::npos) {
    run.exitCode = kExitWebSetupFailed;
    ShowError(run.ui, *own, "Bad setup file name: " + fileName);
    return;
  }
  std::string setupFile = AdjustTrailingBackslash(source, true) + fileName;
  const std::string url = source + "/" + fileName;
  std::string fetched;  // the private file a download went to
  if (!run.files.FileExists(setupFile)) {
    setupFile = run.files.TempFolder() + fileName;
    outcome = DownloadSetupFile(run, *own, url, setupFile, hidden, fetched);
    downloaded = static_cast<bool>(outcome);
  }
  const std::string checked = downloaded ? fetched : setupFile;
  // The setup's package, read once: checked here, then run.
  TGFileInfo setup = PackageOf(run.files, "");
  if (outcome) {
    setup = PackageOf(run.files, checked);
    if (!setup.SameWebToken(*own))
      outcome = TResult::Fail(ErrorPageMessage(run.files, checked, "", url, "Bad Secret Token!"));
  }
  if (outcome) {
    const TResult trusted = WebSetupTrusted(run, *own, checked);
    if (!trusted) outcome = TResult::Fail(fileName + ": " + trusted.Reason());
  }
  bool placed = false;  // a download took the setup's name: it goes at the end
  if (outcome && downloaded) {
    placed = run.files.MoveReplace(fetched, setupFile);
    if (!placed) outcome = TResult::Fail(fileName + " --- Error writing file");
  }
  if (!fetched.empty()) RemovePrivateFile(run.files, fetched);
  if (outcome) RunSetup(run, folders, setup, setupFile, "", !hidden, run.arguments);
  if (placed) run.files.RemoveFile(setupFile);
  if (!outcome && outcome.Reason() != kDeclined) {
    run.exitCode = kExitWebSetupFailed;
    TracePidLine(" ==== Web install failed, exit code " + IntText(run.exitCode));
    ShowError(run.ui, *own, outcome.Reason());
  }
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
    ShowError(run.ui, reader,
              AdjustTrailingBackslash(run.files.TempFolder(), false) +
                  "<P><P>Unable to create Directory!<P><P>" + runFolder.Reason());
    return false;
  }
  std::string target = runFolder.Value();
  if (reader.ShowActivityBar()) run.ui.ShowActivityBar();
  ShowStatus(run.ui, reader, lang::kExtracting);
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
      const std::string command = EngineCommandLine(
          target, x.EngineEntry, extraParameters, run.threadToken, run.ownExePath, run.updateAgent);
      // The shortcut paths are read before the engine may rewrite the files.
      // An update's run leaves them to the agent's after-update step.
      const TGFileInfo* own = run.updateAgent ? nullptr : run.ownPackage;
      AgentSettings settings(AdjustTrailingBackslash(DirPart(run.ownExePath), true),
                             own ? own->InfoFileName() : "", own ? own->OriginalFileName() : "",
                             run.settingsStore);
      const TSetupShortcuts shortcuts = own ? SetupShortcutsOf(settings) : TSetupShortcuts();
      result = RunEngine(run, command, foregroundOp);
      // A shortcut that stays does not change the run's outcome.
      if (result && own) (void)RemoveSetupShortcuts(shortcuts, settings, run.files);
    } else {
      run.exitCode = ExitCodeWithoutEngine(closed, x);
      TracePidLine(" ==== No engine started, exit code " + IntText(run.exitCode));
      // A write failure has had its own box; a closed window wants none.
      if (!closed && !x.ChecksPassed && !x.WriteFailed)
        ShowError(run.ui, reader, Text(reader, lang::kBadCrc));
    }
  }
  return result;
}

void RunOwnSetup(TSetupRun& run) {
  const TGFileInfo* own = run.ownPackage;
  const std::string agent = own && own->CreateAgent() ? own->AgentFileName() : "";
  // Whatever the run made goes with `folders` at the end of this call.
  TSetupFolders folders(run.files, run.ui, run.ownExePath, run.processId);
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
    const std::string& path = run.spanDiskFile.empty() ? run.ownExePath : run.spanDiskFile;
    std::unique_ptr<TGFileInfo> first;
    if (!run.spanDiskFile.empty() || !own) first.reset(new TGFileInfo(PackageOf(run.files, path)));
    RunSetup(run, folders, first ? *first : *own, path, agent, !run.hidden, run.arguments);
  }
}

}  // namespace stub
