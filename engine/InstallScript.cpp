#include "InstallScript.h"

#include <cwctype>

namespace engine {
namespace {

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
    if (extra > 0 && i + extra >= s.size()) {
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

std::wstring Trim(const std::wstring& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::iswspace(s[b])) ++b;
  while (e > b && std::iswspace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = (wchar_t)std::towlower(c);
  return s;
}

bool StartsWithNoCase(const std::wstring& s, const std::wstring& prefix) {
  return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == Lower(prefix);
}

}  // namespace

bool IsPlainName(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  return name.find_first_of(L"\\/:") == std::wstring::npos;
}

bool ParseInstallScript(const std::string& utf8, InstallScript& out, std::string& error) {
  std::string text = utf8;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  bool ok = true;
  std::wstring wide = FromUtf8(text, ok);
  if (!ok) {
    error = "the script is not UTF-8 text";
    return false;
  }
  out = InstallScript{};
  size_t pos = 0;
  int lineNo = 0;
  while (pos <= wide.size()) {
    size_t end = wide.find(L'\n', pos);
    if (end == std::wstring::npos) end = wide.size();
    std::wstring line = Trim(wide.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    if (line.empty() || line[0] == L'#' || line[0] == L';') continue;
    size_t eq = line.find(L'=');
    if (eq == std::wstring::npos) {
      error = "line " + std::to_string(lineNo) + " is not key=value";
      return false;
    }
    std::wstring key = Lower(Trim(line.substr(0, eq)));
    std::wstring value = Trim(line.substr(eq + 1));
    if (key == L"product")
      out.product = value;
    else if (key == L"program")
      out.program = value;
    else if (key == L"folder")
      out.folder = value;
    else if (key == L"shortcut")
      out.shortcut = value;
    else if (key == L"registrykey")
      out.registryKey = value;
    else {
      error = "line " + std::to_string(lineNo) + " has an unknown key";
      return false;
    }
  }
  if (!IsPlainName(out.program)) {
    error = "Program must be a plain file name";
    return false;
  }
  if (!IsPlainName(out.folder)) {
    error = "Folder must be a plain folder name";
    return false;
  }
  if (!out.shortcut.empty() && !IsPlainName(out.shortcut)) {
    error = "Shortcut must be a plain name";
    return false;
  }
  if (out.product.empty()) out.product = out.folder;
  return true;
}

std::vector<std::wstring> FilesToInstall(const std::vector<std::wstring>& folderFiles,
                                         const std::wstring& engineName,
                                         const std::wstring& scriptName) {
  std::vector<std::wstring> out;
  for (const auto& f : folderFiles) {
    if (!IsPlainName(f)) continue;
    if (Lower(f) == Lower(engineName) || Lower(f) == Lower(scriptName)) continue;
    out.push_back(f);
  }
  return out;
}

EngineArgs ParseEngineArgs(const std::vector<std::wstring>& args) {
  EngineArgs a;
  for (const auto& arg : args) {
    if (StartsWithNoCase(arg, L"/TH_ID="))
      a.token = arg.substr(7);
    else if (StartsWithNoCase(arg, L"/DIR="))
      a.dir = arg.substr(5);
    else if (StartsWithNoCase(arg, L"/OriginExe=")) {
      std::wstring v = arg.substr(11);
      if (v.size() >= 2 && v.front() == L'"' && v.back() == L'"') v = v.substr(1, v.size() - 2);
      a.originExe = v;
    } else if (Lower(arg) == L"/hide")
      a.hide = true;
    else if (Lower(arg) == L"/autoupdateprog")
      a.update = true;
  }
  return a;
}

}  // namespace engine
