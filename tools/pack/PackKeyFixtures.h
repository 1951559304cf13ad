// Keys for the host tests: a fresh key pair on a named curve, as the PEM
// texts of a publisher's key files (OpenSSL; host build only).
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <string>

namespace packfix {

struct TKeyTexts {
  std::string PublicPem, PrivatePem;  // SubjectPublicKeyInfo; unencrypted PKCS#8
};

inline TKeyTexts NewKeyTexts(const char* curve = "P-256") {
  TKeyTexts t;
  EVP_PKEY* key = EVP_EC_gen(curve);
  if (!key) return t;
  for (bool priv : {false, true}) {
    BIO* bio = BIO_new(BIO_s_mem());
    if (priv)
      PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    else
      PEM_write_bio_PUBKEY(bio, key);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    (priv ? t.PrivatePem : t.PublicPem).assign(data ? data : "", n > 0 ? size_t(n) : 0);
    BIO_free(bio);
  }
  EVP_PKEY_free(key);
  return t;
}

}  // namespace packfix
