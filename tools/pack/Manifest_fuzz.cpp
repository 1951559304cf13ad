// libFuzzer target of pack's manifest: arbitrary manifest text (with one
// included file and one -D value, all in memory) through the parser; a
// manifest it accepts is built into a package, which the stub's reader and
// record walk must read back as the manifest said: the same settings, tokens
// and web items, and the same files under names extraction writes.
//
// Input: manifest \x1F text of every included file \x1F value of ${BIN}
#include <map>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "GFileInfo.h"
#include "Manifest.h"
#include "PackBuild.h"
#include "PackFixtures.h"
#include "UnPack.h"
#include "PathsAndArgs.h"
#include "ZLibOpen.h"

// The package format and the helpers pack shares with the stub.
using namespace stub;

namespace {

std::string g_include;

// Every include reads the same text, as long as a file system would open
// its path: a file including itself under a path that grows at each level
// (${MANIFEST_DIR} in its include) is stopped there by the host's length
// limit for paths.
bool ReadInclude(const std::string& path, std::string& text) {
  if (path.size() >= 4096) return false;
  text = g_include;
  return !g_include.empty();
}

// Every source holds its own path; dates come from the manifest.
bool LoadSource(const TManifestFile& f, const std::string& defaultDate, TSourceFile& out,
                std::string&) {
  out.Content = f.Source;
  out.DosDate = DosDateOfText(f.Date.empty() || f.Date == "mtime"
                                  ? (defaultDate == "mtime" ? "2009-06-05 14:03:09" : defaultDate)
                                  : f.Date);
  return true;
}

// The file names of a set's records, in order (what extraction would write).
// One counter runs across the parts, as in the stub's extraction: only the
// first part holds header texts, a later part starts with file records.
std::vector<std::string> RecordNames(const std::vector<TPart>& parts) {
  std::vector<std::string> names;
  unsigned n = 0;
  for (const TPart& part : parts) {
    TMemorySource src(part.Bytes);
    TTrailer t;
    ReadTrailer(src, t);
    uint64_t pos = t.FirstRecordOffset, end = EffectivePackageEnd(src);
    TRecord r;
    while (ReadRecord(src, pos, end, r)) {
      if (++n <= t.HeaderCount) continue;
      std::string payload, header, content;
      if (r.Compressed)
        fuzz::Check(static_cast<bool>(InflateBuffer(r.Bytes, payload)), "a built record inflates");
      else
        payload.swap(r.Bytes);
      fuzz::Check(SplitFilePayload(payload, header, content), "a built record has a file header");
      TFileHeader h;
      fuzz::Check(ParseFileHeader(header, h), "a built file header parses");
      names.push_back(h.Name);
    }
    fuzz::Check(pos == end - t.TrailerLength, "a part's records end at its trailer");
  }
  return names;
}

void ReadBack(const TManifest& m) {
  std::vector<TPart> parts;
  TBuildReport report;
  std::string error;
  // The smallest stub image the builder takes, made once.
  static const std::string stub = packfix::Stub(512);
  if (!BuildPackage(m, stub, parts, report, error, LoadSource)) {
    fuzz::Check(!error.empty(), "a refused build says why");
    return;
  }
  TMemorySource first(parts[0].Bytes);
  TGFileInfo info(first);
  fuzz::Check(info.Valid(), "the built package is a package");
  fuzz::Check(info.UpdateURL() == m.UpdateURL && info.AgentFileName() == m.AgentFile &&
                  info.InfoFileName() == FileNamePart(m.InfoFile) &&
                  info.HiddenSetup() == (m.HiddenSetup == "1"),
              "the settings list reads back");
  fuzz::Check(m.PackageToken.empty() || info.PackageToken(true) == m.PackageToken,
              "the package token reads back");
  if (m.HasWeb)
    fuzz::Check(info.WebURL() == m.WebURL && info.WebFileName() == m.WebFileName &&
                    (m.WebToken.empty() || info.WebToken(true) == m.WebToken),
                "the web list reads back");
  fuzz::Check(info.Trailer().FilesCount == m.Files.size(), "the trailer counts the files");
  // A file larger than a record continues in further records of its name;
  // a file's content here is its source path (LoadSource).
  std::vector<std::string> expected;
  for (const TManifestFile& file : m.Files) {
    const size_t size = file.Source.size();
    expected.insert(expected.end(), size ? (size + m.RecordSize - 1) / m.RecordSize : 1, file.Name);
  }
  fuzz::Check(RecordNames(parts) == expected,
              "records keep the manifest's names and order, one per record-size piece");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> f = fuzz::Fields(data, size, 3);
  g_include = f[1];
  static std::map<std::string, std::string> vars{{"BIN", ""}};
  vars["BIN"] = f[2];
  TManifest m;
  std::string error;
  // A short manifest path: the reader names the place of every line it
  // reads ("PATH:LINE"), which then fits a string without an allocation.
  if (!ParseManifest(f[0], "/f/m", vars, m, error, ReadInclude)) {
    fuzz::Check(!error.empty(), "a refused manifest says why");
    return 0;
  }
  int starts = 0;
  for (const TManifestFile& file : m.Files) {
    std::string again, why;
    fuzz::Check(CheckTargetName(file.Name, again, why) && again == file.Name,
                "an accepted name is already in its checked form");
    fuzz::Check(IsSafeRecordName(file.Name), "extraction writes every name pack accepts");
    TFileHeader h;
    fuzz::Check(ParseFileHeader(MakeFileHeader(file.Name, file.Start, file.Args, 7), h) &&
                    h.Name == file.Name && h.Start == file.Start && h.DosDate == 7,
                "a file header reads back");
    starts += file.Start;
  }
  fuzz::Check(starts <= 1, "at most one file is started");
  ReadBack(m);
  return 0;
}
