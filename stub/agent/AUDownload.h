// The update agent's downloads: the information file, the new setup and the
// inform file, fetched from a folder (a drive or a network share, read
// directly) or from a web location (the HTTP client), and put beside the
// agent's program file. A downloaded setup or inform file must carry the
// agent's own package token; one that does not is deleted, because the agent
// would otherwise run or show whatever an update location (or anyone who can
// write to it) put there.
//
// DownloadFileAU and PerformAutoInform (AUInform.h) are written against
// AUDownloadServices, which stands for the outside world (files, the web,
// the main window, message boxes, log and trace), so the whole algorithm is
// tested natively with a fake. The Win32 half supplies the real services.
//
// Runs on the GUI thread inside the agent's timer tick.
#pragma once

#include <cstdint>
#include <string>

#include "AgentSettings.h"

// The three files of the agent.
enum : int { kAUKindInfo = 1, kAUKindUpdate = 2, kAUKindInform = 3 };

// Key number of the status label text of `kind` in section AutoUpdate of
// the .original file (s31, s32, s33); 0 for an unknown kind.
int AUDownloadLabelKey(int kind);

// The file-name part of `fileName`: the text after the last "\", "/" or
// ":". Empty when that part cannot name a file in the agent's folder ("",
// "." or ".."), so nothing is read or written outside that folder.
std::string AUFileName(const std::string& fileName);

// A drive path ("X:...") or a network path ("\\..."): a source whose
// failure means the file was not found rather than not downloaded.
bool IsDriveOrNetworkPath(const std::string& source);

// The notice for a failed download of a setup or inform file: s3 when the
// download was aborted, else source + "<P><P>" + s4 for a drive or network
// path, else source + "<P><P>" + s5.
std::string AUFailureNotice(const std::string& source, bool aborted, const std::string& s3,
                            const std::string& s4, const std::string& s5);

// The outside world of the agent's downloads and of auto-inform.
class AUDownloadServices {
 public:
  // Test mode and its folder, as of the last refresh.
  virtual bool TestMode() = 0;
  virtual std::string TestModeURL() = 0;
  // The agent's folder, with its trailing backslash.
  virtual std::string AgentFolder() = 0;
  // 0 none, 2 a user asked for a check, 1 that check is served now.
  virtual int ManualCheck() = 0;

  // An existing regular file (not a folder).
  virtual bool FileExists(const std::string& path) = 0;
  // The whole file, "" when it cannot be read.
  virtual std::string ReadFile(const std::string& path) = 0;
  // Creates or replaces the file; false when it could not be written.
  virtual bool WriteFile(const std::string& path, const std::string& data) = 0;
  virtual void RemoveFile(const std::string& path) = 0;

  virtual bool InternetConnected() = 0;
  virtual void SetAbort(bool abort) = 0;
  virtual bool Aborted() = 0;
  // The HTTP client: into `target`, or into `content` when `target` is
  // empty; the main window goes along when `withWindow`; "" on success.
  virtual void HttpDownload(bool withWindow, const std::string& url, const std::string& target,
                            std::string& content, std::string& errorText) = 0;
  // Waits while dispatching window messages.
  virtual void Pause(int milliseconds) = 0;

  // The main window and its status line and progress bar.
  virtual void ShowMainWindow(bool show) = 0;
  virtual void SetStatusText(const std::string& text, const std::string& face, int charset,
                             int sizePoints) = 0;
  virtual void ProgressReset(int64_t total, int step, int position) = 0;
  virtual void ProgressStep() = 0;

  // The token check of the agent's own package (TGFileInfo::TokenMatches).
  virtual bool TokenMatches(const std::string& path, int kind) = 0;
  // Whether the file `path` (when it exists) or else `content` is a web
  // server's error page.
  virtual bool IsErrorPage(const std::string& path, const std::string& content) = 0;

  // Message boxes without an owner (with the caption header).
  virtual void ErrorBox(const std::string& text, const std::string& caption, int charset,
                        const std::string& buttons) = 0;
  virtual void AttentionBox(const std::string& text, const std::string& caption, int charset,
                            const std::string& buttons) = 0;
  // The inform dialog; true when something was shown or opened.
  virtual bool ShowInform(const std::string& title, const std::string& buttonCaption,
                          const std::string& text, const std::string& webAddress, int width,
                          int height, const std::string& face, int sizePoints, int charset) = 0;

  // The agent's status value and its notifications to a registered window.
  virtual void SetAgentStatus(int status) = 0;
  virtual void Notify(int code, int32_t detail) = 0;

  // One line of the update-agent log; one trace line (the process id goes
  // in front).
  virtual void Log(const std::string& line) = 0;
  virtual void Trace(const std::string& line) = 0;

 protected:
  ~AUDownloadServices() = default;
};

// Fetches `fileName`'s name part from `baseLocation` (TestModeURL in test
// mode) into the agent's folder. Kind 1 (information file): true when
// something other than an error page arrived; the file is written whatever
// arrived, so a stale information file never outlives a failed check.
// Kinds 2 and 3: true when the file arrived and carries the agent's token;
// a file with another token is deleted and an error box says so; a failed
// download shows a notice when RequestConfirmationBeforeDownload holds.
// `errorText` is "" on success, the client's text or the error-page text on
// failure (kind 1: emptied when it begins with "3").
bool DownloadFileAU(const std::string& baseLocation, const std::string& fileName, int kind,
                    std::string& errorText, const AgentSettings& settings,
                    AUDownloadServices& services);

#ifdef _WIN32
// ---------------------------------------------------------------- Win32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

class TGFileInfo;

// What the agent's downloads need from the running stub (its main window
// module sets this up; every pointer may be null).
struct TAUDownloadEnv {
  const TGFileInfo* ownPackage = nullptr;  // for the token checks
  HWND mainWindow = nullptr;
  void (*setStatusText)(const std::string& text, const std::string& face, int charset,
                        int sizePoints) = nullptr;
  void (*progressReset)(int64_t total, int step, int position) = nullptr;
  void (*progressStep)() = nullptr;
  void (*notify)(int code, intptr_t detail) = nullptr;
  void (*setAgentStatus)(int status) = nullptr;
  // The agent's folder with its trailing backslash; "" means ExeDir(true).
  std::string agentFolder;
};
void SetAUDownloadEnv(const TAUDownloadEnv& env);
const TAUDownloadEnv& AUDownloadEnv();

// The services of the running agent: files through the file system, the
// web through the HTTP client, test mode through TestMode.h, boxes through
// ZMsgBox, the dialog through StubInformDlg, log and trace through ZDebug.
// Tests derive from it to answer the boxes and the dialog themselves.
class SystemAUDownloadServices : public AUDownloadServices {
 public:
  virtual ~SystemAUDownloadServices() = default;
  bool TestMode() override;
  std::string TestModeURL() override;
  std::string AgentFolder() override;
  int ManualCheck() override;
  bool FileExists(const std::string& path) override;
  std::string ReadFile(const std::string& path) override;
  bool WriteFile(const std::string& path, const std::string& data) override;
  void RemoveFile(const std::string& path) override;
  bool InternetConnected() override;
  void SetAbort(bool abort) override;
  bool Aborted() override;
  void HttpDownload(bool withWindow, const std::string& url, const std::string& target,
                    std::string& content, std::string& errorText) override;
  void Pause(int milliseconds) override;
  void ShowMainWindow(bool show) override;
  void SetStatusText(const std::string& text, const std::string& face, int charset,
                     int sizePoints) override;
  void ProgressReset(int64_t total, int step, int position) override;
  void ProgressStep() override;
  bool TokenMatches(const std::string& path, int kind) override;
  bool IsErrorPage(const std::string& path, const std::string& content) override;
  void ErrorBox(const std::string& text, const std::string& caption, int charset,
                const std::string& buttons) override;
  void AttentionBox(const std::string& text, const std::string& caption, int charset,
                    const std::string& buttons) override;
  bool ShowInform(const std::string& title, const std::string& buttonCaption,
                  const std::string& text, const std::string& webAddress, int width, int height,
                  const std::string& face, int sizePoints, int charset) override;
  void SetAgentStatus(int status) override;
  void Notify(int code, int32_t detail) override;
  void Log(const std::string& line) override;
  void Trace(const std::string& line) override;
};
AUDownloadServices& SystemAUServicesDL();

// The agent's settings files as named by the own package, in the agent's
// folder.
AgentSettings OwnAgentSettings();

// DownloadFileAU with the agent's own settings and services.
bool DownloadFileAU(const std::string& baseLocation, const std::string& fileName, int kind,
                    std::string& errorText);
#endif
