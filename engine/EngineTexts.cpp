/*
 * Holds the built-in English texts, chooses a language entry from a script, and fills placeholders
 * into texts. TTexts keeps the chosen entry. Raw looks a key up there first and falls back to the
 * built-in English. Get fills in the product, folder and error fields the caller set. The font
 * accessors parse their values and bound them.
 */
#include "EngineTexts.h"

#include "ScriptText.h"

namespace engine {
namespace {

std::wstring UpperAscii(std::wstring s) {
  // Only ASCII letters change; language names are compared in this form.
  for (auto& c : s)
    if (c >= L'a' && c <= L'z') c = wchar_t(c - L'a' + L'A');
  return s;
}

int ParseIntOr(const std::wstring& text, int fallback) {
  // At most six digits keeps the value within int. A sign, space or any other character gives the
  // fallback.
  if (text.empty() || text.size() > 6) return fallback;
  int v = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return fallback;
    v = v * 10 + (c - L'0');
  }
  return v;
}

}  // namespace

const std::vector<TextKey>& EngineTextKeys() {
  static const std::vector<TextKey> keys = {
      {L"Caption", L"<PRODUCT> Setup"},
      {L"InstallInto", L"Install <PRODUCT> into:"},
      {L"Browse", L"Browse..."},
      {L"Install", L"Install"},
      {L"Cancel", L"Cancel"},
      {L"PickFolder", L"Choose the folder to install <PRODUCT> into."},
      {L"NoFolder", L"Enter the full path of the folder to install <PRODUCT> into."},
      {L"Copying", L"Copying <FILE>..."},
      {L"Closing", L"Closing <FILE>..."},
      {L"Installed", L"<PRODUCT> has been installed in <FOLDER>."},
      {L"StartNow", L"Start <PRODUCT> now"},
      {L"Finish", L"Finish"},
      {L"InstallFailed", L"<PRODUCT> could not be installed in <FOLDER>.<P><P><ERROR>"},
      {L"UninstallCaption", L"Remove <PRODUCT>"},
      {L"UninstallAsk", L"Remove <PRODUCT> from <FOLDER>?"},
      {L"RemoveSettings", L"Also remove my settings (<FILE>)"},
      {L"Remove", L"Remove"},
      {L"Removing", L"Removing <FILE>..."},
      {L"Removed", L"<PRODUCT> has been removed from your computer."},
      {L"SettingsKept", L"Your settings were kept in <FOLDER>."},
      {L"NotInstalled", L"<PRODUCT> is not installed in <FOLDER>. Nothing was removed."},
      {L"RemoveFailed",
       L"Some files of <PRODUCT> could not be removed from <FOLDER>.<P><P><ERROR>"},
      {L"FontName", L"Tahoma"},
      {L"FontSize", L"8"},
      {L"Charset", L"0"},
  };
  return keys;
}

bool IsTextKey(const std::wstring& key) {
  for (const auto& k : EngineTextKeys())
    if (SameNoCase(k.key, key)) return true;
  return false;
}

int ChooseLanguage(const std::vector<LanguageEntry>& entries, const std::wstring& userLanguage) {
  const std::wstring wanted[2] = {UpperAscii(userLanguage), L"ENGLISH"};
  for (const auto& name : wanted) {
    for (size_t i = 0; i < entries.size(); ++i)
      if (!name.empty() && UpperAscii(entries[i].name) == name) return (int)i;
    // Example: with only a German entry and a Russian user, the first pass finds no match and
    // returns 0. With German and French and no English, the result is -1, as with no entries.
    if (entries.size() == 1) return 0;
  }
  return -1;
}

TTexts::TTexts(const std::vector<LanguageEntry>& entries, const std::wstring& userLanguage) {
  int i = ChooseLanguage(entries, userLanguage);
  // On -1, chosen_ stays empty, so every key falls to its English default.
  if (i >= 0) chosen_ = entries[i];
}

std::wstring TTexts::Raw(const wchar_t* key, bool* found) const {
  // Keys are stored lower-case, so the asked key is lowered before the lookup.
  auto it = chosen_.values.find(Lower(key));
  *found = it != chosen_.values.end();
  if (*found) return it->second;
  for (const auto& k : EngineTextKeys())
    if (SameNoCase(k.key, key)) return k.english;
  return L"";
}

std::wstring TTexts::Get(const wchar_t* key) const { return Get(key, L""); }

std::wstring TTexts::Get(const wchar_t* key, const std::wstring& file) const {
  bool found = false;
  static const std::wstring kBreak = L"\r\n";
  // <P> and <p> both become a CRLF break. Otherwise names match only in the case given here.
  return FillPlaceholders(Raw(key, &found), {{L"PRODUCT", product},
                                             {L"FOLDER", folder},
                                             {L"FILE", file},
                                             {L"ERROR", error},
                                             {L"P", kBreak},
                                             {L"p", kBreak}});
}

std::wstring TTexts::FontName() const {
  bool found = false;
  std::wstring name = Raw(L"FontName", &found);
  // An empty FontName in the script also gives Tahoma.
  return name.empty() ? L"Tahoma" : name;
}

int TTexts::FontSize() const {
  bool found = false;
  // As in the stub's boxes: a size of 0 keeps the default.
  int v = ParseIntOr(Raw(L"FontSize", &found), 8);
  // Anything outside 1..72, or unparseable, gives 8. Example: "0" and "96" both give 8.
  return v > 0 && v <= 72 ? v : 8;
}

int TTexts::Charset() const {
  bool found = false;
  int v = ParseIntOr(Raw(L"Charset", &found), 0);
  // Values above 255 become 0, as do parse failures.
  return v > 255 ? 0 : v;
}

std::wstring FillPlaceholders(const std::wstring& text, std::initializer_list<Placeholder> pairs) {
  // One pass from left to right, so a value that itself looks like a
  // placeholder (a folder named "<FILE>") is left as it is.
  std::wstring out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    bool replaced = false;
    if (text[pos] == L'<') {
      for (const auto& p : pairs) {
        // "<" name ">" compared where it stands in the text.
        size_t at = pos + 1;
        const wchar_t* n = p.name;
        while (*n && at < text.size() && text[at] == *n) ++at, ++n;
        // The name must be followed at once by '>'. In "<FOLDERX>" no pair matches, so its '<' is
        // copied as plain text.
        if (*n == 0 && at < text.size() && text[at] == L'>') {
          out += p.value;
          pos = at + 1;
          replaced = true;
          break;
        }
      }
    }
    // Example: "Copying <FILE>..." with file a.dll gives "Copying a.dll...".
    if (!replaced) out += text[pos++];
  }
  return out;
}

}  // namespace engine
