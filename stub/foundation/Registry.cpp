// Registry key paths and values as texts.
#include "Registry.h"

#include "Text.h"

namespace stub {

// Matches the upper-cased name against both the long and short forms. Unknown names give
// rrCurrentUser, the same root that SplitRegPath assumes for paths without a root.
TRegRoot RegRootFromName(const std::string& name) {
  static const struct {
    const char* longName;
    const char* shortName;
    TRegRoot root;
  } kRoots[] = {
      {"HKEY_CLASSES_ROOT", "HKCR", rrClassesRoot},
      {"HKEY_CURRENT_USER", "HKCU", rrCurrentUser},
      {"HKEY_LOCAL_MACHINE", "HKLM", rrLocalMachine},
      {"HKEY_USERS", "HKU", rrUsers},
      {"HKEY_CURRENT_CONFIG", "HKCC", rrCurrentConfig},
      {"HKEY_DYN_DATA", "HKDD", rrDynData},
  };
  const std::string n = UpperText(name);
  for (const auto& r : kRoots)
    if (n == r.longName || n == r.shortName) return r.root;
  return rrCurrentUser;
}

void SplitRegPath(const std::string& path, TRegRoot& root, std::string& subkey) {
  const std::string p = Trim(path);
  // Defaults are set first, so both outputs are always overwritten.
  root = rrCurrentUser;
  subkey = p;
  // Only a path beginning with HK is split. "HKXX\Software" gives the unknown root rrCurrentUser
  // and the subkey "Software".
  if (!StartsWith("HK", p, true)) return;
  const size_t bs = p.find('\\');
  // With no backslash the whole text is a root name, as in "HKLM", and the subkey is empty.
  if (bs == std::string::npos) {
    root = RegRootFromName(p);
    subkey.clear();
  } else {
    root = RegRootFromName(p.substr(0, bs));
    subkey = p.substr(bs + 1);
  }
}

std::string RegValueText(uint32_t type, const char* data, size_t size) {
  if (!data) return std::string();
  // Bytes are combined as little-endian whatever the host order: FF FF FF FF gives 4294967295.
  if (type == kRegDword && size == 4) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(data);
    return UIntText(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                    uint32_t(b[3]) << 24);
  }
  // Trailing NULs are trimmed, then inner NULs are marked: "a\0b\0\0" of size 5 becomes "a\0b",
  // then "a<0>b". Sizes of 2 or less fall through to the first-NUL rule.
  if (type == kRegMultiSz && size > 2) {
    while (size > 0 && data[size - 1] == '\0') --size;
    return ReplaceAll(std::string(data, size), std::string(1, '\0'), "<0>");
  }
  // Without any NUL, all size bytes are kept.
  size_t n = 0;
  while (n < size && data[n] != '\0') ++n;
  return std::string(data, n);
}

}  // namespace stub
