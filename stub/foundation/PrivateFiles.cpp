// Private temporary files of the downloads.
#include "PrivateFiles.h"

#include "Files.h"
#include "Clock.h"
#include "PathsAndArgs.h"
#include "Text.h"

namespace stub {

namespace {

// A private name is this prefix, eight hexadecimal digits and the suffix.
const char kPrefix[] = "~kvdl";
const char kSuffix[] = ".tmp";
// sizeof counts the terminating zero, hence the minus one.
const size_t kPrefixLength = sizeof kPrefix - 1;
const size_t kSuffixLength = sizeof kSuffix - 1;
const size_t kHexDigits = 8;
// Names are random; a taken one is simply passed over. Many taken names in
// a row mean the folder cannot be written, not bad luck.
const int kAttempts = 32;

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string WithBackslash(const std::string& folder) {
  return folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
}

// Filled from the right, four bits per digit, so there are always eight digits with leading zeros:
// 26 becomes "0000001A".
std::string HexName(uint32_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s(kHexDigits, '0');
  for (size_t i = kHexDigits; i-- > 0; n >>= 4) s[i] = kDigits[n & 15];
  return s;
}

}  // namespace

// Each attempt draws a new random 32-bit name. A CreateNew failure just moves on; after kAttempts
// failures the path is cleared and false is returned.
bool CreatePrivateFile(TFileSystem& files, const std::string& folder, std::string& path) {
  const std::string dir = WithBackslash(folder);
  for (int i = 0; i < kAttempts; ++i) {
    const std::string candidate =
        dir + kPrefix + HexName(uint32_t(RandomRange(0xFFFFFFFFll, 0))) + kSuffix;
    if (files.CreateNew(candidate)) {
      path = candidate;
      return true;
    }
  }
  path.clear();
  return false;
}

bool IsPrivateFileName(const std::string& name) {
  const size_t base = kPrefixLength + kHexDigits + kSuffixLength;
  if (name.size() < base || !StartsWith(kPrefix, name, true)) return false;
  // Lower-case hexadecimal digits are accepted as well, although HexName writes only upper case.
  for (size_t i = kPrefixLength; i < kPrefixLength + kHexDigits; ++i)
    if (!IsHex(name[i])) return false;
  if (!StartsWith(kSuffix, name.substr(kPrefixLength + kHexDigits), true)) return false;
  if (name.size() == base) return true;
  // The client's temporary file of such a target: "." and ten digits at most.
  if (name[base] != '.' || name.size() == base + 1 || name.size() > base + 11) return false;
  for (size_t i = base + 1; i < name.size(); ++i)
    if (!IsDigit(name[i])) return false;
  return true;
}

void RemovePrivateFile(TFileSystem& files, const std::string& path) {
  const std::string name = FileNamePart(path);
  // Any path whose file name fails the check is left untouched, so a mistaken call cannot delete
  // an unrelated file.
  if (!IsPrivateFileName(name)) return;
  files.RemoveFile(path);
  // The folder keeps its trailing separator, being the path minus the name.
  const std::string folder = path.substr(0, path.size() - name.size());
  // Companions named after this file, followed by "." and a tail, are removed too. Their stem is
  // compared upper-cased, so case differences still match.
  for (const std::string& other : files.FileNames(folder))
    if (other.size() > name.size() && IsPrivateFileName(other) &&
        other[name.size()] == '.' && UpperText(other.substr(0, name.size())) == UpperText(name))
      files.RemoveFile(folder + other);
}

// Every private name in the folder goes, companions included, since their names pass the same
// check.
void RemovePrivateFiles(TFileSystem& files, const std::string& folder) {
  const std::string dir = WithBackslash(folder);
  for (const std::string& name : files.FileNames(dir))
    if (IsPrivateFileName(name)) files.RemoveFile(dir + name);
}

}  // namespace stub
