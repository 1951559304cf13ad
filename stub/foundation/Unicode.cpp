// UTF-8 and UTF-16 both ways, and the charset table. wchar_t holds UTF-16
// code units on every platform here (the Windows width), so the native tests
// see what the Windows programs see.
#include "Unicode.h"

namespace stub {

namespace {

// Stands in for any byte or unit that cannot be converted, in both directions.
const unsigned kReplacement = 0xFFFD;

// A code point of 0x10000 or more is split into a surrogate pair using its offset above 0x10000:
// the high 10 bits go on 0xD800 and the low 10 bits on 0xDC00, so 0x10000 becomes D800 DC00.
void PutUtf16(std::wstring& out, unsigned cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (cp >> 10));
    out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
  } else {
    out += static_cast<wchar_t>(cp);
  }
}

// Writes one to four bytes depending on the range, and the lead byte's high bits give the count;
// 0xE9 becomes C3 A9.
void PutUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The character at `i`, advancing `i`; false (one byte consumed) when the
// bytes there are not the shortest form of a character that exists.
bool NextChar(const std::string& s, size_t& i, unsigned& cp) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  int extra;
  if (c < 0x80) {
    cp = c;
    extra = 0;
  } else if (c >= 0xC2 && c <= 0xDF) {
    cp = c & 0x1F;
    extra = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    cp = c & 0x0F;
    extra = 2;
  } else if (c >= 0xF0 && c <= 0xF4) {
    cp = c & 0x07;
    extra = 3;
  } else {
    ++i;
    return false;
  }
  // The lead needs `extra` more bytes after it. For "ab\xD0" at index 2 none are left, so only
  // that byte is consumed.
  if (s.size() - i <= static_cast<size_t>(extra)) {
    ++i;
    return false;
  }
  unsigned value = cp;
  for (int k = 1; k <= extra; ++k) {
    const unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    value = (value << 6) | (cc & 0x3F);
  }
  // The smallest value each length may carry; a smaller value is an overlong form, such as a
  // three-byte encoding of an ASCII character.
  static const unsigned kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (value < kLeast[extra] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
    ++i;
    return false;
  }
  i += extra + 1;
  cp = value;
  return true;
}

}  // namespace

std::wstring Wide(const std::string& utf8, bool* valid) {
  std::wstring out;
  // Each byte yields at most one UTF-16 unit and four bytes yield two, so the UTF-8 length bounds
  // the result.
  out.reserve(utf8.size());
  bool ok = true;
  for (size_t i = 0; i < utf8.size();) {
    unsigned cp;
    // A failure consumes one byte only, so the next byte is tried afresh and each bad byte of a
    // sequence gets its own U+FFFD.
    if (!NextChar(utf8, i, cp)) {
      ok = false;
      cp = kReplacement;
    }
    PutUtf16(out, cp);
  }
  if (valid) *valid = ok;
  return out;
}

std::string Utf8(const wchar_t* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    // Masked to 16 bits because wchar_t may be wider than that on some platforms.
    unsigned cp = static_cast<unsigned>(text[i]) & 0xFFFF;
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < length) {
      const unsigned lo = static_cast<unsigned>(text[i + 1]) & 0xFFFF;
      if (lo >= 0xDC00 && lo < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    // Any surrogate not joined above, high or low, is replaced.
    if (cp >= 0xD800 && cp < 0xE000) cp = kReplacement;
    PutUtf8(out, cp);
  }
  return out;
}

std::string Utf8(const std::wstring& text) { return Utf8(text.data(), text.size()); }

bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    unsigned cp;
    if (!NextChar(text, i, cp)) return false;
  }
  return true;
}

uint32_t CodePageOfCharset(int charset) {
  // The system's charset-to-code-page table (the fonts' charsets).
  static const struct {
    unsigned char charset;
    unsigned short codePage;
  } kTable[] = {
      {0, 1252},   {2, 42},     {77, 10000}, {128, 932},  {129, 949},  {130, 1361},
      {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255},
      {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {255, kOemCodePage},
  };
  for (const auto& e : kTable)
    if (e.charset == charset) return e.codePage;
  return kSystemCodePage;
}

// Charset 0 is in the table, but here it means the system's code page instead.
uint32_t TextCodePage(int charset) { return charset == 0 ? kSystemCodePage : CodePageOfCharset(charset); }

}  // namespace stub
