// The agent's downloads over AUDownloadServices (portable half).
#include "AUDownload.h"

#include "ErrorPage.h"

int AUDownloadLabelKey(int kind) {
  switch (kind) {
    case kAUKindInfo: return 31;
    case kAUKindUpdate: return 32;
    case kAUKindInform: return 33;
    default: return 0;
  }
}

std::string AUFileName(const std::string& fileName) {
  size_t cut = fileName.find_last_of("\\/:");
  std::string name = cut == std::string::npos ? fileName : fileName.substr(cut + 1);
  // A NUL would end the name early at the system call and "." / ".." name
  // folders: none of them is a file of the agent's folder.
  if (name == "." || name == ".." || name.find('\0') != std::string::npos) return std::string();
  return name;
}

bool IsDriveOrNetworkPath(const std::string& source) {
  return (source.size() >= 2 && source[1] == ':') || source.compare(0, 2, "\\\\") == 0;
}

std::string AUFailureNotice(const std::string& source, bool aborted, const std::string& s3,
                            const std::string& s4, const std::string& s5) {
  if (aborted) return s3;
  return source + "<P><P>" + (IsDriveOrNetworkPath(source) ? s4 : s5);
}

namespace {

// The short progress show after a copy from a folder: the copy itself is
// instant, the bar tells the watching user that something happened.
void ShowCopyProgress(AUDownloadServices& services) {
  services.ProgressReset(10, 1, 0);
  for (int i = 0; i < 10; ++i) {
    services.Pause(300);
    services.ProgressStep();
  }
  services.ProgressReset(0, 1, 0);
}

}  // namespace

bool DownloadFileAU(const std::string& baseLocation, const std::string& fileName, int kind,
                    std::string& errorText, const AgentSettings& settings,
                    AUDownloadServices& services) {
  bool result = false;
  std::string content, target;
  errorText.clear();
  const std::string name = AUFileName(fileName);
  const bool testMode = services.TestMode();
  const std::string base = testMode ? services.TestModeURL() : baseLocation;
  const std::string folder = services.AgentFolder();

  std::string source = base + "\\" + name;
  services.Trace(" DownloadFileAU: " + source);
  services.Log(std::string("TestMode=") + (testMode ? "TRUE" : "FALSE"));
  if (name.empty() || kind < kAUKindInfo || kind > kAUKindInform) {
    // The name comes from a downloaded information file: one that cannot
    // name a file in the agent's folder is not fetched at all.
    errorText = "Bad file name: " + fileName;
    services.Log("ERROR: " + errorText);
    return false;
  }
  services.Log("Download START: " + source);

  const bool confirm = settings.RequestConfirmationBeforeDownload();
  const bool showWindow = kind == kAUKindUpdate && confirm && services.ManualCheck() != 1;
  if (showWindow) services.ShowMainWindow(true);
  services.SetStatusText(settings.MessageText(AUDownloadLabelKey(kind)), settings.FontName(),
                         int(settings.CharSet()), int(settings.FontSize()));

  if (services.FileExists(source)) {
    content = services.ReadFile(source);
    if (kind != kAUKindInfo && !content.empty()) {
      target = folder + name;
      // A copy that could not be written must not let an older file of the
      // same name pass the token check below as if it were the new one.
      if (!services.WriteFile(target, content)) errorText = name + " --- Error writing file";
      if (showWindow) ShowCopyProgress(services);
    }
  } else if (!testMode && services.InternetConnected()) {
    services.Pause(500);
    source = base + "/" + name;
    target.clear();
    services.SetAbort(false);
    if (kind != kAUKindInfo) target = folder + name;
    services.HttpDownload(services.ManualCheck() == 1, source, target, content, errorText);
    services.Pause(500);
    // The client reports a file download by its text and by the file: a
    // quiet failure to produce the file is still a failure.
    if (errorText.empty() && !target.empty() && !services.FileExists(target))
      errorText = name + " --- Error downloading file";
  }
  // Nothing arrived (no such file, no connection, test mode on a web
  // location, an empty source file): a setup or inform file that was never
  // fetched is a failed download, not a token fault.
  if (kind != kAUKindInfo && target.empty() && errorText.empty())
    errorText = name + " --- File not available";

  if (showWindow) services.ShowMainWindow(false);
  services.Log("Download END:   " + source);

  if (kind == kAUKindInfo) {
    if (errorText.empty() && !content.empty() && services.IsErrorPage(std::string(), content))
      errorText = ErrorPageText(source);
    result = errorText.empty() && !content.empty();
    services.WriteFile(folder + name, content);
    if (!errorText.empty() && errorText[0] == '3') errorText.clear();
    return result;
  }

  if (errorText.empty()) {
    result = true;
    if (!services.TokenMatches(target, kind)) {
      result = false;
      std::string message = services.IsErrorPage(target, std::string()) ? ErrorPageText(source)
                                                                          : "Bad Secret Token!";
      services.RemoveFile(target);
      services.Log("ERROR: " + message);
      services.ErrorBox(message, settings.ErrorCaption(), int(settings.CharSet()),
                        settings.BtnText());
    }
  } else if (source.size() > 2 && confirm) {
    std::string notice = AUFailureNotice(source, services.Aborted(), settings.MessageText(3),
                                         settings.MessageText(4), settings.MessageText(5));
    services.Log("ATTENTION: " + notice);
    services.AttentionBox(notice, settings.AttentionCaption(), int(settings.CharSet()),
                          settings.BtnText());
  }
  return result;
}
