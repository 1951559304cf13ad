/*
 * Parses a setup manifest (an INI-like text of sections, key = value lines and includes) into a
 * TManifest. ParseManifest hands the text to LineReader, which drops blanks and comments, expands
 * ${NAME} in each value, follows include lines recursively and reports each section line and entry
 * to a TManifestVisitor. Parser is that visitor: it keeps the current section between calls and
 * fills the manifest. A [file] block is checked and completed only when the next section line, an
 * include boundary or the end of input arrives, after which ParseManifest applies checks across
 * the whole manifest. Each failure writes "where: what" into one shared error string and returns
 * false.
 */
#include "Manifest.h"

#include <cctype>
#include <cstdio>
#include <set>

#include "PackFormat.h"
#include "ReservedNames.h"
#include "Signature.h"

// The package format and the helpers pack shares with the stub.
using namespace stub;

namespace {

// Strips only spaces and tabs; the CR of a CRLF line is removed by LineReader before this runs.
std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

std::string Lower(std::string s) {
  // The cast to uint8_t keeps bytes above 0x7F from reaching tolower as negative values.
  for (char& c : s) c = char(std::tolower(uint8_t(c)));
  return s;
}

// Accepts decimal digits only (no sign, blanks or hex); leading zeros are allowed, and 20
// characters is the length of the largest uint64_t.
bool ParseUInt(const std::string& s, uint64_t max, uint64_t& out) {
  if (s.empty() || s.size() > 20) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    uint64_t d = uint64_t(c - '0');
    // Rejects before multiplying when v * 10 + d would exceed max. With max 9 and "10": after '1',
    // v is 1; for '0', (9 - 0) / 10 is 0, and 1 > 0 fails.
    if (v > (max - d) / 10) return false;
    v = v * 10 + d;
  }
  out = v;
  return true;
}

// The setup manifest's sections and keys.
struct Parser : TManifestVisitor {
  // Holds references to the caller's variables, manifest and error string, so each must outlive
  // the parse.
  Parser(const std::map<std::string, std::string>& v, TManifest& manifest, std::string& e,
         ManifestFileReader r)
      : vars(v), m(manifest), error(e), read(r) {}
  const std::map<std::string, std::string>& vars;
  TManifest& m;
  std::string& error;
  ManifestFileReader read;  // included files and the files expanded into the package
  std::set<std::string> languageNames;
  // Set by Section and read by Entry to route each key; cleared at every section line and include
  // boundary.
  std::string section;  // "" outside any section

  bool Fail(const std::string& where, const std::string& what) {
    error = where + ": " + what;
    return false;
  }

  bool Expand(const std::string& in, const std::string& dir, const std::string& where,
              std::string& out) {
    return ExpandManifestVars(in, dir, vars, where, out, error);
  }

  bool Bool(const std::string& v, const std::string& where, bool& out) {
    if (v == "0" || v == "1") {
      out = v == "1";
      return true;
    }
    return Fail(where, "expected 0 or 1, not \"" + v + "\"");
  }

  // A text that goes into a delimited list with delimiter `delim`.
  bool ListText(const std::string& v, char delim, const std::string& where) {
    for (char c : v)
      if (c == delim || c == '\0' || c == '\r' || c == '\n')
        return Fail(where, "the value may not hold this character: code " +
                               std::to_string(uint8_t(c)));
    return true;
  }

  bool Token(const std::string& v, const std::string& where) {
    if (IsReservedTokenForm(v))
      return Fail(where, "a token may not be \"-\" and digits: that is the undecodable form");
    return true;
  }

  bool DateValue(const std::string& v, const std::string& where) {
    if (v == "mtime") return true;
    int y, mo, d, h, mi, s;
    char tail;
    // The trailing %c makes any text after the seconds a seventh conversion, so "2020-01-02
    // 03:04:05x" returns 7 and is refused; exactly six fields must match.
    if (std::sscanf(v.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) !=
            6 ||
        y < 1980 || y > 2107 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 ||
        s > 59 || h < 0 || mi < 0 || s < 0)
      return Fail(where, "a date is \"YYYY-MM-DD hh:mm:ss\" (1980..2107) or mtime: \"" + v + "\"");
    return true;
  }

  bool Package(const std::string& key, const std::string& v, const std::string& dir,
               const std::string& where) {
    uint64_t n = 0;
    bool b = false;
    struct Bit {
      const char* key;
      uint8_t bit;
    } bits[] = {{"show-temp-drive-note", kOptShowTempDriveNote},
                {"span-cd", kOptSpanCd},
                {"show-activity-bar", kOptShowActivityBar},
                {"agent-log", kOptAgentLog}};
    // The option keys share the one Options byte: "1" sets the key's bit and "0" clears it, so a
    // later line for the same key overrides an earlier one.
    for (const Bit& bit : bits) {
      if (key == bit.key) {
        if (!Bool(v, where, b)) return false;
        m.Options = uint8_t(b ? m.Options | bit.bit : m.Options & ~bit.bit);
        return true;
      }
    }
    struct Flag {
      const char* key;
      bool* field;
    } flags[] = {{"web-install", &m.WebInstall},
                 {"confirm-download", &m.ConfirmDownload},
                 {"create-agent", &m.CreateAgent},
                 {"update-agent", &m.UpdateAgent}};
    for (const Flag& f : flags)
      if (key == f.key) return Bool(v, where, *f.field);
    if (key == "stub") {
      m.Stub = JoinPath(dir, v);
    } else if (key == "output") {
      m.Output = JoinPath(dir, v);
    } else if (key == "record-size") {
      // 16u << 20 is 16777216, the top of the range; ParseUInt caps the value and the n < 4096
      // test sets the floor.
      if (!ParseUInt(v, 16u << 20, n) || n < 4096)
        return Fail(where, "record-size is 4096 .. 16777216 bytes");
      m.RecordSize = uint32_t(n);
    } else if (key == "compression") {
      if (!ParseUInt(v, 9, n)) return Fail(where, "compression is 0 .. 9");
      m.Compression = int(n);
    } else if (key == "file-date") {
      if (!DateValue(v, where)) return false;
      m.FileDate = v;
    } else if (key == "part-size") {
      if (!ParseUInt(v, UINT32_MAX, n)) return Fail(where, "part-size is a byte count below 4 GiB");
      m.PartSize = n;
    } else if (key == "first-part") {
      if (v != "exe" && v != "001") return Fail(where, "first-part is exe or 001");
      m.FirstPartNumbered = v == "001";
    } else if (key == "reserved-20") {
      if (!ParseHexBytes(v, m.Reserved20, 8)) return Fail(where, "reserved-20 is 16 hex digits");
    } else if (key == "reserved-64") {
      if (!ParseHexBytes(v, &m.Reserved64, 1)) return Fail(where, "reserved-64 is 2 hex digits");
    } else {
      return Fail(where, "unknown key \"" + key + "\" in [package]");
    }
    return true;
  }

  bool Settings(const std::string& key, const std::string& v, const std::string& dir,
                const std::string& where) {
    // Applied before the key is looked at, so an unknown key holding '|' fails on the character
    // rather than on the key.
    if (!ListText(v, '|', where)) return false;
    if (key == "update-url") m.UpdateURL = v;
    else if (key == "public-key") {
      m.PublicKey = JoinPath(dir, v);
      m.PublicKeyWhere = where;
    }
    else if (key == "info-file") m.InfoFile = v;
    else if (key == "agent-file") m.AgentFile = v;
    else if (key == "package-token") {
      if (!Token(v, where)) return false;
      m.PackageToken = v;
    } else if (key == "hidden-setup") {
      bool b;
      if (!Bool(v, where, b)) return false;
      // The value is only validated as 0 or 1 here; the text itself is what gets stored.
      m.HiddenSetup = v;
    } else {
      return Fail(where, "unknown key \"" + key + "\" in [settings]");
    }
    return true;
  }

  bool Web(const std::string& key, const std::string& v, const std::string& dir,
           const std::string& where) {
    if (!ListText(v, '|', where)) return false;
    if (key == "url") m.WebURL = v;
    else if (key == "setup") {
      m.WebSetup = JoinPath(dir, v);
      m.WebSetupWhere = where;
    }
    else if (key == "file-name") m.WebFileName = v;
    else if (key == "always-download") {
      bool b;
      if (!Bool(v, where, b)) return false;
      // Validated as 0 or 1, stored as the text.
      m.AlwaysDownload = v;
    } else if (key == "token") {
      if (!Token(v, where)) return false;
      m.WebToken = v;
    } else if (key == "file-size") {
      uint64_t n;
      if (!ParseUInt(v, UINT64_MAX, n)) return Fail(where, "file-size is a byte count");
      // Validated as a number that fits in 64 bits, stored as the text.
      m.WebFileSize = v;
    } else {
      return Fail(where, "unknown key \"" + key + "\" in [web]");
    }
    return true;
  }

  bool File(const std::string& key, const std::string& v, const std::string& dir,
            const std::string& where) {
    // Safe to use back(): section is "file" only after Section has pushed a new TManifestFile.
    TManifestFile& f = m.Files.back();
    if (key == "source") {
      f.Source = JoinPath(dir, v);
    } else if (key == "name") {
      std::string why;
      // On success CheckTargetName writes the normalised, backslash-separated name into f.Name.
      if (!CheckTargetName(v, f.Name, why)) return Fail(where, "refused name \"" + v + "\": " + why);
    } else if (key == "start") {
      if (!Bool(v, where, f.Start)) return false;
    } else if (key == "args") {
      if (!ListText(v, '|', where)) return false;
      f.Args = v;
    } else if (key == "date") {
      if (!DateValue(v, where)) return false;
      f.Date = v;
    } else if (key == "expand") {
      if (!Bool(v, where, f.Expand)) return false;
    } else {
      return Fail(where, "unknown key \"" + key + "\" in [file]");
    }
    return true;
  }

  // Runs at every section line, include boundary and end of input, and always acts on the last
  // [file], so it may check the same block several times; each step is repeatable because the name
  // is set once and Content is rebuilt from scratch.
  bool FinishFile(const std::string& where) {
    if (m.Files.empty()) return true;
    TManifestFile& f = m.Files.back();
    if (f.Source.empty()) return Fail(f.Where, "[file] without source");
    if (f.Name.empty()) {
      std::string why;
      // With no separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole source
      // becomes the default name.
      std::string base = f.Source.substr(f.Source.find_last_of("/\\") + 1);
      if (!CheckTargetName(base, f.Name, why))
        return Fail(f.Where, "refused name \"" + base + "\": " + why);
    }
    if (!f.Args.empty() && !f.Start) return Fail(f.Where, "args needs start = 1");
    if (f.Expand) {
      std::string body;
      if (!read(f.Source, body)) return Fail(f.Where, "cannot read \"" + f.Source + "\"");
      // The file's own text gets ${NAME} expanded, with MANIFEST_DIR taken as that file's
      // directory and errors located by its path.
      if (!Expand(body, DirectoryOf(f.Source), f.Source, f.Content)) return false;
    }
    (void)where;
    return true;
  }

  // TManifestVisitor: one section line, or the start or end of an include.
  bool Section(const std::string& name, const std::string& where) override {
    if (!FinishFile(where)) return false;
    section.clear();
    // An empty name is an include boundary (or a "[]" line): it only closes the current section.
    if (name.empty()) return true;
    if (name == "package" || name == "settings" || name == "web") {
      section = name;
      if (name == "web") m.HasWeb = true;
    } else if (name == "file") {
      section = name;
      m.Files.push_back(TManifestFile());
      m.Files.back().Where = where;
    } else if (name.compare(0, 9, "language ") == 0) {
      std::string lang = Trimmed(name.substr(9));
      if (lang.empty()) return Fail(where, "[language NAME] needs a name");
      if (!ListText(lang, kLanguageEntryDelimiter, where) ||
          !ListText(lang, kLanguageBlockDelimiter, where))
        return false;
      // Names are compared lower-cased, so "English" and "english" count as the same language.
      if (!languageNames.insert(Lower(lang)).second)
        return Fail(where, "language \"" + lang + "\" given twice");
      section = "language";
      m.Languages.push_back(TLanguageEntry{lang, {}});
    } else {
      return Fail(where, "unknown section [" + name + "]");
    }
    return true;
  }

  bool Entry(const std::string& key, const std::string& v, const std::string& dir,
             const std::string& where) override {
    if (section == "package") return Package(key, v, dir, where);
    if (section == "settings") return Settings(key, v, dir, where);
    if (section == "web") return Web(key, v, dir, where);
    if (section == "file") return File(key, v, dir, where);
    if (section == "language") {
      // Key and value are checked together because they are stored as one "key=value" item inside
      // the language list.
      if (!ListText(key + v, kLanguageEntryDelimiter, where) ||
          !ListText(key + v, kLanguageBlockDelimiter, where))
        return false;
      m.Languages.back().Items.push_back(key + "=" + v);
      return true;
    }
    return Fail(where, "\"" + key + "\" outside any section");
  }
};

}  // namespace

// Examples: "a/b.ini" gives "a", "b.ini" gives ".", "/b.ini" gives "/".
std::string DirectoryOf(const std::string& path) {
  size_t p = path.find_last_of("/\\");
  if (p == std::string::npos) return ".";
  if (p == 0) return path.substr(0, 1);
  return path.substr(0, p);
}

bool IsAbsolutePath(const std::string& path) {
  // Any second character ':' counts as a drive, so "C:x" is absolute here.
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
         (path.size() >= 2 && path[1] == ':');
}

std::string JoinPath(const std::string& dir, const std::string& path) {
  // An absolute path, or a directory of "." or "", leaves the path as written; otherwise
  // JoinPath("conf", "a.txt") gives "conf/a.txt".
  if (path.empty() || IsAbsolutePath(path) || dir.empty() || dir == ".") return path;
  return dir + "/" + path;
}

// Cleared first and filled only on success, so a refused name leaves normalised empty; `why` names
// the first rule broken.
bool CheckTargetName(const std::string& name, std::string& normalised, std::string& why) {
  normalised.clear();
  if (name.empty()) return why = "empty", false;
  std::string n = name;
  for (char& c : n)
    if (c == '/') c = '\\';
  if (n[0] == '\\') return why = "absolute", false;
  for (char c : n) {
    if (uint8_t(c) < 0x20) return why = "control character", false;
    if (c == ':') return why = "drive or stream (\":\")", false;
    if (std::string("|*?\"<>").find(c) != std::string::npos)
      return why = std::string("character '") + c + "'", false;
  }
  size_t start = 0;
  for (;;) {
    size_t end = n.find('\\', start);
    std::string comp = n.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Catches doubled separators and a trailing one: "a\\" yields an empty last component.
    if (comp.empty()) return why = "empty component", false;
    if (comp == "." || comp == "..") return why = "\".\" or \"..\" component", false;
    if (EndsInBlankOrDot(comp)) return why = "component ending in \".\" or blank", false;
    if (IsDeviceName(comp)) return why = "device name", false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  normalised = n;
  return true;
}

namespace {

// How deep includes may nest. The fuzz build allows four levels: a text
// that includes itself is read again at every level, and sixteen readings
// per input were a fifth of the fuzz target's time; the limit and every
// step of nesting are reached all the same.
#ifdef KV_FUZZING
constexpr int kMaxIncludeDepth = 4;
#else
constexpr int kMaxIncludeDepth = 16;
#endif

// Walks the lines of one manifest text, and of the files it includes.
struct LineReader {
  const std::map<std::string, std::string>& vars;
  TManifestVisitor& visitor;
  std::string& error;
  ManifestFileReader read;
  // Keyed by the joined path as text, so each spelling of a path can be included only once per
  // parse.
  std::set<std::string> included;
  int depth = 0;

  bool Fail(const std::string& where, const std::string& what) {
    error = where + ": " + what;
    return false;
  }

  bool Text(const std::string& text, const std::string& path) {
    // The top-level text counts as the first level, so at most kMaxIncludeDepth - 1 includes nest
    // below it.
    if (++depth > kMaxIncludeDepth) return Fail(path, "includes nested too deep");
    std::string dir = DirectoryOf(path);
    size_t pos = 0;
    int line = 0;
    // A UTF-8 byte order mark at the start is skipped so it does not become part of the first key
    // or section line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    // Using <= lets a last line without a newline be read; a text ending in '\n' yields one extra
    // empty line, which is skipped.
    while (pos <= text.size()) {
      size_t nl = text.find('\n', pos);
      if (nl == std::string::npos) nl = text.size();
      std::string raw = text.substr(pos, nl - pos);
      pos = nl + 1;
      ++line;
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      std::string where = path + ":" + std::to_string(line);
      std::string l = Trimmed(raw);
      if (l.empty() || l[0] == '#' || l[0] == ';') continue;
      if (l[0] == '[') {
        if (l.back() != ']') return Fail(where, "a section line ends with ]");
        // The name between the brackets is trimmed, so "[ file ]" reaches the visitor as "file".
        if (!visitor.Section(Trimmed(l.substr(1, l.size() - 2)), where)) return false;
        continue;
      }
      // Splits at the first '=', so a value may itself contain '='.
      size_t eq = l.find('=');
      if (eq == std::string::npos) return Fail(where, "expected key = value");
      std::string key = Trimmed(l.substr(0, eq));
      std::string value = Trimmed(l.substr(eq + 1));
      // Only one pair of surrounding quotes is removed, keeping leading or trailing blanks inside
      // them; a lone '"' stays as it is.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      if (key.empty()) return Fail(where, "empty key");
      std::string v;
      // Variables are expanded relative to the directory of the file this line is in, not the
      // top-level manifest.
      if (!ExpandManifestVars(value, dir, vars, where, v, error)) return false;
      if (key == "include") {
        // An include ends the including section, and the included file
        // starts outside any: a key never lands in a section it was not
        // written in.
        if (!visitor.Section("", where)) return false;
        std::string inc = JoinPath(dir, v);
        if (!included.insert(inc).second) return Fail(where, "\"" + inc + "\" included twice");
        std::string body;
        if (!read(inc, body)) return Fail(where, "cannot read \"" + inc + "\"");
        if (!Text(body, inc) || !visitor.Section("", where)) return false;
        continue;
      }
      // The value reaches the visitor already expanded, so Parser sees no ${...} in entries.
      if (!visitor.Entry(key, v, dir, where)) return false;
    }
    --depth;
    return true;
  }
};

}  // namespace

// Substituted text is not scanned again, so a variable's value containing ${...} stays literal.
// With vars {V: "1.2"}, "kolvar-${V}.exe" becomes "kolvar-1.2.exe"; a '$' not followed by '{' is
// copied unchanged.
bool ExpandManifestVars(const std::string& in, const std::string& dir,
                        const std::map<std::string, std::string>& vars, const std::string& where,
                        std::string& out, std::string& error) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '$' && i + 1 < in.size() && in[i + 1] == '{') {
      size_t close = in.find('}', i + 2);
      if (close == std::string::npos) {
        error = where + ": unclosed ${ in \"" + in + "\"";
        return false;
      }
      std::string name = in.substr(i + 2, close - i - 2);
      // MANIFEST_DIR is built in and cannot be overridden from vars, since it is tested first.
      if (name == "MANIFEST_DIR") {
        out += dir;
      } else {
        auto it = vars.find(name);
        if (it == vars.end()) {
          error = where + ": ${" + name + "} is not defined (use -D)";
          return false;
        }
        out += it->second;
      }
      i = close;
    } else {
      out += in[i];
    }
  }
  return true;
}

bool ReadManifestLines(const std::string& text, const std::string& path,
                       const std::map<std::string, std::string>& vars, TManifestVisitor& visitor,
                       std::string& error, ManifestFileReader read) {
  LineReader r{vars, visitor, error, read, {}, 0};
  // The top-level path is marked as included up front, so a manifest that includes itself by the
  // same joined path is refused.
  r.included.insert(path);
  return r.Text(text, path);
}

bool ParseManifest(const std::string& text, const std::string& path,
                   const std::map<std::string, std::string>& vars, TManifest& m,
                   std::string& error, ManifestFileReader read) {
  // The manifest and error are reset so nothing from an earlier call leaks into this result.
  m = TManifest();
  error.clear();
  Parser p(vars, m, error, read);
  // The final FinishFile completes the last [file] block, which no later section line would close.
  if (!ReadManifestLines(text, path, vars, p, error, read) || !p.FinishFile(path)) return false;
  if (m.WebInstall && !m.Files.empty())
    return p.Fail(path, "web-install = 1 packages hold no files");
  if (m.UpdateAgent && !m.Files.empty())
    return p.Fail(path, "update-agent = 1 packages hold no files (only the header texts)");
  int starts = 0;
  // Each true Start adds 1, so starts counts the files marked to be started.
  for (const TManifestFile& f : m.Files) starts += f.Start;
  if (starts > 1) return p.Fail(path, "more than one file has start = 1");
  return true;
}

bool ReadManifest(const std::string& path, const std::map<std::string, std::string>& vars,
                  TManifest& m, std::string& error) {
  std::string text;
  if (!ReadWholeFile(path, text)) {
    error = path + ": cannot read the manifest";
    return false;
  }
  return ParseManifest(text, path, vars, m, error);
}
