// libFuzzer target of the whole extraction walk: ExtractPackage over a setup
// file (or a multi-part set) in memory, with in-memory files and a user who
// answers the disk prompt a few times and then cancels. Records, names,
// inflating, the checksum, the trailer chain of the parts, the digests the
// first part lists for the others and the agent copy all come from the
// input. Whatever the bytes, nothing may be written
// outside the target folder, the parts stay as they were, and the engine is
// named only for a package whose checks passed.
//
// Input: one byte of switches, then the parts: each but the last as a 16-bit
// little-endian length and its bytes (none: the part is missing), the last to
// the end.
//   bits 0-1  parts - 1          bit 2  ask for every part
//   bit 3     write an agent copy   bit 4  the first part is named ".001"
//   bits 5-6  disk prompts answered OK before the user cancels
//   bit 7     later parts checked against the first part's digest list, with
//             a stand-in digest: a part's first 32 bytes
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "GFileInfo.h"
#include "MemoryFiles.h"
#include "Signature.h"
#include "UnPack.h"
#include "UserInterface.h"

using namespace stub;

namespace {

const char kFolder[] = "C:\\T\\SETUP_1";

class User : public TNoUserInterface {
 public:
  int answers = 0;
  bool ConfirmOkCancel(int, const std::string&, const std::string&, int,
                       const std::string&) override {
    return answers-- > 0;
  }
};

// Hashing is not what is fuzzed here: the digest of a part is its first 32
// bytes, so an input can list a later part's digest.
class PrefixDigest : public TSignatureCrypto {
 public:
  TResultOf<TDigest> Sha256(const TByteSource& data) override {
    TDigest out{};
    out.fill(0);
    data.ReadAt(0, out.data(), out.size());
    return out;
  }
  TResultOf<TSignatureFit> VerifyP256(const TPublicKey&, const TDigest&,
                                      const TSignatureValue&) override {
    return TResult::Fail("not used");
  }
};

bool Under(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '\\';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const int partCount = 1 + (flags & 3);
  TExtractRequest rq;
  rq.ForcePrompt = flags & 4;
  rq.AgentFileName = (flags & 8) ? "kolvaru.exe" : "";
  rq.PackagePath = (flags & 16) ? "C:\\T\\setup.exe.001" : "C:\\T\\setup.exe";
  rq.TargetFolder = kFolder;
  rq.PromptText = "Insert disk <DISK_NUM>";

  TMemoryFileSystem files;
  std::map<std::string, std::string> parts;
  size_t at = 1;
  const std::string base = (flags & 16) ? "C:\\T\\setup.exe" : rq.PackagePath;
  for (int p = 1; p <= partCount; ++p) {
    size_t n = size - at;
    if (p < partCount) {
      if (size - at < 2) break;
      n = std::min<size_t>(size_t(data[at] | data[at + 1] << 8), size - at - 2);
      at += 2;
    }
    // An empty later part is one that is not there (the disk prompt asks).
    const std::string path = p == 1 ? rq.PackagePath : base + ".00" + std::to_string(p);
    if (p == 1 || n > 0) parts[path].assign(reinterpret_cast<const char*>(data) + at, n);
    at += n;
  }
  for (const auto& part : parts) files.files[part.first] = part.second;

  User user;
  user.answers = (flags >> 5) & 3;
  PrefixDigest crypto;
  const TMemorySource firstBytes(parts[rq.PackagePath]);
  const TGFileInfo first(firstBytes);
  TPartDigestCheck check(crypto, first);
  if (flags & 128) rq.PartCheck = &check;
  const TExtractResult r = ExtractPackage(rq, user, files);

  for (const auto& f : files.files) {
    if (parts.count(f.first)) {
      fuzz::Check(f.second == parts[f.first], "the parts stay as they were");
      continue;
    }
    fuzz::Check(Under(f.first, kFolder) && IsSafeRecordName(f.first.substr(sizeof kFolder)),
                "every file is written inside the target folder");
  }
  for (const std::string& folder : files.folders)
    fuzz::Check(folder == kFolder || Under(folder, kFolder), "folders are made inside the target");
  fuzz::Check(r.EngineEntry.empty() || r.ChecksPassed, "the engine is named only for a sound package");
  return 0;
}
