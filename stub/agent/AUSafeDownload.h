// What an agent download may replace and where it may read from.
//
// The name and the location of a setup or inform file come from the
// information file, which anyone on the network path or on the update server
// can write (and which nothing authenticates when the agent's package carries
// no publisher key). Two hazards follow, whatever the later checks say:
//   - a name that is one of the agent's own files, or a file of the installed
//     program beside the agent, would let a download replace the program,
//     its settings or the agent itself;
//   - a folder location on a network share would make the agent open a
//     server of the file's choosing, and Windows hands such a server the
//     user's network credentials.
// The rules here are pure; DownloadFileAU applies them before anything is
// read or written.
#pragma once

#include <string>
#include <vector>

#include "Result.h"

namespace stub {

// The names of the agent's own files in its folder: the plain agent, its
// transient copy, the .original file, the information file and its signature
// file, the agent log.
std::vector<std::string> AgentOwnFileNames(const std::string& agentFileName,
                                           const std::string& infoFileName,
                                           const std::string& originalFileName);

// Whether `name` (a bare file name) may be the target of a setup or inform
// download; a refusal says why. Refused: one of `ownNames` (ignoring case), a
// name the system would read as another (trailing dots or blanks) or as a
// device (IsReservedName, ReservedNames.h), the form of a
// private temporary file, and a file that is already in the agent's folder
// (`exists`) unless an earlier download of the agent put it there (it is in
// `downloaded`, the record below).
TResult CheckDownloadTarget(const std::string& name, const std::vector<std::string>& ownNames,
                            bool exists, const std::string& downloaded);

// The record of the files the agent's downloads put into its folder: the
// names between "|" signs ("|news.txt|setup-5.exe|"), the newest last, at
// most kDownloadRecordSize of them.
constexpr size_t kDownloadRecordSize = 16;
bool IsRecordedDownload(const std::string& record, const std::string& name);
std::string RecordDownload(const std::string& record, const std::string& name);

// How a download may use `base`, a location named by a downloaded file,
// when the agent's own package names `ownUpdateURL`.
enum class TSourceUse {
  FolderThenWeb,  // a file base\name is read when it exists, else the web
  WebOnly,        // base is no folder: only the HTTP client is asked
  Refused,        // neither: the location is not opened at all
};
// A drive path ("X:..."), a network path (two slashes of either kind at the
// start) or a location without a scheme is read as a folder only when the
// agent's own UpdateURL is a drive or network path itself; a network path
// only when it lies on the same server and share as that UpdateURL. A drive
// or network path that may not be read is refused; anything else goes to the
// web only.
TSourceUse DownloadSourceUse(const std::string& base, const std::string& ownUpdateURL);
// Two slashes or backslashes at the start: a server's share (or a device).
bool IsNetworkPath(const std::string& location);
// "\\SERVER\SHARE" of a network path, upper case, "/" read as "\"; "" for
// anything else.
std::string NetworkShareOf(const std::string& location);

}  // namespace stub
