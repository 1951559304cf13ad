// libFuzzer target of the reference engine's texts from outside: the install
// script (from the package), an uninstall record and a journal (from the
// installed folder, where anyone with the user's rights may have changed
// them), the command line
// and the names in the extraction folder. What the engine accepts must stay
// inside its folder, and the record it writes for an installation must read
// back as written.
//
// Input: script \x1F record \x1F arguments (blank-separated) \x1F folder
// names ("|"-separated) \x1F the user's language
#include <string>
#include <vector>

#include "EngineArgs.h"
#include "EngineTexts.h"
#include "FuzzInput.h"
#include "InstallRecord.h"
#include "InstallScript.h"
#include "Journal.h"
#include "ScriptText.h"

using namespace engine;

namespace {

// The same text taken for a journal (also in the installed folder): recovery
// renames and removes only plain names beside it, and a journal it accepts
// reads back as the engine writes it.
void JournalOf(const std::string& text) {
  Journal j;
  std::string error;
  if (!ParseJournal(text, j, error)) {
    fuzz::Check(!error.empty(), "a refused journal says why");
    return;
  }
  for (const auto& f : j.files) fuzz::Check(IsPlainName(f.name), "a journal names plain files");
  Journal back;
  fuzz::Check(ParseJournal(JournalText(j), back, error) && back.state == j.state &&
                  back.madeFolders == j.madeFolders && back.files.size() == j.files.size() &&
                  back.finish == j.finish,
              "a journal reads back as written");
}

// The bytes as UTF-16 units, as the engine meets names and arguments.
std::wstring Wide(const std::string& s) {
  bool ok = true;
  std::wstring w = FromUtf8(s, ok);
  if (ok) return w;
  w.clear();
  for (unsigned char c : s) w += wchar_t(c);
  return w;
}

std::vector<std::wstring> Split(const std::wstring& s, wchar_t sep) {
  std::vector<std::wstring> out;
  size_t start = 0;
  for (size_t at; (at = s.find(sep, start)) != std::wstring::npos; start = at + 1)
    out.push_back(s.substr(start, at - start));
  out.push_back(s.substr(start));
  return out;
}

bool SameLanguages(const std::vector<LanguageEntry>& a, const std::vector<LanguageEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].values != b[i].values) return false;
  return true;
}

bool IsFixed(const std::wstring& name) {
  return SameNoCase(name, kUninstallerName) || SameNoCase(name, kRecordName);
}

// Every text is read the same way: two of them per input (one picked by
// `pick`) keep a run fast.
void Texts(const std::vector<LanguageEntry>& languages, const std::wstring& user, size_t pick) {
  TTexts texts(languages, user);
  texts.product = L"<FOLDER>";
  texts.folder = L"<PRODUCT>";
  const std::vector<TextKey>& keys = EngineTextKeys();
  texts.Get(keys[pick % keys.size()].key, L"<FILE>");
  texts.Get(L"InstallFailed", L"<ERROR>");
  texts.FontName();
  texts.FontSize();
  texts.RightToLeft();
}

void Script(const std::string& text, const std::vector<std::wstring>& folderFiles,
            const std::wstring& user, size_t pick) {
  InstallScript s;
  std::string error;
  if (!ParseInstallScript(text, s, error)) {
    fuzz::Check(!error.empty(), "a refused script says why");
    return;
  }
  fuzz::Check(IsPlainName(s.program) && IsPlainName(s.folder) &&
                  (s.shortcut.empty() || IsPlainName(s.shortcut)) &&
                  (s.agent.empty() || IsPlainName(s.agent)),
              "the script's names stay in the folder");
  for (const auto& k : s.keep) fuzz::Check(IsPlainName(k), "kept files stay in the folder");
  Texts(s.languages, user, pick);

  // An installation of the folder's files, and its record read back.
  const std::vector<std::wstring> installed = FilesToInstall(folderFiles, L"Engine.exe");
  for (const auto& f : installed)
    fuzz::Check(IsPlainName(f) && !IsFixed(f) && !SameNoCase(f, kScriptName) &&
                    !SameNoCase(f, L"Engine.exe"),
                "only plain names of the setup's own files are installed");
  std::vector<std::wstring> shortcuts;
  if (!s.shortcut.empty())
    shortcuts.push_back(L"C:\\Users\\me\\Start Menu\\Programs\\" + s.shortcut + L".lnk");
  const InstallRecord made = MakeRecord(s, installed, s.keep, shortcuts, nullptr);
  InstallRecord back;
  fuzz::Check(ParseRecord(RecordText(made), back, error), "the engine's record parses");
  fuzz::Check(back.id == made.id && back.product == made.product && back.program == made.program &&
                  back.agent == made.agent && back.registryKey == made.registryKey &&
                  back.files == made.files && back.keep == made.keep &&
                  back.shortcuts == made.shortcuts && SameLanguages(back.languages, made.languages),
              "the engine's record reads back as written");
}

void Record(const std::string& text, bool removeSettings, const std::wstring& user) {
  InstallRecord r;
  std::string error;
  if (!ParseRecord(text, r, error)) {
    fuzz::Check(!error.empty(), "a refused record says why");
    return;
  }
  fuzz::Check(IsPlainName(r.id), "a record names its product");
  for (const auto& f : FilesToRemove(r, removeSettings)) {
    fuzz::Check(IsPlainName(f) && !IsFixed(f), "the uninstaller removes plain names only");
    fuzz::Check(ContainsName(r.files, f) || (removeSettings && ContainsName(r.keep, f)),
                "the uninstaller removes only what the record lists");
  }
  // The record's texts are read as the script's (Script above).
  TTexts(r.languages, user).Get(L"UninstallAsk");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> f = fuzz::Fields(data, size, 5);
  const std::wstring user = Wide(f[4]);
  Script(f[0], Split(Wide(f[3]), L'|'), user, size);
  Record(f[1], size % 2 == 0, user);
  JournalOf(f[1]);
  const std::vector<std::wstring> argv = Split(Wide(f[2]), L' ');
  const EngineArgs args = ParseEngineArgs(argv);
  fuzz::Check(args.uninstall == ContainsName(argv, L"/uninstall") &&
                  args.hide == (ContainsName(argv, L"/hide") || ContainsName(argv, L"/quiet")),
              "a switch is on exactly when it is given");
  bool ok = true;
  const std::wstring wide = FromUtf8(f[0], ok);
  if (ok) fuzz::Check(ToUtf8(wide) == f[0], "accepted UTF-8 is exactly the text given");
  return 0;
}
