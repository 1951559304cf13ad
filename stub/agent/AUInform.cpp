// Auto-inform over the downloads' roles.
#include "AUInform.h"

#include "Files.h"
#include "PackFormat.h"
#include "UserInterface.h"
#include "ZDebug.h"

namespace stub {

// The result is ShowInform's answer and nothing else. It stays false when a setting is empty or
// the download fails, and then VersionOriginal is not touched.
bool PerformAutoInform(AgentSettings& settings, TDownloadRoles& roles, TAgentWindow& window,
                       int32_t& status) {
  LogLine("PerformAutoInform() - START ");
  TracePidLine(" ==== PerformAutoInform-1 ====");
  bool shown = false;
  const std::string base = settings.DownloadURL_UPDATE();
  const std::string informName = settings.NameOfInformFile();
  if (!base.empty() && !informName.empty()) {
    TracePidLine(" ==== PerformAutoInform-2 ====");
    // The status is set before the first notification and is not set back here, so the caller
    // still holds kAUStatusDownloading after the return.
    status = kAUStatusDownloading;
    // Details 1 and 2 bracket the download. Detail 2 is posted whether or not the download
    // succeeded.
    window.Notify(kAUNotifyDownload, 1);
    const TResult fetched = DownloadFileAU(base, informName, kAUKindInform, settings, roles);
    window.Notify(kAUNotifyDownload, 2);
    if (fetched) {
      TracePidLine(" ==== PerformAutoInform-3 ====");
      // Read where DownloadFileAU wrote it: the name part in the agent's
      // folder, never a path the information file made up.
      std::string text;
      ReadTokenHeader(roles.files.ReadFile(roles.folder + AUFileName(informName), 0, 0), &text);
      // Messages 34 and 35 (defaults "New Version" and "Download") become the dialog's texts.
      // Width, height, font size and char set are narrowed from 64-bit settings to int.
      shown = roles.ui.ShowInform(settings.MessageText(34), settings.MessageText(35), text,
                                  settings.DownloadURL_INFORM(), int(settings.AutoInformW()),
                                  int(settings.AutoInformH()), settings.FontName(),
                                  int(settings.FontSize()), int(settings.CharSet()));
      // Only a shown inform marks the release as installed, so one that was not shown is offered
      // again on a later check.
      if (shown) settings.SetVersionOriginal(settings.VersionNew());
      TracePidLine(" ==== PerformAutoInform-4 ====");
    }
  }
  LogLine(std::string("PerformAutoInform() - END ") + (shown ? "TRUE" : "FALSE"));
  return shown;
}

}  // namespace stub
