#include "StubSetup.h"

#include "Clock.h"
#include "Files.h"
#include "GFileInfo.h"
#include "LangKeys.h"
#include "Numbers.h"
#include "PathsAndArgs.h"
#include "Text.h"
#include "UnPack.h"
#include "UserInterface.h"
#include "ZDebug.h"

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
  std::string command = "\"" + AdjustTrailingBackslash(targetFolder, true) + engine + "\"";
  if (!extra.empty()) command += " " + extra;
  command += " /TH_ID=" + threadToken;
  if (command.find("/OriginExe=") == std::string::npos)
    command += " /OriginExe=\"" + ownExePath + "\"";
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

std::vector<std::string> SetupFolderNames(const std::string& tempDir, uint32_t dosDate,
                                          unsigned long processId) {
  const std::string base = AdjustTrailingBackslash(tempDir, true) + "SETUP_" +
                           UIntText(dosDate & 0xFFFF);
  const std::string own = base + "_" + UIntText(processId);
  std::vector<std::string> names{base, own};
  for (int i = 2; i <= 9; ++i) names.push_back(own + "_" + IntText(i));
  return names;
}

bool IsSetupFolderOf(const std::string& exeDir, const std::string& tempDir, uint32_t dosDate) {
  const std::string base = AdjustTrailingBackslash(tempDir, true) + "SETUP_" +
                           UIntText(dosDate & 0xFFFF);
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
  if (!altFolder_.empty() && files_.DirectoryExists(altFolder_)) files_.RemoveTree(altFolder_, true);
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
    const std::string drive = std::string(1, char('C' + i)) + ":";
    if (!files_.FixedDrive(drive + "\\")) continue;
    std::string folder = drive + "\\TEMP";
    if (files_.DirectoryExists(folder)) folder += "\\TEMP" + IntText(RandomRange(100000, 10000));
    // Only a folder made here is probed and deleted again.
    if (!files_.MakePrivateFolder(folder)) continue;
    const std::string probe = folder + "\\~aa.tmp";
    files_.WriteFile(probe, "aa", 0, false);
    if (files_.FileExists(probe)) noted[i] = files_.DiskFree(drive + "\\");
    files_.RemoveTree(folder, true);
  }
  const std::string temp = files_.TempFolder();
  const char systemDrive = temp.empty() ? 'C' : UpperText(temp.substr(0, 1))[0];
  const char best = ChooseTempDrive(systemDrive, noted);
  if (best == systemDrive) return std::string();
  return AlternativeDriveFolder(best, files_.DirectoryExists(std::string(1, best) + ":\\TEMP"));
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
