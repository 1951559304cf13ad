// The setup run on Windows: temporary folders, the free-space question,
// extraction, the engine's start and the waits for it.
#include <windows.h>

#include "AgentSettings.h"
#include "ExtractHost.h"
#include "Files.h"
#include "ErrorPage.h"
#include "GFileInfo.h"
#include "InetHTTP.h"
#include "LangKeys.h"
#include "Process.h"
#include "StubSetup.h"
#include "UnPack.h"
#include "Utils.h"
#include "ZDebug.h"
#include "ZMsgBox.h"
#include "ZProgBar.h"

namespace {

TSetupEnv g_env;

const char kAtomPrefix[] = "AutoUpdateAtomTokenByZorvan";
const char kDialogClassPrefix[] = ".SDialog_Class_Name.";
const char kSpanDiskKey[] = "HKEY_CURRENT_USER\\Software\\Morvath\\Zorvan\\SpanDisk";

bool g_setupDirMade = false;
std::string g_setupDir;
bool g_driveSearched = false;
std::string g_altDriveFolder;  // "D:\TEMP" (or "D:\TEMP\TEMP"), empty when none
std::string g_altDir;          // g_altDriveFolder + "_" + random, made once

std::string ThreadToken() { return "_" + UIntText(GetCurrentThreadId()); }

std::string Text(const TGFileInfo& reader, const LangKey& key) {
  return reader.LangText(key.name, key.fallback);
}

void Trace(const std::string& line, bool withPid) {
  if (withPid) TraceOut << (unsigned long)GetCurrentProcessId();
  TraceOut << line;
  WriteLine();
}

bool FolderExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void ExtractProgressReset(int64_t total) {
  if (g_env.progressReset) g_env.progressReset(total);
}
void ExtractProgressStep() {
  if (g_env.progressStep) g_env.progressStep();
}

}  // namespace

void SetSetupEnv(const TSetupEnv& env) { g_env = env; }

std::string SetupTempDir() {
  if (!g_setupDirMade) {
    g_setupDirMade = true;
    g_setupDir = TempDir(true) + "SETUP_" + UIntText(FileDosDate(g_env.ownExePath) & 0xFFFF);
    if (FolderExists(g_setupDir)) DeleteTree(g_setupDir, true);
    CreateDirectoryA(g_setupDir.c_str(), nullptr);
  }
  return g_setupDir;
}

bool FindRoomierTempDrive() {
  if (g_driveSearched) return !g_altDriveFolder.empty();
  g_driveSearched = true;
  double noted[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    std::string drive = std::string(1, (char)('C' + i)) + ":";
    if (GetDriveTypeA((drive + "\\").c_str()) != DRIVE_FIXED) continue;
    std::string folder = drive + "\\TEMP";
    if (FolderExists(folder)) folder += "\\TEMP" + IntText(RandomRange(100000, 10000));
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string probe = folder + "\\~aa.tmp";
    WriteFileData(probe, "aa", 0, false);
    if (GetFileAttributesA(probe.c_str()) != INVALID_FILE_ATTRIBUTES)
      noted[i] = DiskFreeBytes(drive + "\\");
    DeleteTree(folder, true);
  }
  std::string temp = TempDir(false);
  char systemDrive = temp.empty() ? 'C' : UpperText(temp.substr(0, 1))[0];
  char best = ChooseTempDrive(systemDrive, noted);
  if (best != systemDrive) {
    g_altDriveFolder = std::string(1, best) + ":\\TEMP";
    if (FolderExists(g_altDriveFolder + "\\TEMP")) g_altDriveFolder += "\\TEMP";
  }
  return !g_altDriveFolder.empty();
}

std::string AlternativeTempDir() {
  if (g_altDir.empty() && !g_altDriveFolder.empty()) {
    g_altDir = g_altDriveFolder + "_" + IntText(RandomRange(100000, 10000));
    if (FolderExists(g_altDir)) DeleteTree(g_altDir, true);
    CreateDirectoryA(g_altDir.c_str(), nullptr);
  }
  return g_altDir;
}

void RemoveAlternativeTempDir() {
  if (!g_altDir.empty() && FolderExists(g_altDir)) DeleteTree(g_altDir, true);
}

void DeleteSetupTempDirs() {
  if (g_setupDirMade && FolderExists(g_setupDir)) DeleteTree(g_setupDir, true);
  RemoveAlternativeTempDir();
}

bool TempFits(const std::string& targetFolder, const std::string& packagePath) {
  TGFileInfo reader(packagePath);
  return reader.SpaceNeeded(targetFolder) < DiskFreeBytes(targetFolder) &&
         FolderExists(targetFolder);
}

bool ConfirmTempSpace(const std::string& targetFolder, const TGFileInfo& reader) {
  std::string text = TempSpaceQuestion(reader, targetFolder, reader.SpaceNeeded(targetFolder),
                                       DiskFreeBytes(targetFolder));
  if (text.empty()) return true;
  return ConfirmYesNo(0, text, Text(reader, lang::kConfirm), reader.Charset(),
                      Text(reader, lang::kBtnText));
}

HANDLE StartProgram(const std::string& commandLine, int showMode) {
  return StartProcess(commandLine, showMode);
}

void WaitProcessEnd(HANDLE process) {
  DWORD code = 0;
  while (process && GetExitCodeProcess(process, &code) && code == STILL_ACTIVE) WaitPumping(500);
}

void StartSpanLevel2(const std::string& ownExePath, const std::string& ownArguments) {
  std::string copy = SetupTempDir() + "\\Y_" + FileNamePart(ownExePath);
  // CopyFile keeps the file's date, so the copy derives the same SETUP_ name.
  CopyFileA(ownExePath.c_str(), copy.c_str(), FALSE);
  std::string command = SpanLevel2CommandLine(copy, ownArguments, ownExePath);
  Trace(" ==== Span level 2 >>" + command + "<<", true);
  HANDLE child = StartProgram(command, SW_HIDE);
  if (child) CloseHandle(child);
}

namespace {

void DownloadProgress(int kind, int, int64_t count, int64_t position, int step,
                      const std::string&) {
  if (kind == kProgressReset) {
    if (g_env.progressResetFull) g_env.progressResetFull(count, step, (int)position);
  } else if (g_env.progressStep) {
    g_env.progressStep();
  }
}

}  // namespace

// The agent copy goes into the setup folder under the agent's file name; a
// name that would leave that folder is not written.
static void WriteWebAgentCopy(const std::string& agentFileName) {
  if (!IsSafeRecordName(agentFileName) || agentFileName.find_first_of("\\/") != std::string::npos) {
    Trace(" Refused agent file name: " + agentFileName, true);
    return;
  }
  std::string bytes = ReadFilePart(g_env.ownExePath, 0, 0);
  if (bytes.empty()) return;
  WriteFileData(SetupTempDir() + "\\" + agentFileName, WebAgentCopy(bytes),
                FileDosDate(g_env.ownExePath), false);
}

void WebInstallRun(const std::string& targetFolder, const std::string& source,
                   const std::string& fileName) {
  const TGFileInfo* own = g_env.ownPackage;
  if (!own) return;
  std::string error;
  bool downloaded = false;
  bool hidden = HasSwitch("/hide") || own->HiddenSetup();
  // The name comes from the package and becomes a path in two folders: only
  // a plain file name is used.
  if (!IsSafeRecordName(fileName) || fileName.find_first_of("\\/") != std::string::npos) {
    ErrorBox(0, "Bad setup file name: " + fileName, Text(*own, lang::kError), own->Charset(),
             Text(*own, lang::kBtnText));
    return;
  }
  std::string setupFile = AdjustTrailingBackslash(source, true) + fileName;
  if (GetFileAttributesA(setupFile.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (g_env.setStatusText)
      g_env.setStatusText(Text(*own, lang::kDownloading), own->FontName(), own->Charset(),
                          own->FontSize());
    if (own->ConfirmDownload() && !hidden) {
      int64_t size = 0;
      if (!ParseInt64(own->WebFileSize(), size)) size = 0;
      std::string text = ReplaceAll(Text(*own, lang::kDownloadQuestion), "<SIZE>",
                                    MegabyteText(size));
      if (!ConfirmYesNo(0, text, Text(*own, lang::kConfirm), own->Charset(),
                        Text(*own, lang::kBtnText)))
        error = "!";
    }
    std::string reason;
    if (!HTTP_InternetConnected(reason)) {
      error = Text(*own, lang::kNoConnection);
      if (!reason.empty()) error += "<P><P>" + reason;
    }
    HTTP_SetAbort(false);
    setupFile = TempDir(true) + fileName;
    HWND window = hidden ? nullptr : g_env.mainWindow;
    static TProgBar* progress = new TProgBar(DownloadProgress);
    if (error.empty()) {
      std::string content;
      HTTP_DownloadFile_Incremental(window, source + "/" + fileName, setupFile, content, progress,
                                    error);
      if (error.empty()) downloaded = true;
    }
    WaitPumping(300);
    if (g_env.progressResetFull) g_env.progressResetFull(10, 1, 0);
    WaitPumping(700);
  }
  if (error.empty()) {
    TGFileInfo setup(setupFile);
    if (!setup.SameWebToken(*own))
      ErrorPageMessage(setupFile, "", source + "/" + fileName, "Bad Secret Token!", error);
  }
  if (error.empty()) RunSetup(targetFolder, setupFile, "", !hidden, ArgumentsText());
  if (downloaded) DeleteFileA(setupFile.c_str());
  if (!error.empty() && error != "!")
    ErrorBox(0, error, Text(*own, lang::kError), own->Charset(), Text(*own, lang::kBtnText));
}

bool ForcePromptSetting() {
  return RegReadValue(kSpanDiskKey, "ForcePrompt", "0", Registry64View) == "1";
}

bool RunSetup(const std::string& targetFolder, const std::string& packagePath,
              const std::string& agentFileName, bool foregroundOp,
              const std::string& extraParameters) {
  TGFileInfo reader(packagePath);
  bool result = false;
  std::string target = targetFolder;
  if (reader.ShowActivityBar() && g_env.showActivityBar) g_env.showActivityBar();
  if (g_env.setStatusText)
    g_env.setStatusText(Text(reader, lang::kExtracting), reader.FontName(), reader.Charset(),
                        reader.FontSize());
  if (!TempFits(target, packagePath) && FindRoomierTempDrive()) target = AlternativeTempDir();
  Trace("========= ForegroundOp=" + BoolText(foregroundOp) + " ==========", false);

  bool go = foregroundOp ? ConfirmTempSpace(target, reader) : true;
  if (go) {
    TExtractRequest rq;
    rq.PackagePath = packagePath;
    rq.TargetFolder = target;
    rq.AgentFileName = agentFileName;
    rq.ForcePrompt = ForcePromptSetting();
    rq.Charset = reader.Charset();
    rq.Buttons = Text(reader, lang::kBtnText);
    rq.PromptCaption = Text(reader, lang::kAttention);
    rq.PromptText = Text(reader, lang::kInsertDisk);
    if (foregroundOp && g_env.mainWindow) ShowWindow(g_env.mainWindow, SW_SHOW);
    WaitPumping(1000);
    SetExtractProgress(ExtractProgressReset, ExtractProgressStep);
    TExtractResult x = ExtractPackage(rq, SystemExtractHost());
    WaitPumping(1000);

    if (!x.EngineEntry.empty() && x.ChecksPassed) {
      std::string token = ThreadToken();
      std::string command = EngineCommandLine(target, x.EngineEntry, extraParameters, token,
                                              g_env.ownExePath, g_env.updateAgent);
      const TGFileInfo* own = g_env.ownPackage;
      std::string folder = AdjustTrailingBackslash(ExeDir(false), true);
      AgentSettings files(folder, own ? own->InfoFileName() : "",
                          own ? own->OriginalFileName() : "");
      std::string startUpLink = own ? files.StartUpLink() : "";
      std::string updateLink = own ? files.CheckforNewUpdateLink() : "";
      Trace(" ==== WinExec(Engine.exe) >>" + command + "<<", true);

      std::string atomName = kAtomPrefix + token;
      GlobalAddAtomA(atomName.c_str());
      HANDLE engine = StartProgram(command, foregroundOp ? SW_SHOW : SW_HIDE);
      if (g_env.mainWindow) ShowWindow(g_env.mainWindow, SW_HIDE);
      WaitPumping(1000);
      WaitProcessEnd(engine);
      DWORD code = 0;
      if (!engine || !GetExitCodeProcess(engine, &code)) code = 0;
      if (engine) CloseHandle(engine);
      if (g_env.setExitCode) g_env.setExitCode((int)code);
      WaitWindowGone(kDialogClassPrefix + token, "");
      WaitPumping(1000);
      ATOM atom = GlobalFindAtomA(atomName.c_str());
      result = atom == 0;
      if (atom) GlobalDeleteAtom(atom);

      if (result && own) {
        if (files.RemoveStartUpShortcut() && !startUpLink.empty() &&
            GetFileAttributesA(startUpLink.c_str()) != INVALID_FILE_ATTRIBUTES)
          DeleteFileA(startUpLink.c_str());
        if (files.RemoveCheckForNewUpdateShortcut() && !updateLink.empty() &&
            GetFileAttributesA(updateLink.c_str()) != INVALID_FILE_ATTRIBUTES)
          DeleteFileA(updateLink.c_str());
      }
    } else if (!x.ChecksPassed) {
      ErrorBox(0, Text(reader, lang::kBadCrc), Text(reader, lang::kError), reader.Charset(),
               Text(reader, lang::kBtnText));
    }
  }
  RemoveAlternativeTempDir();
  return result;
}

void SetupTimerTick(HWND window) {
  KillTimer(window, 1);
  const TGFileInfo* own = g_env.ownPackage;
  std::string agent = own && own->CreateAgent() ? own->AgentFileName() : "";
  if (own && own->WebInstall()) {
    if (!agent.empty()) WriteWebAgentCopy(agent);
    std::string name = own->WebFileName();
    std::string source = own->WebURL();
    std::string ownDir = ExeDir(false);
    if (!own->AlwaysDownload() && IsSafeRecordName(name) &&
        GetFileAttributesA((ownDir + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES)
      source = ownDir;
    WebInstallRun(SetupTempDir(), source, name);
  } else {
    std::string package = g_env.ownExePath;
    std::string spanFile = SwitchValue("/SpanDiskFName1=");
    if (!spanFile.empty()) package = spanFile;
    bool hidden = HasSwitch("/hide") || (own && own->HiddenSetup());
    RunSetup(SetupTempDir(), package, agent, !hidden, ArgumentsText());
  }
  DeleteTree(SetupTempDir(), false);
  PostQuitMessage(0);
}
