// Code-page rules off Windows: ASCII upper-casing, no double-byte lead bytes.
#include <cerrno>
#include <string>

namespace stub {

void SystemUpper(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

bool SystemLeadByte(unsigned char) { return false; }

}  // namespace stub

// Code-page conversions off Windows: iconv's tables under the system's names.
#include <iconv.h>

#include "Unicode.h"

namespace stub {

namespace {

std::string IconvName(uint32_t codePage) {
  if (codePage == kSystemCodePage) codePage = 1252;
  if (codePage == kOemCodePage) codePage = 437;
  if (codePage == 65001) return "UTF-8";
  if (codePage == 1361) return "JOHAB";
  if (codePage == 10000) return "MACINTOSH";
  return "CP" + std::to_string(codePage);
}

// Converts `in` with `cd`; a sequence it cannot take becomes `bad` and the
// result is marked lossy.
std::string Convert(iconv_t cd, const std::string& in, const std::string& bad, size_t badInput,
                    bool& lossless) {
  std::string out;
  lossless = true;
  char buffer[256];
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    const size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      out += bad;
      lossless = false;
      const size_t skip = badInput < left ? badInput : left;
      src += skip;
      left -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

}  // namespace

std::string TextFromCodePage(const std::string& bytes, uint32_t codePage) {
  iconv_t cd = iconv_open("UTF-8", IconvName(codePage).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return Utf8(std::wstring(bytes.size(), L'\xFFFD'));
  bool lossless;
  std::string out = Convert(cd, bytes, "\xEF\xBF\xBD", 1, lossless);
  iconv_close(cd);
  return out;
}

std::wstring WideFromCodePage(const std::string& bytes, uint32_t codePage) {
  return Wide(TextFromCodePage(bytes, codePage));
}

bool TextToCodePage(const std::string& utf8, uint32_t codePage, std::string& bytes) {
  bytes.clear();
  if (!IsUtf8(utf8)) return false;
  iconv_t cd = iconv_open(IconvName(codePage).c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  bool lossless = true;
  // One character at a time, so one that has no form there is skipped whole.
  for (size_t i = 0; i < utf8.size();) {
    size_t n = 1;
    while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) ++n;
    bool one;
    bytes += Convert(cd, utf8.substr(i, n), "?", n, one);
    lossless = lossless && one;
    i += n;
  }
  iconv_close(cd);
  return lossless;
}

}  // namespace stub
