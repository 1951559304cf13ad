#include "ScriptText.h"

namespace engine {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring Trim(const std::wstring& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

std::wstring FromUtf8(const std::string& s, bool& ok) {
  std::wstring out;
  ok = true;
  for (size_t i = 0; i < s.size();) {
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
    if (i + extra >= s.size() && extra > 0) {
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

std::string ToUtf8(const std::wstring& s) {
  std::string out;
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

bool ContainsName(const std::vector<std::wstring>& names, const std::wstring& name) {
  for (const auto& n : names)
    if (SameNoCase(n, name)) return true;
  return false;
}

bool IsPlainName(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  static const std::wstring kReserved = L"\\/:*?\"<>|";
  for (wchar_t c : name)
    if (c < 32 || kReserved.find(c) != std::wstring::npos) return false;
  if (name.back() == L'.' || name.back() == L' ') return false;
  // The script and the uninstall record trim their values: a leading blank
  // would not read back, and the uninstaller would remove another name.
  if (name.front() == L' ') return false;
  // Device names stay devices whatever extension follows them.
  std::wstring stem = Lower(name.substr(0, name.find(L'.')));
  static const wchar_t* const kDevices[] = {L"con", L"prn", L"aux", L"nul"};
  for (const wchar_t* d : kDevices)
    if (stem == d) return false;
  if (stem.size() == 4 && (stem.compare(0, 3, L"com") == 0 || stem.compare(0, 3, L"lpt") == 0) &&
      stem[3] >= L'1' && stem[3] <= L'9')
    return false;
  return true;
}

bool ReadScriptLines(const std::string& utf8, std::vector<ScriptLine>& out, std::string& error) {
  std::string text = utf8;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  bool ok = true;
  std::wstring wide = FromUtf8(text, ok);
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
    std::wstring line = Trim(wide.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    if (line.empty() || line[0] == L'#' || line[0] == L';') continue;
    if (line[0] == L'[') {
      if (line.back() != L']' || Trim(line.substr(1, line.size() - 2)).empty()) {
        error = "line " + std::to_string(lineNo) + " is not a section name";
        return false;
      }
      section = Trim(line.substr(1, line.size() - 2));
      continue;
    }
    size_t eq = line.find(L'=');
    if (eq == std::wstring::npos || Trim(line.substr(0, eq)).empty()) {
      error = "line " + std::to_string(lineNo) + " is not key=value";
      return false;
    }
    out.push_back({section, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), lineNo});
  }
  return true;
}

}  // namespace engine
