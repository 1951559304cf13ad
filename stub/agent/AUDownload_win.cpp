// The agent's downloads on Windows: the real services and the wiring to the
// running stub.
#include "AUDownload.h"

#include "AUDecision.h"
#include "ErrorPage.h"
#include "Files.h"
#include "GFileInfo.h"
#include "InetHTTP.h"
#include "StubInformDlg.h"
#include "TestMode.h"
#include "Utils.h"
#include "ZDebug.h"
#include "ZMsgBox.h"
#include "ZProgBar.h"

namespace {

TAUDownloadEnv g_env;

void ProgressSinkOfEnv(int kind, int, int64_t count, int64_t position, int step,
                       const std::string&) {
  if (kind == kProgressReset) {
    // Argument order differs from the sink's: count becomes the total, then step, then position
    // narrowed to int.
    if (g_env.progressReset) g_env.progressReset(count, step, int(position));
  } else if (g_env.progressStep) {
    g_env.progressStep();
  }
}

// The agent's progress object: made on first use, kept for the process.
TProgBar* AgentProgress() {
  // A function-local static is created on the first call and never deleted, so every download in
  // the process shares this one bar and its sink.
  static TProgBar* progress = new TProgBar(ProgressSinkOfEnv);
  return progress;
}

}  // namespace

// This copies the whole environment, and a later call replaces it. Until it runs, the callbacks
// are empty and each guarded forwarder below does nothing.
void SetAUDownloadEnv(const TAUDownloadEnv& env) { g_env = env; }
const TAUDownloadEnv& AUDownloadEnv() { return g_env; }

bool SystemAUDownloadServices::TestMode() { return TestModeRefresh(false); }
std::string SystemAUDownloadServices::TestModeURL() { return ::TestModeURL(); }
std::string SystemAUDownloadServices::AgentFolder() {
  // An empty agentFolder from the stub falls back to ExeDir(true).
  return g_env.agentFolder.empty() ? ExeDir(true) : g_env.agentFolder;
}
int SystemAUDownloadServices::ManualCheck() { return AgentState().ManualCheck; }

bool SystemAUDownloadServices::FileExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  // This is true only for an existing non-directory. A missing path (INVALID_FILE_ATTRIBUTES)
  // gives false, and so does a folder.
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
std::string SystemAUDownloadServices::ReadFile(const std::string& path) {
  return ReadFilePart(path, 0, 0);
}
bool SystemAUDownloadServices::WriteFile(const std::string& path, const std::string& data) {
  return WriteFileData(path, data, 0, false);
}
void SystemAUDownloadServices::RemoveFile(const std::string& path) {
  // An empty path is skipped, and a failed DeleteFileA is not reported to the caller.
  if (!path.empty()) DeleteFileA(path.c_str());
}

bool SystemAUDownloadServices::InternetConnected() { return HTTP_InternetConnected(); }
void SystemAUDownloadServices::SetAbort(bool abort) { HTTP_SetAbort(abort); }
bool SystemAUDownloadServices::Aborted() { return HTTP_Aborted(); }
void SystemAUDownloadServices::HttpDownload(bool withWindow, const std::string& url,
                                            const std::string& target, std::string& content,
                                            std::string& errorText) {
  // The main window is passed only when withWindow is set, otherwise nullptr. Progress goes
  // through the shared AgentProgress bar, so its resets and steps reach the stub's callbacks via
  // ProgressSinkOfEnv.
  HTTP_DownloadFile_Incremental(withWindow ? g_env.mainWindow : nullptr, url, target, content,
                                AgentProgress(), errorText);
}
void SystemAUDownloadServices::Pause(int milliseconds) { WaitPumping(milliseconds); }

void SystemAUDownloadServices::ShowMainWindow(bool show) {
  // This does nothing when the stub gave no main window.
  if (g_env.mainWindow) ShowWindow(g_env.mainWindow, show ? SW_SHOW : SW_HIDE);
}
void SystemAUDownloadServices::SetStatusText(const std::string& text, const std::string& face,
                                             int charset, int sizePoints) {
  // Like the progress and status forwarders, this is silently skipped when the stub left the
  // callback empty.
  if (g_env.setStatusText) g_env.setStatusText(text, face, charset, sizePoints);
}
void SystemAUDownloadServices::ProgressReset(int64_t total, int step, int position) {
  if (g_env.progressReset) g_env.progressReset(total, step, position);
}
void SystemAUDownloadServices::ProgressStep() {
  if (g_env.progressStep) g_env.progressStep();
}

// The comparison is delegated to the own package's TokenMatches with the same kind. An empty path
// fails before the package is asked.
bool SystemAUDownloadServices::TokenMatches(const std::string& path, int kind) {
  // Without the own package there is no token to compare with: nothing
  // downloaded may pass.
  return g_env.ownPackage && !path.empty() && g_env.ownPackage->TokenMatches(path, kind);
}
bool SystemAUDownloadServices::IsErrorPage(const std::string& path, const std::string& content) {
  return ::IsErrorPage(path, content);
}

// Owner 0 leaves the box without an owner window, whereas ShowInform is parented to the main
// window.
void SystemAUDownloadServices::ErrorBox(const std::string& text, const std::string& caption,
                                        int charset, const std::string& buttons) {
  ::ErrorBox(0, text, caption, charset, buttons);
}
void SystemAUDownloadServices::AttentionBox(const std::string& text, const std::string& caption,
                                            int charset, const std::string& buttons) {
  ::AttentionBox(0, text, caption, charset, buttons);
}
bool SystemAUDownloadServices::ShowInform(const std::string& title,
                                          const std::string& buttonCaption,
                                          const std::string& text, const std::string& webAddress,
                                          int width, int height, const std::string& face,
                                          int sizePoints, int charset) {
  // The dialog's own result is returned unchanged.
  return ShowInformDialog(g_env.mainWindow, title, buttonCaption, text, webAddress, width,
                          height, face, sizePoints, charset);
}

void SystemAUDownloadServices::SetAgentStatus(int status) {
  if (g_env.setAgentStatus) g_env.setAgentStatus(status);
}
void SystemAUDownloadServices::Notify(int code, int32_t detail) {
  if (g_env.notify) g_env.notify(code, detail);
}
void SystemAUDownloadServices::Log(const std::string& line) { LogLine(line); }
void SystemAUDownloadServices::Trace(const std::string& line) {
  // Each trace line starts with the process id and is ended by WriteLine.
  TraceOut << (unsigned long)GetCurrentProcessId() << line;
  WriteLine();
}

AUDownloadServices& SystemAUServicesDL() {
  // A function-local static, so every caller of SystemAUServicesDL gets the same object.
  static SystemAUDownloadServices services;
  return services;
}

AgentSettings OwnAgentSettings() {
  std::string info, original;
  // Without an own package the info and original names stay empty. The folder still comes from
  // AgentFolder, so its ExeDir fallback applies.
  if (g_env.ownPackage) {
    info = g_env.ownPackage->InfoFileName();
    original = g_env.ownPackage->OriginalFileName();
  }
  return AgentSettings(SystemAUServicesDL().AgentFolder(), info, original);
}

bool DownloadFileAU(const std::string& baseLocation, const std::string& fileName, int kind,
                    std::string& errorText) {
  // Settings are rebuilt from g_env on every call, so a SetAUDownloadEnv between two downloads is
  // seen by the next one.
  return DownloadFileAU(baseLocation, fileName, kind, errorText, OwnAgentSettings(),
                        SystemAUServicesDL());
}
