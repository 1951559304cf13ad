// Runs the signature cases through the system's CNG of the build it belongs
// to, so the i686 build is checked under the emulated 32-bit loader too.
//   signature_probe FIXTURE-FOLDER RESULT-FILE
// Writes one line per case ("name: expected -> got") to RESULT-FILE; the exit
// code is the number of cases whose result differs (99: no fixture).
#include <cstdio>
#include <string>

#include "SignatureCases.h"

using namespace stub;

int main(int argc, char** argv) {
  if (argc != 3) return 99;
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) return 99;
  const TResultOf<TSignatureFixture> loaded = LoadSignatureFixture(argv[1]);
  if (!loaded) {
    std::fprintf(out, "no fixture: %s\n", loaded.Reason().c_str());
    std::fclose(out);
    return 99;
  }
  const TSignatureFixture& fixture = loaded.Value();
  int wrong = 0;
  for (size_t i = 0; i < kSignatureCaseCount; ++i) {
    const TSignatureCase& c = kSignatureCases[i];
    TTrustResult r = RunSignatureCase(SystemSignatureCrypto(), fixture, c);
    if (r.Check != c.Expected) ++wrong;
    std::fprintf(out, "%s: %s -> %s\n", c.Name, TrustCheckText(c.Expected), r.Text().c_str());
  }
  std::fclose(out);
  return wrong;
}
