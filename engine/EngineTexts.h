// The texts the engine shows, in the setup's language.
//
// An install script (and the uninstall record copied from it) carries one
// section per language, named in English as the stub's language entries are
// ("[Russian]"), holding text keys, and the font keys FontName, FontSize and
// Charset. The entry is chosen as the stub chooses its own: the one named
// like the user's language, else "English", and when the script has exactly
// one entry, that one whatever the user's language. So the engine speaks the
// language the stub's window spoke just before it. Every key has a built-in
// English text, used when the chosen entry lacks it or no entry was chosen.
//
// Placeholders replaced in every text: <PRODUCT>, <FOLDER>, <FILE>, <ERROR>;
// "<P>" breaks the line (texts are single lines in the script).
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace engine {

struct TextKey {
  const wchar_t* key;
  const wchar_t* english;
};

// Every text key with its built-in English text, and the font keys.
const std::vector<TextKey>& EngineTextKeys();
bool IsTextKey(const std::wstring& key);  // a text or font key, any case

struct LanguageEntry {
  std::wstring name;                         // "Russian"
  std::map<std::wstring, std::wstring> values;  // lower-case key -> value
};

// Index of the entry to use for a user whose language is `userLanguage`
// (upper-case English name, as the stub's language table gives it), or -1.
int ChooseLanguage(const std::vector<LanguageEntry>& entries, const std::wstring& userLanguage);

// The texts of one chosen entry (or none) with the values for the
// placeholders.
class TTexts {
 public:
  TTexts() = default;
  TTexts(const std::vector<LanguageEntry>& entries, const std::wstring& userLanguage);

  // The text of `key` with its placeholders filled; a key present with an
  // empty value gives an empty text, an absent key the English default.
  std::wstring Get(const wchar_t* key) const;
  std::wstring Get(const wchar_t* key, const std::wstring& file) const;

  std::wstring FontName() const;  // default "Tahoma"
  int FontSize() const;           // points; 8 for a missing, 0 or non-numeric size
  int Charset() const;            // default 0, also for non-numbers
  bool RightToLeft() const { return Charset() == 177 || Charset() == 178; }

  std::wstring product, folder, error;

 private:
  std::wstring Raw(const wchar_t* key, bool* found) const;
  LanguageEntry chosen_;  // empty when no entry was chosen
};

// Replaces every "<NAME>" of `pairs` (name without the brackets) in `text`.
struct Placeholder {
  const wchar_t* name;
  const std::wstring& value;
};
std::wstring FillPlaceholders(const std::wstring& text, std::initializer_list<Placeholder> pairs);

}  // namespace engine
