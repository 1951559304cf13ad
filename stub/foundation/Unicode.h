// Unicode texts: inside the stub every text is UTF-8 in a std::string; the
// system is spoken to in UTF-16 (the wide API), converted at that edge.
// Texts stored in another code page (a package's language entry, the agent's
// settings file) are converted once, where they are read.
#pragma once

#include <cstdint>
#include <string>

namespace stub {

// UTF-8 to UTF-16. A byte that does not begin the shortest form of a
// character that exists (a stray continuation byte, an overlong form, a
// surrogate, a value above U+10FFFF, a cut sequence) becomes U+FFFD and the
// result is marked not valid.
std::wstring Wide(const std::string& utf8, bool* valid = nullptr);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8(const wchar_t* text, size_t length);
std::string Utf8(const std::wstring& text);
// True when `text` is UTF-8 through and through.
bool IsUtf8(const std::string& text);

// The Windows code page of a font charset (the number a language entry's
// Charset or a settings file's CharSet holds): 204 (Cyrillic) is 1251, 0
// (ANSI) is 1252, 128 (Shift-JIS) is 932, ... 1 (the default charset) and any
// number the table does not know mean the system's code page: kSystemCodePage;
// 255 (OEM) is the system's OEM code page: kOemCodePage.
constexpr uint32_t kSystemCodePage = 0;
constexpr uint32_t kOemCodePage = 1;
uint32_t CodePageOfCharset(int charset);
// The code page of texts that come with `charset` to be shown: that of the
// charset, except that 0 (the default of a language entry that names none)
// means the system's code page, where the stub's own texts and the paths
// mixed into them are.
uint32_t TextCodePage(int charset);

// Bytes in `codePage` (kSystemCodePage: the system's) to UTF-8. Bytes that
// code page does not map keep their place as U+FFFD. On Windows the system's
// tables; elsewhere iconv's, with 1252 for the system's code page and 437 for
// its OEM code page.
std::string TextFromCodePage(const std::string& bytes, uint32_t codePage);
// The same straight to UTF-16, for the wide calls.
std::wstring WideFromCodePage(const std::string& bytes, uint32_t codePage);
// UTF-8 to `codePage`; false when a character has no form there (it is
// written as "?"), so a caller can refuse rather than store a different text.
bool TextToCodePage(const std::string& utf8, uint32_t codePage, std::string& bytes);

}  // namespace stub
