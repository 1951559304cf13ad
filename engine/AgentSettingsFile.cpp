/*
 * Reads and edits an INI text as raw bytes, following the private-profile rules the agent reads it
 * with. Lines splits the text into byte ranges, and Find uses them to locate the first section of
 * the wanted name, its first line with the key and where that section's non-blank lines end.
 * IniValue reads a value at that place, and WithIniValue rebuilds the text around it.
 * MergeAgentSettings chains WithIniValue calls over the release's text. Each call splits the whole
 * text again, because the offsets from the previous text are stale after an edit.
 */
#include "AgentSettingsFile.h"

#include <vector>

#include "AgentSettingsKeys.h"

namespace engine {
namespace {

struct Line {
  size_t begin, end;  // the line's bytes, without its line end
};

// A CR before the LF is dropped, so CR LF and LF files parse alike. A last line without a line end
// still counts, but a text that ends with a line end yields no empty line after it, and "" yields
// none. For example, "a\r\nb" gives {0,1} and {3,4}.
std::vector<Line> Lines(const std::string& text) {
  std::vector<Line> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t next = nl == std::string::npos ? text.size() : nl + 1;
    size_t end = nl == std::string::npos ? text.size() : nl;
    if (end > pos && text[end - 1] == '\r') --end;
    out.push_back({pos, end});
    pos = next;
  }
  return out;
}

// Only spaces and tabs count as blanks.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

bool SameAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// "[name]" gives the name; anything else is not a section line.
bool SectionName(const std::string& line, std::string& name) {
  // Anything after the first ']' is ignored, and the name is trimmed: "[ A ] x" names "A".
  std::string t = Trim(line);
  if (t.size() < 2 || t[0] != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

// The key ends at the first '=', so a value may itself contain '='. A line with no '=', an empty
// key or a key starting with ';' (a comment) is not a key line.
bool KeyLine(const std::string& line, std::string& key, std::string& value) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return !key.empty() && key[0] != ';';
}

// Where a key lies: the line of the key (npos when absent) and the line
// after the last line of its section that is not blank (npos when the
// section is absent).
struct Place {
  size_t keyLine = std::string::npos;
  size_t sectionEnd = std::string::npos;
};

// Lines before the first header belong to no section and are skipped. sectionEnd moves past each
// non-blank line, so blank lines that separate sections stay behind it. For
// "[A]\r\nx=1\r\n\r\n[B]", sectionEnd is 2 and points after "x=1".
Place Find(const std::string& text, const std::vector<Line>& lines, const std::string& section,
           const std::string& key) {
  Place p;
  bool inSection = false, seen = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = text.substr(lines[i].begin, lines[i].end - lines[i].begin), name, k, v;
    if (SectionName(line, name)) {
      // Only the first section of a name counts, as for the profile functions.
      inSection = !seen && SameAscii(name, section);
      if (inSection) {
        seen = true;
        p.sectionEnd = i + 1;
      }
      continue;
    }
    if (!inSection) continue;
    if (!Trim(line).empty()) p.sectionEnd = i + 1;
    // Only the first line of the key counts; later duplicates are neither read nor replaced.
    if (p.keyLine == std::string::npos && KeyLine(line, k, v) && SameAscii(k, key)) p.keyLine = i;
  }
  return p;
}

}  // namespace

bool IniValue(const std::string& text, const std::string& section, const std::string& key,
              std::string& value) {
  std::vector<Line> lines = Lines(text);
  Place p = Find(text, lines, section, key);
  if (p.keyLine == std::string::npos) return false;
  std::string k;
  const Line& l = lines[p.keyLine];
  // Re-parsing the found line yields its trimmed value; this cannot fail, because Find matched it
  // with KeyLine.
  return KeyLine(text.substr(l.begin, l.end - l.begin), k, value);
}

std::string WithIniValue(const std::string& text, const std::string& section,
                         const std::string& key, const std::string& value) {
  std::vector<Line> lines = Lines(text);
  Place p = Find(text, lines, section, key);
  const std::string entry = key + "=" + value;
  if (p.keyLine != std::string::npos) {
    const Line& l = lines[p.keyLine];
    // text.substr(l.end) starts with the line's own line end, so a replaced line keeps LF or CR LF
    // as it was.
    return text.substr(0, l.begin) + entry + text.substr(l.end);
  }
  if (p.sectionEnd != std::string::npos) {
    // sectionEnd - 1 is the last non-blank line of the section, or its header when the section is
    // empty. The entry goes before that line's line end.
    const Line& last = lines[p.sectionEnd - 1];
    size_t after = last.end;
    std::string out = text.substr(0, after) + "\r\n" + entry;
    // The rest keeps its own line end; a section that ended the text gets one.
    return out + (after < text.size() ? text.substr(after) : std::string("\r\n"));
  }
  std::string out = text;
  // A text without a final line end gets one first, so the new header starts a line of its own.
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  return out + "[" + section + "]\r\n" + entry + "\r\n";
}

// Record keys are copied from the existing file's [OriginalSetup] only where that file has them; a
// key missing there keeps whatever the release gives. The install values are set last, and an
// empty value is still written, as "key=".
std::string MergeAgentSettings(const std::string& release, const std::string* existing,
                               const AgentInstallValues& values) {
  std::string out = release;
  if (existing) {
    // The agent's record: its times, their readable copies, the stamp.
    std::vector<std::string> keys;
    for (const auto& time : agentkeys::kRecordTimes) keys.push_back(time.text);
    for (const auto& time : agentkeys::kRecordTimes)
      keys.push_back(agentkeys::kReadableCopyPrefix + std::string(time.text));
    keys.push_back(agentkeys::kStamp.text);
    for (const std::string& key : keys) {
      std::string v;
      if (IniValue(*existing, agentkeys::kOriginalSetup.text, key, v))
        out = WithIniValue(out, agentkeys::kOriginalSetup.text, key, v);
    }
  }
  out = WithIniValue(out, agentkeys::kDirectories.text, agentkeys::kTargetDir.text, values.targetDir);
  out = WithIniValue(out, agentkeys::kUnInstall.text, agentkeys::kStartUpLink.text,
                     values.startUpLink);
  out = WithIniValue(out, agentkeys::kUnInstall.text, agentkeys::kCheckforNewUpdateLink.text,
                     values.checkLink);
  return out;
}

}  // namespace engine
