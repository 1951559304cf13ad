// Assembling a package (or a multi-part set) from a manifest. The whole set
// is built in memory, then written; the same inputs give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Manifest.h"
#include "PackSigning.h"

struct TPart {
  std::string Suffix;  // "" for OUTPUT itself, else ".001", ".002", ...
  std::string Bytes;
  uint32_t Records = 0;  // file records in this part
};

struct TBuildReport {
  uint32_t FilesCount = 0;
  uint64_t ContentBytes = 0;
  std::vector<std::string> Lines;  // what --list prints
};

// Reads a file's content and its DOS date for the manifest entry.
struct TSourceFile {
  std::string Content;
  uint32_t DosDate = 0;
};
typedef bool (*LoadSourceFn)(const TManifestFile& f, const std::string& defaultDate,
                             TSourceFile& out, std::string& error);
// The default loader: the file from disk, its date from the entry, the
// package's file-date or the file's modification time (local time).
bool LoadSourceFromDisk(const TManifestFile& f, const std::string& defaultDate, TSourceFile& out,
                        std::string& error);

// The DOS date and time of "YYYY-MM-DD hh:mm:ss" (assumed valid).
uint32_t DosDateOfText(const std::string& text);

// Builds every part. `stub` is the stub executable's image (it must have
// "PE" at 256). `load` also reads the public key and the web setup the
// manifest names; `crypto` hashes the web setup and the later parts of a set.
// False with `error` on any fault.
bool BuildPackage(const TManifest& m, const std::string& stub, std::vector<TPart>& parts,
                  TBuildReport& report, std::string& error,
                  LoadSourceFn load = LoadSourceFromDisk, stub::TSignatureCrypto& crypto = PackCrypto());

// Writes the parts as OUTPUT + suffix; on a failure removes what it wrote.
bool WriteParts(const std::string& output, const std::vector<TPart>& parts, std::string& error);
