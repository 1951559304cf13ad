// Auto-inform over AUDownloadServices (portable half).
#include "AUInform.h"

#include "PackFormat.h"

bool PerformAutoInform(AgentSettings& settings, AUDownloadServices& services) {
  services.Log("PerformAutoInform() - START ");
  services.Trace(" ==== PerformAutoInform-1 ====");
  bool shown = false;
  const std::string base = settings.DownloadURL_UPDATE();
  const std::string informName = settings.NameOfInformFile();
  if (!base.empty() && !informName.empty()) {
    services.Trace(" ==== PerformAutoInform-2 ====");
    services.SetAgentStatus(kAUStatusDownloading);
    services.Notify(kAUNotifyDownload, 1);
    std::string errorText;
    bool fetched = DownloadFileAU(base, informName, kAUKindInform, errorText, settings, services);
    services.Notify(kAUNotifyDownload, 2);
    if (fetched) {
      services.Trace(" ==== PerformAutoInform-3 ====");
      // Read where DownloadFileAU wrote it: the name part in the agent's
      // folder, never a path the information file made up.
      std::string text;
      ReadTokenHeader(services.ReadFile(services.AgentFolder() + AUFileName(informName)), &text);
      shown = services.ShowInform(settings.MessageText(34), settings.MessageText(35), text,
                                  settings.DownloadURL_INFORM(), int(settings.AutoInformW()),
                                  int(settings.AutoInformH()), settings.FontName(),
                                  int(settings.FontSize()), int(settings.CharSet()));
      if (shown) settings.SetVersionOriginal(settings.VersionNew());
      services.Trace(" ==== PerformAutoInform-4 ====");
    }
  }
  services.Log(std::string("PerformAutoInform() - END ") + (shown ? "TRUE" : "FALSE"));
  return shown;
}
