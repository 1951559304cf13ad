#include "PackOpenSsl.h"

#include <fcntl.h>
#include <unistd.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "PackSigning.h"

// The package format and the helpers pack shares with the stub.
using namespace stub;

namespace {

// unique_ptr deleters over OpenSSL's free functions.
template <auto Free>
struct TFree {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};
typedef std::unique_ptr<EVP_PKEY, TFree<EVP_PKEY_free>> TKeyPtr;
typedef std::unique_ptr<BIO, TFree<BIO_free>> TBioPtr;
typedef std::unique_ptr<BIGNUM, TFree<BN_free>> TBnPtr;
typedef std::unique_ptr<EVP_MD_CTX, TFree<EVP_MD_CTX_free>> TMdCtxPtr;
typedef std::unique_ptr<EVP_PKEY_CTX, TFree<EVP_PKEY_CTX_free>> TPkeyCtxPtr;
typedef std::unique_ptr<ECDSA_SIG, TFree<ECDSA_SIG_free>> TSigPtr;

// `what` and the library's reason, which is then cleared.
std::string OpenSslError(const std::string& what) {
  unsigned long e = ERR_get_error();
  ERR_clear_error();
  if (!e) return what;
  char buf[256];
  ERR_error_string_n(e, buf, sizeof buf);
  return what + " (" + buf + ")";
}

EVP_PKEY* Key(void* p) { return static_cast<EVP_PKEY*>(p); }

bool IsP256(EVP_PKEY* key) {
  char name[64];
  size_t len = 0;
  if (EVP_PKEY_get_base_id(key) != EVP_PKEY_EC ||
      EVP_PKEY_get_group_name(key, name, sizeof name, &len) != 1)
    return false;
  std::string n(name, len);
  return n == "prime256v1" || n == "P-256";
}

// A passphrase callback that has none: an encrypted key then fails to load
// instead of prompting.
int NoPassphrase(char*, int, int, void*) { return -1; }

bool BioText(BIO* bio, std::string& out) {
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  if (n <= 0 || !data) return false;
  out.assign(data, size_t(n));
  return true;
}

// Creates `path` (it must not exist) with `mode` and writes `text`.
bool WriteNewFile(const std::string& path, const std::string& text, mode_t mode,
                  std::string& error) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
  if (fd < 0) {
    error = "cannot create \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
  if (close(fd) != 0) ok = false;
  if (!ok) {
    unlink(path.c_str());
    error = "cannot write \"" + path + "\"";
  }
  return ok;
}

class TOpenSslCrypto : public TSignatureCrypto {
 public:
  TResultOf<TDigest> Sha256(const TByteSource& data) override {
    TDigest out{};
    TMdCtxPtr ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
      return TResult::Fail(OpenSslError("SHA-256 cannot start"));
    std::vector<unsigned char> buf(64 * 1024);
    const uint64_t size = data.Size();
    for (uint64_t at = 0; at < size;) {
      size_t want = size - at < buf.size() ? size_t(size - at) : buf.size();
      size_t got = data.ReadAt(at, buf.data(), want);
      if (got == 0)
        return TResult::Fail("read error at byte " + std::to_string(at) + " of " +
                             std::to_string(size));
      EVP_DigestUpdate(ctx.get(), buf.data(), got);
      at += got;
    }
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(ctx.get(), out.data(), &n) != 1 || n != out.size())
      return TResult::Fail(OpenSslError("SHA-256 failed"));
    return out;
  }

  TResultOf<TSignatureFit> VerifyP256(const TPublicKey& key, const TDigest& digest,
                                      const TSignatureValue& signature) override {
    const std::string der = PublicKeyDer(key);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    TKeyPtr pkey(d2i_PUBKEY(nullptr, &p, long(der.size())));
    if (!pkey) return TResult::Fail(OpenSslError("not a P-256 public key"));
    TSigPtr sig(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(signature.data(), 32, nullptr);
    BIGNUM* s = BN_bin2bn(signature.data() + 32, 32, nullptr);
    if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
      BN_free(r);
      BN_free(s);
      return TResult::Fail(OpenSslError("cannot hold the signature"));
    }
    unsigned char* sigDer = nullptr;
    int sigLen = i2d_ECDSA_SIG(sig.get(), &sigDer);
    TPkeyCtxPtr ctx(EVP_PKEY_CTX_new(pkey.get(), nullptr));
    int rc = -1;
    if (sigLen > 0 && ctx && EVP_PKEY_verify_init(ctx.get()) == 1 &&
        EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()) == 1)
      rc = EVP_PKEY_verify(ctx.get(), sigDer, size_t(sigLen), digest.data(), digest.size());
    OPENSSL_free(sigDer);
    TSignatureFit fit;
    fit.Fits = rc == 1;
    // 0: a well-formed signature that does not fit; below 0: one OpenSSL
    // could not even take (r or s out of range). Neither is valid.
    if (rc < 0) fit.Detail = OpenSslError("EVP_PKEY_verify");
    ERR_clear_error();
    return fit;
  }
};

}  // namespace

TSigningKey::~TSigningKey() { EVP_PKEY_free(Key(key_)); }

bool TSigningKey::Generate(std::string& error) {
  EVP_PKEY_free(Key(key_));
  key_ = EVP_EC_gen("P-256");
  if (!key_) error = OpenSslError("cannot generate a P-256 key");
  return key_ != nullptr;
}

bool TSigningKey::Load(const std::string& path, const TPassphrase& passphrase,
                       std::string& error) {
  EVP_PKEY_free(Key(key_));
  key_ = nullptr;
  std::string pem;
  if (!ReadWholeFile(path, pem)) {
    error = "cannot read \"" + path + "\"";
    return false;
  }
  if (passphrase.Kind == TPassphrase::None &&
      pem.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos) {
    error = "\"" + path + "\" is encrypted: give its passphrase";
    return false;
  }
  TBioPtr bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
  pem_password_cb* cb = passphrase.Kind == TPassphrase::None ? NoPassphrase : nullptr;
  void* u = passphrase.Kind == TPassphrase::Given ? const_cast<char*>(passphrase.Value.c_str())
                                                  : nullptr;
  TKeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, cb, u) : nullptr);
  if (!key) {
    error = OpenSslError("\"" + path + "\" is no private key, or its passphrase is wrong");
    return false;
  }
  if (!IsP256(key.get())) {
    error = "\"" + path + "\" is not an ECDSA P-256 key";
    return false;
  }
  key_ = key.release();
  return true;
}

bool TSigningKey::Save(const std::string& privatePath, const std::string& publicPath,
                       const TPassphrase& passphrase, std::string& error) const {
  if (!key_) {
    error = "no key";
    return false;
  }
  if (passphrase.Kind == TPassphrase::Given && passphrase.Value.empty()) {
    error = "the passphrase is empty (an unencrypted key is asked for with --no-passphrase)";
    return false;
  }
  for (const std::string& p : {privatePath, publicPath}) {
    if (access(p.c_str(), F_OK) == 0) {
      error = "\"" + p + "\" exists: a key is never overwritten";
      return false;
    }
  }
  TBioPtr priv(BIO_new(BIO_s_mem())), pub(BIO_new(BIO_s_mem()));
  const EVP_CIPHER* cipher = passphrase.Kind == TPassphrase::None ? nullptr : EVP_aes_256_cbc();
  char* kstr = passphrase.Kind == TPassphrase::Given ? const_cast<char*>(passphrase.Value.data())
                                                     : nullptr;
  int klen = kstr ? int(passphrase.Value.size()) : 0;
  std::string privText, pubText;
  if (!priv || !pub ||
      PEM_write_bio_PKCS8PrivateKey(priv.get(), Key(key_), cipher, kstr, klen, nullptr, nullptr) !=
          1 ||
      PEM_write_bio_PUBKEY(pub.get(), Key(key_)) != 1 || !BioText(priv.get(), privText) ||
      !BioText(pub.get(), pubText)) {
    error = OpenSslError("cannot write the key (no passphrase given?)");
    return false;
  }
  if (!WriteNewFile(privatePath, privText, 0600, error)) return false;
  if (!WriteNewFile(publicPath, pubText, 0644, error)) {
    unlink(privatePath.c_str());
    return false;
  }
  return true;
}

bool TSigningKey::PublicKey(TPublicKey& out, std::string& error) const {
  BIGNUM* x = nullptr;
  BIGNUM* y = nullptr;
  bool ok = key_ && EVP_PKEY_get_bn_param(Key(key_), OSSL_PKEY_PARAM_EC_PUB_X, &x) == 1 &&
            EVP_PKEY_get_bn_param(Key(key_), OSSL_PKEY_PARAM_EC_PUB_Y, &y) == 1 &&
            BN_bn2binpad(x, out.data(), 32) == 32 && BN_bn2binpad(y, out.data() + 32, 32) == 32;
  TBnPtr fx(x), fy(y);
  if (!ok) error = OpenSslError("cannot read the public key");
  return ok;
}

bool TSigningKey::Sign(const std::string& data, TSignatureValue& out, std::string& error) const {
  TMdCtxPtr ctx(EVP_MD_CTX_new());
  size_t len = 0;
  const unsigned char* in = reinterpret_cast<const unsigned char*>(data.data());
  if (!key_ || !ctx ||
      EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, Key(key_)) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &len, in, data.size()) != 1) {
    error = OpenSslError("cannot sign");
    return false;
  }
  std::string der(len, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(&der[0]), &len, in,
                     data.size()) != 1) {
    error = OpenSslError("cannot sign");
    return false;
  }
  der.resize(len);
  if (!DerSignatureToRaw(der, out)) {
    error = "the library's signature is not an ECDSA P-256 signature";
    return false;
  }
  return true;
}

bool DerSignatureToRaw(const std::string& der, TSignatureValue& out) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  TSigPtr sig(d2i_ECDSA_SIG(nullptr, &p, long(der.size())));
  ERR_clear_error();
  if (!sig || p != reinterpret_cast<const unsigned char*>(der.data()) + der.size()) return false;
  const BIGNUM* r = ECDSA_SIG_get0_r(sig.get());
  const BIGNUM* s = ECDSA_SIG_get0_s(sig.get());
  // BN_bn2binpad refuses a value longer than the room and pads a shorter
  // one with leading zeros, which is what r||s needs.
  return BN_bn2binpad(r, out.data(), 32) == 32 && BN_bn2binpad(s, out.data() + 32, 32) == 32;
}

TSignatureCrypto& OpenSslCrypto() {
  static TOpenSslCrypto crypto;
  return crypto;
}

TSignatureCrypto& PackCrypto() { return OpenSslCrypto(); }

bool SignFile(const TSigningKey& key, const std::string& path, std::string& error) {
  std::string data;
  if (!ReadWholeFile(path, data)) {
    error = "cannot read \"" + path + "\"";
    return false;
  }
  std::string problem = InformationEntryProblem(data);
  if (!problem.empty()) {
    error = path + ": " + problem;
    return false;
  }
  TSignatureValue sig;
  if (!key.Sign(data, sig, error)) return false;
  const std::string sigPath = path + kSignatureFileSuffix;
  const std::string text = SignatureFileText(sig);
  std::FILE* f = std::fopen(sigPath.c_str(), "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    std::remove(sigPath.c_str());
    error = "cannot write \"" + sigPath + "\"";
  }
  return ok;
}
