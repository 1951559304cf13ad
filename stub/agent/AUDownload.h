// The update agent's downloads: the information file, the new setup and the
// inform file, fetched from a folder (a drive or a network share, read
// directly) or from a web location (the HTTP client), and put beside the
// agent's program file. A downloaded setup or inform file must carry the
// agent's own package token; one that does not is deleted, because the agent
// would otherwise run or show whatever an update location (or anyone who can
// write to it) put there.
//
// DownloadFileAU and PerformAutoInform (AUInform.h) act through the roles in
// TDownloadRoles, so the whole algorithm is tested natively over files and a
// network in memory. Test mode is the agent's (TTestMode, TestMode.h), the
// log lines go to LogLine, the trace lines to TraceOut.
//
// Runs on the GUI thread inside the agent's timer tick.
#pragma once

#include <cstdint>
#include <string>

#include "AgentSettings.h"
#include "Result.h"

namespace stub {

class TFileSystem;
class TGFileInfo;
class TNetwork;
class TSignatureCrypto;
class TTestMode;
class TUserInterface;

// The three files of the agent.
enum : int { kAUKindInfo = 1, kAUKindUpdate = 2, kAUKindInform = 3 };

// The largest information or inform file taken: both are short texts, and a
// server that keeps sending must not fill the memory of a 32-bit agent.
constexpr uint64_t kMaxInfoFileSize = 65536;
// The tolerance of the update decision's size test: a setup may differ from
// its announced size by up to this many bytes.
constexpr int64_t kUpdateSizeTolerance = 99;
// The most bytes a download of `kind` may bring: kMaxInfoFileSize for the
// information and the inform file, SizeOfUpdateFile (0 when negative) plus
// kUpdateSizeTolerance for the setup.
uint64_t AUDownloadLimit(int kind, const AgentSettings& settings);

// Key number of the status label text of `kind` in section AutoUpdate of
// the .original file (s31, s32, s33); 0 for an unknown kind.
int AUDownloadLabelKey(int kind);

// The file-name part of `fileName` (FileNamePart). Empty when that part
// cannot name a file in the agent's folder ("", "." or ".." or a NUL), so
// nothing is read or written outside that folder.
std::string AUFileName(const std::string& fileName);

// A drive path ("X:...") or a network path ("\\..."): a source whose
// failure means the file was not found rather than not downloaded.
bool IsDriveOrNetworkPath(const std::string& source);

// The notice for a failed download of a setup or inform file: s3 when the
// download was aborted, else source + "<P><P>" + s4 for a drive or network
// path, else source + "<P><P>" + s5.
std::string AUFailureNotice(const std::string& source, bool aborted, const std::string& s3,
                            const std::string& s4, const std::string& s5);

// What the downloads act through, and what they know of the running agent.
struct TDownloadRoles {
  TUserInterface& ui;     // status line, main window, progress, boxes, inform dialog
  TFileSystem& files;     // the agent's folder and the download folders
  TNetwork& network;      // web locations
  const TGFileInfo& own;  // the agent's own package: the token a file must carry
  std::string folder;     // the agent's folder, with its trailing backslash
  TTestMode& testMode;    // the agent's: in test mode its folder replaces every location
  int manualCheck;        // AUState::ManualCheck: 1 while a user's own check is served
  // Hashes and verifies for the publisher checks (Signature.h); null: every
  // publisher check fails, so an agent whose package carries a key takes
  // nothing.
  TSignatureCrypto* crypto = nullptr;
};

// Fetches `fileName`'s name part from `baseLocation` (the test mode's URL in
// test mode) into the agent's folder. Kind 1 (information file): succeeds
// when something other than an error page arrived; the file is written
// whatever arrived, so a stale information file never outlives a failed
// check.
// Kinds 2 and 3: the name and the location must pass the rules of
// AUSafeDownload.h (else "<name> --- Refused file name" or "<source> ---
// Refused location", one log and one trace line, nothing read or written).
// The file lands in a private temporary file (PrivateFiles.h) and replaces
// the file of its name only when it carries the agent's token; it succeeds
// then, and the name is added to the .original file's record of downloads. A
// file with another token is deleted from its private place (nothing
// already present is touched) and an error box says so; a failed download
// shows a notice when RequestConfirmationBeforeDownload holds. At most
// AUDownloadLimit bytes are taken. A failure carries the client's text or
// the error-page text, the words a caller shows the user. It has no words of
// its own (TResult::Explained) when there is nothing to tell in words: kind
// 1 when nothing arrived or the text begins with "3", kinds 2 and 3 when a
// file failed a check (its box has said why).
//
// When the agent's own package carries a publisher key, the publisher's
// checks come on top (see docs/updates-security.md):
//   - kind 1: the signature file <name>.sig, fetched from beside it, must
//     hold the publisher's signature of the bytes; an information file the
//     agent refused the files of before (RefusedInfo) is not taken again.
//     A refused one is written as an empty file (never unverified bytes),
//     and the download fails with "<name> --- <which check failed>";
//   - kinds 2 and 3: the size and SHA-256 must be those the (signed)
//     information file names; a refused file goes like one with a foreign
//     token, and the information file is marked so its release is not
//     offered again.
// Each refusal writes one log line ("ERROR: Refused <name>: ...") and one
// trace line.
TResult DownloadFileAU(const std::string& baseLocation, const std::string& fileName, int kind,
                       AgentSettings& settings, TDownloadRoles& roles);

}  // namespace stub
