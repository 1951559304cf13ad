// Registry reads through the Win32 API.
#include "Registry_win.h"

#include "ScopedWin.h"

namespace stub {

namespace {

const DWORD kRegBuffer = 10241;

}  // namespace

// rrCurrentUser, and any value outside the enum, reach the return after the switch.
HKEY RegRootKey(TRegRoot root) {
  switch (root) {
    case rrClassesRoot: return HKEY_CLASSES_ROOT;
    case rrLocalMachine: return HKEY_LOCAL_MACHINE;
    case rrUsers: return HKEY_USERS;
    case rrCurrentConfig: return HKEY_CURRENT_CONFIG;
    case rrDynData: return HKEY_DYN_DATA;
    case rrCurrentUser: break;
  }
  return HKEY_CURRENT_USER;
}

// Splits the path, opens the key read-only, queries the value into a fixed buffer and converts the
// bytes with RegValueText.
std::string RegReadValue(const std::string& keyPath, const std::string& valueName,
                         const std::string& def, bool view64) {
  TRegRoot root;
  std::string subkey;
  SplitRegPath(keyPath, root, subkey);
  const REGSAM access = view64 ? (KEY_READ | KEY_WOW64_64KEY) : KEY_READ;
  TScopedKey key;
  if (RegOpenKeyExA(RegRootKey(root), subkey.c_str(), 0, access, key.Out()) != ERROR_SUCCESS)
    return def;
  std::string buf(kRegBuffer, '\0');
  // size is the buffer capacity on entry and the value's byte count on return. A larger value
  // makes the query fail and gives def. A value of exactly 10241 bytes still fits.
  DWORD type = 0, size = kRegBuffer;
  if (RegQueryValueExA(key.Get(), valueName.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(&buf[0]), &size) != ERROR_SUCCESS)
    return def;
  // Clamps the byte count so the conversion never reads past the buffer.
  return RegValueText(type, buf.data(), size <= kRegBuffer ? size : kRegBuffer);
}

}  // namespace stub
