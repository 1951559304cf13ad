// Registry reads through the Win32 API; the key paths and value texts they
// use are in Registry.h.
#pragma once

#include <string>

#ifndef NOMINMAX
#define NOMINMAX  // keep std::min/std::max usable in every includer
#endif
#include <windows.h>

#include "Registry.h"

namespace stub {

// Build setting: callers pass it to RegReadValue as the view flag.
constexpr bool Registry64View = false;
HKEY RegRootKey(TRegRoot root);
// The value `valueName` ("" = the key's default value) under the textual key
// path, read-only (KEY_READ, plus KEY_WOW64_64KEY with `view64`), as text
// (see RegValueText); `def` when the key or value cannot be read or the value
// is larger than 10241 bytes.
std::string RegReadValue(const std::string& keyPath, const std::string& valueName,
                         const std::string& def, bool view64);

}  // namespace stub
