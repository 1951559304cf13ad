// The agent's downloads over the roles they are handed.
#include "AUDownload.h"

#include "AUSafeDownload.h"
#include "ErrorPage.h"
#include "Files.h"
#include "GFileInfo.h"
#include "InetHTTP.h"
#include "PrivateFiles.h"
#include "Signature.h"
#include "TestMode.h"
#include "UserInterface.h"
#include "Numbers.h"
#include "PathsAndArgs.h"
#include "ZDebug.h"

namespace stub {

int AUDownloadLabelKey(int kind) {
  switch (kind) {
    case kAUKindInfo: return 31;
    case kAUKindUpdate: return 32;
    case kAUKindInform: return 33;
    default: return 0;
  }
}

std::string AUFileName(const std::string& fileName) {
  const std::string name = FileNamePart(fileName);
  // A NUL would end the name early at the system call and "." / ".." name
  // folders: none of them is a file of the agent's folder.
  if (name == "." || name == ".." || name.find('\0') != std::string::npos) return std::string();
  return name;
}

uint64_t AUDownloadLimit(int kind, const AgentSettings& settings) {
  if (kind != kAUKindUpdate) return kMaxInfoFileSize;
  const int64_t announced = settings.SizeOfUpdateFile();
  return uint64_t(announced > 0 ? announced : 0) + kUpdateSizeTolerance;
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
void ShowCopyProgress(TUserInterface& ui) {
  ui.ProgressReset(10, 1, 0);
  for (int i = 0; i < 10; ++i) {
    ui.Wait(300);
    ui.ProgressStep();
  }
  ui.ProgressReset(0, 1, 0);
}

}  // namespace

namespace {

// One "ERROR:" line of the agent's log.
void LogError(const std::string& text) { LogLine("ERROR: " + text); }

// Refuses a target name or a location before anything is read or written:
// one log line and one trace line say why; the failure carries `text`.
TResult Refuse(const std::string& what, const std::string& value, const std::string& why,
               const std::string& text) {
  LogLine("ERROR: Refused " + what + ": " + value + " (" + why + ")");
  TracePidLine(" DownloadFileAU: refused " + what + " " + value + " (" + why + ")");
  return TResult::Fail(text);
}

// The private file a setup or inform file lands in, or why none can be made
// in the agent's folder.
TResultOf<std::string> MakePrivateTarget(TFileSystem& files, const std::string& folder,
                                         const std::string& name) {
  std::string path;
  if (!CreatePrivateFile(files, folder, path))
    return TResult::Fail(name + " --- Error writing file");
  return path;
}

// One log line and one trace line for a file the publisher checks refused.
void LogRefusal(const std::string& name, const TTrustResult& trust) {
  LogLine("ERROR: Refused " + name + ": " + trust.Text());
  TracePidLine(" DownloadFileAU: refused " + name + ": " + trust.Text());
}

// One log line for a file the publisher checks took: an update's log shows
// what was verified, not only what was refused.
void LogVerified(const std::string& name, const char* what) {
  LogLine("Verified " + name + ": " + what);
}

// The SHA-256 of `bytes` as hex digits; "" when it cannot be made.
std::string DigestText(TSignatureCrypto* crypto, const std::string& bytes) {
  if (!crypto) return std::string();
  const TResultOf<TDigest> digest = crypto->Sha256(TMemorySource(bytes));
  return digest ? HexText(digest.Value()) : std::string();
}

// The signature file of an information file, from where the file came;
// false when there is none (an error page counts as none).
bool FetchSignatureFile(const std::string& source, bool fromFolder, TFileSystem& files,
                        TNetwork& network, std::string& text) {
  const std::string path = source + kSignatureFileSuffix;
  text.clear();
  if (fromFolder) {
    const int64_t size = files.FileSize(path);
    if (size < 0 || uint64_t(size) > kMaxSignatureFileSize) return false;
    text = files.ReadFile(path, 0, 0);
    return true;
  }
  return network.Download(path, std::string(), text, TProgress(), kMaxSignatureFileSize) &&
         !text.empty() && !IsErrorPage(files, std::string(), text);
}

// The publisher's checks of an information file: its signature, and that
// the agent did not refuse the files of these very bytes before.
TTrustResult CheckInformation(const std::string& keyText, const std::string& content,
                              const std::string& source, bool fromFolder,
                              const AgentSettings& settings, TDownloadRoles& roles) {
  if (!roles.crypto) return TTrustResult{TTrustCheck::CheckFailed, "no crypto library"};
  std::string signature;
  const bool signedFile =
      FetchSignatureFile(source, fromFolder, roles.files, roles.network, signature);
  TTrustResult trust =
      CheckSignature(*roles.crypto, keyText, content, signedFile ? &signature : nullptr);
  if (trust.Ok() && !settings.RefusedInfo().empty() &&
      DigestText(roles.crypto, content) == settings.RefusedInfo())
    trust = TTrustResult{TTrustCheck::CheckFailed,
                         "the files it names were refused before; waiting for a new one"};
  return trust;
}

// A fetched setup or inform file against the size and SHA-256 the
// information file (already verified at its download) names for it.
TTrustResult CheckAgainstInformation(int kind, const std::string& info, const std::string& target,
                                     TDownloadRoles& roles) {
  if (!roles.crypto) return TTrustResult{TTrustCheck::CheckFailed, "no crypto library"};
  const TSignedInformation signedInfo = ParseSignedInformation(info);
  const TSignedFileEntry& entry = kind == kAUKindUpdate ? signedInfo.Update : signedInfo.Inform;
  std::unique_ptr<TByteSource> file = roles.files.OpenRead(target);
  if (!file) return TTrustResult{TTrustCheck::CheckFailed, "the file cannot be read"};
  TTrustResult trust = CheckFileAgainstEntry(*roles.crypto, entry, *file);
  if (trust.Detail == entry.Name) trust.Detail.clear();  // the log line names the file already
  return trust;
}

}  // namespace

TResult DownloadFileAU(const std::string& baseLocation, const std::string& fileName, int kind,
                       AgentSettings& settings, TDownloadRoles& roles) {
  TUserInterface& ui = roles.ui;
  TFileSystem& files = roles.files;
  TResult status;  // of the transfer, until the checks below
  std::string content, target;
  const std::string name = AUFileName(fileName);
  const bool testMode = roles.testMode.Refresh(false);
  const std::string base = testMode ? roles.testMode.URL() : baseLocation;
  const std::string& folder = roles.folder;

  std::string source = base + "\\" + name;
  TracePidLine(" DownloadFileAU: " + source);
  LogLine(std::string("TestMode=") + (testMode ? "TRUE" : "FALSE"));
  if (name.empty() || kind < kAUKindInfo || kind > kAUKindInform) {
    // The name comes from a downloaded information file: one that cannot
    // name a file in the agent's folder is not fetched at all.
    status = TResult::Fail("Bad file name: " + fileName);
    LogError(status.Reason());
    return status;
  }
  // The information file comes from the agent's own package; the setup and
  // the inform file are named and located by the information file.
  TSourceUse use = TSourceUse::FolderThenWeb;
  if (kind != kAUKindInfo) {
    const TResult allowed = CheckDownloadTarget(
        name,
        AgentOwnFileNames(roles.own.AgentFileName(), settings.InfoFilePath(),
                          settings.OriginalFilePath()),
        files.FileExists(folder + name), settings.DownloadedFiles());
    if (!allowed)
      return Refuse("file name", name, allowed.Reason(), name + " --- Refused file name");
    if (!testMode) use = DownloadSourceUse(base, roles.own.UpdateURL());
    if (use == TSourceUse::Refused)
      return Refuse("location", base, "a folder the agent's own update location does not allow",
                    source + " --- Refused location");
    // Leftovers of runs that ended before they could clean up.
    RemovePrivateFiles(files, folder);
  }
  LogLine("Download START: " + source);

  const bool confirm = settings.RequestConfirmationBeforeDownload();
  const bool showWindow = kind == kAUKindUpdate && confirm && roles.manualCheck != 1;
  if (showWindow) ui.ShowMainWindow(true);
  ui.SetStatusText(settings.MessageText(AUDownloadLabelKey(kind)), settings.FontName(),
                   int(settings.CharSet()), int(settings.FontSize()));

  const uint64_t limit = AUDownloadLimit(kind, settings);
  bool fromFolder = false;
  if (use == TSourceUse::FolderThenWeb && files.FileExists(source)) {
    fromFolder = true;
    // Read whole into memory: a file beyond the limit is not read at all.
    status = CheckDownloadSize(uint64_t(Max64(0, files.FileSize(source))), limit, name);
    if (status) content = files.ReadFile(source, 0, 0);
    if (kind != kAUKindInfo && !content.empty()) {
      const TResultOf<std::string> made = MakePrivateTarget(files, folder, name);
      target = made.Value();
      status = made.Status();
      // A copy that could not be written must not pass the checks below.
      if (!target.empty() && !files.WriteFile(target, content, 0, false))
        status = TResult::Fail(name + " --- Error writing file");
      if (showWindow) ShowCopyProgress(ui);
    }
  } else if (!testMode && roles.network.InternetConnected()) {
    ui.Wait(500);
    source = base + "/" + name;
    target.clear();
    roles.network.SetAbort(false);
    if (kind != kAUKindInfo) {
      const TResultOf<std::string> made = MakePrivateTarget(files, folder, name);
      target = made.Value();
      status = made.Status();
    }
    if (status)
      status = roles.network.Download(source, target, content,
                                      ui.DownloadProgress(roles.manualCheck == 1), limit);
    ui.Wait(500);
    // The client reports a file download by its result and by the file: a
    // quiet failure to produce the file is still a failure.
    if (status && !target.empty() && files.FileSize(target) <= 0)
      status = TResult::Fail(name + " --- Error downloading file");
  }
  // Nothing arrived (no such file, no connection, test mode on a web
  // location, an empty source file): a setup or inform file that was never
  // fetched is a failed download, not a token fault.
  if (kind != kAUKindInfo && target.empty() && status)
    status = TResult::Fail(name + " --- File not available");

  if (showWindow) ui.ShowMainWindow(false);
  LogLine("Download END:   " + source);

  const std::string keyText = PublisherKeyText(roles.own);
  if (kind == kAUKindInfo) {
    if (status && !content.empty() && IsErrorPage(files, std::string(), content))
      status = TResult::Fail(ErrorPageText(source));
    bool taken = status && !content.empty();
    if (taken && !keyText.empty()) {
      const TTrustResult trust = CheckInformation(keyText, content, source, fromFolder, settings, roles);
      if (!trust.Ok()) {
        // Nothing unverified is kept for the decision, the setup run or the
        // installed program to read.
        LogRefusal(name, trust);
        status = TResult::Fail(name + " --- " + trust.Text());
        content.clear();
        taken = false;
      } else {
        LogVerified(name, "the signature matches the publisher key");
      }
    }
    files.WriteFile(folder + name, content, 0, false);
    if (taken) return TResult::Ok();
    // Nothing arrived, or a text beginning with "3": a failure without words.
    return TResult::Fail(!status && status.Reason()[0] != '3' ? status.Reason() : std::string());
  }

  if (status) {
    bool taken = true;
    // The checks look at the private file; the file of that name in the
    // agent's folder is replaced only once they all passed. A file they
    // refuse fails without words: its box says why.
    if (!roles.own.TokenMatches(files, target, kind)) {
      taken = false;
      std::string message =
          IsErrorPage(files, target, std::string()) ? ErrorPageText(source) : "Bad Secret Token!";
      LogError(message);
      ui.ErrorBox(kBoxWithHeader, message, settings.ErrorCaption(), int(settings.CharSet()),
                  settings.BtnText());
    } else if (!keyText.empty()) {
      const std::string info = files.ReadFile(settings.InfoFilePath(), 0, 0);
      const TTrustResult trust = CheckAgainstInformation(kind, info, target, roles);
      if (!trust.Ok()) {
        taken = false;
        LogRefusal(name, trust);
        // Not offered again until the publisher puts out another information
        // file: the same one would only fetch the same refused file.
        settings.SetRefusedInfo(DigestText(roles.crypto, info));
        ui.ErrorBox(kBoxWithHeader, name + ": " + trust.Text(), settings.ErrorCaption(),
                    int(settings.CharSet()), settings.BtnText());
      } else {
        LogVerified(name, "the size and SHA-256 match the signed information");
      }
    }
    if (!taken) {
      status = TResult::Fail(std::string());
    } else if (!files.MoveReplace(target, folder + name)) {
      status = TResult::Fail(name + " --- Error writing file");
      LogError(status.Reason());
    } else {
      target.clear();
      settings.SetDownloadedFiles(RecordDownload(settings.DownloadedFiles(), name));
    }
  } else {
    // Why nothing arrived: a size limit, a transfer failure, a missing file.
    LogError(status.Reason());
    if (source.size() > 2 && confirm) {
      std::string notice =
          AUFailureNotice(source, roles.network.AbortRequested(), settings.MessageText(3),
                          settings.MessageText(4), settings.MessageText(5));
      LogLine("ATTENTION: " + notice);
      ui.AttentionBox(kBoxWithHeader, notice, settings.AttentionCaption(),
                      int(settings.CharSet()), settings.BtnText());
    }
  }
  // A file that failed a check goes from its private place; nothing that
  // was there before is touched.
  if (!target.empty()) RemovePrivateFile(files, target);
  return status;
}

}  // namespace stub
