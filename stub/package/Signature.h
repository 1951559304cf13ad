// Publisher signatures: what the publisher signs, where the digests travel,
// and the checks a fetched file has to pass before anything runs it.
//
// What is signed: an information file, byte for byte as the server holds it.
// Its detached signature file lies beside it under the same name followed by
// ".sig" and holds the ECDSA P-256 signature over the SHA-256 of those bytes:
// r and s, 32 bytes each, big-endian, written as 128 hexadecimal digits
// (blanks and line ends around them are allowed). The information file names
// every file it points to with its size and SHA-256 ([NewSetup]
// SizeOfUpdateFile and SHA256OfUpdateFile, [AutoInform] SizeOfInformFile and
// SHA256OfInformFile), so a fetched setup or inform file is taken only when
// both match what the publisher signed.
//
// What the package carries (items that older readers never look at):
//   settings list item 5  the publisher's public key: the P-256 point's X and
//                         Y, 32 bytes each, big-endian, as 128 hex digits;
//   settings list item 6  in the first part of a multi-part set: the SHA-256
//                         of every later part (part 2 first), comma-separated;
//   web list item 5       in a web-install stub: the SHA-256 of the setup it
//                         fetches, whose exact size is web list item 4.
//
// This half is portable: text forms, the information file's entries and the
// decisions, each returning which check failed. Hashing and the signature
// check come from a TSignatureCrypto: the system's CNG in the stub
// (Signature_win.cpp), OpenSSL in the package builder and the native tests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PackFormat.h"
#include "UnPack.h"
#include "Result.h"

namespace stub {

class TGFileInfo;
class TUserInterface;

constexpr size_t kDigestSize = 32;
constexpr size_t kPublicKeySize = 64;  // X then Y
constexpr size_t kSignatureSize = 64;  // r then s
typedef std::array<uint8_t, kDigestSize> TDigest;
typedef std::array<uint8_t, kPublicKeySize> TPublicKey;
typedef std::array<uint8_t, kSignatureSize> TSignatureValue;

// Where the items live in the header lists.
constexpr int kPublisherKeyItem = 5;  // settings list
constexpr int kPartDigestsItem = 6;   // settings list
constexpr int kWebSetupDigestItem = 5;  // web list
// The signature file of an information file is its name + this.
constexpr char kSignatureFileSuffix[] = ".sig";
// A signature file is 128 digits and a line end; anything much longer is not
// one (and must not be read into memory whole).
constexpr size_t kMaxSignatureFileSize = 1024;

// ------------------------------------------------------------ text forms
// Upper-case hexadecimal digits of `n` bytes (HexDump).
std::string HexText(const uint8_t* bytes, size_t n);
template <size_t N>
std::string HexText(const std::array<uint8_t, N>& a) {
  return HexText(a.data(), N);
}
// Exactly 2n hexadecimal digits of either case, nothing else; `out` is
// written only on success.
bool ParseHexBytes(const std::string& text, uint8_t* out, size_t n);
bool ParseDigest(const std::string& text, TDigest& out);
bool ParsePublicKey(const std::string& text, TPublicKey& out);
// The text of a signature file: 128 digits, blanks, tabs, CR and LF around.
bool ParseSignatureText(const std::string& text, TSignatureValue& out);
// What `pack sign` writes: the digits and CR LF.
std::string SignatureFileText(const TSignatureValue& signature);

// ------------------------------------------------------------ package items
// Settings list item 5, trimmed; empty when the package names no publisher.
std::string PublisherKeyText(const TGFileInfo& package);
// Settings list item 6: the digests of the later parts, in order. False when
// the item is there but is not a comma-separated list of digests; an absent
// item gives an empty list.
bool PartDigests(const TGFileInfo& package, std::vector<TDigest>& out);
std::string PartDigestsText(const std::vector<TDigest>& digests);
bool ParsePartDigests(const std::string& text, std::vector<TDigest>& out);

// ------------------------------------------------------------ the information file
// A file the information file points to.
struct TSignedFileEntry {
  std::string Name;         // NameOf...File
  bool HasSize = false;     // SizeOf...File is a number of 0 or more
  uint64_t Size = 0;
  bool HasDigest = false;   // SHA256Of...File is 64 hex digits
  TDigest Digest{};
};

struct TSignedInformation {
  int32_t VersionNew = 0;   // [NewSetup] VersionNew, low 32 bits as the agent reads it
  TSignedFileEntry Update;  // [NewSetup] ...UpdateFile
  TSignedFileEntry Inform;  // [AutoInform] ...InformFile
};

// The value of `key` in `section` of an INI text, read as the private-profile
// functions read a file: names compared ignoring ASCII case and blanks around
// them, the first section of that name and its first such key, blanks
// around the value and one pair of enclosing quotes removed, a UTF-8 byte
// order mark at the start skipped. False when the key is absent.
bool IniTextValue(const std::string& text, const std::string& section, const std::string& key,
                  std::string& value);
TSignedInformation ParseSignedInformation(const std::string& text);

// The entry a web-install stub checks its fetched setup against: web list
// items 1 (name), 4 (exact size) and 5 (SHA-256).
TSignedFileEntry WebSetupEntry(const TGFileInfo& webStub);

// ------------------------------------------------------------ crypto
// A crypto library's answer on a signature it could judge.
struct TSignatureFit {
  bool Fits = false;
  // What the library said of a signature that does not fit, when it said
  // more than "no" (one it would not even take: r or s out of range); "".
  std::string Detail;
};

// The two operations the checks need from a crypto library.
class TSignatureCrypto {
 public:
  // SHA-256 of all bytes of `data`, read in pieces. A failure says why when
  // the library fails or the source cannot be read to its end.
  virtual TResultOf<TDigest> Sha256(const TByteSource& data) = 0;
  // Whether `signature` is the ECDSA P-256 signature of `digest` under
  // `key`. A failure (with the reason) when the library could not tell.
  virtual TResultOf<TSignatureFit> VerifyP256(const TPublicKey& key, const TDigest& digest,
                                              const TSignatureValue& signature) = 0;

 protected:
  ~TSignatureCrypto() = default;
};

// ------------------------------------------------------------ the checks
enum class TTrustCheck {
  Ok,
  BadPublisherKey,     // the package's key item is not a key
  Unsigned,            // no signature file
  BadSignatureText,    // the signature file holds no signature
  BadSignature,        // the signature does not fit these bytes under this key
  CheckFailed,         // the crypto library or the file failed; nothing is known
  NotNewer,            // the signed release is not above the installed version
  NoDigest,            // the signed information gives no size or SHA-256 for the file
  SizeMismatch,
  DigestMismatch,
};

// One line of text for the log and the trace.
const char* TrustCheckText(TTrustCheck check);

struct TTrustResult {
  TTrustCheck Check = TTrustCheck::Ok;
  std::string Detail;  // what the library said, which file, ...
  bool Ok() const { return Check == TTrustCheck::Ok; }
  // TrustCheckText, then ": " and the detail when there is one.
  std::string Text() const;
};

// The signature of `data` (an information file) under the publisher key
// text of the package. `signatureText` is null when there is no signature
// file.
TTrustResult CheckSignature(TSignatureCrypto& crypto, const std::string& publisherKeyText,
                            const std::string& data, const std::string* signatureText);
// Versions only go up: `versionNew` must be above `versionOriginal`.
TTrustResult CheckVersionGoesUp(int32_t versionNew, int32_t versionOriginal);
// A file's size and digest against the entry that names it.
TTrustResult CheckAgainstEntry(const TSignedFileEntry& entry, uint64_t size,
                               const TDigest& digest);
// The same for the bytes of `file`: the size first, so a file of the wrong
// size is not hashed at all.
TTrustResult CheckFileAgainstEntry(TSignatureCrypto& crypto, const TSignedFileEntry& entry,
                                   const TByteSource& file);

// An information file as the agent meets it: the signature, then the
// version. `info` is filled from the text once the signature holds.
TTrustResult CheckSignedInformation(TSignatureCrypto& crypto, const std::string& publisherKeyText,
                                    const std::string& data, const std::string* signatureText,
                                    int32_t versionOriginal, TSignedInformation& info);

// The later parts of a multi-part set against the digests its first part
// carries (settings list item 6). A first part without the item (a set made
// before digests existed) leaves the parts to their checksums; one with the
// item accepts a part only when its SHA-256 is the one listed for its
// number, and no part beyond the list. Hashing lets `ui` (when given) keep
// the windows alive between pieces.
class TPartDigestCheck : public TPartCheck {
 public:
  TPartDigestCheck(TSignatureCrypto& crypto, const TGFileInfo& firstPart,
                   TUserInterface* ui = nullptr);
  TResult PartAccepted(int number, const TByteSource& part) override;

 private:
  TSignatureCrypto& crypto_;
  TUserInterface* ui_;
  bool listed_ = false;   // the first part carries the item
  bool damaged_ = false;  // ... but it is not a list of digests
  std::vector<TDigest> digests_;
};

#ifdef _WIN32
// The system's CNG: bcrypt.dll loaded by its full system path for each use
// (it is not a KnownDLL, so a copy planted beside a downloaded setup would
// otherwise be taken), ECDSA P-256 and SHA-256. Stateless.
TSignatureCrypto& SystemSignatureCrypto();
#endif

}  // namespace stub
