// Signing on the publisher's machine with OpenSSL's libcrypto (host build of
// pack only): ECDSA P-256 key pairs kept as PEM files, and the detached
// signature of an information file. The stub checks what is made here
// through the system's CNG, which takes the signature as r||s, not in the DER
// form OpenSSL produces, so it is converted here.
#pragma once

#include <string>

#include "Signature.h"

// Where the passphrase of a private key comes from.
struct TPassphrase {
  enum TKind {
    Prompt,  // OpenSSL asks on the terminal (twice when a key is written)
    None,    // the key file is not encrypted (test keys)
    Given,   // Value
  };
  TKind Kind = Prompt;
  std::string Value;
};

// A private key in memory; freed with the object.
class TSigningKey {
 public:
  TSigningKey() = default;
  ~TSigningKey();
  TSigningKey(const TSigningKey&) = delete;
  TSigningKey& operator=(const TSigningKey&) = delete;

  // A fresh P-256 key pair.
  bool Generate(std::string& error);
  // A PEM private key file (PKCS#8, encrypted or not, or the traditional EC
  // form); refused unless it is a P-256 key.
  bool Load(const std::string& path, const TPassphrase& passphrase, std::string& error);
  // Writes the private key (PKCS#8, AES-256 encrypted unless the passphrase
  // is None, readable by the owner only) and the public key (PEM). Neither
  // file may exist yet: a key that signed releases must never be overwritten.
  bool Save(const std::string& privatePath, const std::string& publicPath,
            const TPassphrase& passphrase, std::string& error) const;

  bool PublicKey(stub::TPublicKey& out, std::string& error) const;
  // ECDSA over the SHA-256 of `data`, as r||s.
  bool Sign(const std::string& data, stub::TSignatureValue& out, std::string& error) const;

 private:
  void* key_ = nullptr;  // EVP_PKEY
};

// A DER ECDSA signature (SEQUENCE of the integers r and s) as r||s, each
// left-padded to 32 bytes. False when it is not one or a value is too long.
bool DerSignatureToRaw(const std::string& der, stub::TSignatureValue& out);

// OpenSSL's SHA-256 and ECDSA P-256 verification.
stub::TSignatureCrypto& OpenSslCrypto();

// Signs the file `path` into `path` + ".sig" (replacing an older signature).
// An information file that names a file without its size or SHA-256 is
// refused (InformationEntryProblem).
bool SignFile(const TSigningKey& key, const std::string& path, std::string& error);
