#include "SignatureCases.h"

#include "PackSigning.h"

namespace stub {

namespace {

void FlipByte(std::string& s, size_t at) {
  if (at < s.size()) s[at] = char(s[at] ^ 0x01);
}

// Replaces the first `from` with `to`; leaves the text alone when absent (the
// case then fails loudly as Ok instead of passing by accident).
void Replace(std::string& s, const std::string& from, const std::string& to) {
  size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
}

}  // namespace

const TSignatureCase kSignatureCases[] = {
    {"good", [](TSignatureFixture&) {}, TTrustCheck::Ok},
    // Pinning the version so that no real release arrives again.
    {"tampered content",
     [](TSignatureFixture& f) { Replace(f.Info, "VersionNew=2", "VersionNew=2147483647"); },
     TTrustCheck::BadSignature},
    // One digit of r changed (to another digit, so the text still reads).
    {"tampered signature",
     [](TSignatureFixture& f) {
       if (f.Signature.size() > 20) f.Signature[20] = f.Signature[20] == '0' ? '1' : '0';
     },
     TTrustCheck::BadSignature},
    {"wrong key", [](TSignatureFixture& f) { f.PublisherKey = f.OtherKey; },
     TTrustCheck::BadSignature},
    {"unsigned",
     [](TSignatureFixture& f) {
       f.HasSignature = false;
       f.Signature.clear();
     },
     TTrustCheck::Unsigned},
    // A server's error page in place of the signature file.
    {"signature file is a web page",
     [](TSignatureFixture& f) { f.Signature = "<html><title>404 Not Found</title></html>"; },
     TTrustCheck::BadSignatureText},
    {"damaged publisher key in the package",
     [](TSignatureFixture& f) { f.PublisherKey.resize(f.PublisherKey.size() - 2); },
     TTrustCheck::BadPublisherKey},
    // Same size, one byte different: only the digest can tell.
    {"hash mismatch", [](TSignatureFixture& f) { FlipByte(f.Setup, f.Setup.size() / 2); },
     TTrustCheck::DigestMismatch},
    {"size mismatch", [](TSignatureFixture& f) { f.Setup += "x"; }, TTrustCheck::SizeMismatch},
    // The signed release is the installed one: a replay does nothing.
    {"version not newer", [](TSignatureFixture& f) { f.Installed = 2; }, TTrustCheck::NotNewer},
    {"older release replayed", [](TSignatureFixture& f) { f.Installed = 7; },
     TTrustCheck::NotNewer},
};
const size_t kSignatureCaseCount = sizeof kSignatureCases / sizeof kSignatureCases[0];

TTrustResult RunSignatureCase(TSignatureCrypto& crypto, const TSignatureFixture& fixture,
                              const TSignatureCase& c) {
  TSignatureFixture f = fixture;
  c.Change(f);
  TSignedInformation info;
  TTrustResult r = CheckSignedInformation(crypto, f.PublisherKey, f.Info,
                                          f.HasSignature ? &f.Signature : nullptr, f.Installed,
                                          info);
  if (!r.Ok()) return r;
  return CheckFileAgainstEntry(crypto, info.Update, TMemorySource(f.Setup));
}

TResultOf<TSignatureFixture> LoadSignatureFixture(const std::string& dir) {
  const std::string d = dir + "/";
  TSignatureFixture f;
  TPublicKey key;
  for (const char* name : {"publisher.pub", "other.pub", "release-2.info", "release-2.info.sig",
                           "release-2.bin"}) {
    std::string text;
    if (!ReadWholeFile(d + name, text)) return TResult::Fail("cannot read " + d + name);
    const std::string n = name;
    if (n == "publisher.pub" || n == "other.pub") {
      std::string error;
      if (!PublicKeyFromPem(text, key, error)) return TResult::Fail(error);
      (n == "publisher.pub" ? f.PublisherKey : f.OtherKey) = HexText(key);
    } else if (n == "release-2.info") {
      f.Info = text;
    } else if (n == "release-2.bin") {
      f.Setup = text;
    } else {
      f.Signature = text;
    }
  }
  return f;
}

}  // namespace stub
