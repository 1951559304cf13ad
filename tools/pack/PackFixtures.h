// Small fixtures for tests and benchmarks that build packages in memory:
// sources looked up by name instead of read from disk, a stand-in stub image
// with its PE header where the post-link step puts it, and repeatable noise.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "PackBuild.h"

namespace packfix {

// The sources LoadFromMap serves, by the manifest's source path.
inline std::map<std::string, std::string>& Sources() {
  static std::map<std::string, std::string> sources;
  return sources;
}

// A LoadSourceFn over Sources(); the date comes from the manifest.
inline bool LoadFromMap(const TManifestFile& f, const std::string& defaultDate, TSourceFile& out,
                        std::string& error) {
  auto it = Sources().find(f.Source);
  if (it == Sources().end()) {
    error = "no source " + f.Source;
    return false;
  }
  out.Content = it->second;
  out.DosDate = DosDateOfText(f.Date.empty() ? defaultDate : f.Date);
  return true;
}

// "MZ" at 0, "PE" at 256, bytes 64..255 free, recognisable filler elsewhere.
inline std::string Stub(size_t size = 2048) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = char(i * 31 + 7);
  s[0] = 'M';
  s[1] = 'Z';
  std::memset(&s[64], 0, 192);
  s[256] = 'P';
  s[257] = 'E';
  return s;
}

// Bytes that do not compress, the same for the same seed.
inline std::string Noise(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245 + 12345;
    s[i] = char(seed >> 16);
  }
  return s;
}

// A one-file package whose settings list carries `token` and names
// `infoFile` (and `updateURL`, `agentFile`): the setups and own packages of
// the agent's tests. Empty when the builder refuses.
inline std::string PackageWithToken(const std::string& token, const std::string& infoFile,
                                    const std::string& updateURL = std::string(),
                                    const std::string& agentFile = std::string()) {
  Sources()["a.txt"] = "payload";
  TManifest m;
  m.FileDate = "2026-12-16 10:00:00";
  m.PackageToken = token;
  m.InfoFile = infoFile;
  m.UpdateURL = updateURL;
  m.AgentFile = agentFile;
  m.Files.push_back({"a.txt", "a.txt", false, "", "", "test", false, ""});
  std::vector<TPart> parts;
  TBuildReport report;
  std::string error;
  if (!BuildPackage(m, Stub(), parts, report, error, LoadFromMap) || parts.empty())
    return std::string();
  return parts[0].Bytes;
}

}  // namespace packfix
