// The table of signature cases, run alike by the native tests (OpenSSL), the
// Wine tests (the system's CNG) and the probe program of both Windows builds,
// over one signed fixture: the information file fixtures/release-2.info,
// the setup it names (fixtures/release-2.bin), a publisher key pair that
// signed it and another publisher's key.
#pragma once

#include <cstddef>
#include <string>

#include "Result.h"
#include "Signature.h"

namespace stub {

struct TSignatureFixture {
  std::string PublisherKey;  // as the package carries it (hex)
  std::string OtherKey;      // another publisher's
  std::string Info;          // the signed information file
  bool HasSignature = true;  // a signature file was fetched
  std::string Signature;     // its text
  std::string Setup;         // the setup file as fetched
  int32_t Installed = 1;     // VersionOriginal of the installation (VersionNew is 2)
};

struct TSignatureCase {
  const char* Name;
  void (*Change)(TSignatureFixture& f);  // what an attacker or a fault changed
  TTrustCheck Expected;
};

extern const TSignatureCase kSignatureCases[];
extern const size_t kSignatureCaseCount;

// The information file as the agent checks it (signature, version), then the
// setup against the entry the signed file gives for it.
TTrustResult RunSignatureCase(TSignatureCrypto& crypto, const TSignatureFixture& fixture,
                              const TSignatureCase& c);

// The fixture as the build of a Windows tree lays it out in `dir` (see
// Signature.cmake): publisher.pub and other.pub (PEM), release-2.info with
// release-2.info.sig, release-2.bin; or why it cannot be read.
TResultOf<TSignatureFixture> LoadSignatureFixture(const std::string& dir);

}  // namespace stub
