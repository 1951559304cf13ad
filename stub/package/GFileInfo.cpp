#include "GFileInfo.h"

#include "Files.h"
#include "PathsAndArgs.h"
#include "Text.h"
#include "ZSub.h"

#ifdef _WIN32
#include "SLangId.h"
#endif

namespace stub {

namespace {

// The process's language choice, kept for the process on purpose: the first
// text lookup chooses the entry (in practice on the stub's own package), and
// every later lookup, on any package, uses it, so one run never mixes
// languages. `userLanguage` is where the user's language comes from (null:
// the system's); tests and the fuzzer set their own.
struct TLanguageChoice {
  std::string chosen;  // empty = not yet chosen
  UserLanguageFn userLanguage = nullptr;
};
TLanguageChoice g_language;

std::string CurrentUserLanguage() {
  if (g_language.userLanguage) return g_language.userLanguage();
#ifdef _WIN32
  return UserLanguageName();
#else
  return std::string();
#endif
}

// One header text: a 32-bit length and that many bytes. The length is not
// trusted: what lies beyond the end of the file is simply not there, so a
// damaged length gives a short text, never a huge allocation.
std::string ReadHeaderText(const TByteSource& f, uint64_t& pos) {
  uint8_t lb[4];
  if (f.ReadAt(pos, lb, 4) != 4) {
    pos = f.Size();
    return std::string();
  }
  int32_t len = int32_t(GetU32(lb));
  uint64_t n = len < 0 ? uint64_t(-int64_t(len)) : uint64_t(len);
  pos += 4;
  uint64_t avail = pos < f.Size() ? f.Size() - pos : 0;
  std::string text(size_t(n < avail ? n : avail), '\0');
  if (!text.empty()) text.resize(f.ReadAt(pos, &text[0], text.size()));
  pos += n;
  return text;
}

bool IsDecimal(const std::string& text, int64_t& value) { return ParseInt64(text, value); }

}  // namespace

// ------------------------------------------------------------------ language choice
void SetUserLanguageSource(UserLanguageFn fn) { g_language.userLanguage = fn; }
void ResetChosenLanguage() { g_language.chosen.clear(); }
const std::string& ChosenLanguage() { return g_language.chosen; }

std::string ChooseLanguageEntry(const std::string& block, const std::string& userLanguage) {
  const int count = SUB::Count(block);
  const std::string names[2] = {userLanguage, "English"};
  for (const std::string& name : names) {
    const std::string wanted = UpperText(Trim(name));
    // One pass over the entries: the block comes from the package, and
    // asking SUB::Item for every entry in turn takes time quadratic in its
    // length (a damaged header of a few MB of delimiters hangs the stub).
    size_t start = 1;
    for (int i = 0; i < count; ++i) {
      const size_t end = block.find(block[0], start);  // there: i < count
      const std::string entry = block.substr(start, end - start);
      start = end + 1;
      if (UpperText(Trim(SUB::Item(entry, 0))) == wanted) return entry;
    }
    if (count == 1) return SUB::Item(block, 0);
  }
  return "*";
}

// ------------------------------------------------------------------ reader
TGFileInfo::TGFileInfo(const std::string& fileName) {
  TFileSource f;
  if (f.Open(fileName)) Read(f);
}

TGFileInfo::TGFileInfo(const TByteSource& source) { Read(source); }

void TGFileInfo::Read(const TByteSource& f) {
  ReadTrailer(f, trailer_);
  if (trailer_.Magic != kPackageMagic) return;
  uint64_t pos = trailer_.FirstRecordOffset;
  language_ = ReadHeaderText(f, pos);
  settings_ = ReadHeaderText(f, pos);
  if (trailer_.HeaderCount >= 3) web_ = ReadHeaderText(f, pos);
}

double TGFileInfo::SpaceNeededForCluster(uint32_t clusterSize) const {
  for (int i = 8; i >= 1; --i)
    if ((uint32_t(256) << i) <= clusterSize) return double(trailer_.SpaceNeeded[i]);
  return double(trailer_.SpaceNeeded[0]);
}

std::string TGFileInfo::UpdateURL() const { return SUB::Item(settings_, 0); }
std::string TGFileInfo::InfoFileName() const { return FileNamePart(SUB::Item(settings_, 1)); }
std::string TGFileInfo::OriginalFileName() const {
  std::string name = InfoFileName();
  return name.substr(0, name.find('.')) + ".original";
}
std::string TGFileInfo::AgentFileName() const { return SUB::Item(settings_, 2); }
std::string TGFileInfo::PackageToken(bool decode) const {
  std::string t = SUB::Item(settings_, 3);
  return decode ? DecodeToken(t) : t;
}
bool TGFileInfo::HiddenSetup() const { return SUB::Item(settings_, 4) == "1"; }

std::string TGFileInfo::WebURL() const { return SUB::Item(web_, 0); }
std::string TGFileInfo::WebFileName() const { return SUB::Item(web_, 1); }
bool TGFileInfo::AlwaysDownload() const { return SUB::Item(web_, 2) == "1"; }
std::string TGFileInfo::WebToken(bool decode) const {
  std::string t = SUB::Item(web_, 3);
  return decode ? DecodeToken(t) : t;
}
std::string TGFileInfo::WebFileSize() const { return SUB::Item(web_, 4); }

bool TGFileInfo::SameWebToken(const TGFileInfo& other) const {
  return WebToken(true) == other.WebToken(true);
}

bool TGFileInfo::TokenMatches(TFileSystem& files, const std::string& path, int kind) const {
  if (kind == 2) {
    // A missing file reads like an empty one: a package without a token.
    std::unique_ptr<TByteSource> file = files.OpenRead(path);
    const TMemorySource none("", 0);
    const TGFileInfo other(file ? *file : static_cast<const TByteSource&>(none));
    return other.PackageToken(true) == PackageToken(true);
  }
  if (kind == 3) {
    if (!files.FileExists(path)) return false;
    return ReadTokenHeader(files.ReadFile(path, 0, 0), nullptr) == PackageToken(true);
  }
  return false;
}

std::string TGFileInfo::LangText(const std::string& key, const std::string& def) const {
  std::string& chosen = g_language.chosen;
  if (chosen.empty()) chosen = ChooseLanguageEntry(language_, CurrentUserLanguage());
  if (chosen == "*") return def;
  return SUB::Lookup(chosen, key, std::string(), def);
}

int TGFileInfo::Charset() const {
  int64_t v = 0;
  return IsDecimal(LangText("Charset", "0"), v) && v >= INT32_MIN && v <= INT32_MAX ? int(v) : 0;
}

int TGFileInfo::FontSize() const {
  int64_t v = 0;
  return IsDecimal(LangText("FontSize", "8"), v) && v >= INT32_MIN && v <= INT32_MAX ? int(v) : 8;
}

std::string TGFileInfo::FontName() const { return LangText("FontName", "Tahoma"); }

}  // namespace stub
