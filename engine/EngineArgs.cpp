#include "EngineArgs.h"

#include "ScriptText.h"

namespace engine {
namespace {

std::wstring Unquoted(std::wstring v) {
  // Strips one pair of enclosing quotes, so "C:\A B" becomes C:\A B. A quote at only one end
  // stays.
  if (v.size() >= 2 && v.front() == L'"' && v.back() == L'"') v = v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

// Splits a raw command line into the program's name and its blank-separated arguments, applying
// the rules for quotes and backslashes. ParseEngineArgs then reads the switches from the split,
// given without its first element.
std::vector<std::wstring> SplitCommandLine(const std::wstring& line) {
  std::vector<std::wstring> out;
  size_t i = 0, n = line.size();
  // The program's name: no escapes, a quote only opens and closes it.
  std::wstring arg;
  if (i < n && line[i] == L'"') {
    for (++i; i < n && line[i] != L'"'; ++i) arg += line[i];
    if (i < n) ++i;
  } else {
    for (; i < n && line[i] != L' ' && line[i] != L'\t'; ++i) arg += line[i];
  }
  out.push_back(arg);
  auto blank = [&](size_t k) { return line[k] == L' ' || line[k] == L'\t'; };
  while (i < n && blank(i)) ++i;
  while (i < n) {
    arg.clear();
    // Example: a"b c"d opens at the first quote (1) and closes at the second (2, reset to 0),
    // giving the single argument ab cd.
    int quotes = 0;  // odd while inside quotes; counts a run of quotes
    size_t slashes = 0;
    // A blank ends the argument only outside quotes.
    for (; i < n && !(quotes == 0 && blank(i)); ++i) {
      const wchar_t c = line[i];
      if (c == L'\\') {
        arg += c;
        ++slashes;
        continue;
      }
      if (c != L'"') {
        arg += c;
        slashes = 0;
        continue;
      }
      // An even run of backslashes before a quote is halved and the quote groups. An odd run, as
      // in \\\", is halved and its last backslash escapes the quote, giving \".
      if (slashes % 2 == 0) {
        arg.resize(arg.size() - slashes / 2);
        ++quotes;
      } else {
        arg.resize(arg.size() - slashes / 2 - 1);
        arg += L'"';
      }
      slashes = 0;
      // A run of quotes: every third one is a literal quote.
      while (i + 1 < n && line[i + 1] == L'"') {
        ++i;
        if (++quotes == 3) {
          arg += L'"';
          quotes = 0;
        }
      }
      // Two quotes in a row open and close at once, so "" on its own yields an empty argument.
      if (quotes == 2) quotes = 0;
    }
    out.push_back(arg);
    while (i < n && blank(i)) ++i;
  }
  return out;
}

EngineArgs ParseEngineArgs(const std::vector<std::wstring>& args) {
  EngineArgs a;
  for (const auto& arg : args) {
    // A later switch of the same name overrides an earlier one. The token keeps any quotes it has,
    // unlike the folder values.
    if (StartsWithNoCase(arg, L"/TH_ID="))
      a.token = arg.substr(7);
    else if (StartsWithNoCase(arg, L"/DIR="))
      a.dir = Unquoted(arg.substr(5));
    else if (StartsWithNoCase(arg, L"/OriginExe="))
      a.originExe = Unquoted(arg.substr(11));
    else if (SameNoCase(arg, L"/hide") || SameNoCase(arg, L"/quiet"))
      a.hide = true;
    else if (SameNoCase(arg, L"/AutoUpdateProg"))
      a.update = true;
    else if (SameNoCase(arg, L"/uninstall"))
      a.uninstall = true;
    else if (SameNoCase(arg, L"/RemoveSettings"))
      a.removeSettings = true;
    else if (SameNoCase(arg, L"/recover"))
      a.recover = true;
  }
  return a;
}

}  // namespace engine
