// Registry key paths and values as texts, independent of the Windows
// headers; the reads themselves are in Registry_win.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace stub {

enum TRegRoot {
  rrClassesRoot, rrCurrentUser, rrLocalMachine, rrUsers, rrCurrentConfig, rrDynData
};
// "HKEY_LOCAL_MACHINE"/"HKLM" and the like, ignoring case; any other name
// gives rrCurrentUser.
TRegRoot RegRootFromName(const std::string& name);
// Root and subkey of a textual key path ("HKLM\Software\X"). A path not
// beginning with "HK" is a subkey of HKEY_CURRENT_USER.
void SplitRegPath(const std::string& path, TRegRoot& root, std::string& subkey);
// Registry value types used by RegValueText.
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;
// A queried value as text: REG_DWORD of exactly 4 bytes in unsigned decimal;
// REG_MULTI_SZ of more than 2 bytes without its trailing NULs and every other
// NUL written as "<0>"; anything else the bytes up to the first NUL.
std::string RegValueText(uint32_t type, const char* data, size_t size);

}  // namespace stub
