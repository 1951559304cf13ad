/*
 * Reads and checks the trust data of packages: hexadecimal digests, public keys and signatures;
 * the publisher key and part digest list from a package's settings list; and key values of a
 * signed information text read like a profile file. CheckSignedInformation verifies the signature
 * before parsing the text, so entries come only from verified data, then requires the version to
 * rise. CheckFileAgainstEntry compares a file with such an entry and hashes it only when the size
 * already matches. TPartDigestCheck reads the first part's digest list once at construction and
 * checks each later part by its number, pumping the interface while hashing.
 */
#include "Signature.h"

#include <cstring>

#include "GFileInfo.h"
#include "UserInterface.h"
#include "Numbers.h"
#include "Text.h"
#include "ZSub.h"

namespace stub {

namespace {

// -1 marks a non-digit, which ParseHexBytes rejects before converting anything.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlankOrLineEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Blanks and tabs at both ends (not other control characters: a value with
// a NUL or an escape in it is not a digest).
std::string TrimBlanks(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Locale-independent and limited to a..z, for case-insensitive section and key names.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// `what` "Update" reads NameOfUpdateFile, SizeOfUpdateFile and SHA256OfUpdateFile from `section`;
// each flag is set only when its value parses.
TSignedFileEntry ReadEntry(const std::string& text, const char* section, const char* what) {
  TSignedFileEntry e;
  const std::string suffix = std::string(what) + "File";
  std::string v;
  if (IniTextValue(text, section, "NameOf" + suffix, v)) e.Name = v;
  int64_t size = 0;
  // A negative or unparsable size leaves HasSize false, which CheckAgainstEntry reports as
  // NoDigest.
  if (IniTextValue(text, section, "SizeOf" + suffix, v) && ParseInt64(v, size) && size >= 0) {
    e.HasSize = true;
    e.Size = uint64_t(size);
  }
  if (IniTextValue(text, section, "SHA256Of" + suffix, v)) e.HasDigest = ParseDigest(v, e.Digest);
  return e;
}

TTrustResult Result(TTrustCheck check, const std::string& detail = std::string()) {
  TTrustResult r;
  r.Check = check;
  r.Detail = detail;
  return r;
}

}  // namespace

// ------------------------------------------------------------ text forms
std::string HexText(const uint8_t* bytes, size_t n) {
  return HexDump(std::string(reinterpret_cast<const char*>(bytes), n));
}

// The text must be exactly two digits per byte, and every digit is validated before `out` is
// written, so a failure leaves `out` untouched. For n = 2, "0aFF" gives 0x0A, 0xFF.
bool ParseHexBytes(const std::string& text, uint8_t* out, size_t n) {
  if (text.size() != 2 * n) return false;
  for (size_t i = 0; i < 2 * n; ++i)
    if (HexValue(text[i]) < 0) return false;
  for (size_t i = 0; i < n; ++i)
    out[i] = uint8_t(HexValue(text[2 * i]) << 4 | HexValue(text[2 * i + 1]));
  return true;
}

bool ParseDigest(const std::string& text, TDigest& out) {
  return ParseHexBytes(text, out.data(), out.size());
}

bool ParsePublicKey(const std::string& text, TPublicKey& out) {
  return ParseHexBytes(text, out.data(), out.size());
}

// Blanks and line ends are dropped at both ends so the CR LF that SignatureFileText appends reads
// back.
bool ParseSignatureText(const std::string& text, TSignatureValue& out) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlankOrLineEnd(text[b])) ++b;
  while (e > b && IsBlankOrLineEnd(text[e - 1])) --e;
  return ParseHexBytes(text.substr(b, e - b), out.data(), out.size());
}

std::string SignatureFileText(const TSignatureValue& signature) {
  return HexText(signature) + "\r\n";
}

// ------------------------------------------------------------ package items
std::string PublisherKeyText(const TGFileInfo& package) {
  // Only trimmed here; whether it is a key is decided by ParsePublicKey.
  return TrimBlanks(SUB::Item(package.SettingsList(), kPublisherKeyItem));
}

bool PartDigests(const TGFileInfo& package, std::vector<TDigest>& out) {
  return ParsePartDigests(SUB::Item(package.SettingsList(), kPartDigestsItem), out);
}

std::string PartDigestsText(const std::vector<TDigest>& digests) {
  std::string s;
  for (const TDigest& d : digests) s += (s.empty() ? "" : ",") + HexText(d);
  return s;
}

// Empty text is a valid empty list. Any bad item clears `out` and fails, so a trailing comma,
// whose empty last item is no digest, rejects the whole list.
bool ParsePartDigests(const std::string& text, std::vector<TDigest>& out) {
  out.clear();
  if (text.empty()) return true;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    TDigest d;
    // With no comma left, npos as the length takes the rest of the text.
    if (!ParseDigest(text.substr(start, comma == std::string::npos ? comma : comma - start), d)) {
      out.clear();
      return false;
    }
    out.push_back(d);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// ------------------------------------------------------------ the information file
bool IniTextValue(const std::string& text, const std::string& section, const std::string& key,
                  std::string& value) {
  // Positions only: the agent asks for one key after another, and each
  // question reads the whole text again, so no line is copied.
  const char* t = text.data();
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  auto trim = [&](size_t& b, size_t& e) {
    while (b < e && isBlank(t[b])) ++b;
    while (e > b && isBlank(t[e - 1])) --e;
  };
  auto same = [&](size_t b, size_t e, const std::string& name) {
    trim(b, e);
    if (e - b != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
      if (AsciiUpper(t[b + i]) != AsciiUpper(name[i])) return false;
    return true;
  };
  // The first `c` in [b, e), else e.
  auto find = [&](char c, size_t b, size_t e) {
    const void* at = std::memchr(t + b, c, e - b);
    return at ? size_t(static_cast<const char*>(at) - t) : e;
  };
  // A UTF-8 byte order mark at the start is skipped.
  size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  bool seenSection = false, inSection = false;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    size_t b = pos, e = end;
    pos = end + 1;
    // CR LF and LF line ends both work.
    if (e > b && t[e - 1] == '\r') --e;
    trim(b, e);
    // Blank lines and lines starting with ';' are comments.
    if (b == e || t[b] == ';') continue;
    const size_t close = find(']', b, e);
    // A header needs a ']' on its line; anything after it is ignored, and a '[' line without one
    // is read as a key line.
    if (t[b] == '[' && close < e) {
      // Only the first section of a name counts, as for the profile functions.
      if (inSection) return false;
      inSection = !seenSection && same(b + 1, close, section);
      seenSection = seenSection || inSection;
      continue;
    }
    if (!inSection) continue;
    const size_t eq = find('=', b, e);
    // Within the section the first line whose name matches, ignoring case and surrounding blanks,
    // wins.
    if (eq >= e || !same(b, eq, key)) continue;
    size_t vb = eq + 1, ve = e;
    trim(vb, ve);
    // One pair of matching quotes is removed so blanks inside them survive: the value ' " (x)?" '
    // becomes ' (x)?'.
    if (ve - vb >= 2 && (t[vb] == '"' || t[vb] == '\'') && t[ve - 1] == t[vb]) ++vb, --ve;
    value.assign(t + vb, ve - vb);
    return true;
  }
  return false;
}

TSignedInformation ParseSignedInformation(const std::string& text) {
  TSignedInformation info;
  std::string v;
  int64_t version = 0;
  // Only the low 32 bits are kept, as a signed value: 4294967295 gives -1.
  if (IniTextValue(text, "NewSetup", "VersionNew", v) && ParseInt64(v, version))
    info.VersionNew = int32_t(uint32_t(uint64_t(version)));
  info.Update = ReadEntry(text, "NewSetup", "Update");
  info.Inform = ReadEntry(text, "AutoInform", "Inform");
  return info;
}

// Same size and digest rules as the signed entries, from the web stub's own fields.
TSignedFileEntry WebSetupEntry(const TGFileInfo& webStub) {
  TSignedFileEntry e;
  e.Name = webStub.WebFileName();
  int64_t size = 0;
  if (ParseInt64(webStub.WebFileSize(), size) && size >= 0) {
    e.HasSize = true;
    e.Size = uint64_t(size);
  }
  e.HasDigest = ParseDigest(TrimBlanks(SUB::Item(webStub.WebList(), kWebSetupDigestItem)),
                            e.Digest);
  return e;
}

// ------------------------------------------------------------ the checks
const char* TrustCheckText(TTrustCheck check) {
  switch (check) {
    case TTrustCheck::Ok: return "OK";
    case TTrustCheck::BadPublisherKey: return "the publisher key in the package is damaged";
    case TTrustCheck::Unsigned: return "not signed: no signature file";
    case TTrustCheck::BadSignatureText: return "the signature file holds no signature";
    case TTrustCheck::BadSignature: return "the signature does not match the publisher key";
    case TTrustCheck::CheckFailed: return "the file could not be checked";
    case TTrustCheck::NotNewer: return "the signed release is not newer than the installed version";
    case TTrustCheck::NoDigest: return "the signed information gives no size and SHA-256 for the file";
    case TTrustCheck::SizeMismatch: return "the size differs from the signed information";
    case TTrustCheck::DigestMismatch: return "the SHA-256 differs from the signed information";
  }
  // Reached only for values outside the enumerators.
  return "unknown check";
}

std::string TTrustResult::Text() const {
  std::string s = TrustCheckText(Check);
  if (!Detail.empty()) s += ": " + Detail;
  return s;
}

// The key is parsed first, so a damaged key is reported even for an unsigned file; a null
// `signatureText` means there is no signature file. The SHA-256 of `data` is verified against the
// key, and a crypto failure (CheckFailed) is kept apart from a signature that does not fit
// (BadSignature).
TTrustResult CheckSignature(TSignatureCrypto& crypto, const std::string& publisherKeyText,
                            const std::string& data, const std::string* signatureText) {
  TPublicKey key;
  if (!ParsePublicKey(publisherKeyText, key)) return Result(TTrustCheck::BadPublisherKey);
  if (!signatureText) return Result(TTrustCheck::Unsigned);
  TSignatureValue signature;
  if (!ParseSignatureText(*signatureText, signature)) return Result(TTrustCheck::BadSignatureText);
  const TResultOf<TDigest> digest = crypto.Sha256(TMemorySource(data));
  if (!digest) return Result(TTrustCheck::CheckFailed, digest.Reason());
  const TResultOf<TSignatureFit> fit = crypto.VerifyP256(key, digest.Value(), signature);
  if (!fit) return Result(TTrustCheck::CheckFailed, fit.Reason());
  if (!fit.Value().Fits) return Result(TTrustCheck::BadSignature, fit.Value().Detail);
  return Result(TTrustCheck::Ok);
}

// Strictly greater: 5 against an installed 5 gives NotNewer with "VersionNew 5, installed 5".
TTrustResult CheckVersionGoesUp(int32_t versionNew, int32_t versionOriginal) {
  if (versionNew > versionOriginal) return Result(TTrustCheck::Ok);
  return Result(TTrustCheck::NotNewer, "VersionNew " + IntText(versionNew) +
                                           ", installed " + IntText(versionOriginal));
}

TTrustResult CheckAgainstEntry(const TSignedFileEntry& entry, uint64_t size,
                               const TDigest& digest) {
  // Order matters: an incomplete entry is reported before sizes are compared, and the digest is
  // compared only when the sizes match.
  if (!entry.HasSize || !entry.HasDigest) return Result(TTrustCheck::NoDigest, entry.Name);
  if (size != entry.Size)
    return Result(TTrustCheck::SizeMismatch, entry.Name + ": " + UIntText(size) + " bytes, " +
                                                 UIntText(entry.Size) + " signed");
  if (digest != entry.Digest) return Result(TTrustCheck::DigestMismatch, entry.Name);
  return Result(TTrustCheck::Ok);
}

TTrustResult CheckFileAgainstEntry(TSignatureCrypto& crypto, const TSignedFileEntry& entry,
                                   const TByteSource& file) {
  // The all-zero digest is never compared: hashing is skipped exactly when CheckAgainstEntry
  // decides by the missing fields or the size alone.
  TResultOf<TDigest> digest = TDigest{};
  if (entry.HasSize && entry.HasDigest && file.Size() == entry.Size) {
    digest = crypto.Sha256(file);
    if (!digest) return Result(TTrustCheck::CheckFailed, entry.Name + ": " + digest.Reason());
  }
  return CheckAgainstEntry(entry, file.Size(), digest.Value());
}

TTrustResult CheckSignedInformation(TSignatureCrypto& crypto, const std::string& publisherKeyText,
                                    const std::string& data, const std::string* signatureText,
                                    int32_t versionOriginal, TSignedInformation& info) {
  // Cleared first so that a failed signature never leaves fields from unverified text in `info`.
  info = TSignedInformation();
  TTrustResult r = CheckSignature(crypto, publisherKeyText, data, signatureText);
  if (!r.Ok()) return r;
  info = ParseSignedInformation(data);
  return CheckVersionGoesUp(info.VersionNew, versionOriginal);
}

// ------------------------------------------------------------ parts of a set
namespace {

// Lets the windows breathe between the pieces a hash reads: a part may be
// the size of a CD.
class TPumpingSource : public TByteSource {
 public:
  // Holds `inner` by reference, so it must not outlive it; in PartAccepted it lives only for the
  // Sha256 call.
  TPumpingSource(const TByteSource& inner, TUserInterface* ui) : inner_(inner), ui_(ui) {}
  uint64_t Size() const override { return inner_.Size(); }
  size_t ReadAt(uint64_t offset, void* buf, size_t n) const override {
    if (ui_) ui_->Pump();
    return inner_.ReadAt(offset, buf, n);
  }

 private:
  const TByteSource& inner_;
  TUserInterface* ui_;
};

}  // namespace

TPartDigestCheck::TPartDigestCheck(TSignatureCrypto& crypto, const TGFileInfo& firstPart,
                                   TUserInterface* ui)
    : crypto_(crypto), ui_(ui) {
  // An item of blanks only counts as no list; a non-blank item that fails to parse marks the check
  // damaged.
  listed_ = !TrimBlanks(SUB::Item(firstPart.SettingsList(), kPartDigestsItem)).empty();
  damaged_ = listed_ && !PartDigests(firstPart, digests_);
}

// Part 1 is the first part itself; part n is compared with digests_[n - 2]. With three digests,
// parts 2 to 4 are checked and part 5 fails with "lists 4 parts". Without a list every part is
// accepted.
TResult TPartDigestCheck::PartAccepted(int number, const TByteSource& part) {
  if (!listed_) return TResult::Ok();
  if (damaged_) return TResult::Fail("the first part's list of part digests is damaged");
  if (number < 2 || size_t(number - 2) >= digests_.size())
    return TResult::Fail("the first part lists " + UIntText(digests_.size() + 1) + " parts");
  const TResultOf<TDigest> digest = crypto_.Sha256(TPumpingSource(part, ui_));
  if (!digest) return TResult::Fail("the part could not be checked: " + digest.Reason());
  if (digest.Value() != digests_[size_t(number - 2)])
    return TResult::Fail("its SHA-256 differs from the first part's");
  return TResult::Ok();
}

}  // namespace stub
