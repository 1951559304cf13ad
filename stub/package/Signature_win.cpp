// SHA-256 and ECDSA P-256 through the system's CNG. bcrypt.dll is bound by
// name from its full system path for each check and freed afterwards; every
// algorithm, key and hash handle is closed by its owner on every path.
#include <windows.h>

#include <bcrypt.h>

#include <cstring>
#include <vector>

#include "ScopedWin.h"
#include "Signature.h"
#include "Library_win.h"
#include "SystemInfo_win.h"
#include "Text.h"

namespace stub {

namespace {

const NTSTATUS kStatusInvalidSignature = NTSTATUS(0xC000A000);

std::string StatusText(const char* what, NTSTATUS status) {
  char buf[96];
  wsprintfA(buf, "%s failed (status 0x%08lX)", what, (unsigned long)status);
  return buf;
}

// The entry points, resolved from one load of bcrypt.dll, which stays loaded
// as long as this object lives.
class TCng {
 public:
  decltype(&BCryptOpenAlgorithmProvider) OpenAlgorithmProvider = nullptr;
  decltype(&BCryptCloseAlgorithmProvider) CloseAlgorithmProvider = nullptr;
  decltype(&BCryptGetProperty) GetProperty = nullptr;
  decltype(&BCryptCreateHash) CreateHash = nullptr;
  decltype(&BCryptHashData) HashData = nullptr;
  decltype(&BCryptFinishHash) FinishHash = nullptr;
  decltype(&BCryptDestroyHash) DestroyHash = nullptr;
  decltype(&BCryptImportKeyPair) ImportKeyPair = nullptr;
  decltype(&BCryptDestroyKey) DestroyKey = nullptr;
  decltype(&BCryptVerifySignature) VerifySignature = nullptr;

  TCng() = default;
  TCng(const TCng&) = delete;
  TCng& operator=(const TCng&) = delete;

  TResult Load() {
    // bcrypt.dll is not a KnownDLL: a bare name would be searched beside the
    // program first, where a downloaded setup may have company.
    const std::string path = SystemDir(true) + "bcrypt.dll";
    module_.Reset(LoadSystemLibrary(path));
    if (!module_) return TResult::Fail("cannot load " + path);
    TResult r = Bind(OpenAlgorithmProvider, "BCryptOpenAlgorithmProvider");
    if (r) r = Bind(CloseAlgorithmProvider, "BCryptCloseAlgorithmProvider");
    if (r) r = Bind(GetProperty, "BCryptGetProperty");
    if (r) r = Bind(CreateHash, "BCryptCreateHash");
    if (r) r = Bind(HashData, "BCryptHashData");
    if (r) r = Bind(FinishHash, "BCryptFinishHash");
    if (r) r = Bind(DestroyHash, "BCryptDestroyHash");
    if (r) r = Bind(ImportKeyPair, "BCryptImportKeyPair");
    if (r) r = Bind(DestroyKey, "BCryptDestroyKey");
    if (r) r = Bind(VerifySignature, "BCryptVerifySignature");
    return r;
  }

 private:
  template <typename F>
  TResult Bind(F& fn, const char* name) {
    fn = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_.Get(), name)));
    if (!fn) return TResult::Fail(std::string("bcrypt.dll has no ") + name);
    return TResult::Ok();
  }

  TScopedModule module_;
};

// One CNG handle (algorithm provider, hash or key: all are pointers) and how
// it is let go; released on destruction, on every path.
class TCngHandle {
 public:
  typedef void (*TRelease)(const TCng& cng, void* handle);
  TCngHandle(const TCng& cng, TRelease release) : cng_(cng), release_(release) {}
  TCngHandle(const TCngHandle&) = delete;
  TCngHandle& operator=(const TCngHandle&) = delete;
  ~TCngHandle() {
    if (h_) release_(cng_, h_);
  }
  // For the call that makes the handle. A failed call may leave garbage
  // there: Check forgets it.
  void** Out() { return &h_; }
  void* Get() const { return h_; }
  TResult Check(NTSTATUS status, const char* what) {
    if (status == 0) return TResult::Ok();
    h_ = nullptr;
    return TResult::Fail(StatusText(what, status));
  }

 private:
  const TCng& cng_;
  TRelease release_;
  void* h_ = nullptr;
};

void CloseAlgorithm(const TCng& cng, void* h) { cng.CloseAlgorithmProvider(h, 0); }
void DestroyHash(const TCng& cng, void* h) { cng.DestroyHash(h); }
void DestroyKey(const TCng& cng, void* h) { cng.DestroyKey(h); }

TResult OpenAlgorithm(const TCng& cng, LPCWSTR algorithm, TCngHandle& alg) {
  return alg.Check(cng.OpenAlgorithmProvider(alg.Out(), algorithm, nullptr, 0),
                   "BCryptOpenAlgorithmProvider");
}

class TCngCrypto : public TSignatureCrypto {
 public:
  TResultOf<TDigest> Sha256(const TByteSource& data) override {
    TDigest out{};
    TCng cng;
    TResult r = cng.Load();
    if (!r) return r;
    TCngHandle alg(cng, CloseAlgorithm);
    r = OpenAlgorithm(cng, BCRYPT_SHA256_ALGORITHM, alg);
    if (!r) return r;
    // The hash object's memory is ours to give (older systems take no null
    // there); declared before the hash, so it outlives it.
    DWORD objectSize = 0, got = 0;
    NTSTATUS st = cng.GetProperty(alg.Get(), BCRYPT_OBJECT_LENGTH,
                                  reinterpret_cast<PUCHAR>(&objectSize), sizeof objectSize, &got, 0);
    if (st != 0 || objectSize == 0 || objectSize > (1u << 20))
      return TResult::Fail(StatusText("BCryptGetProperty", st));
    std::vector<UCHAR> object(objectSize);
    TCngHandle hash(cng, DestroyHash);
    r = hash.Check(cng.CreateHash(alg.Get(), hash.Out(), object.data(), objectSize, nullptr, 0, 0),
                   "BCryptCreateHash");
    if (!r) return r;
    std::vector<UCHAR> buf(64 * 1024);
    const uint64_t size = data.Size();
    for (uint64_t at = 0; at < size;) {
      size_t want = size - at < buf.size() ? size_t(size - at) : buf.size();
      size_t n = data.ReadAt(at, buf.data(), want);
      if (n == 0)
        return TResult::Fail("read error at byte " + UIntText(at) + " of " + UIntText(size));
      st = cng.HashData(hash.Get(), buf.data(), ULONG(n), 0);
      if (st != 0)
        return TResult::Fail(StatusText("BCryptHashData", st));
      at += n;
    }
    st = cng.FinishHash(hash.Get(), out.data(), ULONG(out.size()), 0);
    if (st != 0) return TResult::Fail(StatusText("BCryptFinishHash", st));
    return out;
  }

  TResultOf<TSignatureFit> VerifyP256(const TPublicKey& key, const TDigest& digest,
                                      const TSignatureValue& signature) override {
    TCng cng;
    TResult r = cng.Load();
    if (!r) return r;
    TCngHandle alg(cng, CloseAlgorithm);
    r = OpenAlgorithm(cng, BCRYPT_ECDSA_P256_ALGORITHM, alg);
    if (!r) return r;
    // An ECC public blob: magic, the size of one coordinate, then X and Y.
    UCHAR blob[sizeof(BCRYPT_ECCKEY_BLOB) + kPublicKeySize];
    BCRYPT_ECCKEY_BLOB head;
    head.dwMagic = BCRYPT_ECDSA_PUBLIC_P256_MAGIC;
    head.cbKey = kPublicKeySize / 2;
    memcpy(blob, &head, sizeof head);
    memcpy(blob + sizeof head, key.data(), kPublicKeySize);
    TCngHandle k(cng, DestroyKey);
    r = k.Check(cng.ImportKeyPair(alg.Get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, k.Out(), blob,
                                  sizeof blob, 0),
                "BCryptImportKeyPair");
    if (!r) return r;
    TDigest d = digest;
    TSignatureValue s = signature;
    NTSTATUS st = cng.VerifySignature(k.Get(), nullptr, d.data(), ULONG(d.size()), s.data(),
                                      ULONG(s.size()), 0);
    TSignatureFit fit;
    fit.Fits = st == 0;
    // Anything but the plain "invalid" (r or s out of range, for one) is no
    // valid signature either, but say what the system said.
    if (st != 0 && st != kStatusInvalidSignature)
      fit.Detail = StatusText("BCryptVerifySignature", st);
    return fit;
  }
};

}  // namespace

TSignatureCrypto& SystemSignatureCrypto() {
  static TCngCrypto crypto;
  return crypto;
}

}  // namespace stub
