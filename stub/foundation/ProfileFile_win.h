// INI files through the system's private-profile functions. `file` is a full
// path; names of MAX_PATH characters or more are refused before they reach
// the system (some versions fault on them instead of failing).
#pragma once

#include <cstdint>
#include <string>

namespace stub {

// An empty section returns `def` without touching the file; a key that is
// missing or whose value is empty reads as `def`. Values are read through a
// 10241-character buffer.
std::string ReadIniString(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& def);
// ReadIniString as signed 64-bit decimal; `def` when missing or not a number.
int64_t ReadIniInt(const std::string& file, const std::string& section,
                   const std::string& key, int64_t def);
bool WriteIniString(const std::string& file, const std::string& section,
                    const std::string& key, const std::string& value);
bool WriteIniInt(const std::string& file, const std::string& section,
                 const std::string& key, int64_t value);

}  // namespace stub
