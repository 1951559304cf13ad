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

#include "Unicode.h"

namespace stub {

std::wstring WideFromCodePage(const std::string& bytes, uint32_t codePage) {
  if (bytes.empty()) return std::wstring();
  const int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                                    nullptr, 0);
  if (n <= 0) return std::wstring(bytes.size(), L'\xFFFD');
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], n);
  return wide;
}

std::string TextFromCodePage(const std::string& bytes, uint32_t codePage) {
  return Utf8(WideFromCodePage(bytes, codePage));
}

bool TextToCodePage(const std::string& utf8, uint32_t codePage, std::string& bytes) {
  bytes.clear();
  if (utf8.empty()) return true;
  bool valid = true;
  const std::wstring wide = Wide(utf8, &valid);
  BOOL lost = FALSE;
  // No best fit: "ë" must not quietly become "e" in a name. UTF-7, UTF-8
  // and the symbol page take neither the flag nor the "lost" report.
  const bool plain = codePage == CP_UTF7 || codePage == CP_UTF8 || codePage == 42;
  BOOL* lostFlag = plain ? nullptr : &lost;
  const DWORD flags = plain ? 0 : WC_NO_BEST_FIT_CHARS;
  const int n = WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, lostFlag);
  if (n <= 0) return false;
  bytes.resize(static_cast<size_t>(n));
  WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), &bytes[0], n,
                      nullptr, lostFlag);
  return valid && !lost;
}

}  // namespace stub
