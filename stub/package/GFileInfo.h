// TGFileInfo: the package reader. Created for one file, it reads the trailer
// and the header texts once and answers questions about them; it holds no
// open file afterwards. Every other part of the stub asks its questions about
// a package here.
//
// The language of all localised texts is chosen once per process
// (ChosenLanguage), by the first LangText lookup on any reader; in practice on
// the stub's own package, so later lookups on other packages use its
// language. Tests reset it with ResetChosenLanguage.
#pragma once

#include <cstdint>
#include <string>

#include "PackFormat.h"

namespace stub {

class TFileSystem;

class TGFileInfo {
 public:
  // Create: reads `fileName`. A missing file or a wrong magic leaves the
  // header texts empty; the trailer fields keep what was read.
  explicit TGFileInfo(const std::string& fileName);
  // The same over bytes already in memory (tests, fuzzing, downloads).
  explicit TGFileInfo(const TByteSource& source);

  const TTrailer& Trailer() const { return trailer_; }
  bool Valid() const { return trailer_.Magic == kPackageMagic; }
  const std::string& LanguageBlock() const { return language_; }
  const std::string& SettingsList() const { return settings_; }
  const std::string& WebList() const { return web_; }

  // Trailer questions (not guarded by the magic).
  bool IsUpdateAgent() const { return trailer_.ThisIs_AutoUpdateProg != 0; }
  bool ShowTempDriveNote() const { return trailer_.Options & kOptShowTempDriveNote; }
  bool MultiPart() const { return trailer_.Options & kOptMultiPart; }
  bool SpanCd() const { return trailer_.Options & kOptSpanCd; }
  bool ShowActivityBar() const { return trailer_.Options & kOptShowActivityBar; }
  bool AgentLog() const { return trailer_.Options & kOptAgentLog; }
  bool WebInstall() const { return trailer_.WebInstall != 0; }
  bool ConfirmDownload() const { return trailer_.ConfirmDownload != 0; }
  bool CreateAgent() const { return trailer_.CreateAgent != 0; }

  // Bytes needed on a drive whose clusters are `clusterSize` bytes: the
  // element for the largest 256 * 2^i (i = 1..8) not above the cluster size,
  // the exact total when none is (a cluster size of 0: unknown).
  double SpaceNeededForCluster(uint32_t clusterSize) const;
#ifdef _WIN32
  // SpaceNeededForCluster of the cluster size of the drive of `path` (its
  // first three characters as the root).
  double SpaceNeeded(const std::string& path) const;
#endif

  // Settings list.
  std::string UpdateURL() const;
  std::string InfoFileName() const;
  std::string OriginalFileName() const;
  std::string AgentFileName() const;
  std::string PackageToken(bool decode) const;
  bool HiddenSetup() const;

  // Web list (present when HeaderCount >= 3).
  std::string WebURL() const;
  std::string WebFileName() const;
  bool AlwaysDownload() const;
  std::string WebToken(bool decode) const;
  std::string WebFileSize() const;
  bool SameWebToken(const TGFileInfo& other) const;

  // Kind 2: `path` is a setup file whose decoded PackageToken must equal
  // ours. Kind 3: it is an inform text whose token (ReadTokenHeader) must
  // equal our decoded PackageToken. Other kinds, and a missing inform text:
  // false. The file is read through `files`.
  bool TokenMatches(TFileSystem& files, const std::string& path, int kind) const;

  // Localised text of `key` in the chosen language entry; `def` when no entry
  // was chosen or the key is absent; empty when the key has an empty value.
  std::string LangText(const std::string& key, const std::string& def) const;
  int Charset() const;
  int FontSize() const;
  std::string FontName() const;

 private:
  void Read(const TByteSource& source);

  TTrailer trailer_;
  std::string language_, settings_, web_;
};

// The user's language name as the language table spells it; on Windows
// UserLanguageName by default. Tests inject their own; null restores the
// default (on other platforms: no language, so "English" is looked for).
typedef std::string (*UserLanguageFn)();
void SetUserLanguageSource(UserLanguageFn fn);
// Forgets the process-wide ChosenLanguage, so the next lookup chooses again.
void ResetChosenLanguage();
// The chosen entry: empty before the first lookup, "*" when none was found.
const std::string& ChosenLanguage();

// The entry of `block` for `userLanguage`, then for "English"; in each search
// the only entry when the block holds exactly one; "*" when nothing fits.
std::string ChooseLanguageEntry(const std::string& block, const std::string& userLanguage);

}  // namespace stub
