// The manifest of a setup: what pack puts into a package. The reference of
// the syntax is docs/pack.md (and `pack --help`). Texts are bytes: nothing is
// converted between code pages, so a language fragment kept in code page 1251
// reaches the package unchanged.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "PackFormat.h"

struct TManifestFile {
  std::string Source;  // resolved path of the file to pack
  std::string Name;    // target name, folders separated by "\"
  bool Start = false;  // the "*" marker
  std::string Args;    // extra command text of the started file
  std::string Date;    // "YYYY-MM-DD hh:mm:ss", "mtime" or empty (package default)
  std::string Where;   // "file:line" of its section, for messages
  // expand = 1: the content is the source with ${NAME} replaced as in the
  // manifest, made while the manifest is read.
  bool Expand = false;
  std::string Content;
};

struct TLanguageEntry {
  std::string Name;
  std::vector<std::string> Items;  // "key=value"
};

struct TManifest {
  std::string Stub, Output;
  uint32_t RecordSize = 1 << 20;
  int Compression = 9;
  std::string FileDate = "mtime";
  uint64_t PartSize = 0;
  bool FirstPartNumbered = false;  // first-part = 001
  uint8_t Options = 0;             // without MultiPart: pack decides that
  bool WebInstall = false, ConfirmDownload = false, CreateAgent = false, UpdateAgent = false;
  uint8_t Reserved20[8] = {};
  uint8_t Reserved64 = 0;

  // Settings list items (plain tokens).
  std::string UpdateURL, InfoFile, AgentFile, PackageToken, HiddenSetup = "0";
  // The publisher's public key file (PEM), resolved; empty: none.
  std::string PublicKey, PublicKeyWhere;
  bool HasWeb = false;
  std::string WebURL, WebFileName, AlwaysDownload = "0", WebToken, WebFileSize;
  // The setup a web-install stub fetches, resolved: its size and SHA-256 go
  // into the web list. Empty: none.
  std::string WebSetup, WebSetupWhere;

  std::vector<TLanguageEntry> Languages;
  std::vector<TManifestFile> Files;
};

// Reads an included file: false when it cannot be read.
typedef bool (*ManifestFileReader)(const std::string& path, std::string& text);

// The line syntax shared by the setup manifest and the release manifest of
// `pack publish`: "[section]" lines, "key = value" lines with ${NAME}
// replaced, comments, and "include = FILE".
class TManifestVisitor {
 public:
  // A "[name]" line (name trimmed); "" where an include starts and ends, as
  // the lines that follow belong to no section until one opens.
  virtual bool Section(const std::string& name, const std::string& where) = 0;
  // A "key = value" line; `dir` is the folder of its file, relative paths
  // start there. False stops the reading (the visitor sets the error).
  virtual bool Entry(const std::string& key, const std::string& value, const std::string& dir,
                     const std::string& where) = 0;

 protected:
  ~TManifestVisitor() = default;
};
bool ReadManifestLines(const std::string& text, const std::string& path,
                       const std::map<std::string, std::string>& vars, TManifestVisitor& visitor,
                       std::string& error, ManifestFileReader read = stub::ReadWholeFile);
// `in` with every ${NAME} replaced by its -D value (${MANIFEST_DIR}: `dir`);
// false with the error for an undefined name.
bool ExpandManifestVars(const std::string& in, const std::string& dir,
                        const std::map<std::string, std::string>& vars, const std::string& where,
                        std::string& out, std::string& error);

// Reads `path` (and the files it includes) into `m`. `vars` are the -D
// definitions. False with `error` ("file:line: what") on any fault.
bool ReadManifest(const std::string& path, const std::map<std::string, std::string>& vars,
                  TManifest& m, std::string& error);
// The same over text already in memory; `path` names it in messages and
// gives the folder that relative paths start from. Included files come
// through `read` (tests and fuzzing keep them in memory).
bool ParseManifest(const std::string& text, const std::string& path,
                   const std::map<std::string, std::string>& vars, TManifest& m,
                   std::string& error, ManifestFileReader read = stub::ReadWholeFile);

// Checks a target name and returns it with "\" between folders. False with
// the reason when the name could leave the setup folder or break a record
// header: empty, absolute, a drive or other ":", an empty, "." or ".."
// component, a component ending in "." or " " (Windows drops those, so "..."
// could become ".."), a device name, or a control or reserved character.
bool CheckTargetName(const std::string& name, std::string& normalised, std::string& why);

// Helpers shared with the builder.
std::string DirectoryOf(const std::string& path);
std::string JoinPath(const std::string& dir, const std::string& path);
bool IsAbsolutePath(const std::string& path);
