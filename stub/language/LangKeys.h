// Keys of the localised texts of the stub and their built-in English texts.
//
// This is the one place that names a language-block key. Every caller reads
// a text as `LangText(key.name, key.fallback)` of its package reader, then
// replaces the key's placeholder (if any) before showing it; markup is only
// interpreted by the message box. A package whose language entry lacks a key
// therefore shows the English text below inside otherwise localised boxes.
#pragma once

#include <cstddef>
#include <string>

namespace stub {

struct LangKey {
  const char* name;         // key in the language entry, e.g. "s7"
  const char* fallback;     // built-in English text
  const char* placeholder;  // token the caller replaces, or "" for none
};

namespace lang {

// Texts of the setup run.
extern const LangKey kCaption;          // s0  main window caption
extern const LangKey kExtracting;       // s1  status while extracting
extern const LangKey kTempDriveNote;    // s2  <DRIVE>
extern const LangKey kLowSpaceNote;     // s3  <DRIVE>
extern const LangKey kSpaceRequired;    // s4  <SPACE_REQ>
extern const LangKey kSpaceAvailable;   // s5  <SPACE_AVAIL>
extern const LangKey kContinueSetup;    // s6
extern const LangKey kBadCrc;           // s7
extern const LangKey kInsertDisk;       // s8  <DISK_NUM>
extern const LangKey kDownloading;      // s10
extern const LangKey kDownloadQuestion; // s11 <SIZE>
extern const LangKey kNoConnection;     // s12

// Message-box captions and the seven button captions (a "|" list in the
// order OK, Cancel, Yes, No, Abort, Retry, Ignore).
extern const LangKey kBtnText;
extern const LangKey kError;
extern const LangKey kAttention;
extern const LangKey kConfirm;

// Font of the message boxes. Charset and FontSize are decimal numbers.
extern const LangKey kCharset;
extern const LangKey kFontSize;
extern const LangKey kFontName;

// Every key above, in the order of the language entry the package carries.
const LangKey* AllKeys(std::size_t* count);

// The key called `name` (exact, case-sensitive as the package reader looks
// keys up), or nullptr. "s9" is not a key.
const LangKey* FindKey(const std::string& name);

// `text` with every occurrence of `key.placeholder` replaced by `value`;
// `text` unchanged when the key has no placeholder. Replaced text is not
// searched again, so a value holding the placeholder cannot loop.
std::string FillPlaceholder(const LangKey& key, const std::string& text,
                            const std::string& value);

}  // namespace lang

}  // namespace stub
