// Paths, command-line arguments, the developer switch, the process id.
#include "PathsAndArgs.h"

#include <cstdlib>
#include <string>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "Text.h"

namespace stub {

namespace {

// nullptr means the standard getenv, reached through StdGetEnv.
EnvReaderFn g_env = nullptr;
// Kept answer of DeveloperMode. SetEnvReader and ResetDeveloperMode return it to -1 so the next
// call reads the environment again.
int g_developer = -1;  // -1: not read yet

// Gives getenv the EnvReaderFn shape so one expression can choose between it and a replacement
// reader.
const char* StdGetEnv(const char* name) { return std::getenv(name); }

}  // namespace

// ------------------------------------------------------------ paths
std::string AdjustTrailingBackslash(const std::string& path, bool add) {
  std::string s(path);
  // A backslash whose preceding byte is a lead byte is the second half of a double-byte character
  // and is kept. Because of the length rule, "C:\" loses its backslash but "\" does not.
  if (s.size() > 2 && s.back() == '\\' && !IsLeadByte(static_cast<unsigned char>(s[s.size() - 2])))
    s.pop_back();
  if (add) s += '\\';
  return s;
}

std::string StripTrailingBackslash(const std::string& path) {
  // Needed because the general rule below keeps the single backslash of a one-character text.
  if (path == "\\") return std::string();
  std::string s(path);
  if (s.size() > 1 && s.back() == '\\' && !IsLeadByte(static_cast<unsigned char>(s[s.size() - 2])))
    s.pop_back();
  return s;
}

std::string CollapseBackslashes(const std::string& path, bool stripTrailing) {
  std::string result(path);
  // Texts of one or two characters are returned untouched, so "\\" only loses a backslash when
  // stripping is asked.
  if (path.size() > 2) {
    const char first = path.front(), last = path.back();
    // Dropping the first character keeps a leading network pair out of the loop: its second
    // backslash becomes r[0], which the loop never examines.
    std::string r = path.substr(1);
    // Downward, so erasing never moves a character not yet examined; the pair
    // starting at the second-last character is left alone on purpose.
    for (long long j = static_cast<long long>(r.size()) - 3; j >= 1; --j) {
      const size_t i = static_cast<size_t>(j);
      if (r[i] != '\\' || r[i + 1] != '\\') continue;
      const char before = r[static_cast<size_t>(j) - 1];
      if (IsLeadByte(static_cast<unsigned char>(before))) continue;
      // A pair is also kept when the character before it equals both the path's first and last
      // characters.
      if (first == last && before == first) continue;
      r.erase(i, 1);
    }
    // A doubled backslash directly after the first character is reduced here, since the loop stops
    // at index 1. "C\\\\x" becomes "C\\x".
    if (r.size() >= 2 && r[0] == '\\' && r[1] == '\\') r.erase(0, 1);
    result = first + r;
  }
  return stripTrailing ? StripTrailingBackslash(result) : result;
}

std::string FileNamePart(const std::string& path) {
  // ':' counts as a separator here, so "C:name" gives "name"; DirPart does not split at ':'.
  const size_t p = path.find_last_of("\\/:");
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string DirPart(const std::string& path) {
  const size_t p = path.find_last_of("\\/");
  return p == std::string::npos ? std::string() : path.substr(0, p);
}

// ------------------------------------------------------------ command line
std::string ArgumentsTextOf(const std::string& commandLine, const std::string& exeName,
                            const std::string& exePath) {
  std::string rest(commandLine);
  bool cutName = false;
  size_t p;
  // PosCI's result is used as a 1-based position, 0 meaning absent. The name followed by a quote
  // is tried first, then the bare name, then the full path. For "\"C:\\My Dir\\stub.exe\" /a=1 /b"
  // the match starts at 12, so 20 characters are cut, leaving " /a=1 /b".
  if (!exeName.empty() && (p = PosCI(exeName + "\"", rest)) != 0) {
    rest.erase(0, p - 1 + exeName.size() + 1);
    cutName = true;
  } else if (!exeName.empty() && (p = PosCI(exeName, rest)) != 0) {
    rest.erase(0, p - 1 + exeName.size());
    cutName = true;
  } else if (!exePath.empty() && (p = PosCI(exePath, rest)) != 0) {
    // Only the matched path is erased; text before it stays, and cutName stays false.
    rest.erase(p - 1, exePath.size());
  }
  // What is left of a quoted program name (its closing quote) is no argument.
  if (cutName && Trim(rest).size() == 1) rest.clear();
  return Trim(rest);
}

bool HasSwitchIn(const std::string& args, const std::string& sw) {
  return PosCI(sw, args) != 0;
}

std::string SwitchValueIn(const std::string& args, const std::string& sw) {
  const size_t p = PosCI(sw, args);
  if (p == 0) return std::string();
  // The value starts right after the switch text; nothing after it means a switch without a value.
  std::string rest = args.substr(p - 1 + sw.size());
  if (rest.empty()) return "TRUE";
  if (rest[0] == '"') {
    rest.erase(0, 1);
    const size_t q = rest.find('"');
    if (q != std::string::npos) rest.resize(q);
  } else {
    // An unquoted value ends at the first blank, then at the first '/'. A blank right after the
    // switch therefore gives "".
    size_t q = rest.find(' ');
    if (q != std::string::npos) rest.resize(q);
    q = rest.find('/');
    if (q != std::string::npos) rest.resize(q);
  }
  return Trim(rest);
}

int64_t SwitchIntIn(const std::string& args, const std::string& sw, int64_t def) {
  int64_t v;
  const std::string s = SwitchValueIn(args, sw);
  // ParseInt64 comes from Text. "TRUE" from a bare switch fails it and falls back to def.
  return (!s.empty() && ParseInt64(s, v)) ? v : def;
}

// ------------------------------------------------------------ environment
void SetEnvReader(EnvReaderFn reader) {
  g_env = reader;
  g_developer = -1;
}

void ResetDeveloperMode() { g_developer = -1; }

bool DeveloperMode() {
  if (g_developer < 0) {
    // Only a reader or cached answer is consulted after the first call, so later changes to the
    // variable are not seen until a reset.
    const char* v = (g_env ? g_env : StdGetEnv)("DVX");
    // Only an exact match turns the mode on; an unset variable counts as off.
    g_developer = (v && std::string(v) == "746") ? 1 : 0;
  }
  return g_developer == 1;
}

// ------------------------------------------------------------ process
unsigned long CurrentProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

}  // namespace stub
