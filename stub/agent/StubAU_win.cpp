// The update cycle in the running transient agent: the cycle's host over the
// stub's downloads, boxes, process helpers and window.
#include <windows.h>

#include "AUDownload.h"
#include "AUInform.h"
#include "GFileInfo.h"
#include "InetHTTP.h"
#include "Process.h"
#include "ShellDir.h"
#include "StubAU.h"
#include "Utils.h"
#include "ZDebug.h"
#include "ZMsgBox.h"

namespace {

// Stays null until SetAUSetupRunner is called; while it is null, RunUpdateSetup returns false and
// runs nothing.
AUSetupRunner g_setupRunner = nullptr;

// Implements the update cycle's host by forwarding each call to the stub's global helpers or to
// AUDownloadEnv(). It holds no state of its own, so the one static instance in AgentTimerTickNow
// serves every tick.
class Win32CycleHost : public AUCycleHost {
 public:
  bool DownloadFileAU(const std::string& base, const std::string& name, int kind,
                      std::string& errorText) override {
    return ::DownloadFileAU(base, name, kind, errorText);
  }
  void PerformAutoInform() override { ::PerformAutoInform(); }
  // Does nothing when the download environment has no notify callback set.
  void Notify(int code, int32_t detail) override {
    if (AUDownloadEnv().notify) AUDownloadEnv().notify(code, detail);
  }
  void SetMessageFont(const std::string& face, int points, int charset) override {
    ::SetMessageFont(face, points, charset);
  }
  // With withPid, the process id goes in front of the text on the same trace line, and WriteLine
  // then ends that line.
  void Trace(const std::string& text, bool withPid) override {
    if (withPid) TraceOut << (unsigned long)GetCurrentProcessId();
    TraceOut << text;
    WriteLine();
  }
  void Log(const std::string& text) override { LogLine(text); }
  void PostQuit() override { PostQuitMessage(0); }
  void Pause(int milliseconds) override { WaitPumping(milliseconds); }
  // Both window calls do nothing without a main window. PostDestroyMainWindow only posts
  // WM_DESTROY, so it returns before the window has handled it.
  void HideMainWindow() override {
    if (AUDownloadEnv().mainWindow) ShowWindow(AUDownloadEnv().mainWindow, SW_HIDE);
  }
  void PostDestroyMainWindow() override {
    if (AUDownloadEnv().mainWindow) PostMessageA(AUDownloadEnv().mainWindow, WM_DESTROY, 0, 0);
  }
  void ErrorBox(int owner, const std::string& text, const std::string& caption, int charset,
                const std::string& buttons) override {
    ::ErrorBox(owner, text, caption, charset, buttons);
  }
  void AttentionBox(int owner, const std::string& text, const std::string& caption, int charset,
                    const std::string& buttons) override {
    ::AttentionBox(owner, text, caption, charset, buttons);
  }
  bool ConfirmYesNo(int owner, const std::string& text, const std::string& caption, int charset,
                    const std::string& buttons) override {
    return ::ConfirmYesNo(owner, text, caption, charset, buttons);
  }
  bool InternetConnected(std::string& errorText) override {
    return HTTP_InternetConnected(errorText);
  }
  bool DeveloperMode() override { return ::DeveloperMode(); }
  // The three folders are set before the expansion so that it can use them.
  std::string ExpandPath(const std::string& path, const std::string& target,
                         const std::string& shared, const std::string& auxiliary) override {
    SetInstallFolders(target, shared, auxiliary);
    return ExpandDirMacros(path, "\\");
  }
  bool IsProgramRunning(const std::string& path) override { return ::IsProgramRunning(path); }
  void CloseProgram(const std::string& path) override { ::CloseProgram(path, true); }
  void QuitProgram(const std::string& path) override { ::QuitProgram(path, true); }
  void TerminateProgram(const std::string& path) override { ::TerminateProgram(path, true); }
  void WaitProgramExit(const std::string& path) override { ::WaitProgramExit(path, 0); }
  bool RunUpdateSetup(const std::string& setupFile, const std::string& agentFileName,
                      bool foreground, const std::string& extraParameters) override {
    // Returns false, and runs nothing, when no runner has been set.
    return g_setupRunner && g_setupRunner(setupFile, agentFileName, foreground, extraParameters);
  }
  // DeleteFileA's result is ignored, so a file that cannot be removed goes unreported.
  void RemoveFile(const std::string& path) override { DeleteFileA(path.c_str()); }
  void StartProgram(const std::string& commandLine, bool shown) override {
    // The child's handle is closed at once, so the program is not waited for. A failed start,
    // which gives a null handle, is passed over silently.
    if (HANDLE child = StartProcess(commandLine, shown ? SW_SHOWNORMAL : SW_HIDE))
      CloseHandle(child);
  }
  std::string AgentFolder() override {
    const std::string& folder = AUDownloadEnv().agentFolder;
    // An empty agentFolder in the environment falls back to ExeDir(true).
    return folder.empty() ? ExeDir(true) : folder;
  }
  std::string AgentFileName() override {
    // Without an own package, this and UpdateURL return empty strings.
    const TGFileInfo* own = AUDownloadEnv().ownPackage;
    return own ? own->AgentFileName() : std::string();
  }
  std::string UpdateURL() override {
    const TGFileInfo* own = AUDownloadEnv().ownPackage;
    return own ? own->UpdateURL() : std::string();
  }
  uint32_t ProcessId() override { return GetCurrentProcessId(); }
};

}  // namespace

// Replaces any earlier runner; passing nullptr turns setup runs off again.
void SetAUSetupRunner(AUSetupRunner runner) { g_setupRunner = runner; }

// Runs one agent tick. The host is built on the first call and reused after that, while the
// settings are read fresh on every call.
void AgentTimerTickNow() {
  static Win32CycleHost host;
  AgentSettings settings = OwnAgentSettings();
  RunAgentTick(AgentTick(), AgentState(), settings, Transients(), SystemAUServices(), host);
}
