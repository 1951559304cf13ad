// The Windows build of pack hashes and checks through the system's CNG, as
// the stub does; signing needs the host build (OpenSSL).
#include "PackSigning.h"

// The package format and the helpers pack shares with the stub.
using namespace stub;

TSignatureCrypto& PackCrypto() { return SystemSignatureCrypto(); }
