// The update decision: whether a check is due at this tick, the question the
// agent may put to the user before a check, and after a check whether the
// release on offer applies (GetOkToPerformAU).
//
// Everything here is a function of the agent's settings (AgentSettings), its
// in-memory state (AUState), the clock (NowSeconds, replaceable through
// SetNowSource) and an AUServices object that stands for the outside world:
// test mode, file sizes on disk and on the web server, the user's answer and
// the agent log. Nothing is cached; each call reads the settings files again.
#pragma once

#include <cstdint>
#include <string>

#include "AgentSettings.h"

// The agent's scheduling state for the life of the process. The tick handler
// and the agent commands change it; the decision reads it.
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
// The process's state.
AUState& AgentState();

// The outside world of the decision. The agent's wiring supplies the real
// one (SystemAUServices on Windows); tests supply their own.
class AUServices {
 public:
  // Whether test mode is on; `forced` re-reads its registry values at once.
  virtual bool TestMode(bool forced) = 0;
  // The test folder that replaces every download location in test mode.
  virtual std::string TestModeURL() = 0;
  // Size of an existing regular file, -1 when there is none.
  virtual int64_t LocalFileSize(const std::string& path) = 0;
  virtual bool InternetConnected() = 0;
  // Size the web server announces for `url`, -1 when it cannot be asked.
  virtual int64_t HttpFileSize(const std::string& url) = 0;
  // A yes/no question without the caption header; true only for "yes".
  virtual bool AskYesNo(const std::string& text, const std::string& caption, int charset,
                        const std::string& buttons) = 0;
  // One line of the update-agent log.
  virtual void Log(const std::string& line) = 0;
  virtual uint32_t ProcessId() = 0;

 protected:
  ~AUServices() = default;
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
int ShotTimeStatus(AUState& state, const AgentSettings& settings, AUServices& services);

// The pre-check question: s22 + s23 + s24 (s23 only when `source` is a web
// or network location, not a drive path), the test-mode note in test mode,
// every "PROG_NAME" replaced by the .original file's ProgramName.
std::string PreCheckQuestionText(const AgentSettings& settings, const std::string& source,
                                 bool testMode);
// Asks the pre-check question; any answer but yes sets `status` to 0.
// `updateURL` is the package's information source (TestModeURL replaces it
// in test mode).
void AskBeforeCheck(int& status, const AgentSettings& settings, const std::string& updateURL,
                    AUServices& services);

// ReAskSecondsInterval > 0 and now > ReAskSecondsLast + ReAskSecondsInterval.
bool ReAskDue(const AgentSettings& settings, int64_t now);
// An empty list allows every version; otherwise "," + version + "," must
// occur in "," + list + "," exactly.
bool ValidVersionsHold(const std::string& validVersions, int32_t versionOriginal);
// Whether the file on offer (the update, or the inform file when AutoInform
// is 1) has the announced size within 99 bytes: read from the download
// folder when the file is there, else asked of the web server (not in test
// mode). A mismatch logs the two sizes and the location.
bool SizeTestHolds(const AgentSettings& settings, AUServices& services);

// Runs the tests in order; `code` is how many passed and `reason` its text.
// Traces and logs the result. True when code is kAUOk.
bool GetOkToPerformAU(bool infoFetched, int& code, std::string& reason,
                      const AgentSettings& settings, const AUState& state, AUServices& services);

#ifdef _WIN32
// The services of the running agent: local files through the file system,
// the question through the stub's message box, the log through LogLine, test
// mode through TestModeRefresh / TestModeURL and the web server through the
// HTTP client. The hooks below replace test mode and the web server (tests);
// nullptr puts the agent's own back.
AUServices& SystemAUServices();
typedef bool (*TestModeFn)(bool forced);
typedef std::string (*TestModeURLFn)();
typedef bool (*ConnectedFn)();
typedef int64_t (*HttpSizeFn)(const std::string& url);
void SetTestModeHooks(TestModeFn testMode, TestModeURLFn url);
void SetHttpHooks(ConnectedFn connected, HttpSizeFn size);
#endif
