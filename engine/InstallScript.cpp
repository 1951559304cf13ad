/*
 * Turns the install script's text into an InstallScript and picks which folder files belong to an
 * installation. ParseInstallScript gets the lines from ReadScriptLines and fills fields from lines
 * outside any section. It then checks the names and the agent's values, defaults Product to
 * Folder, and hands the section lines to ReadLanguages. FilesToInstall and AgentWorkFiles compare
 * plain names without regard to case.
 */
#include "InstallScript.h"

#include "Journal.h"

namespace engine {

const wchar_t kUninstallerName[] = L"uninstall.exe";
const wchar_t kRecordName[] = L"uninstall.dat";
const wchar_t kScriptName[] = L"install.script";
const wchar_t kLogName[] = L"install.log";
const wchar_t kAgentCheckArguments[] = L"/TEST=2";

bool ReadLanguages(const std::vector<ScriptLine>& lines, std::vector<LanguageEntry>& out,
                   std::string& error) {
  out.clear();
  for (const auto& line : lines) {
    // Lines outside a section are the script's own keys, which ParseInstallScript reads.
    if (line.section.empty()) continue;
    if (!IsTextKey(line.key)) {
      error = "line " + std::to_string(line.lineNo) + " has an unknown text key";
      return false;
    }
    LanguageEntry* entry = nullptr;
    // Section names that differ only in case share one entry, so a repeated [Russian] adds to the
    // first one.
    for (auto& e : out)
      if (SameNoCase(e.name, line.section)) entry = &e;
    if (!entry) {
      out.push_back({line.section, {}});
      // The pointer is used before the next push_back, so growing `out` cannot leave it dangling.
      entry = &out.back();
    }
    // Within an entry, a key given twice keeps its last value.
    entry->values[Lower(line.key)] = line.value;
  }
  return true;
}

bool ParseInstallScript(const std::string& utf8, InstallScript& out, std::string& error) {
  std::vector<ScriptLine> lines;
  if (!ReadScriptLines(utf8, lines, error)) return false;
  // `out` is reset only once the lines read; a later error leaves it partly filled.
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
    else if (key == L"agentsettings")
      out.agentSettings = value;
    else if (key == L"agentstartup")
      out.agentStartup = value;
    else if (key == L"agentcheck")
      out.agentCheck = value;
    else if (key == L"keep" || key == L"agentdata") {
      // Keep and AgentData may repeat, and each value is appended in script order.
      if (!IsPlainName(value)) {
        error = "line " + std::to_string(line.lineNo) + ": " + (key == L"keep" ? "Keep" : "AgentData") +
                " must be a plain file name";
        return false;
      }
      (key == L"keep" ? out.keep : out.agentData).push_back(value);
    } else {
      error = "line " + std::to_string(line.lineNo) + " has an unknown key";
      return false;
    }
  }
  // A missing Program or Folder is refused here too, since an empty name is not plain.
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
  const struct {
    const std::wstring& value;
    const char* name;
  } agentValues[] = {{out.agentSettings, "AgentSettings"},
                     {out.agentStartup, "AgentStartup"},
                     {out.agentCheck, "AgentCheck"}};
  for (const auto& a : agentValues) {
    if (a.value.empty()) continue;
    if (!IsPlainName(a.value)) {
      error = std::string(a.name) + " must be a plain name";
      return false;
    }
    // An agent's value given without Agent is refused, even when it is a plain name.
    if (out.agent.empty()) {
      error = std::string(a.name) + " needs Agent";
      return false;
    }
  }
  if (!out.agentData.empty() && out.agent.empty()) {
    error = "AgentData needs Agent";
    return false;
  }
  if (out.product.empty()) out.product = out.folder;
  // Language sections are read last, so a bad text key is reported only after every script key
  // passed.
  return ReadLanguages(lines, out.languages, error);
}

std::vector<std::wstring> FilesToInstall(const std::vector<std::wstring>& folderFiles,
                                         const std::wstring& engineName) {
  std::vector<std::wstring> out;
  for (const auto& f : folderFiles) {
    // Names that are not plain, such as " help.chm", are left out.
    if (!IsPlainName(f)) continue;
    if (SameNoCase(f, engineName) || SameNoCase(f, kScriptName) ||
        SameNoCase(f, kUninstallerName) || SameNoCase(f, kRecordName) || SameNoCase(f, kLogName) ||
        SameNoCase(f, kJournalName) || SameNoCase(f, kJournalNewName))
      continue;
    out.push_back(f);
  }
  return out;
}

std::vector<std::wstring> AgentWorkFiles(const InstallScript& script) {
  std::vector<std::wstring> out;
  if (script.agent.empty()) return out;
  const std::wstring copy = L"X_" + script.agent;
  out.push_back(copy);
  const size_t dot = copy.rfind(L'.');
  // For Agent=app-update.exe this gives X_app-update.exe and X_app-update.log. Without a dot,
  // ".log" is added to the whole copy's name.
  out.push_back((dot == std::wstring::npos ? copy : copy.substr(0, dot)) + L".log");
  for (const auto& f : script.agentData)
    if (!ContainsName(out, f)) out.push_back(f);
  return out;
}

}  // namespace engine
