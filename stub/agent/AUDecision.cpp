/*
 * Decides, tick by tick, whether the update agent checks for a release and whether the release it
 * found applies. ShotTimeStatus compares the clock with the last probe plus its interval, and
 * AskBeforeCheck can then veto a due check through the user. GetOkToPerformAU runs its tests in a
 * fixed order, each reached only when all earlier ones passed, ending in a size comparison against
 * a download folder or the web server. Every value is read from the settings files at call time;
 * outcomes go to the agent log and trace.
 */
#include "AUDecision.h"

#include <limits>

#include "AUSafeDownload.h"
#include "Files.h"
#include "InetHTTP.h"
#include "TestMode.h"
#include "UserInterface.h"
#include "Clock.h"
#include "PathsAndArgs.h"
#include "Text.h"
#include "ZDebug.h"
#include "ZSub.h"

namespace stub {

// Item i is the text of result code i: item 0 belongs to kAUInfoMissing and item 6 is "OK".
// Reordering the items changes what AUReasonText reports.
const char kAUReasons[] =
    "|Error downloading .INFO file"
    "|Error reading .ORIGINAL file"
    "|Too early for retesting"
    "|New version is not higher then old version"
    "|\"Valid for version\" mismatch"
    "|Download file size error"
    "|OK|";

namespace {

const char kTestModeNote[] =
    "<P><P><T><B>PLEASE NOTE</B> - You are now running in <B>Test Mode</B>!";
const int64_t kTestModeInterval = 5;

// a + b in signed 64 bits, held at the limits: an interval typed into the
// .original file as a huge number means "not for a long time", never a wrap
// into the past.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  // With last probe = now and interval INT64_MAX, a plain sum would wrap negative and make the
  // check due at once; clamped to INT64_MAX, it is never due.
  if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
  if (b < 0 && a < std::numeric_limits<int64_t>::min() - b) return std::numeric_limits<int64_t>::min();
  return a + b;
}

}  // namespace

std::string AUReasonText(int code) { return SUB::Item(kAUReasons, code); }

int ShotTimeStatus(AUState& state, const AgentSettings& settings, TTestMode& testMode) {
  int result = kShotNone;
  if (state.AutoCheck || state.ForcedCheck) {
    const int64_t configured = settings.ProbeSecondsInterval();
    // The 5-second test interval replaces only the time comparison; the 0 and -1 rules below still
    // look at the configured value, so -1 stays off in test mode.
    const int64_t interval = testMode.Refresh(false) ? kTestModeInterval : configured;
    result = NowSeconds() >= SaturatingAdd(settings.ProbeSecondsLast(), interval) ? kShotDue
                                                                                : kShotNone;
    // The order matters: -1 overrides the once rule, and a forced check overrides both.
    if (configured == 0 && result == kShotDue) result = kShotDueOnce;
    if (configured == -1) result = kShotNone;
    if (state.ForcedCheck) result = kShotDue;
  }
  // This is cleared outside the if, so a forced request serves exactly one evaluation, even one
  // that found both switches off.
  state.ForcedCheck = false;
  return result;
}

std::string PreCheckQuestionText(const AgentSettings& settings, const std::string& source,
                                 bool testMode) {
  // A source shorter than two characters or with a colon second counts as a drive path, so "", "C"
  // and "C:\\Updates" skip s23, while shares and URLs get it.
  const bool drivePath = source.size() < 2 || source[1] == ':';
  std::string text = settings.MessageText(22);
  if (!drivePath) text += settings.MessageText(23);
  text += settings.MessageText(24);
  if (testMode) text += kTestModeNote;
  return ReplaceAll(text, "PROG_NAME", settings.ProgramName());
}

void AskBeforeCheck(int& status, const AgentSettings& settings, const std::string& updateURL,
                    TTestMode& testMode, TUserInterface& ui) {
  const std::string source = testMode.Refresh(true) ? testMode.URL() : updateURL;
  const std::string text = PreCheckQuestionText(settings, source, testMode.Refresh(true));
  if (!ui.ConfirmYesNo(kBoxPlain, text, settings.ConfirmCaption(), (int)settings.CharSet(),
                       settings.BtnText()))
    status = kShotNone;
}

bool ReAskDue(const AgentSettings& settings, int64_t now) {
  const int64_t interval = settings.ReAskSecondsInterval();
  // The comparison is strict: at exactly last + interval a re-ask is not yet due. An interval of 0
  // or below never re-asks.
  return interval > 0 && now > SaturatingAdd(settings.ReAskSecondsLast(), interval);
}

bool ValidVersionsHold(const std::string& validVersions, int32_t versionOriginal) {
  if (validVersions.empty()) return true;
  // Wrapping both sides in commas keeps "10" from matching inside "110" or "100": ",10," must
  // occur whole.
  return ("," + validVersions + ",").find("," + IntText(versionOriginal) + ",") !=
         std::string::npos;
}

bool SizeTestHolds(const AgentSettings& settings, TTestMode& testMode, TFileSystem& files,
                   TNetwork& network, const std::string& ownUpdateURL) {
  int32_t expected = settings.SizeOfUpdateFile();
  std::string name = settings.NameOfUpdateFile();
  if (settings.AutoInform() == 1) {
    name = settings.NameOfInformFile();
    expected = settings.SizeOfInformFile();
  }
  name = FileNamePart(name);
  const bool inTestMode = testMode.Refresh(false);
  const std::string base = inTestMode ? testMode.URL() : settings.DownloadURL_UPDATE();

  // Test mode always reads its folder first and never reaches the server branch below, because
  // that branch requires !inTestMode.
  const TSourceUse use =
      inTestMode ? TSourceUse::FolderThenWeb : DownloadSourceUse(base, ownUpdateURL);
  std::string location = base + "\\" + name;
  // Only a folder-first source has its local size read; otherwise actual starts at -1.
  int64_t actual = use == TSourceUse::FolderThenWeb ? files.FileSize(location) : -1;
  if (use == TSourceUse::Refused) {
    LogLine("  Refused location: " + base);
  } else if (actual >= 0) {
    // A local size is cut to its low 32 bits so it compares like the 32-bit announced sizes.
    actual = (int32_t)(uint32_t)(actual & 0xFFFFFFFF);  // the low 32 bits, as the sizes are kept
  } else if (!inTestMode && network.InternetConnected()) {
    location = base + "/" + name;
    actual = network.HttpFileSize(location);
  } else {
    actual = -1;
  }
  // Both sides are 32-bit values; the difference is taken in 64 bits so that
  // sizes far apart cannot wrap into a match.
  const int64_t diff = actual - (int64_t)expected;
  // The window is ±99 bytes. Offline with an announced size of 98 gives diff = -1 - 98 = -99,
  // which still holds.
  const bool holds = use != TSourceUse::Refused && diff > -100 && diff < 100;
  if (!holds) {
    LogLine("  InfoSize=" + IntText(expected));
    LogLine("  HttpSize=" + IntText(actual));
    LogLine("  URL=" + location);
  }
  return holds;
}

bool GetOkToPerformAU(bool infoFetched, int& code, std::string& reason,
                      const AgentSettings& settings, const AUState& state, TTestMode& testMode,
                      TFileSystem& files, TNetwork& network, const std::string& ownUpdateURL) {
  // The code climbs one step per passed test; each step requires the code to equal the previous
  // level, so the first failure freezes it and later tests, including the server query, are
  // skipped.
  code = kAUInfoMissing;
  if (infoFetched) code = kAUOriginalMissing;
  if (code == kAUOriginalMissing && settings.VersionOriginal() > 0) code = kAUTooEarly;
  // The too-early test passes on a changed stamp, a due re-ask, or ManualCheck 1 (served in this
  // tick); ManualCheck 2 alone does not pass it.
  if (code == kAUTooEarly && (settings.NewStamp() != settings.Stamp() ||
                              ReAskDue(settings, NowSeconds()) || state.ManualCheck == 1))
    code = kAUNotHigher;
  if (code == kAUNotHigher && settings.VersionNew() > settings.VersionOriginal())
    code = kAUVersionMismatch;
  if (code == kAUVersionMismatch &&
      ValidVersionsHold(settings.ValidVersions(), settings.VersionOriginal()))
    code = kAUSizeError;
  if (code == kAUSizeError && SizeTestHolds(settings, testMode, files, network, ownUpdateURL))
    code = kAUOk;

  reason = AUReasonText(code);
  TracePidLine(" GetOkToPerformAU=" + IntText(code));
  LogLine("GetOkToPerformAU = " + IntText(code) + " - " + reason);
  return code == kAUOk;
}

}  // namespace stub
