// Code-page rules off Windows: ASCII upper-casing, no double-byte lead bytes.
#include <string>

namespace stub {

void SystemUpper(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

bool SystemLeadByte(unsigned char) { return false; }

}  // namespace stub
