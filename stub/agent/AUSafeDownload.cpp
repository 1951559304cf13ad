// The rules of what an agent download may replace and where it may read.
#include "AUSafeDownload.h"

#include "PrivateFiles.h"
#include "PathsAndArgs.h"
#include "ReservedNames.h"
#include "Text.h"
#include "ZDebug.h"

namespace stub {

namespace {

// An empty a never matches, so an empty own name refuses nothing. Case is ignored by comparing
// upper-case copies.
bool SameName(const std::string& a, const std::string& b) {
  return !a.empty() && UpperText(a) == UpperText(b);
}

bool IsSlash(char c) { return c == '\\' || c == '/'; }

bool IsDrivePath(const std::string& location) {
  return location.size() >= 2 && location[1] == ':';
}

}  // namespace

// Each input is cut to its name part, so folders in the arguments do not matter. An empty agent or
// info name adds nothing from its group.
std::vector<std::string> AgentOwnFileNames(const std::string& agentFileName,
                                           const std::string& infoFileName,
                                           const std::string& originalFileName) {
  std::vector<std::string> names;
  const std::string agent = FileNamePart(agentFileName);
  const std::string info = FileNamePart(infoFileName);
  if (!agent.empty()) {
    names.push_back(agent);
    names.push_back("X_" + agent);
    names.push_back(FileNamePart(LogFilePathFor(agent)));
  }
  if (!info.empty()) {
    names.push_back(info);
    names.push_back(info + ".sig");
  }
  if (!FileNamePart(originalFileName).empty()) names.push_back(FileNamePart(originalFileName));
  return names;
}

// Own names are checked first, so an own file is refused even when it exists and the record lists
// it. A file that does not exist yet passes without any record.
TResult CheckDownloadTarget(const std::string& name, const std::vector<std::string>& ownNames,
                            bool exists, const std::string& downloaded) {
  for (const std::string& own : ownNames)
    if (SameName(own, name)) return TResult::Fail("a file of the agent itself");
  if (name.empty() || EndsInBlankOrDot(name))
    return TResult::Fail("not a name the system keeps as written");
  if (IsDeviceName(name)) return TResult::Fail("the name of a device");
  if (IsPrivateFileName(name)) return TResult::Fail("the name of a temporary download file");
  if (exists && !IsRecordedDownload(downloaded, name))
    return TResult::Fail("a file in the agent's folder that no download of the agent put there");
  return TResult::Ok();
}

bool IsRecordedDownload(const std::string& record, const std::string& name) {
  // A name holding "|" could match across two entries, so it is refused. Wrapping the name in bars
  // keeps "news" from matching "news.txt".
  if (name.empty() || name.find('|') != std::string::npos) return false;
  return PosCI("|" + name + "|", record) > 0;
}

// Rebuilds the record from its non-empty items, drops every entry equal to name (ignoring case),
// appends name last and keeps the newest kDownloadRecordSize. With 16 entries, a 17th name drops
// the oldest. An empty name, or one with "|", is not added, but the text is still rebuilt.
std::string RecordDownload(const std::string& record, const std::string& name) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start < record.size()) {
    size_t bar = record.find('|', start);
    if (bar == std::string::npos) bar = record.size();
    const std::string item = record.substr(start, bar - start);
    if (!item.empty() && !SameName(item, name)) names.push_back(item);
    start = bar + 1;
  }
  if (!name.empty() && name.find('|') == std::string::npos) names.push_back(name);
  if (names.size() > kDownloadRecordSize)
    names.erase(names.begin(), names.end() - kDownloadRecordSize);
  std::string text = "|";
  for (const std::string& n : names) text += n + "|";
  return text;
}

bool IsNetworkPath(const std::string& location) {
  return location.size() >= 2 && IsSlash(location[0]) && IsSlash(location[1]);
}

std::string NetworkShareOf(const std::string& location) {
  if (!IsNetworkPath(location)) return std::string();
  std::string path = UpperText(location);
  for (char& c : path)
    if (c == '/') c = '\\';
  // "\\SERVER\SHARE": the end of the share is the third backslash after the
  // leading pair (or the end of the text).
  const size_t server = path.find('\\', 2);
  // server == 2 means a third slash right after the leading pair, as in "\\\share", which names no
  // server.
  if (server == std::string::npos || server == 2) return std::string();
  const size_t share = path.find('\\', server + 1);
  const std::string result = path.substr(0, share);
  // A share must follow the server. "\\SRV\" gives a result of length 6, not more than server + 1
  // = 6, so "" is returned.
  return result.size() > server + 1 ? result : std::string();
}

TSourceUse DownloadSourceUse(const std::string& base, const std::string& ownUpdateURL) {
  const std::string own = Trim(ownUpdateURL);
  if (IsNetworkPath(base)) {
    const std::string share = NetworkShareOf(base);
    // Both shares are upper case with "\" separators, so "//srv/up" matches an own
    // "\\SRV\UP\info". An empty share never matches.
    return !share.empty() && share == NetworkShareOf(own) ? TSourceUse::FolderThenWeb
                                                          : TSourceUse::Refused;
  }
  const bool ownIsFolder = IsDrivePath(own) || IsNetworkPath(own);
  // Any base, a web address included, is tried as a folder first whenever the agent's own
  // UpdateURL is one.
  if (ownIsFolder) return TSourceUse::FolderThenWeb;
  return IsDrivePath(base) ? TSourceUse::Refused : TSourceUse::WebOnly;
}

}  // namespace stub
