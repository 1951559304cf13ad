// The update decision: whether a check is due at this tick, the question the
// agent may put to the user before a check, and after a check whether the
// release on offer applies (GetOkToPerformAU).
//
// Everything here is a function of the agent's settings (AgentSettings), its
// in-memory state (AUState), the clock (NowSeconds, replaceable through
// SetNowSource), the agent's test mode (TTestMode, TestMode.h, refreshed as
// the rules say) and the roles it is handed: file
// sizes in a download folder (files), on the web server (network) and the
// user's answer (user interface). Nothing is cached; each call reads the
// settings files again. The agent log gets the reasons (LogLine).
#pragma once

#include <cstdint>
#include <string>

#include "AgentSettings.h"

namespace stub {

class TFileSystem;
class TNetwork;
class TTestMode;
class TUserInterface;

// The agent's scheduling state for the life of the agent (TAgentRuntime,
// AgentRuntime.h). The tick handler and the agent commands change it; the
// decision reads it.
struct AUState {
  // Cleared after the one check of a run whose ProbeSecondsInterval is 0;
  // never set again during the run.
  bool AutoCheck = true;
  // Set by the "perform update cycle" command: the next evaluation is due
  // whatever the times say. Cleared by every evaluation.
  bool ForcedCheck = false;
  // 0 none, 2 a user asked for a check, 1 that check is served in this tick.
  int32_t ManualCheck = 0;
};

// Results of ShotTimeStatus.
enum : int { kShotNone = 0, kShotDue = 1, kShotDueOnce = 2 };

// Result codes of GetOkToPerformAU: the number of tests passed.
enum : int {
  kAUInfoMissing = 0,
  kAUOriginalMissing = 1,
  kAUTooEarly = 2,
  kAUNotHigher = 3,
  kAUVersionMismatch = 4,
  kAUSizeError = 5,
  kAUOk = 6,
};
// "|Error downloading .INFO file|...|OK|": the reason of code i is item i.
extern const char kAUReasons[];
std::string AUReasonText(int code);

// Whether a check is due now: kShotNone, kShotDue, or kShotDueOnce when it is
// the one check of a run with ProbeSecondsInterval 0. Only with the automatic
// switch on or a forced check; the interval is 5 seconds in test mode; -1
// never checks by itself; a forced check is always due. Clears ForcedCheck.
int ShotTimeStatus(AUState& state, const AgentSettings& settings, TTestMode& testMode);

// The pre-check question: s22 + s23 + s24 (s23 only when `source` is a web
// or network location, not a drive path), the test-mode note in test mode,
// every "PROG_NAME" replaced by the .original file's ProgramName.
std::string PreCheckQuestionText(const AgentSettings& settings, const std::string& source,
                                 bool testMode);
// Asks the pre-check question (a yes/no box without the caption header); any
// answer but yes sets `status` to 0. `updateURL` is the package's information
// source (the test mode's URL replaces it in test mode, read afresh).
void AskBeforeCheck(int& status, const AgentSettings& settings, const std::string& updateURL,
                    TTestMode& testMode, TUserInterface& ui);

// ReAskSecondsInterval > 0 and now > ReAskSecondsLast + ReAskSecondsInterval.
bool ReAskDue(const AgentSettings& settings, int64_t now);
// An empty list allows every version; otherwise "," + version + "," must
// occur in "," + list + "," exactly.
bool ValidVersionsHold(const std::string& validVersions, int32_t versionOriginal);
// Whether the file on offer (the update, or the inform file when AutoInform
// is 1) has the announced size within 99 bytes: read from the download
// folder when the file is there, else asked of the web server (not in test
// mode). A mismatch logs the two sizes and the location. The location comes
// from the information file: outside test mode it is used only as
// DownloadSourceUse (AUSafeDownload.h) allows for the agent's own
// `ownUpdateURL`; a refused one is not opened and gives the size -1.
bool SizeTestHolds(const AgentSettings& settings, TTestMode& testMode, TFileSystem& files,
                   TNetwork& network, const std::string& ownUpdateURL);

// Runs the tests in order; `code` is how many passed and `reason` its text.
// Traces and logs the result. True when code is kAUOk.
bool GetOkToPerformAU(bool infoFetched, int& code, std::string& reason,
                      const AgentSettings& settings, const AUState& state, TTestMode& testMode,
                      TFileSystem& files, TNetwork& network, const std::string& ownUpdateURL);

}  // namespace stub
