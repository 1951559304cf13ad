// INI files through the private-profile functions.
#include "ProfileFile_win.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "Text.h"

namespace stub {

namespace {

const DWORD kIniBuffer = 10241;

// The profile functions take at most MAX_PATH characters; some versions
// fault on much longer names instead of failing, so those never reach them.
bool UsableIniPath(const std::string& file) {
  return !file.empty() && file.size() < MAX_PATH;
}

}  // namespace

std::string ReadIniString(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& def) {
  if (section.empty()) return def;
  if (!UsableIniPath(file)) return def;
  std::string buf(kIniBuffer, '\0');
  const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), &buf[0],
                                           kIniBuffer, file.c_str());
  if (n == 0) return def;
  buf.resize(n);
  return buf;
}

int64_t ReadIniInt(const std::string& file, const std::string& section, const std::string& key,
                   int64_t def) {
  int64_t v;
  return ParseInt64(ReadIniString(file, section, key, IntText(def)), v) ? v : def;
}

bool WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) {
  if (!UsableIniPath(file)) return false;
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) !=
         FALSE;
}

bool WriteIniInt(const std::string& file, const std::string& section, const std::string& key,
                 int64_t value) {
  return WriteIniString(file, section, key, IntText(value));
}

}  // namespace stub
