/*
 * Turns an uninstall record into text and back, builds one after an install, and lists the files
 * an uninstall deletes. MakeRecord merges the script, the files copied and kept, the agent's work
 * files and an earlier record of the same product. RecordText writes that record; ParseRecord
 * reads it back and refuses the whole text on any bad entry. FilesToRemove chooses what to delete
 * from it. In all four, the uninstaller and record names never enter a file list, and a name kept
 * as the user's is never listed as an installed file.
 */
#include "InstallRecord.h"

#include "ScriptText.h"

namespace engine {
namespace {

// ContainsName compares without case, so later names keep the spelling of the first one added, as
// KOLVAR.EXE over kolvar.exe in the test.
void AddUnique(std::vector<std::wstring>& list, const std::wstring& name) {
  if (!ContainsName(list, name)) list.push_back(name);
}

// The uninstaller and the record are never listed, so they are removed separately and last. In the
// tests uninstall.exe and uninstall.dat are dropped here.
bool IsFixedName(const std::wstring& name) {
  return SameNoCase(name, kUninstallerName) || SameNoCase(name, kRecordName);
}

}  // namespace

std::string RecordText(const InstallRecord& r) {
  std::wstring t =
      L"# Uninstall record. The uninstaller removes only what is listed here, and\r\n"
      L"# only from the folder that holds this file.\r\n";
  auto put = [&t](const wchar_t* key, const std::wstring& value) {
    t += std::wstring(key) + L"=" + value + L"\r\n";
  };
  put(L"Id", r.id);
  put(L"Product", r.product);
  put(L"Program", r.program);
  put(L"Agent", r.agent);
  put(L"RegistryKey", r.registryKey);
  for (const auto& f : r.files) put(L"File", f);
  for (const auto& f : r.keep) put(L"Keep", f);
  for (const auto& s : r.shortcuts) put(L"Shortcut", s);
  // Language sections come after every main key, because ParseRecord's main loop skips sectioned
  // lines and leaves them to ReadLanguages.
  for (const auto& lang : r.languages) {
    t += L"[" + lang.name + L"]\r\n";
    for (const auto& kv : lang.values) put(kv.first.c_str(), kv.second);
  }
  return ToUtf8(t);
}

bool ParseRecord(const std::string& utf8, InstallRecord& out, std::string& error) {
  std::vector<ScriptLine> lines;
  if (!ReadScriptLines(utf8, lines, error)) return false;
  // The record is reset first, so a refused text leaves no entries from an earlier parse.
  out = InstallRecord{};
  for (const auto& line : lines) {
    if (!line.section.empty()) continue;
    std::wstring key = Lower(line.key);
    const std::wstring& v = line.value;
    bool plain = IsPlainName(v);
    // Program and Agent may be empty but otherwise must be plain names; File and Keep must always
    // be plain. Shortcut values are full paths and are not checked. A repeated single key keeps
    // its last value.
    if (key == L"id")
      out.id = v;
    else if (key == L"product")
      out.product = v;
    else if (key == L"registrykey")
      out.registryKey = v;
    else if (key == L"program" && (v.empty() || plain))
      out.program = v;
    else if (key == L"agent" && (v.empty() || plain))
      out.agent = v;
    else if (key == L"file" && plain)
      out.files.push_back(v);
    else if (key == L"keep" && plain)
      out.keep.push_back(v);
    else if (key == L"shortcut")
      out.shortcuts.push_back(v);
    else {
      // A known key whose value fails its check also lands here, so one bad line refuses the whole
      // record.
      error = "line " + std::to_string(line.lineNo) + " is not a record entry";
      return false;
    }
  }
  // Id is checked after the loop because it may come on any line; a record without one is refused.
  if (!IsPlainName(out.id)) {
    error = "the record names no product";
    return false;
  }
  // A record without Product shows its id instead.
  if (out.product.empty()) out.product = out.id;
  return ReadLanguages(lines, out.languages, error);
}

InstallRecord MakeRecord(const InstallScript& script, const std::vector<std::wstring>& installed,
                         const std::vector<std::wstring>& kept,
                         const std::vector<std::wstring>& shortcuts,
                         const InstallRecord* previous) {
  InstallRecord r;
  r.id = script.folder;
  r.product = script.product;
  r.program = script.program;
  r.agent = script.agent;
  r.registryKey = script.registryKey;
  r.languages = script.languages;
  // Kept names go in first, so an installed file that is also kept, such as a settings file, is
  // left out of files.
  for (const auto& k : kept) AddUnique(r.keep, k);
  for (const auto& f : installed)
    if (!IsFixedName(f) && !ContainsName(r.keep, f)) AddUnique(r.files, f);
  // What the update agent makes in the folder goes with the rest.
  for (const auto& f : AgentWorkFiles(script))
    if (!IsFixedName(f) && !ContainsName(r.keep, f)) AddUnique(r.files, f);
  for (const auto& s : shortcuts) AddUnique(r.shortcuts, s);
  // Only an earlier record of the same id, compared without case, adds anything. A foreign record
  // contributes no files and no shortcuts.
  if (previous && SameNoCase(previous->id, r.id)) {
    for (const auto& f : previous->files)
      if (!IsFixedName(f) && !ContainsName(r.keep, f)) AddUnique(r.files, f);
    for (const auto& k : previous->keep) AddUnique(r.keep, k);
    for (const auto& s : previous->shortcuts) AddUnique(r.shortcuts, s);
  }
  return r;
}

std::vector<std::wstring> FilesToRemove(const InstallRecord& record, bool removeSettings) {
  std::vector<std::wstring> out;
  // A file also listed under keep is skipped here even when it was listed as a file, as
  // Example.ini against example.ini in the test.
  for (const auto& f : record.files)
    if (!IsFixedName(f) && !ContainsName(record.keep, f)) AddUnique(out, f);
  if (removeSettings)
    for (const auto& k : record.keep)
      if (!IsFixedName(k)) AddUnique(out, k);
  return out;
}

}  // namespace engine
