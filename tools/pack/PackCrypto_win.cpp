// The Windows build of pack hashes and checks through the system's CNG, as
// the stub does; signing needs the host build (OpenSSL).
#include "PackSigning.h"

TSignatureCrypto& PackCrypto() { return SystemSignatureCrypto(); }
