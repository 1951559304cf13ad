#include "AgentSettings.h"

#include "ProfileFile_win.h"

namespace stub {

namespace {

// Reads and writes through the private-profile helpers: every call opens the
// file again, so another process's change is seen at once.
class ProfileIniStore : public IniStore {
 public:
  std::string ReadString(const std::string& file, const std::string& section,
                         const std::string& key, const std::string& def) override {
    return ReadIniString(file, section, key, def);
  }
  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override {
    return WriteIniString(file, section, key, value);
  }
};

}  // namespace

IniStore& SystemIniStore() {
  static ProfileIniStore store;
  return store;
}

}  // namespace stub
