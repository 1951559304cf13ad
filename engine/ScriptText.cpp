#include "ScriptText.h"

#include "ReservedNames.h"

namespace engine {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Narrows [b, e) of `s` to its part without blanks at either end; a line
// is trimmed where it lies, without copies of it.
void TrimRange(const std::wstring& s, size_t& b, size_t& e) {
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
}

std::wstring FromUtf8(const char* s, size_t size, bool& ok) {
  std::wstring out;
  out.reserve(size);
  ok = true;
  for (size_t i = 0; i < size;) {
    unsigned char c = (unsigned char)s[i];
    unsigned cp;
    int extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      ok = false;
      return out;
    }
    if (i + extra >= size && extra > 0) {
      ok = false;
      return out;
    }
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = (unsigned char)s[i + k];
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        return out;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    // Only the shortest form of a character that exists is UTF-8: an overlong
    // form, a surrogate or a value above U+10FFFF is not text, and would not
    // survive the way back when the engine writes its record.
    static const unsigned kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      ok = false;
      return out;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += wchar_t(0xD800 + (cp >> 10));
      out += wchar_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += wchar_t(cp);
    }
  }
  return out;
}

}  // namespace

std::wstring FromUtf8(const std::string& s, bool& ok) { return FromUtf8(s.data(), s.size(), ok); }

std::string ToUtf8(const std::wstring& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned cp = (unsigned)s[i] & 0xFFFF;
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size()) {
      unsigned lo = (unsigned)s[i + 1] & 0xFFFF;
      if (lo >= 0xDC00 && lo < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

namespace {
wchar_t LowerChar(wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; }
}  // namespace

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = LowerChar(c);
  return s;
}

// Without copies: names are compared with every name of a list.
bool SameNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  return true;
}

bool SameNoCase(const std::wstring& a, const wchar_t* b) {
  size_t i = 0;
  for (; i < a.size(); ++i)
    if (b[i] == 0 || LowerChar(a[i]) != LowerChar(b[i])) return false;
  return b[i] == 0;
}

bool StartsWithNoCase(const std::wstring& s, const wchar_t* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= s.size() || LowerChar(s[i]) != LowerChar(prefix[i])) return false;
  return true;
}

bool ContainsName(const std::vector<std::wstring>& names, const std::wstring& name) {
  for (const auto& n : names)
    if (SameNoCase(n, name)) return true;
  return false;
}

std::wstring Digits(unsigned value, int width) {
  std::wstring out;
  do {
    out.insert(out.begin(), static_cast<wchar_t>(L'0' + value % 10));
    value /= 10;
  } while (value);
  if ((int)out.size() < width) out.insert(0, width - out.size(), L'0');
  return out;
}

bool IsPlainName(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  static const std::wstring kReserved = L"\\/:*?\"<>|";
  for (wchar_t c : name)
    if (c < 32 || kReserved.find(c) != std::wstring::npos) return false;
  // The script and the uninstall record trim their values: a leading blank
  // would not read back, and the uninstaller would remove another name.
  if (name.front() == L' ') return false;
  // Devices, and names the file system would shorten.
  return !stub::IsReservedName(name);
}

bool ReadScriptLines(const std::string& utf8, std::vector<ScriptLine>& out, std::string& error) {
  const size_t bom = utf8.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  bool ok = true;
  const std::wstring wide = FromUtf8(utf8.data() + bom, utf8.size() - bom, ok);
  if (!ok) {
    error = "the text is not UTF-8";
    return false;
  }
  out.clear();
  std::wstring section;
  size_t pos = 0;
  int lineNo = 0;
  while (pos <= wide.size()) {
    size_t end = wide.find(L'\n', pos);
    if (end == std::wstring::npos) end = wide.size();
    size_t b = pos, e = end;  // the line, trimmed
    TrimRange(wide, b, e);
    pos = end + 1;
    ++lineNo;
    if (b == e || wide[b] == L'#' || wide[b] == L';') continue;
    if (wide[b] == L'[') {
      size_t nb = b + 1, ne = e - 1;  // the name between the brackets
      if (wide[e - 1] != L']' || e - b < 2 || (TrimRange(wide, nb, ne), nb == ne)) {
        error = "line " + std::to_string(lineNo) + " is not a section name";
        return false;
      }
      section.assign(wide, nb, ne - nb);
      continue;
    }
    size_t eq = wide.find(L'=', b);
    if (eq >= e) eq = std::wstring::npos;
    size_t kb = b, ke = eq == std::wstring::npos ? e : eq;
    TrimRange(wide, kb, ke);
    if (eq == std::wstring::npos || kb == ke) {
      error = "line " + std::to_string(lineNo) + " is not key=value";
      return false;
    }
    size_t vb = eq + 1, ve = e;
    TrimRange(wide, vb, ve);
    out.push_back({section, wide.substr(kb, ke - kb), wide.substr(vb, ve - vb), lineNo});
  }
  return true;
}

}  // namespace engine
