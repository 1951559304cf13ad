// The builder's side of publisher signatures that needs no crypto library:
// the public key file a manifest names, and the test an information file must
// pass before it is signed. Hashing goes through PackCrypto(): OpenSSL in the
// host build, the system's CNG in the Windows build of pack.
#pragma once

#include <string>

#include "Signature.h"

// A P-256 public key PEM file ("BEGIN PUBLIC KEY", the SubjectPublicKeyInfo
// with an uncompressed point) as the package carries it. False with the
// reason for anything else, a private key in particular.
bool PublicKeyFromPem(const std::string& pem, stub::TPublicKey& out, std::string& error);
// The DER SubjectPublicKeyInfo of a P-256 key (what the PEM file holds).
std::string PublicKeyDer(const stub::TPublicKey& key);

// Why an information file cannot be signed as it stands: it names a setup or
// an inform file without its size or SHA-256, so every agent would refuse
// that file. Empty when it can be.
std::string InformationEntryProblem(const std::string& text);

// SHA-256 and signature checks for the builder (pack --show, pack verify,
// digests of web setups and of the parts of a set).
stub::TSignatureCrypto& PackCrypto();
