// Texts: the system code page's rules, trimming, searching, replacing,
// quoting, padding, and whole numbers as decimal text and back.
//
// Texts are single-byte std::string in the system code page. Positions are
// 1-based, 0 meaning "not found". "Ignoring case" means comparing after
// upper-casing in the system code page (UpperText). No function here throws
// or changes its arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace stub {

// ------------------------------------------------------------ code page
// Upper-casing and the double-byte lead-byte test of the system code page.
// On Windows they are the system's (CharUpperBuffA, IsDBCSLeadByte);
// elsewhere ASCII upper-casing and no lead bytes. Tests may replace them;
// passing nullptr restores the default.
typedef void (*UpperFn)(std::string& text);
typedef bool (*LeadByteFn)(unsigned char c);
void SetCodePageHooks(UpperFn upper, LeadByteFn lead);
std::string UpperText(const std::string& text);
bool IsLeadByte(unsigned char c);

// ------------------------------------------------------------ texts
// Characters up to and including the blank (all control characters) are
// removed at both ends.
std::string Trim(const std::string& text);
std::string IntText(int64_t value);
std::string UIntText(uint64_t value);
// Strict signed 64-bit decimal: optional blanks around, optional sign, at
// least one digit, nothing else; false (out untouched) otherwise or on
// overflow.
bool ParseInt64(const std::string& text, int64_t& out);

// Every occurrence of `find` replaced, left to right without overlap; the
// inserted text is never searched again. An empty `find` changes nothing.
std::string ReplaceAll(const std::string& text, const std::string& find,
                       const std::string& replacement);
// The same, occurrences found ignoring case; the rest keeps its case.
std::string ReplaceAllCI(const std::string& text, const std::string& find,
                         const std::string& replacement);
std::string ReplaceChar(const std::string& text, char oldChar, char newChar);
// Position of the first occurrence ignoring case; 0 when absent or `find` is
// empty.
size_t PosCI(const std::string& find, const std::string& text);
// Like PosCI, searching from position `from` (1 or less: the whole text; past
// the end: 0). The result counts from the start of the text.
size_t PosCIFrom(const std::string& find, const std::string& text, int64_t from);
// Position of the last occurrence (case-sensitive); 0 when absent or empty.
size_t LastPos(const std::string& find, const std::string& text);
// Whether the first occurrence of `prefix` is at position 1 (an empty prefix
// occurs nowhere, so it gives false).
bool StartsWith(const std::string& prefix, const std::string& text, bool ignoreCase);
// Whether the text ends with `suffix` (an empty suffix always does).
bool EndsWith(const std::string& suffix, const std::string& text, bool ignoreCase);
bool SameTextTrim(const std::string& a, const std::string& b);
std::string BoolText(bool value);  // "TRUE" / "FALSE"
// Text before / after the first `separator`; `def` when there is none (or the
// separator is empty).
std::string TextBefore(const std::string& text, const std::string& separator,
                       const std::string& def);
std::string TextAfter(const std::string& text, const std::string& separator,
                      const std::string& def);
// A text that is exactly one quote character becomes empty; a longer one loses
// all leading and trailing quote characters, always when `force`, otherwise
// only when it both begins and ends with one.
std::string Unquote(const std::string& text, char quote, bool force);
// Unquote(Trim(text), '"', force).
std::string TrimUnquote(const std::string& text, bool force);
// Filler put in front up to `width` characters; longer texts unchanged.
std::string PadLeft(const std::string& text, int width, char filler);
std::string ZeroPad(const std::string& numberText, int width);
std::string ZeroPad(int64_t number, int width);

// ------------------------------------------------------------ messages
// A system message without its trailing control characters, blanks and full
// stops.
std::string TrimMessageTail(const std::string& message);
// What LastErrorText (SystemInfo_win.h) gives when the message cannot be
// looked up.
extern const char kLastErrorFallback[];

}  // namespace stub
