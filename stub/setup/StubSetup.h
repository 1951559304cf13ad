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
#include <string>

class TGFileInfo;

// ---------------------------------------------------------------- portable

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

// The update-agent copy a web-install stub leaves for the setup engine: the
// own executable's bytes with the trailer's agent byte set. Data after the
// package end is cut off when it is less than 10000 bytes; a longer tail
// (a signature, say) is kept, and the agent byte is still the trailer's.
std::string WebAgentCopy(const std::string& exeBytes);

// Of the drives C:, D:, E: (free bytes noted for each, 0 when not usable),
// the one with the most room; the system drive starts as best with 0 bytes
// and only a strictly larger drive replaces it (ties keep the earlier one).
char ChooseTempDrive(char systemDrive, const double freeCDE[3]);

// ---------------------------------------------------------------- Win32
#ifdef _WIN32
#include <windows.h>

// What the setup run needs from the program that runs it.
struct TSetupEnv {
  const TGFileInfo* ownPackage = nullptr;
  std::string ownExePath;
  bool updateAgent = false;
  HWND mainWindow = nullptr;
  void (*setStatusText)(const std::string& text, const std::string& face, int charset,
                        int sizePoints) = nullptr;
  void (*showActivityBar)() = nullptr;
  void (*progressReset)(int64_t total) = nullptr;
  // The bar's full reset (range, step, position), for downloads.
  void (*progressResetFull)(int64_t total, int step, int position) = nullptr;
  void (*progressStep)() = nullptr;
  void (*setExitCode)(int code) = nullptr;
};
void SetSetupEnv(const TSetupEnv& env);

// The timer handler of a setup run: runs once (it stops timer 1 first),
// then deletes the temporary folder and posts the quit message.
void SetupTimerTick(HWND window);
bool RunSetup(const std::string& targetFolder, const std::string& packagePath,
              const std::string& agentFileName, bool foregroundOp,
              const std::string& extraParameters);

// %TEMP%\SETUP_<n>, n the low 16 bits of the own executable's DOS date-time;
// made afresh (an old one deleted) at the first call of the process.
std::string SetupTempDir();
bool FindRoomierTempDrive();
std::string AlternativeTempDir();
void RemoveAlternativeTempDir();
// Deletes both temporary folders with their contents (window destruction).
void DeleteSetupTempDirs();
bool ConfirmTempSpace(const std::string& targetFolder, const TGFileInfo& reader);
bool TempFits(const std::string& targetFolder, const std::string& packagePath);
HANDLE StartProgram(const std::string& commandLine, int showMode);
void WaitProcessEnd(HANDLE process);
// The span starter (level 1, on the first disk): copies the stub to
// SetupTempDir() + "\Y_" + its file name and starts the copy hidden at level 2,
// without waiting, so the first disk is free to be changed.
void StartSpanLevel2(const std::string& ownExePath, const std::string& ownArguments);
// The web install: uses the setup file beside the stub or downloads it from
// `source`, checks its web token against the own package's, and runs it.
// Shows its own messages.
void WebInstallRun(const std::string& targetFolder, const std::string& source,
                   const std::string& fileName);
// "ForcePrompt" of the span-disk settings is exactly "1".
bool ForcePromptSetting();
#endif
