// Code-page rules on Windows: the system's, so that Cyrillic (1251) or any
// other ANSI code page upper-cases and splits characters as the system does.
#include <windows.h>

#include <string>

namespace stub {

void SystemUpper(std::string& text) {
  // CharUpperBuffA works in place and keeps the length; it takes a DWORD
  // count, so very long texts go in slices.
  const size_t kSlice = 0x40000000;
  for (size_t at = 0; at < text.size(); at += kSlice) {
    const size_t n = text.size() - at < kSlice ? text.size() - at : kSlice;
    CharUpperBuffA(&text[at], static_cast<DWORD>(n));
  }
}

bool SystemLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != FALSE; }

}  // namespace stub
