// Texts in several code pages and their UTF-8, shared by the native test
// (iconv's tables) and the Windows one (the system's), which must agree.
#pragma once

#include <cstdint>

namespace stub {

struct TCodePageCase {
  const char* what;
  uint32_t codePage;
  const char* bytes;  // in codePage
  const char* utf8;
};

static const TCodePageCase kCodePageCases[] = {
    {"Cyrillic 1251", 1251, "\xCA\xEE\xEB\xFC\xE2\xE0\xF0 \xB8", "Кольвар ё"},
    {"Western 1252", 1252, "Zo\xEB \x80", "Zoë €"},
    {"Japanese 932 (double-byte)", 932, "\x93\xFA\x96\x7B\x8C\xEA\\a", "日本語\\a"},
    {"Central European 1250", 1250, "\x8A\x9A", "Šš"},
    {"ASCII in any", 1251, "C:\\Apps\\x", "C:\\Apps\\x"},
};

}  // namespace stub
