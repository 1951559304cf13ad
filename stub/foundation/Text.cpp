// Texts: code-page rules, searching, replacing, quoting, padding, decimal
// numbers.
#include "Text.h"

namespace stub {

// The system code page's own rules (CodePage.cpp natively, CodePage_win.cpp
// on Windows).
void SystemUpper(std::string& text);
bool SystemLeadByte(unsigned char c);

namespace {

// These are the test hooks; while either is null, the system code page's own function is used.
UpperFn g_upper = nullptr;
LeadByteFn g_lead = nullptr;

// Replace every occurrence of `find` located in `work` (an upper-cased copy or
// the text itself, same length) by `replacement` in the result. Scanning goes
// on after each match in the original text, so an inserted text is never
// searched again; built in one pass, linear in the text.
std::string ReplaceIn(const std::string& text, const std::string& work,
                      const std::string& find, const std::string& replacement) {
  // An empty find would match at every position, so the text is returned as it is.
  if (find.empty()) return text;
  std::string result;
  size_t from = 0;
  for (;;) {
    const size_t pos = work.find(find, from);
    if (pos == std::string::npos) break;
    // Positions in work equal positions in text because both are the same length, so the copied
    // pieces keep their original case. For example, "aXbx" with "x" matched in "AXBX" gives
    // "a-b-".
    result.append(text, from, pos - from);
    result += replacement;
    from = pos + find.size();
  }
  result.append(text, from, std::string::npos);
  return result;
}

}  // namespace

// ------------------------------------------------------------ code page
void SetCodePageHooks(UpperFn upper, LeadByteFn lead) {
  g_upper = upper;
  g_lead = lead;
}

std::string UpperText(const std::string& text) {
  std::string s(text);
  (g_upper ? g_upper : SystemUpper)(s);
  return s;
}

bool IsLeadByte(unsigned char c) { return (g_lead ? g_lead : SystemLeadByte)(c); }

// ------------------------------------------------------------ texts
std::string Trim(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return text.substr(b, e - b);
}

std::string UIntText(uint64_t value) {
  char buf[24];
  // The digits are written backwards from the end; 24 bytes hold the 20 digits of the largest
  // value plus the terminator. The do-loop makes 0 give "0".
  char* p = buf + sizeof buf;
  *--p = '\0';
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  return p;
}

std::string IntText(int64_t value) {
  if (value >= 0) return UIntText(static_cast<uint64_t>(value));
  // The negation is done in unsigned arithmetic, so INT64_MIN gives "-9223372036854775808" without
  // overflow.
  return "-" + UIntText(0 - static_cast<uint64_t>(value));
}

bool ParseInt64(const std::string& text, int64_t& out) {
  const std::string t = Trim(text);
  size_t i = 0;
  bool neg = false;
  // A lone sign leaves nothing after it and fails the digit check.
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  if (i == t.size()) return false;
  uint64_t v = 0;
  // A negative number may reach one beyond INT64_MAX in magnitude, so "-9223372036854775808"
  // parses.
  const uint64_t limit = neg ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    const unsigned d = static_cast<unsigned>(t[i] - '0');
    // This tests v*10+d > limit before multiplying. With the positive limit, v=922337203685477580
    // accepts d=7 but rejects d=8.
    if (v > (limit - d) / 10) return false;
    v = v * 10 + d;
  }
  // For v = 2^63 the unsigned negation followed by the cast gives INT64_MIN.
  out = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return true;
}

std::string ReplaceAll(const std::string& text, const std::string& find,
                       const std::string& replacement) {
  return ReplaceIn(text, text, find, replacement);
}

std::string ReplaceAllCI(const std::string& text, const std::string& find,
                         const std::string& replacement) {
  // Both texts are upper-cased, and the matches are cut from the original. This relies on
  // upper-casing keeping the length.
  return ReplaceIn(text, UpperText(text), UpperText(find), replacement);
}

std::string ReplaceChar(const std::string& text, char oldChar, char newChar) {
  std::string s(text);
  if (oldChar != newChar)
    for (char& c : s)
      if (c == oldChar) c = newChar;
  return s;
}

size_t PosCI(const std::string& find, const std::string& text) {
  return PosCIFrom(find, text, 1);
}

size_t PosCIFrom(const std::string& find, const std::string& text, int64_t from) {
  if (find.empty()) return 0;
  if (from < 1) from = 1;
  // A start past the last character finds nothing; a start equal to the length searches only the
  // last character.
  if (static_cast<uint64_t>(from) > text.size()) return 0;
  // The 1-based start becomes a 0-based index and the result is turned back, e.g. "b" in "abab"
  // from 3 gives 4.
  const size_t p = UpperText(text).find(UpperText(find), static_cast<size_t>(from - 1));
  return p == std::string::npos ? 0 : p + 1;
}

size_t LastPos(const std::string& find, const std::string& text) {
  if (find.empty()) return 0;
  const size_t p = text.rfind(find);
  return p == std::string::npos ? 0 : p + 1;
}

bool StartsWith(const std::string& prefix, const std::string& text, bool ignoreCase) {
  if (prefix.empty() || prefix.size() > text.size()) return false;
  const std::string head = text.substr(0, prefix.size());
  return ignoreCase ? UpperText(head) == UpperText(prefix) : head == prefix;
}

bool EndsWith(const std::string& suffix, const std::string& text, bool ignoreCase) {
  if (suffix.size() > text.size()) return false;
  const std::string tail = text.substr(text.size() - suffix.size());
  return ignoreCase ? UpperText(tail) == UpperText(suffix) : tail == suffix;
}

bool SameTextTrim(const std::string& a, const std::string& b) {
  return UpperText(Trim(a)) == UpperText(Trim(b));
}

std::string BoolText(bool value) { return value ? "TRUE" : "FALSE"; }

std::string TextBefore(const std::string& text, const std::string& separator,
                       const std::string& def) {
  const size_t p = separator.empty() ? std::string::npos : text.find(separator);
  return p == std::string::npos ? def : text.substr(0, p);
}

std::string TextAfter(const std::string& text, const std::string& separator,
                      const std::string& def) {
  const size_t p = separator.empty() ? std::string::npos : text.find(separator);
  return p == std::string::npos ? def : text.substr(p + separator.size());
}

std::string Unquote(const std::string& text, char quote, bool force) {
  // A single quote character alone becomes empty; any other text shorter than two characters is
  // returned unchanged.
  if (text.size() == 1 && text[0] == quote) return std::string();
  if (text.size() < 2) return text;
  if (!force && !(text.front() == quote && text.back() == quote)) return text;
  size_t b = 0, e = text.size();
  while (b < e && text[b] == quote) ++b;
  while (e > b && text[e - 1] == quote) --e;
  return text.substr(b, e - b);
}

std::string TrimUnquote(const std::string& text, bool force) {
  return Unquote(Trim(text), '"', force);
}

std::string PadLeft(const std::string& text, int width, char filler) {
  if (width <= 0 || text.size() >= static_cast<size_t>(width)) return text;
  return std::string(static_cast<size_t>(width) - text.size(), filler) + text;
}

std::string ZeroPad(const std::string& numberText, int width) {
  return PadLeft(numberText, width, '0');
}

std::string ZeroPad(int64_t number, int width) { return ZeroPad(IntText(number), width); }

// ------------------------------------------------------------ messages
std::string TrimMessageTail(const std::string& message) {
  size_t e = message.size();
  while (e > 0 && (static_cast<unsigned char>(message[e - 1]) <= ' ' || message[e - 1] == '.')) --e;
  return message.substr(0, e);
}

const char kLastErrorFallback[] = "Error Reading \"SysUtils.SysErrorMessage(GetLastError)\"";

}  // namespace stub
