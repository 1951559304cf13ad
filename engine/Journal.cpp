/*
 * Converts a Journal to its text form and back, using the line reader of ScriptText.h. JournalText
 * writes the state, the made folders and the files in the main part, and the finish pairs last
 * under [Finish]. ParseJournal reads that form back and rejects any key, state, section or file
 * name outside it. The kStates table gives both directions one spelling of each state, and
 * FinishValues and FinishValue look up finish keys without regard to case.
 */
#include "Journal.h"

#include "ScriptText.h"

namespace engine {

const wchar_t kJournalName[] = L"install.journal";
const wchar_t kJournalNewName[] = L"install.journal.new";
const wchar_t kStagedSuffix[] = L".staged";
const wchar_t kBackupSuffix[] = L".backup";

namespace {

const wchar_t kFinishSection[] = L"Finish";

const struct {
  JournalState state;
  const wchar_t* name;
} kStates[] = {{JournalState::kStaging, L"Staging"},
               {JournalState::kReplacing, L"Replacing"},
               {JournalState::kPlaced, L"Placed"},
               {JournalState::kRollingBack, L"RollingBack"}};

}  // namespace

const wchar_t* StateName(JournalState state) {
  for (const auto& s : kStates)
    if (s.state == state) return s.name;
  // A state outside the table gives "", which ParseJournal rejects as an unknown state.
  return L"";
}

std::string JournalText(const Journal& j) {
  std::wstring t =
      L"# Installation journal: the run that wrote it has not finished. The next\r\n"
      L"# engine run on this folder undoes it, or completes it once every new file\r\n"
      L"# is in place.\r\n";
  auto put = [&t](const wchar_t* key, const std::wstring& value) {
    t += std::wstring(key) + L"=" + value + L"\r\n";
  };
  put(L"State", StateName(j.state));
  for (const auto& f : j.madeFolders) put(L"MadeFolder", f);
  for (const auto& f : j.files)
    put(f.keepInPlace ? L"KeepInPlace" : f.existed ? L"Replace" : L"New", f.name);
  // The finish pairs come last because every line after "[Finish]" belongs to that section; a main
  // key written after it would be read back as a finish pair.
  t += std::wstring(L"[") + kFinishSection + L"]\r\n";
  for (const auto& kv : j.finish) put(kv.first.c_str(), kv.second);
  return ToUtf8(t);
}

bool ParseJournal(const std::string& utf8, Journal& out, std::string& error) {
  std::vector<ScriptLine> lines;
  if (!ReadScriptLines(utf8, lines, error)) return false;
  out = Journal{};
  bool hasState = false;
  for (const auto& line : lines) {
    const std::wstring& v = line.value;
    auto fail = [&](const char* why) {
      error = "line " + std::to_string(line.lineNo) + ": " + why;
      return false;
    };
    if (!line.section.empty()) {
      if (!SameNoCase(line.section, kFinishSection)) return fail("unknown section");
      // Finish keys keep their written case and order, duplicates included; lookups fold case
      // later.
      out.finish.emplace_back(line.key, v);
      continue;
    }
    const std::wstring key = Lower(line.key);
    if (key == L"state") {
      // Each State line replaces the one before it, so the last one wins.
      hasState = false;
      for (const auto& s : kStates)
        if (SameNoCase(v, s.name)) {
          out.state = s.state;
          hasState = true;
        }
      if (!hasState) return fail("unknown state");
    } else if (key == L"madefolder") {
      if (v.empty()) return fail("empty folder");
      out.madeFolders.push_back(v);
    } else if (key == L"new" || key == L"replace" || key == L"keepinplace") {
      if (!IsPlainName(v)) return fail("not a plain file name");
      JournalFile f;
      f.name = v;
      f.existed = key != L"new";
      f.keepInPlace = key == L"keepinplace";
      out.files.push_back(f);
    } else {
      return fail("unknown key");
    }
  }
  // A text with files or finish pairs but no State line still fails here.
  if (!hasState) {
    error = "no state";
    return false;
  }
  return true;
}

std::vector<std::wstring> FinishValues(const Journal& journal, const wchar_t* key) {
  std::vector<std::wstring> out;
  for (const auto& kv : journal.finish)
    if (SameNoCase(kv.first, key)) out.push_back(kv.second);
  return out;
}

std::wstring FinishValue(const Journal& journal, const wchar_t* key) {
  std::vector<std::wstring> all = FinishValues(journal, key);
  // Gives "" when the key is absent, else its first value in written order.
  return all.empty() ? L"" : all.front();
}

}  // namespace engine
