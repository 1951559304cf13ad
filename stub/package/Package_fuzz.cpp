// libFuzzer target for everything that reads outside input in the package
// module: the reader over arbitrary bytes (trailer, header texts, records,
// inflating, file headers, every text of the language block, the publisher's
// items), the inform token header, the token decoder, and the scrambler. The
// first byte picks the target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "GFileInfo.h"
#include "LangKeys.h"
#include "PackFormat.h"
#include "Signature.h"
#include "Scramble.h"
#include "ZLibOpen.h"

using namespace stub;

namespace {

std::string FuzzLanguage() { return "RUSSIAN"; }

void Check(bool ok) {
  if (!ok) std::abort();
}

void Reader(const std::string& bytes) {
  TMemorySource src(bytes);
  ResetChosenLanguage();
  SetUserLanguageSource(FuzzLanguage);
  TGFileInfo info(src);
  // Every text of the language block, with its placeholder filled.
  size_t keys = 0;
  for (const LangKey* k = lang::AllKeys(&keys); keys > 0; ++k, --keys)
    lang::FillPlaceholder(*k, info.LangText(k->name, k->fallback), "<DRIVE>C:\\");
  info.Charset();
  info.FontSize();
  info.OriginalFileName();
  info.PackageToken(true);
  info.WebToken(true);
  info.SpaceNeededForCluster(4096);
  PublisherKeyText(info);
  std::vector<TDigest> digests;
  Check(PartDigests(info, digests) || digests.empty());
  WebSetupEntry(info);
  PackageChecksum(src, info.Trailer().TrailerLength);
  // Walk the records as extraction does (the fuzz build inflates at most 1 MiB
  // a record, so the fuzzer spends its time on parsing, not on memory).
  uint64_t pos = info.Trailer().FirstRecordOffset, end = EffectivePackageEnd(src);
  Check(end <= src.Size() || IsStubExecutable(src));
  TRecord r;
  for (int n = 0; n < 64 && ReadRecord(src, pos, end, r); ++n) {
    Check(pos <= end);
    std::string payload = r.Bytes;
    if (r.Compressed) {
      const TResult inflated = InflateBuffer(r.Bytes, payload);
      if (!inflated) {
        Check(!inflated.Reason().empty() && payload.empty());
        continue;
      }
    }
    std::string header, content;
    if (SplitFilePayload(payload, header, content)) {
      TFileHeader h;
      ParseFileHeader(header, h);
      Check(h.Name.find('*') == std::string::npos);
    }
  }
}

void TokenHeader(const std::string& text) {
  std::string rest;
  ReadTokenHeader(text, &rest);
  Check(rest.size() <= text.size() * 2 + 16);
}

void Token(const std::string& text) {
  std::string t = DecodeToken(text);
  if (IsReservedTokenForm(t)) return;  // undecodable (or a hand-made token of that form)
  Check(t.size() <= text.size() / 2);
  // Whatever decodes also survives the builder's way back.
  Check(DecodeToken(EncodeToken(t, uint32_t(text.size()))) == t);
}

void Scrambler(const std::string& text, bool hex) {
  Scramble(text, false, hex);  // arbitrary input, unscrambled: must not fail
  if (text.compare(0, sizeof(SCRAMBLE_PREFIX) - 1, SCRAMBLE_PREFIX) == 0) return;
  std::string s = Scramble(text, true, hex);
  Check(Scramble(s, false, hex) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0: Reader(rest); break;
    case 1: TokenHeader(rest); break;
    case 2: Token(rest); break;
    case 3: Scrambler(rest, false); break;
    case 4: Scrambler(rest, true); break;
  }
  return 0;
}
