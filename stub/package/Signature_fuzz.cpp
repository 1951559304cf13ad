// libFuzzer target of the publisher-signature checks as the agent meets a
// download: an information file and its signature file (both from the
// server), the publisher key text from the package, the installed version,
// and the fetched setup checked against the signed entry; plus the text forms
// (digests, keys, signature files, part digest lists).
//
// The crypto is a stand-in: a cheap digest and a signature that is the digest
// mixed with the key, so the fuzzer can reach "valid" and every later check.
// The real hashing and ECDSA are tested over one table of cases with OpenSSL
// and CNG; here the decisions around them are.
//
// Input: info \x1F signature \x1F key text \x1F setup \x1F digest list; with
// fewer than two separators there is no signature file. The last input byte
// picks the installed version and whether the crypto library fails.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "Signature.h"

using namespace stub;

namespace {

class StandInCrypto : public TSignatureCrypto {
 public:
  bool fail = false;
  TResultOf<TDigest> Sha256(const TByteSource& data) override {
    TDigest out{};
    if (fail) return TResult::Fail("library failed");
    out.fill(0);
    uint8_t piece[97];
    uint64_t at = 0;
    for (size_t got; (got = data.ReadAt(at, piece, sizeof piece)) > 0; at += got)
      for (size_t i = 0; i < got; ++i) out[(at + i) % kDigestSize] += uint8_t(piece[i] + at + i);
    fuzz::Check(at == data.Size(), "the digest reads the source to its end");
    return out;
  }
  TResultOf<TSignatureFit> VerifyP256(const TPublicKey& key, const TDigest& digest,
                                      const TSignatureValue& signature) override {
    TSignatureFit fit;
    fit.Fits = true;
    for (size_t i = 0; i < kSignatureSize && fit.Fits; ++i)
      if (signature[i] != uint8_t(digest[i % kDigestSize] ^ key[i])) {
        fit.Fits = false;
        fit.Detail = "no match";
      }
    return fit;
  }
};

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void TextForms(const std::string& keyText, const std::string& signatureText,
               const std::string& digestList) {
  TPublicKey key;
  if (ParsePublicKey(keyText, key))
    fuzz::Check(HexText(key) == Upper(keyText), "a key reads back as its digits");
  TSignatureValue sig;
  if (ParseSignatureText(signatureText, sig)) {
    TSignatureValue again;
    fuzz::Check(ParseSignatureText(SignatureFileText(sig), again) && again == sig,
                "a signature file reads back");
  }
  std::vector<TDigest> digests;
  if (ParsePartDigests(digestList, digests))
    fuzz::Check(PartDigestsText(digests) == Upper(digestList), "a digest list reads back");
  else
    fuzz::Check(digests.empty(), "a refused digest list gives no digests");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> f = fuzz::Fields(data, size, 5);
  const bool signatureFile = std::count(data, data + size, uint8_t(fuzz::kFieldSeparator)) >= 2;
  const uint8_t last = size ? data[size - 1] : 0;
  const int32_t installed = int32_t(last % 5) - 1;
  StandInCrypto crypto;
  crypto.fail = last == 0xFF;

  TextForms(f[2], f[1], f[4]);
  TSignedInformation info;
  const TTrustResult r = CheckSignedInformation(crypto, f[2], f[0], signatureFile ? &f[1] : nullptr,
                                                installed, info);
  fuzz::Check(!r.Text().empty(), "every verdict has a text");
  if (r.Check != TTrustCheck::Ok && r.Check != TTrustCheck::NotNewer)
    fuzz::Check(info.VersionNew == 0 && info.Update.Name.empty() && !info.Update.HasDigest,
                "nothing of an unchecked information file is used");
  if (!r.Ok()) return 0;
  fuzz::Check(!crypto.fail && signatureFile && info.VersionNew > installed,
              "a good verdict needs a signature and a newer version");

  // The setup the signed file names, as fetched.
  const TMemorySource setup(f[3]);
  const TTrustResult s = CheckFileAgainstEntry(crypto, info.Update, setup);
  const TDigest digest = crypto.Sha256(setup).Value();
  fuzz::Check(s.Ok() == (info.Update.HasSize && info.Update.HasDigest &&
                         info.Update.Size == f[3].size() && info.Update.Digest == digest),
              "a setup is taken exactly when its size and digest are the signed ones");
  return 0;
}
