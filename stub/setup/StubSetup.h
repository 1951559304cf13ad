// The setup run: extract the package into a temporary folder, start the setup
// engine found in it, wait for it and take its exit code, and learn from a
// global atom whether it completed.
//
// The stub and its engine agree on three things, all derived from the stub's
// thread token ("_" + thread id): the engine gets "/TH_ID=<token>", names its
// dialog window class ".SDialog_Class_Name." + token, and deletes the global
// atom "AutoUpdateAtomTokenByZorvan" + token once the installation completed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Result.h"

namespace stub {

class TFileLock;
class TFileSystem;
class TGFileInfo;
class TUserInterface;
struct TExtractResult;

// ---------------------------------------------------------------- portable

// The exit code of a setup run is the engine's. A run that started no
// engine ends with one of these, so a scripted install ("/hide") never takes
// a failure for success; a run the user declined (the space question, the
// download question, a cancelled disk prompt) ends with 0. docs/setup.md
// lists them for those who script installs.
enum TSetupExitCode : int {
  kExitPackageDamaged = 2001,    // a checksum or a compressed record failed
  kExitWriteFailed = 2002,       // a file could not be written
  kExitEngineNotStarted = 2003,  // no engine, a refused one, or its start failed
  kExitCancelled = 2004,         // the window was closed during the run
  kExitNoTempFolder = 2005,      // no folder of the run's own could be made
  kExitWebSetupFailed = 2006,    // the web install found or fetched no usable setup
};

// The exit code of a run that started no engine, from what extraction
// reported and whether the user closed the window for good.
int ExitCodeWithoutEngine(bool windowClosed, const TExtractResult& extraction);

// The names a run tries for its temporary setup folder, in order:
// `tempDir` + "SETUP_" + the low 16 bits of the DOS date-time, then that
// name + "_" + the process id, then + "_2" to "_9". A name another running
// setup holds, or one that cannot be emptied, gives way to the next.
std::vector<std::string> SetupFolderNames(const std::string& tempDir, uint32_t dosDate,
                                          unsigned long processId);
// True when `exeDir` is one of those folders: the level-2 copy of a
// disk-spanning setup runs from the folder its level 1 made.
bool IsSetupFolderOf(const std::string& exeDir, const std::string& tempDir, uint32_t dosDate);
// The alternative drive folder on `drive`: "X:\TEMP", or "X:\TEMP\TEMP"
// when "X:\TEMP" exists (the run's folder gets "_" + a number appended).
std::string AlternativeDriveFolder(char drive, bool tempFolderExists);

// The temporary folders of one setup run, made when first asked for and
// removed with everything in them when the run ends (this object's end):
//   the run's folder: the first of SetupFolderNames that no other live run
//     holds and that is made afresh, for the current user only. The run
//     holds "<folder>.lock" while the object lives, so the folder of that
//     name is this run's. A level-2 disk copy keeps the folder it runs
//     from, which its level 1 made for it.
//   the alternative folder: when the package does not fit the first, on the
//     roomiest fixed drive of C:, D:, E: (AlternativeDriveFolder + "_" + a
//     random number), made afresh, never an existing folder (a drive root
//     is open to every local user).
class TSetupFolders {
 public:
  // `ownExePath` (its DOS date) names the run's folder; `processId` is the
  // running process's.
  TSetupFolders(TFileSystem& files, TUserInterface& ui, const std::string& ownExePath,
                unsigned long processId);
  ~TSetupFolders();
  TSetupFolders(const TSetupFolders&) = delete;
  TSetupFolders& operator=(const TSetupFolders&) = delete;

  // The run's folder (no trailing backslash), made at the first call; the
  // reason when no folder of the run's own could be made.
  stub::TResultOf<std::string> RunFolder();
  // The alternative folder, looked for and made at the first call; "" when
  // no other drive has more room or no folder could be made there.
  std::string AlternativeFolder();
  // The run's folder stays for the level-2 copy started from it.
  void HandOver() { handedOver_ = true; }

 private:
  bool TakeLock(const std::string& folder);
  void MakeRunFolder();
  // AlternativeDriveFolder of the drive with the most room, "" when that is
  // the system drive.
  std::string RoomierDriveFolder();

  TFileSystem& files_;
  TUserInterface& ui_;
  const std::string ownExePath_;
  const unsigned long processId_;
  bool runFolderMade_ = false;
  std::string runFolder_;  // empty when no folder of the run's own could be made
  std::string failure_;    // why not
  std::unique_ptr<TFileLock> lock_;
  bool driveSearched_ = false;
  std::string altDriveFolder_;  // "D:\TEMP" (or "D:\TEMP\TEMP"), empty when none
  std::string altFolder_;       // altDriveFolder_ + "_" + random, made once
  bool handedOver_ = false;
};

// The package reader of the file at `path`, read through `files`; the reader
// of nothing (no package) when the file cannot be opened.
TGFileInfo PackageOf(TFileSystem& files, const std::string& path);

// Bytes as megabytes for messages: one decimal above 10, three below 1, two
// otherwise ("0.000", "0.500", "5.00", "20.0"); negative counts as 0.
std::string MegabyteText(int64_t bytes);

// Deletes the first occurrence of `sw` (case-sensitive) up to, not
// including, the next "/" after it, or to the end of the text.
std::string RemoveSwitch(const std::string& commandLine, const std::string& sw);

// The engine's command line: the quoted engine path in `targetFolder`, the
// extra parameters (the stub's own arguments and any text after the "*" of
// the engine entry), " /TH_ID=" + token, " /OriginExe=" + quoted own path
// unless the parameters carry one, " /AutoUpdateProg" for an update agent;
// the span switches "/SpanCdLvl=" and "/SpanDiskFName1=" removed.
std::string EngineCommandLine(const std::string& targetFolder, const std::string& engineEntry,
                              const std::string& extraParameters, const std::string& threadToken,
                              const std::string& ownExePath, bool updateAgent);

// The free-space question of a foreground setup run, or "" when none is
// asked: the temporary-drive note when the package asks for it, the
// low-space note when needed >= free, then the required and free space and
// "Continue with Setup?", in the package's language.
std::string TempSpaceQuestion(const TGFileInfo& reader, const std::string& targetFolder,
                              double needed, double freeBytes);

// Command line of the level-2 copy of a disk-spanning setup: the copy's path
// quoted, then the level-1 stub's own arguments, " /SpanCdLvl=2
// /SpanDiskFName1=" with the level-1 path + ".001" quoted, and " /OriginExe="
// with the level-1 path quoted.
std::string SpanLevel2CommandLine(const std::string& copyPath, const std::string& ownArguments,
                                  const std::string& level1Path);

// Of the drives C:, D:, E: (free bytes noted for each, 0 when not usable),
// the one with the most room; the system drive starts as best with 0 bytes
// and only a strictly larger drive replaces it (ties keep the earlier one).
char ChooseTempDrive(char systemDrive, const double freeCDE[3]);

// ---------------------------------------------------------------- the run
class IniStore;
class TNetwork;
class TProcesses;
class TSignatureCrypto;

// What a setup run acts through, and what it knows of the program that runs
// it. The program body makes one for the process and hands it to every call
// below; a test makes one over fakes.
struct TSetupRun {
  TSetupRun(TUserInterface& ui, TFileSystem& files, TNetwork& network, TProcesses& processes,
            TSignatureCrypto& crypto, IniStore& settingsStore)
      : ui(ui),
        files(files),
        network(network),
        processes(processes),
        crypto(crypto),
        settingsStore(settingsStore) {}

  TUserInterface& ui;        // status line, boxes, progress, main window, waits
  TFileSystem& files;        // folders, extraction, the agent copy, the downloaded setup
  TNetwork& network;         // the web install's download
  TProcesses& processes;     // the engine, the level-2 copy, the completion atom
  TSignatureCrypto& crypto;  // the digests of a disk set's parts and of a web setup
  IniStore& settingsStore;   // the agent's settings files beside the stub (shortcuts)
  const TGFileInfo* ownPackage = nullptr;
  std::string ownExePath;
  unsigned long processId = 0;  // names the run's folder
  // "_" + the running thread's id: the engine's "/TH_ID=", its dialog's
  // class and the completion atom carry it.
  std::string threadToken;
  bool updateAgent = false;
  // From the command line, read once at the start: the stub's arguments
  // (passed on to the engine), a hidden run ("/hide" or the package's hidden
  // setup) and the first part of a disk set ("/SpanDiskFName1=").
  std::string arguments;
  bool hidden = false;
  std::string spanDiskFile;
  // Ask for every part of a disk set, even one already there (the span-disk
  // setting "ForcePrompt").
  bool forcePrompt = false;
  // The setup engine's exit code after RunSetup (0 when it cannot be read);
  // it becomes the stub's.
  int exitCode = 0;
  // The save errors of extraction shown so far: the box comes for the
  // first failed write of the process only, however many extractions it
  // runs.
  int saveErrorsShown = 0;
};

// The setup run of the own package, or the web install's: its temporary
// folders are made as needed and removed before it returns.
void RunOwnSetup(TSetupRun& run);
// Extracts `package` (the reader of `packagePath`, read once by the caller)
// into the run's folder of `folders` (or its alternative), starts the setup
// engine found there, waits for it and its dialog, and tells from the
// completion atom whether the installation completed.
bool RunSetup(TSetupRun& run, TSetupFolders& folders, const TGFileInfo& package,
              const std::string& packagePath, const std::string& agentFileName, bool foregroundOp,
              const std::string& extraParameters);
// The web install: uses the setup file beside the stub or downloads it from
// `source`, checks its web token against the own package's, and runs it.
// Shows its own messages.
void WebInstallRun(TSetupRun& run, TSetupFolders& folders, const std::string& source,
                   const std::string& fileName);
// The span starter (level 1, on the first disk): copies the stub to its run
// folder + "\\Y_" + its file name and starts the copy hidden at level 2,
// without waiting, so the first disk is free to be changed. The folder
// stays for the copy when it started.
void StartSpanLevel2(TSetupRun& run);
// The question about the temporary drive (TempSpaceQuestion) asked; true
// when none is asked or it is answered Yes.
bool ConfirmTempSpace(TSetupRun& run, const std::string& targetFolder, const TGFileInfo& reader);
// The package's space for the cluster size there is below the free space,
// and the folder exists.
bool TempFits(TFileSystem& files, const std::string& targetFolder, const TGFileInfo& reader);

// ---------------------------------------------------------------- Win32
}  // namespace stub

#ifdef _WIN32
#include <windows.h>

#include "AgentRoles.h"

namespace stub {

// The timer handler of a setup run: runs once (it stops timer 1 of `window`
// first), RunOwnSetup, then posts the quit message.
void SetupTimerTick(TSetupRun& run, HWND window);
// "ForcePrompt" of the span-disk settings is exactly "1".
bool ForcePromptSetting();

// The update cycle's setup runner: a downloaded setup runs like any setup,
// in its own temporary folder, which goes afterwards.
class TUpdateSetupRunner : public TSetupRunner {
 public:
  explicit TUpdateSetupRunner(TSetupRun& run) : run_(run) {}
  bool RunSetup(const std::string& setupFile, const std::string& agentFileName, bool foreground,
                const std::string& extraParameters) override;
  int ExitCode() const override { return run_.exitCode; }

 private:
  TSetupRun& run_;
};

}  // namespace stub
#endif
