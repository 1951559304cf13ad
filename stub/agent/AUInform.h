// Auto-inform: when the information file asks for it (AutoInform 1), a
// positive update decision shows news of the release instead of installing
// it. The inform file is fetched like a setup (AUDownload.h), must carry the
// agent's own token, and its text goes into the inform dialog with a button
// that leads to the release's web page.
//
// Inform file: one text, unscrambled first when it carries the scrambling
// mark; items separated by "|": item 1 is the token, everything after the
// fourth "|" the text shown (ReadTokenHeader of PackFormat.h).
#pragma once

#include <cstdint>

#include "AUDownload.h"
#include "AgentRoles.h"
#include "AgentSettings.h"

namespace stub {

// The agent's status while the inform file is fetched.
constexpr int kAUStatusDownloading = 2;
// Notification posted around the download: detail 1 before, 2 after.
constexpr int kAUNotifyDownload = 41;

// Fetches and shows the inform file. True when something was shown (the
// dialog, or the web page opened directly for an empty text); then the
// release counts as installed (VersionOriginal = VersionNew) so it is not
// announced again. Nothing is fetched when DownloadURL_UPDATE or
// NameOfInformFile is empty. `status` (the agent's, AUTickState) becomes
// kAUStatusDownloading for the download, which `window` announces.
bool PerformAutoInform(AgentSettings& settings, TDownloadRoles& roles, TAgentWindow& window,
                       int32_t& status);

}  // namespace stub
