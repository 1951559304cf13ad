#include "InstallScript.h"

namespace engine {

const wchar_t kUninstallerName[] = L"uninstall.exe";
const wchar_t kRecordName[] = L"uninstall.dat";
const wchar_t kScriptName[] = L"install.script";

bool ReadLanguages(const std::vector<ScriptLine>& lines, std::vector<LanguageEntry>& out,
                   std::string& error) {
  out.clear();
  for (const auto& line : lines) {
    if (line.section.empty()) continue;
    if (!IsTextKey(line.key)) {
      error = "line " + std::to_string(line.lineNo) + " has an unknown text key";
      return false;
    }
    LanguageEntry* entry = nullptr;
    for (auto& e : out)
      if (SameNoCase(e.name, line.section)) entry = &e;
    if (!entry) {
      out.push_back({line.section, {}});
      entry = &out.back();
    }
    entry->values[Lower(line.key)] = line.value;
  }
  return true;
}

bool ParseInstallScript(const std::string& utf8, InstallScript& out, std::string& error) {
  std::vector<ScriptLine> lines;
  if (!ReadScriptLines(utf8, lines, error)) return false;
  out = InstallScript{};
  for (const auto& line : lines) {
    if (!line.section.empty()) continue;
    std::wstring key = Lower(line.key);
    const std::wstring& value = line.value;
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
    else if (key == L"publisher")
      out.publisher = value;
    else if (key == L"version")
      out.version = value;
    else if (key == L"agent")
      out.agent = value;
    else if (key == L"keep") {
      if (!IsPlainName(value)) {
        error = "line " + std::to_string(line.lineNo) + ": Keep must be a plain file name";
        return false;
      }
      out.keep.push_back(value);
    } else {
      error = "line " + std::to_string(line.lineNo) + " has an unknown key";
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
  if (!out.agent.empty() && !IsPlainName(out.agent)) {
    error = "Agent must be a plain file name";
    return false;
  }
  if (out.product.empty()) out.product = out.folder;
  return ReadLanguages(lines, out.languages, error);
}

std::vector<std::wstring> FilesToInstall(const std::vector<std::wstring>& folderFiles,
                                         const std::wstring& engineName) {
  std::vector<std::wstring> out;
  for (const auto& f : folderFiles) {
    if (!IsPlainName(f)) continue;
    if (SameNoCase(f, engineName) || SameNoCase(f, kScriptName) ||
        SameNoCase(f, kUninstallerName) || SameNoCase(f, kRecordName))
      continue;
    out.push_back(f);
  }
  return out;
}

}  // namespace engine
