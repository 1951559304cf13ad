// The text form shared by the engine's install script and its uninstall
// record: UTF-8, one "key=value" a line, "[Name]" opening a section.
//
// Blank lines and lines starting with "#" or ";" are ignored, keys and
// section names are trimmed, a UTF-8 byte-order mark is skipped. Lines before
// the first section belong to the section "" (the main part).
#pragma once

#include <string>
#include <vector>

namespace engine {

struct ScriptLine {
  std::wstring section;  // as written, "" for the main part
  std::wstring key;      // as written, trimmed
  std::wstring value;    // trimmed
  int lineNo = 0;
};

// Splits the text into lines. False, with `error` naming the line, when the
// text is not UTF-8, a line is neither "key=value" nor "[Name]", or a key or
// section name is empty.
bool ReadScriptLines(const std::string& utf8, std::vector<ScriptLine>& out, std::string& error);

std::wstring FromUtf8(const std::string& s, bool& ok);
std::string ToUtf8(const std::wstring& s);

// ASCII case folding, enough for key names and file names compared here.
std::wstring Lower(std::wstring s);
bool SameNoCase(const std::wstring& a, const std::wstring& b);
bool SameNoCase(const std::wstring& a, const wchar_t* b);  // `b` as it is, no copy
bool StartsWithNoCase(const std::wstring& s, const wchar_t* prefix);
// `name` is in `names`, compared as SameNoCase.
bool ContainsName(const std::vector<std::wstring>& names, const std::wstring& name);

// `value` in decimal, zero-padded to at least `width` digits ("0007").
std::wstring Digits(unsigned value, int width);

// True for a single path component that cannot leave its folder or name a
// device: not empty, no "\", "/", ":" or other character a file name cannot
// hold, not "." or "..", no trailing dot, no leading or trailing blank, not a
// device name (IsReservedName of the stub's ReservedNames.h).
bool IsPlainName(const std::wstring& name);

}  // namespace engine
