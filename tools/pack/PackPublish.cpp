#include "PackPublish.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#endif

#include <cstdio>
#include <utility>

#include "ByteSource.h"
#include "GFileInfo.h"
#include "Manifest.h"
#include "PackFormat.h"

// The package format and the helpers pack shares with the stub.
using namespace stub;

namespace {

bool ParseInt32(const std::string& s, bool allowNegative, int32_t& out) {
  size_t i = 0;
  bool negative = false;
  if (allowNegative && !s.empty() && s[0] == '-') negative = true, i = 1;
  if (i >= s.size() || s.size() - i > 10) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = int32_t(v);
  return true;
}

// The agent's shut-down methods, by the short names a release manifest uses.
const struct {
  const char* key;
  const char* method;
} kShutDowns[] = {
    {"close", "Using WM_CLOSE"},
    {"quit", "Using WM_QUIT"},
    {"terminate", "Using Terminate Process"},
    {"ask", "Issue a Message Box"},
    {"none", "Don't Shut Down"},
};

struct ReleaseParser : TManifestVisitor {
  ReleaseParser(TRelease& release, std::string& e) : r(release), error(e) {}
  TRelease& r;
  std::string& error;
  std::string section;
  bool hasVersion = false;
  std::string firstWhere;

  bool Fail(const std::string& where, const std::string& what) {
    error = where + ": " + what;
    return false;
  }

  bool Section(const std::string& name, const std::string& where) override {
    section.clear();
    if (name.empty()) return true;
    if (name != "release" && name != "inform") return Fail(where, "unknown section [" + name + "]");
    section = name;
    if (name == "inform") r.Announce = true;
    return true;
  }

  // A value that becomes one line of the information file.
  bool LineText(const std::string& v, const std::string& where) {
    for (char c : v)
      if (c == '\0' || c == '\r' || c == '\n')
        return Fail(where, "the value may not hold a line end or NUL");
    return true;
  }

  bool Bool(const std::string& v, const std::string& where, bool& out) {
    if (v != "0" && v != "1") return Fail(where, "expected 0 or 1, not \"" + v + "\"");
    out = v == "1";
    return true;
  }

  // A file of the update location: one plain name, no folders.
  bool FileName(const std::string& v, const std::string& where, std::string& out) {
    std::string normalised, why;
    if (v.find_first_of("/\\") != std::string::npos)
      return Fail(where, "\"" + v + "\" is a path: give a file name");
    if (!CheckTargetName(v, normalised, why)) return Fail(where, "refused name \"" + v + "\": " + why);
    out = normalised;
    return true;
  }

  bool Entry(const std::string& key, const std::string& v, const std::string& dir,
             const std::string& where) override {
    if (section.empty()) return Fail(where, "\"" + key + "\" outside any section");
    if (!LineText(v, where)) return false;
    return section == "release" ? Release(key, v, dir, where) : Inform(key, v, dir, where);
  }

  bool Release(const std::string& key, const std::string& v, const std::string& dir,
               const std::string& where) {
    const struct {
      const char* key;
      bool* field;
    } flags[] = {{"confirm-download", &r.ConfirmDownload},
                 {"confirm-download-force", &r.ConfirmDownloadForce},
                 {"confirm-install", &r.ConfirmInstall},
                 {"confirm-install-force", &r.ConfirmInstallForce},
                 {"background-update", &r.BackgroundUpdate},
                 {"inform-finish", &r.InformFinish},
                 {"restart", &r.Restart},
                 {"remove-startup-shortcut", &r.RemoveStartUpShortcut},
                 {"remove-check-shortcut", &r.RemoveCheckShortcut}};
    for (const auto& f : flags)
      if (key == f.key) return Bool(v, where, *f.field);
    if (firstWhere.empty()) firstWhere = where;
    if (key == "setup") {
      r.Setup = JoinPath(dir, v);
    } else if (key == "setup-name") {
      return FileName(v, where, r.SetupName);
    } else if (key == "version") {
      if (!ParseInt32(v, false, r.Version) || r.Version <= 0)
        return Fail(where, "version is a whole number from 1 to 2147483647");
      hasVersion = true;
    } else if (key == "stamp") {
      if (!ParseInt32(v, true, r.Stamp)) return Fail(where, "stamp is a 32-bit whole number");
      r.HasStamp = true;
    } else if (key == "url") {
      r.Url = v;
    } else if (key == "valid-versions") {
      // The agent looks for ",<installed>," in ",<list>,": a blank would
      // make a version never match.
      for (char c : v)
        if (c != ',' && (c < '0' || c > '9'))
          return Fail(where, "valid-versions is release numbers separated by commas, no blanks");
      r.ValidVersions = v;
    } else if (key == "program-name") {
      r.ProgramName = v;
    } else if (key == "running-process") {
      r.RunningProcess = v;
    } else if (key == "shut-down") {
      for (const auto& s : kShutDowns)
        if (v == s.key) {
          r.ShutDownMethod = s.method;
          return true;
        }
      return Fail(where, "shut-down is close, quit, terminate, ask or none, not \"" + v + "\"");
    } else {
      return Fail(where, "unknown key \"" + key + "\" in [release]");
    }
    return true;
  }

  bool Inform(const std::string& key, const std::string& v, const std::string& dir,
              const std::string& where) {
    if (key == "text") {
      const std::string path = JoinPath(dir, v);
      if (!ReadWholeFile(path, r.InformText)) return Fail(where, "cannot read \"" + path + "\"");
      // The agent reads the inform file as one text: a NUL would end it.
      if (r.InformText.find('\0') != std::string::npos)
        return Fail(where, "\"" + path + "\" holds a NUL byte");
    } else if (key == "name") {
      return FileName(v, where, r.InformName);
    } else if (key == "web") {
      r.InformWeb = v;
    } else if (key == "width" || key == "height") {
      int32_t n = 0;
      if (!ParseInt32(v, false, n) || n < 100 || n > 4000)
        return Fail(where, key + " is 100 .. 4000 pixels");
      (key == "width" ? r.InformWidth : r.InformHeight) = n;
    } else {
      return Fail(where, "unknown key \"" + key + "\" in [inform]");
    }
    return true;
  }

  bool Finish(const std::string& path) {
    if (r.Setup.empty()) return Fail(path, "[release] needs setup (the release's setup file)");
    if (!hasVersion) return Fail(path, "[release] needs version");
    if (!r.HasStamp) r.Stamp = r.Version;
    if (r.ShutDownMethod != "Don't Shut Down" && r.RunningProcess.empty())
      return Fail(path, "shut-down needs running-process (the program to close)");
    if (r.ConfirmDownloadForce && !r.ConfirmDownload)
      return Fail(path, "confirm-download-force needs confirm-download = 1");
    if (r.ConfirmInstallForce && !r.ConfirmInstall)
      return Fail(path, "confirm-install-force needs confirm-install = 1");
    if (r.Announce && r.InformText.empty() && r.InformWeb.empty())
      return Fail(path, "[inform] needs text or web: an announcement shows something");
    return true;
  }
};

std::string FileNameOf(const std::string& path) {
  size_t p = path.find_last_of("/\\");
  return p == std::string::npos ? path : path.substr(p + 1);
}

// "setup-kolvar.exe" and 2 give "setup-kolvar-2.exe".
std::string VersionedName(const std::string& name, int32_t version) {
  size_t dot = name.rfind('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  return base + "-" + std::to_string(version) + ext;
}

std::string WithExtension(const std::string& name, const std::string& ext) {
  size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
}

bool SameNameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The token's scrambling filler comes from the token, so the same release
// gives the same bytes.
uint32_t SeedOf(const std::string& text) {
  uint32_t h = 2166136261u;
  for (char c : text) h = (h ^ uint8_t(c)) * 16777619u;
  return h;
}

const char* Flag(bool on) { return on ? "1" : "0"; }

bool MakeFolder(const std::string& folder) {
#ifdef _WIN32
  return _mkdir(folder.c_str()) == 0;
#else
  return mkdir(folder.c_str(), 0755) == 0;
#endif
}

}  // namespace

bool ParseRelease(const std::string& text, const std::string& path,
                  const std::map<std::string, std::string>& vars, TRelease& r,
                  std::string& error) {
  r = TRelease();
  error.clear();
  ReleaseParser p(r, error);
  return ReadManifestLines(text, path, vars, p, error) && p.Finish(path);
}

bool ReadRelease(const std::string& path, const std::map<std::string, std::string>& vars,
                 TRelease& r, std::string& error) {
  std::string text;
  if (!ReadWholeFile(path, text)) {
    error = path + ": cannot read the release manifest";
    return false;
  }
  return ParseRelease(text, path, vars, r, error);
}

bool MakePublication(const TRelease& r, const std::string& setupBytes, TSignatureCrypto& crypto,
                     const TPublicKey& signer, const TSignFn& sign, TPublication& out,
                     std::string& error) {
  // Built aside: a refused release leaves `out` empty.
  out = TPublication();
  TPublication pub;
  const std::string setup = r.Setup;
  TMemorySource source(setupBytes);
  TGFileInfo package(source);
  TTrailer t;
  if (!IsStubExecutable(source) || !package.Valid() || !ReadTrailer(source, t) ||
      PackageChecksum(source, t.TrailerLength) != t.Checksum) {
    error = setup + ": not a whole setup file (no package, or its checksum fails)";
    return false;
  }
  if (package.IsUpdateAgent() || package.WebInstall() || package.MultiPart() ||
      t.FilesCount == 0) {
    error = setup + ": the agent runs one whole setup file; this is " +
            (package.IsUpdateAgent() ? "an update agent"
             : package.WebInstall()  ? "a web-install stub"
             : package.MultiPart()   ? "the first part of a multi-part set"
                                     : "a package without files");
    return false;
  }
  const std::string infoName = package.InfoFileName();
  std::string why, normalised;
  if (infoName.find('.') == 0 || !CheckTargetName(infoName, normalised, why)) {
    error = setup + ": its package names no information file (settings info-file), so no agent "
                    "of it looks for releases";
    return false;
  }
  const std::string url = r.Url.empty() ? package.UpdateURL() : r.Url;
  if (url.size() < 3 || url.find("://") == url.size() - 3) {
    error = setup + ": no update location (settings update-url, or url in [release])";
    return false;
  }
  const std::string publisherKey = PublisherKeyText(package);
  if (!publisherKey.empty() && publisherKey != HexText(signer)) {
    error = setup + ": the setup carries another publisher key than the one signing; its agents "
                    "would refuse this release";
    return false;
  }
  if (publisherKey.empty())
    pub.Notes.push_back("the setup carries no publisher key: its agents cannot check the signature");

  const std::string setupName =
      r.SetupName.empty() ? VersionedName(FileNameOf(setup), r.Version) : r.SetupName;
  const std::string informName = r.InformName.empty() ? WithExtension(infoName, ".inform")
                                                       : r.InformName;
  const std::string sigName = infoName + kSignatureFileSuffix;
  std::vector<std::string> names = {setupName, infoName, sigName};
  if (r.Announce) names.push_back(informName);
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t j = i + 1; j < names.size(); ++j)
      if (SameNameNoCase(names[i], names[j])) {
        error = "two files of the release would be named \"" + names[i] + "\"";
        return false;
      }

  // The agent reads sizes as 32-bit numbers.
  if (setupBytes.size() > 0x7FFFFFFFu) {
    error = setup + ": larger than the 2 GiB the agent can announce";
    return false;
  }
  const TResultOf<TDigest> setupHash = crypto.Sha256(TMemorySource(setupBytes));
  if (!setupHash) {
    error = setupHash.Reason();
    return false;
  }
  const TDigest setupDigest = setupHash.Value();
  pub.Files.push_back({setupName, setupBytes});

  std::string inform;
  TDigest informDigest{};
  if (r.Announce) {
    // Item 1 carries the product token, as a setup's package does; the text
    // follows the fourth "|".
    const std::string token = package.PackageToken(true);
    inform = "|" + EncodeToken(token, SeedOf(token + r.InformText)) + "|||" + r.InformText;
    const TResultOf<TDigest> informHash = crypto.Sha256(TMemorySource(inform));
    if (!informHash) {
      error = informHash.Reason();
      return false;
    }
    informDigest = informHash.Value();
    pub.Files.push_back({informName, inform});
  }

  std::string info;
  auto put = [&info](const std::string& key, const std::string& value) {
    info += key + "=" + value + "\r\n";
  };
  info += "[NewSetup]\r\n";
  put("VersionNew", std::to_string(r.Version));
  put("Stamp", std::to_string(r.Stamp));
  put("ValidVersions", r.ValidVersions);
  put("ProgramName", r.ProgramName);
  put("DownloadURL_UPDATE", url);
  put("NameOfUpdateFile", setupName);
  put("SizeOfUpdateFile", std::to_string(setupBytes.size()));
  put("SHA256OfUpdateFile", HexText(setupDigest));
  put("RunningProcess", r.RunningProcess);
  put("ShutDownMethod", r.ShutDownMethod);
  put("RequestConfirmationBeforeDownload", Flag(r.ConfirmDownload));
  put("RequestConfirmationBeforeDownloadForce", Flag(r.ConfirmDownloadForce));
  put("RequestConfirmationBeforeInstall", Flag(r.ConfirmInstall));
  put("RequestConfirmationBeforeInstallForce", Flag(r.ConfirmInstallForce));
  put("BackgroundUpdate", Flag(r.BackgroundUpdate));
  put("InformFinish", Flag(r.InformFinish));
  put("RestartProcess", Flag(r.Restart));
  put("RemoveStartUpShortcut", Flag(r.RemoveStartUpShortcut));
  put("RemoveCheckForNewUpdateShortcut", Flag(r.RemoveCheckShortcut));
  info += "\r\n[General]\r\n";
  put("AutoInform", r.Announce ? "1" : "0");
  if (r.Announce) {
    info += "\r\n[AutoInform]\r\n";
    put("DownloadURL_INFORM", r.InformWeb);
    put("NameOfInformFile", informName);
    put("SizeOfInformFile", std::to_string(inform.size()));
    put("SHA256OfInformFile", HexText(informDigest));
    put("AutoInformW", std::to_string(r.InformWidth));
    put("AutoInformH", std::to_string(r.InformHeight));
  }
  TSignatureValue signature;
  if (!sign(info, signature, error)) return false;
  // Checked as an agent checks it, before anything is written.
  const std::string sigText = SignatureFileText(signature);
  TTrustResult check = CheckSignature(crypto, HexText(signer), info, &sigText);
  if (!check.Ok()) {
    error = "the signature made does not check: " + check.Text();
    return false;
  }
  pub.Files.push_back({sigName, sigText});
  pub.Files.push_back({infoName, info});
  pub.InfoName = infoName;
  out = std::move(pub);
  return true;
}

bool WritePublication(const std::string& folder, const TPublication& p, std::string& error) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 && !MakeFolder(folder)) {
    error = "cannot make the folder \"" + folder + "\"";
    return false;
  }
  for (const TPublishedFile& f : p.Files) {
    const std::string path = JoinPath(folder, f.Name);
    const std::string part = path + ".part";
    std::FILE* out = std::fopen(part.c_str(), "wb");
    bool ok = out && std::fwrite(f.Bytes.data(), 1, f.Bytes.size(), out) == f.Bytes.size();
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok || std::rename(part.c_str(), path.c_str()) != 0) {
      std::remove(part.c_str());
      error = "cannot write \"" + path + "\"";
      return false;
    }
  }
  return true;
}
