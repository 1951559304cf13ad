/*
 * Tests for the package builder, checked by reading the result back the way the stub does. Each
 * test fills the shared source map, builds in memory through `BuildPackage` with `LoadFromMap` in
 * place of the disk loader, and inspects the parts through `ReadTrailer`, `TGFileInfo` and
 * `Extract`. `Extract` rebuilds file contents, dates and record counts across all parts, and also
 * checks magic, checksums and the record walk. The fixture clears the map and the chosen language
 * before every test, so each test must fill its sources after `SetUp` and before `Build`. Separate
 * tests cover `LoadSourceFromDisk` date selection and `DosDateOfText` packing.
 */
#include "PackBuild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <map>

#include <unistd.h>
#include <utime.h>

#include "GFileInfo.h"
#include "PackFixtures.h"
#include "PackKeyFixtures.h"
#include "PackFormat.h"
#include "PackOpenSsl.h"
#include "Signature.h"
#include "ZLibOpen.h"
#include "ZSub.h"

// The package format and the helpers pack shares with the stub.
using namespace stub;

namespace {

using packfix::LoadFromMap;
using packfix::Noise;
using packfix::Stub;
// The sources every build reads: tests fill it by source path and compare the extracted content
// against the same entries.
std::map<std::string, std::string>& g_sources = packfix::Sources();

// `start` marks the entry whose name item the extractor reports with "*" and the arguments
// appended, e.g. "Engine.exe* /LANG=ru".
TManifestFile File(const std::string& source, const std::string& name, bool start = false,
                   const std::string& args = "") {
  TManifestFile f;
  f.Source = source;
  f.Name = name;
  f.Start = start;
  f.Args = args;
  return f;
}

// What the stub's extraction would make of a set: the records walked across
// the parts with one counter, header texts skipped, payloads inflated.
struct Extracted {
  std::vector<std::string> headerTexts;
  std::vector<std::string> order;  // file names in first-seen order
  std::map<std::string, std::string> content;
  std::map<std::string, uint32_t> dates;
  std::map<std::string, int> records;
  std::string engineEntry;
  int storedRecords = 0, compressedRecords = 0;
  bool checksumsOk = true;
  std::string error;
};

// `counter` is not reset between parts, so only the first `HeaderCount` records of the whole set
// count as header texts. In a later part the counter is already past them, and its first record is
// read as a file record.
Extracted Extract(const std::vector<TPart>& parts) {
  Extracted x;
  int counter = 0;
  for (const TPart& p : parts) {
    TMemorySource src(p.Bytes);
    TTrailer t;
    // The result is not checked here; a failed read shows up through the magic test below.
    ReadTrailer(src, t);
    if (t.Magic != kPackageMagic) x.error = "bad magic";
    // A part passes only if its checksum is accepted and is not the `kNoChecksum` marker.
    if (!ChecksumAccepted(PackageChecksum(src, t.TrailerLength), t.Checksum) ||
        t.Checksum == kNoChecksum)
      x.checksumsOk = false;
    // Records start after the stub in the first part and at offset 0 in later parts.
    uint64_t pos = t.FirstRecordOffset, end = EffectivePackageEnd(src);
    TRecord r;
    while (ReadRecord(src, pos, end, r)) {
      ++counter;
      if (counter <= t.HeaderCount) {
        if (r.Compressed) x.error = "header text stored compressed";
        x.headerTexts.push_back(r.Bytes);
        continue;
      }
      std::string payload = r.Bytes;
      if (r.Compressed) {
        const TResult inflated = InflateBuffer(r.Bytes, payload);
        if (!inflated) x.error = inflated.Reason();
        ++x.compressedRecords;
      } else {
        ++x.storedRecords;
      }
      std::string header, content;
      // The builder joins the file header and the content with a single '\0', and this splits them
      // back apart.
      SplitFilePayload(payload, header, content);
      TFileHeader h;
      if (!ParseFileHeader(header, h)) x.error = "bad header " + header;
      if (h.Start) x.engineEntry = h.NameItem;
      // A name is added to `order` before its content is appended, so a file split over several
      // records appears once, at its first record.
      if (!x.content.count(h.Name)) x.order.push_back(h.Name);
      x.content[h.Name] += content;
      x.dates[h.Name] = h.DosDate;
      ++x.records[h.Name];
    }
    // The last record must end exactly where the trailer starts; any gap or overrun is reported.
    if (pos != end - t.TrailerLength) x.error = "records do not end at the trailer";
  }
  return x;
}

class PackBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The round-trip test changes the language source and the chosen language, so both are reset
    // here to keep the tests independent.
    ResetChosenLanguage();
    g_sources.clear();
  }
  bool Build(const TManifest& m, std::vector<TPart>& parts, const std::string& stub = Stub()) {
    TBuildReport report;
    error.clear();
    // The in-memory loader replaces the disk; a failure message is left in `error` for the
    // assertions.
    return BuildPackage(m, stub, parts, report, error, LoadFromMap);
  }
  std::string error;
};

// Sets every manifest field to a distinct, non-default value. The three sources are built to land
// in different cases: 5000 noise bytes and a 23-byte ini do not get smaller under deflate, while
// 70000 'E' bytes do.
TManifest FullManifest() {
  TManifest m;
  m.FileDate = "2026-12-16 10:20:30";
  m.Options = kOptShowTempDriveNote | kOptShowActivityBar | kOptAgentLog;
  m.ConfirmDownload = true;
  m.CreateAgent = true;
  m.UpdateAgent = true;
  for (int i = 0; i < 8; ++i) m.Reserved20[i] = uint8_t(i + 1);
  m.Reserved64 = 0x77;
  m.UpdateURL = "http://updates.example/kolvar";
  m.InfoFile = "kolvar.info.ini";
  m.AgentFile = "KolvarAgent.exe";
  m.PackageToken = "kolvar-token";
  m.HiddenSetup = "1";
  m.HasWeb = true;
  m.WebURL = "http://dl.example/setup-kolvar.exe";
  m.WebFileName = "setup-kolvar.exe";
  m.AlwaysDownload = "1";
  m.WebToken = "web-token";
  m.WebFileSize = "123456";
  m.Languages.push_back({"Russian", {"Charset=204", "FontSize=9", "FontName=Tahoma", "s0=Ru"}});
  m.Languages.push_back({"English", {"s0=En", "s7="}});
  g_sources["kolvar.exe"] = Noise(5000, 1);
  g_sources["example.ini"] = "[Options]\r\nSugar=1.0\r\n";
  g_sources["Engine.exe"] = std::string(70000, 'E');
  m.Files = {File("kolvar.exe", "kolvar.exe"), File("example.ini", "example.ini"),
             File("Engine.exe", "Engine.exe", true, " /LANG=ru")};
  // A per-file date overrides the package's `FileDate`; checked against the extracted dates below.
  m.Files[1].Date = "2001-02-03 04:05:06";
  return m;
}

TEST_F(PackBuildTest, RoundTripOfEveryField) {
  TManifest m = FullManifest();
  std::vector<TPart> parts;
  ASSERT_TRUE(Build(m, parts)) << error;
  ASSERT_EQ(parts.size(), 1u);
  const std::string& b = parts[0].Bytes;
  TMemorySource src(b);

  // Stub image and package end.
  EXPECT_TRUE(IsStubExecutable(src));
  // The builder writes the package end into the stub image, so it must equal the whole part's
  // size.
  EXPECT_EQ(PackageEnd(src), b.size());
  std::string stub = Stub();
  // Bytes 248 to 255 are skipped because they hold the patched package end; everything else in the
  // stub is copied unchanged.
  EXPECT_EQ(b.substr(0, 248), stub.substr(0, 248));
  EXPECT_EQ(b.substr(256, stub.size() - 256), stub.substr(256));

  TTrailer t;
  ASSERT_TRUE(ReadTrailer(src, t));
  EXPECT_EQ(t.TrailerTag, 1);
  // Three header texts: the language block, the settings list and, because `HasWeb` is set, the
  // web list.
  EXPECT_EQ(t.HeaderCount, 3);
  EXPECT_EQ(t.FirstRecordOffset, stub.size());
  EXPECT_EQ(t.FilesCount, 3u);
  EXPECT_EQ(t.Magic, kPackageMagic);
  // 74 is the trailer size, and the checksum covers every byte before the trailer.
  EXPECT_EQ(t.Checksum, PackageChecksum(src, 74));
  EXPECT_NE(t.Checksum, kNoChecksum);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t.Reserved20[i], i + 1);
  EXPECT_EQ(t.Reserved64, 0x77);
  // 5000 + 23 + 70000 bytes, and each rounded to clusters.
  uint64_t sizes[] = {5000, g_sources["example.ini"].size(), 70000};
  // The cluster is 1 for i = 0, so that slot holds the raw total; otherwise it is 256 << i. For i
  // = 4 (4096): 5000 becomes 8192, 23 becomes 4096 and 70000 becomes 73728, a total of 86016.
  for (int i = 0; i <= 8; ++i) {
    uint64_t want = 0, c = i ? uint64_t(256) << i : 1;
    for (uint64_t s : sizes) want += (s + c - 1) / c * c;
    EXPECT_EQ(t.SpaceNeeded[i], want) << i;
  }
  EXPECT_EQ(t.TrailerLength, 74u);

  TGFileInfo info(src);
  EXPECT_TRUE(info.ShowTempDriveNote());
  // A single part never has the multi-part flag: the builder clears it from the manifest options
  // and sets it only on parts that have a successor.
  EXPECT_FALSE(info.MultiPart());
  EXPECT_FALSE(info.SpanCd());
  EXPECT_TRUE(info.ShowActivityBar());
  EXPECT_TRUE(info.AgentLog());
  // `HasWeb` alone does not make a web-install stub; only `WebInstall` sets that flag.
  EXPECT_FALSE(info.WebInstall());
  EXPECT_TRUE(info.ConfirmDownload());
  EXPECT_TRUE(info.CreateAgent());
  EXPECT_TRUE(info.IsUpdateAgent());
  EXPECT_EQ(info.UpdateURL(), m.UpdateURL);
  EXPECT_EQ(info.InfoFileName(), "kolvar.info.ini");
  EXPECT_EQ(info.OriginalFileName(), "kolvar.original");
  EXPECT_EQ(info.AgentFileName(), m.AgentFile);
  EXPECT_EQ(info.PackageToken(true), "kolvar-token");
  // The stored token is encoded with a seed taken from the token and the field name; only the
  // decoded read gives it back.
  EXPECT_NE(info.PackageToken(false), "kolvar-token");  // stored scrambled
  EXPECT_TRUE(info.HiddenSetup());
  EXPECT_EQ(info.WebURL(), m.WebURL);
  EXPECT_EQ(info.WebFileName(), m.WebFileName);
  EXPECT_TRUE(info.AlwaysDownload());
  EXPECT_EQ(info.WebToken(true), "web-token");
  EXPECT_EQ(info.WebFileSize(), "123456");
  EXPECT_EQ(info.SpaceNeededForCluster(4096), double(t.SpaceNeeded[4]));

  // The language source returns "RUSSIAN" and matches the "Russian" entry, whose charset and font
  // size are then read.
  SetUserLanguageSource([]() { return std::string("RUSSIAN"); });
  EXPECT_EQ(info.LangText("s0", "d"), "Ru");
  EXPECT_EQ(info.Charset(), 204);
  EXPECT_EQ(info.FontSize(), 9);
  ResetChosenLanguage();
  // No entry exists for GERMAN, and the English entry answers. An item given as "s7=" returns its
  // empty value, not the default.
  SetUserLanguageSource([]() { return std::string("GERMAN"); });
  EXPECT_EQ(info.LangText("s0", "d"), "En");
  EXPECT_EQ(info.LangText("s7", "Bad CRC!"), "");
  SetUserLanguageSource(nullptr);

  Extracted x = Extract(parts);
  EXPECT_EQ(x.error, "");
  EXPECT_TRUE(x.checksumsOk);
  EXPECT_EQ(x.headerTexts.size(), 3u);
  EXPECT_EQ(x.order, (std::vector<std::string>{"kolvar.exe", "example.ini", "Engine.exe"}));
  for (const TManifestFile& f : m.Files) EXPECT_EQ(x.content[f.Name], g_sources[f.Source]);
  EXPECT_EQ(x.engineEntry, "Engine.exe* /LANG=ru");
  EXPECT_EQ(x.dates["kolvar.exe"], DosDateOfText("2026-12-16 10:20:30"));
  EXPECT_EQ(x.dates["example.ini"], DosDateOfText("2001-02-03 04:05:06"));
  // Noise and a tiny file do not get smaller: stored. The engine compresses.
  EXPECT_EQ(x.storedRecords, 2);
  EXPECT_EQ(x.compressedRecords, 1);
}

TEST_F(PackBuildTest, EachOptionAlone) {
  struct Case {
    const char* what;
    void (*set)(TManifest&);
    bool (TGFileInfo::*get)() const;
  } cases[] = {
      {"temp drive note", [](TManifest& m) { m.Options = kOptShowTempDriveNote; },
       &TGFileInfo::ShowTempDriveNote},
      {"span cd", [](TManifest& m) { m.Options = kOptSpanCd; }, &TGFileInfo::SpanCd},
      {"activity bar", [](TManifest& m) { m.Options = kOptShowActivityBar; },
       &TGFileInfo::ShowActivityBar},
      {"agent log", [](TManifest& m) { m.Options = kOptAgentLog; }, &TGFileInfo::AgentLog},
      {"web install", [](TManifest& m) { m.WebInstall = true; }, &TGFileInfo::WebInstall},
      {"confirm download", [](TManifest& m) { m.ConfirmDownload = true; },
       &TGFileInfo::ConfirmDownload},
      {"create agent", [](TManifest& m) { m.CreateAgent = true; }, &TGFileInfo::CreateAgent},
      {"update agent", [](TManifest& m) { m.UpdateAgent = true; }, &TGFileInfo::IsUpdateAgent},
  };
  // All nine flag getters, including `MultiPart`, which no case sets because each build has a
  // single part.
  bool (TGFileInfo::*all[])() const = {
      &TGFileInfo::ShowTempDriveNote, &TGFileInfo::SpanCd,     &TGFileInfo::ShowActivityBar,
      &TGFileInfo::AgentLog,          &TGFileInfo::WebInstall, &TGFileInfo::ConfirmDownload,
      &TGFileInfo::CreateAgent,       &TGFileInfo::IsUpdateAgent, &TGFileInfo::MultiPart};
  for (const Case& c : cases) {
    TManifest m;
    c.set(m);
    std::vector<TPart> parts;
    ASSERT_TRUE(Build(m, parts)) << error;
    TGFileInfo info(TMemorySource(parts[0].Bytes));
    // For each case, exactly the getter that case sets must read true and every other one false.
    for (auto q : all) EXPECT_EQ((info.*q)(), q == c.get) << c.what;
  }
}

TEST_F(PackBuildTest, LargeFilesAreSplitIntoBoundedRecords) {
  TManifest m;
  // With records of 4096 bytes: 10000 bytes give 4096 + 4096 + 1808, so 3 records. An empty file
  // still gets 1 record, because the split loop runs at least once. Exactly 8192 bytes give 2
  // records and no empty third.
  m.RecordSize = 4096;
  g_sources["big"] = Noise(10000, 3);
  g_sources["empty"] = "";
  g_sources["exact"] = std::string(8192, 'x');
  m.Files = {File("big", "big.bin"), File("empty", "empty.txt"), File("exact", "exact.txt")};
  std::vector<TPart> parts;
  ASSERT_TRUE(Build(m, parts)) << error;
  Extracted x = Extract(parts);
  EXPECT_EQ(x.error, "");
  EXPECT_EQ(x.records["big.bin"], 3);
  EXPECT_EQ(x.records["empty.txt"], 1);
  EXPECT_EQ(x.records["exact.txt"], 2);
  EXPECT_EQ(x.content["big.bin"], g_sources["big"]);
  EXPECT_EQ(x.content["empty.txt"], "");
  EXPECT_EQ(x.content["exact.txt"], g_sources["exact"]);
  TTrailer t;
  ReadTrailer(TMemorySource(parts[0].Bytes), t);
  EXPECT_EQ(t.FilesCount, 3u);
  // Without `HasWeb` there is no web list, so only two header texts.
  EXPECT_EQ(t.HeaderCount, 2);
}

TEST_F(PackBuildTest, CompressionZeroStoresEverything) {
  TManifest m;
  // Level 0 skips deflate entirely, so even highly repetitive content is stored.
  m.Compression = 0;
  g_sources["a"] = std::string(5000, 'a');
  m.Files = {File("a", "a.txt")};
  std::vector<TPart> parts;
  ASSERT_TRUE(Build(m, parts)) << error;
  Extracted x = Extract(parts);
  EXPECT_EQ(x.compressedRecords, 0);
  EXPECT_EQ(x.storedRecords, 1);
  EXPECT_EQ(x.content["a.txt"], g_sources["a"]);
}

TEST_F(PackBuildTest, MultiPartSet) {
  for (bool numbered : {false, true}) {
    TManifest m;
    // The 9000 and 7000 noise files split into 3 and 2 records of up to 4096 bytes, and parts of
    // at most 8000 bytes cannot hold them together, so the set has at least three parts.
    m.RecordSize = 4096;
    m.PartSize = 8000;
    m.FirstPartNumbered = numbered;
    m.PackageToken = "set-token";
    g_sources["a"] = Noise(9000, 5);
    g_sources["b"] = Noise(7000, 6);
    g_sources["c"] = "small";
    m.Files = {File("a", "a.bin"), File("b", "b.bin"), File("c", "Engine.exe", true)};
    std::vector<TPart> parts;
    ASSERT_TRUE(Build(m, parts)) << error;
    ASSERT_GE(parts.size(), 3u);
    for (size_t i = 0; i < parts.size(); ++i) {
      const TPart& p = parts[i];
      EXPECT_LE(p.Bytes.size(), m.PartSize) << i;
      char want[8];
      std::snprintf(want, sizeof want, ".%03u", unsigned(i + 1));
      // Later parts are numbered from ".002". The first part is ".001" only when
      // `FirstPartNumbered` is set, otherwise it has no suffix.
      EXPECT_EQ(p.Suffix, i == 0 && !numbered ? std::string() : std::string(want));
      TMemorySource src(p.Bytes);
      TTrailer t;
      ReadTrailer(src, t);
      EXPECT_EQ(bool(t.Options & kOptMultiPart), i + 1 < parts.size()) << i;
      EXPECT_EQ(t.FilesCount, 3u);
      EXPECT_EQ(t.FirstRecordOffset, i == 0 ? Stub().size() : 0u);
      // Only the first part starts with the stub image; later parts begin with their records at
      // offset 0.
      EXPECT_EQ(IsStubExecutable(src), i == 0);
      EXPECT_EQ(t.Checksum, PackageChecksum(src, 74)) << i;
    }
    Extracted x = Extract(parts);
    EXPECT_EQ(x.error, "");
    EXPECT_TRUE(x.checksumsOk);
    EXPECT_EQ(x.content["a.bin"], g_sources["a"]);
    EXPECT_EQ(x.content["b.bin"], g_sources["b"]);
    EXPECT_EQ(x.engineEntry, "Engine.exe*");
    EXPECT_EQ(TGFileInfo(TMemorySource(parts[0].Bytes)).PackageToken(true), "set-token");
  }
}

TEST_F(PackBuildTest, PartSizeTooSmall) {
  TManifest m;
  // The first check needs no files: the stub plus header texts plus trailer already exceed 1000
  // bytes.
  m.PartSize = 1000;  // below the stub alone
  std::vector<TPart> parts;
  EXPECT_FALSE(Build(m, parts));
  EXPECT_NE(error.find("part-size"), std::string::npos);
  m.PartSize = 3000;
  m.RecordSize = 4096;
  // 4096 noise bytes stay stored, so the record is larger than 4096 bytes and, with its trailer,
  // cannot fit any 3000-byte part.
  g_sources["n"] = Noise(4096, 9);
  m.Files = {File("n", "n.bin")};
  EXPECT_FALSE(Build(m, parts));
  EXPECT_NE(error.find("does not fit"), std::string::npos) << error;
}

// Only the first part holds header texts: a later part opens with file
// records, and a reader that skipped header texts in every part would lose
// the first files of each (seen as fewer records than files in manifest_fuzz).
// A file larger than a record continues in a second record of its name.
TEST_F(PackBuildTest, LaterPartsOpenWithFileRecords) {
  const struct {
    const char* package;
    size_t files;
    size_t firstSize;  // a first file larger than a record takes two
    int firstRecords;
  } rows[] = {
      {"part-size = 3000\nspan-cd = 1\nrecord-size = 4096\ncompression = 0\n", 12, 300, 1},
      {"part-size = 3000\nrecord-size = 4096\ncompression = 9\nfirst-part = 001\n", 12, 300, 1},
      {"part-size = 4000\nrecord-size = 4096\ncompression = 0\n", 30, 300, 1},
      {"part-size = 9000\nspan-cd = 1\nrecord-size = 4096\ncompression = 1\n", 30, 4155, 2},
  };
  for (const auto& row : rows) {
    std::string text = std::string("[package]\n") + row.package;
    std::vector<std::string> names;
    for (size_t i = 0; i < row.files; ++i) {
      names.push_back("f" + std::to_string(i) + ".dat");
      // Sources are keyed under "/m/" because the manifest lives at "/m/setup.manifest" and its
      // relative `source` paths resolve there. Sizes run 300 + 20 i, with the row's own first size
      // at i = 0.
      g_sources["/m/" + names.back()] = Noise(i ? 300 + 20 * i : row.firstSize, uint32_t(i));
      text += "[file]\nsource = " + names.back() + "\n";
    }
    TManifest m;
    ASSERT_TRUE(ParseManifest(text, "/m/setup.manifest", {}, m, error)) << error;
    std::vector<TPart> parts;
    ASSERT_TRUE(Build(m, parts)) << row.package << error;
    ASSERT_GE(parts.size(), 3u) << row.package;
    Extracted x = Extract(parts);
    EXPECT_EQ(x.error, "") << row.package;
    // Header texts appear only once, in the first part, however many parts the set has.
    EXPECT_EQ(x.headerTexts.size(), 2u) << row.package;
    EXPECT_EQ(x.order, names) << row.package;
    for (const std::string& n : names) {
      EXPECT_EQ(x.records[n], n == names[0] ? row.firstRecords : 1) << row.package << n;
      EXPECT_EQ(x.content[n], g_sources["/m/" + n]) << row.package << n;
    }
  }
}

// A web-install stub that fetches setup-kolvar.exe.
TManifest WebStub() {
  // A web-install stub with a URL and no files, key or setup digest.
  TManifest m;
  m.WebInstall = true;
  m.HasWeb = true;
  m.WebURL = "http://127.0.0.1:8080/setup-kolvar.exe";
  m.WebFileName = "setup-kolvar.exe";
  return m;
}

TEST_F(PackBuildTest, WebInstallStub) {
  TManifest m = WebStub();
  m.ConfirmDownload = true;
  m.WebToken = "w";
  m.WebFileSize = "2028783";
  std::vector<TPart> parts;
  ASSERT_TRUE(Build(m, parts)) << error;
  ASSERT_EQ(parts.size(), 1u);
  TMemorySource src(parts[0].Bytes);
  TGFileInfo info(src);
  EXPECT_TRUE(info.WebInstall());
  EXPECT_TRUE(info.ConfirmDownload());
  // A web stub carries three header texts and no file records.
  EXPECT_EQ(info.Trailer().HeaderCount, 3);
  EXPECT_EQ(info.Trailer().FilesCount, 0u);
  EXPECT_EQ(info.WebURL(), m.WebURL);
  EXPECT_EQ(info.WebToken(true), "w");
  Extracted x = Extract(parts);
  EXPECT_EQ(x.error, "");
  EXPECT_EQ(x.headerTexts.size(), 3u);
  EXPECT_TRUE(x.order.empty());
}

TEST_F(PackBuildTest, SameInputsSameBytes) {
  std::vector<TPart> a, b;
  ASSERT_TRUE(Build(FullManifest(), a)) << error;
  ASSERT_TRUE(Build(FullManifest(), b)) << error;
  ASSERT_EQ(a.size(), b.size());
  EXPECT_TRUE(a[0].Bytes == b[0].Bytes);
  TManifest other = FullManifest();
  other.PackageToken = "kolvar-token2";
  ASSERT_TRUE(Build(other, b)) << error;
  // Changing only the token changes the bytes, because the token's encoding is seeded from the
  // token text itself.
  EXPECT_FALSE(a[0].Bytes == b[0].Bytes);
}

TEST_F(PackBuildTest, StubWithoutRoomForThePackageEndIsRefused) {
  std::string stub = Stub();
  // Without "PE" at offset 256 the builder rejects the stub, and its message names the "PE"
  // requirement.
  stub[256] = 'X';  // PE header left where the linker put it
  std::vector<TPart> parts;
  EXPECT_FALSE(Build(TManifest(), parts, stub));
  EXPECT_NE(error.find("PE"), std::string::npos);
}

TEST_F(PackBuildTest, DamageIsDetectedByTheChecksum) {
  std::vector<TPart> parts;
  ASSERT_TRUE(Build(FullManifest(), parts)) << error;
  std::string& b = parts[0].Bytes;
  TTrailer t;
  ReadTrailer(TMemorySource(b), t);
  // Flipping one bit inside the record area must change the checksum, since that area lies before
  // the trailer.
  b[t.FirstRecordOffset + 100] ^= 0x20;
  EXPECT_NE(PackageChecksum(TMemorySource(b), 74), t.Checksum);
}

// A package built like the one delivered with the calculator: two header
// texts, twelve files, the engine marked with "*", checksum matching.
TEST_F(PackBuildTest, DeliveredPackageShapeFieldByField) {
  TManifest m;
  m.Languages.push_back({"Russian", {"Charset=204", "FontSize=8", "FontName=Tahoma"}});
  m.UpdateURL = "http://";
  m.InfoFile = ".ini";
  m.AgentFile = ".exe";
  m.PackageToken = "kolvar";
  m.HiddenSetup = "0";
  m.FileDate = "2009-06-05 12:00:00";
  const char* names[] = {"kolvar.exe", "example.ini", "help.chm", "Engine.exe", "setup.ini",
                         "license.txt", "readme.txt", "kolvar.ico", "a.dat", "b.dat", "c.dat",
                         "d.dat"};
  for (int i = 0; i < 12; ++i) {
    // Odd indices get incompressible noise and even ones 40000 copies of a single letter, so both
    // stored and compressed records occur. Index 3, Engine.exe, is the start entry.
    g_sources[names[i]] = i % 2 ? Noise(3000 + i * 100, uint32_t(i)) : std::string(40000, char('a' + i));
    m.Files.push_back(File(names[i], names[i], i == 3));
  }
  std::vector<TPart> parts;
  ASSERT_TRUE(Build(m, parts)) << error;
  ASSERT_EQ(parts.size(), 1u);
  const std::string& b = parts[0].Bytes;
  TMemorySource src(b);
  TTrailer t;
  ReadTrailer(src, t);
  EXPECT_EQ(PackageEnd(src), b.size());
  // The package is far below 4 GiB, so the high half of the package end, at bytes 248 to 251, is
  // zero.
  EXPECT_EQ(b.substr(248, 4), std::string(4, '\0'));  // high half
  EXPECT_EQ(t.HeaderCount, 2);
  EXPECT_EQ(t.FilesCount, 12u);
  EXPECT_EQ(t.FirstRecordOffset, Stub().size());
  EXPECT_EQ(t.Magic, kPackageMagic);
  EXPECT_EQ(PackageChecksum(src, t.TrailerLength), t.Checksum);
  EXPECT_EQ(t.Options, 0);
  EXPECT_EQ(b.size() - 74, size_t(b.size() - t.TrailerLength));
  TGFileInfo info(src);
  EXPECT_EQ(info.UpdateURL(), "http://");
  EXPECT_EQ(info.InfoFileName(), ".ini");
  EXPECT_EQ(info.AgentFileName(), ".exe");
  EXPECT_FALSE(info.HiddenSetup());
  EXPECT_EQ(info.WebURL(), "");
  EXPECT_EQ(info.FontName(), "Tahoma");
  EXPECT_EQ(info.Charset(), 204);
  Extracted x = Extract(parts);
  EXPECT_EQ(x.error, "");  // includes: the 12 records end exactly at the trailer
  EXPECT_EQ(x.headerTexts.size(), 2u);
  EXPECT_EQ(x.order.size(), 12u);
  EXPECT_EQ(x.engineEntry, "Engine.exe*");
  for (const char* n : names) {
    EXPECT_EQ(x.content[n], g_sources[n]) << n;
    EXPECT_EQ(x.dates[n], DosDateOfText("2009-06-05 12:00:00"));
  }
}

// ------------------------------------------------------------ signatures
// A fresh P-256 key: its public PEM file text and the key as packages carry it.
struct TestKey {
  std::string pem, privatePem, hex;
};
TestKey NewKey() {
  // `hex` is the key in the text form the settings list carries, used to compare with
  // `PublisherKeyText`.
  const packfix::TKeyTexts texts = packfix::NewKeyTexts();
  TestKey k{texts.PublicPem, texts.PrivatePem, ""};
  TPublicKey pub;
  std::string error;
  EXPECT_TRUE(PublicKeyFromPem(k.pem, pub, error)) << error;
  k.hex = HexText(pub);
  return k;
}

TDigest Sha(const std::string& bytes) {
  // Hashes with the OpenSSL backend directly, independently of the crypto object the builder uses.
  const TResultOf<TDigest> d = OpenSslCrypto().Sha256(TMemorySource(bytes));
  EXPECT_TRUE(d) << d.Reason();
  return d.Value();
}

TEST_F(PackBuildTest, PublisherKeyTravelsInTheSettingsList) {
  TestKey key = NewKey();
  TManifest m = FullManifest();
  std::vector<TPart> plain, keyed;
  ASSERT_TRUE(Build(m, plain)) << error;
  g_sources["keys/publisher.pub"] = key.pem;
  m.PublicKey = "keys/publisher.pub";
  ASSERT_TRUE(Build(m, keyed)) << error;
  ASSERT_EQ(keyed.size(), 1u);
  TGFileInfo info(TMemorySource(keyed[0].Bytes)), before(TMemorySource(plain[0].Bytes));
  EXPECT_EQ(PublisherKeyText(info), key.hex);
  // A key adds a sixth settings item at the end, so the first five items, and older readers of
  // them, see the same bytes as before.
  EXPECT_EQ(SUB::Count(info.SettingsList()), 6);
  // Without a key (or a set) the list keeps its five items, byte for byte.
  EXPECT_EQ(SUB::Count(before.SettingsList()), 5);
  EXPECT_EQ(PublisherKeyText(before), "");
  EXPECT_EQ(info.SettingsList().substr(0, before.SettingsList().size()),
            before.SettingsList());
  // What older readers ask is answered as before.
  EXPECT_EQ(info.UpdateURL(), before.UpdateURL());
  EXPECT_EQ(info.AgentFileName(), before.AgentFileName());
  EXPECT_EQ(info.PackageToken(true), "kolvar-token");
  EXPECT_TRUE(info.HiddenSetup());
  Extracted x = Extract(keyed);
  EXPECT_EQ(x.error, "");
  EXPECT_EQ(x.content["Engine.exe"], g_sources["Engine.exe"]);

  // A private key in its place is refused, and so is a missing file.
  g_sources["keys/publisher.pub"] = key.privatePem;
  EXPECT_FALSE(Build(m, keyed));
  EXPECT_NE(error.find("private key"), std::string::npos) << error;
  g_sources.erase("keys/publisher.pub");
  EXPECT_FALSE(Build(m, keyed));
}

TEST_F(PackBuildTest, WebStubCarriesTheSizeAndDigestOfItsSetup) {
  TestKey key = NewKey();
  const std::string setup = Noise(7777, 42);
  g_sources["out/setup-kolvar.exe"] = setup;
  g_sources["keys/publisher.pub"] = key.pem;
  TManifest m = WebStub();
  m.PublicKey = "keys/publisher.pub";
  m.WebSetup = "out/setup-kolvar.exe";
  std::vector<TPart> parts;
  ASSERT_TRUE(Build(m, parts)) << error;
  TGFileInfo info(TMemorySource(parts[0].Bytes));
  EXPECT_EQ(info.WebFileSize(), "7777");
  TSignedFileEntry e = WebSetupEntry(info);
  EXPECT_EQ(e.Name, "setup-kolvar.exe");
  ASSERT_TRUE(e.HasSize && e.HasDigest);
  EXPECT_EQ(e.Digest, Sha(setup));
  EXPECT_TRUE(CheckFileAgainstEntry(OpenSslCrypto(), e, TMemorySource(setup)).Ok());
  EXPECT_EQ(PublisherKeyText(info), key.hex);

  // A size given by hand must be the file's; a keyed web stub needs its setup.
  m.WebFileSize = "7776";
  EXPECT_FALSE(Build(m, parts));
  EXPECT_NE(error.find("7777"), std::string::npos) << error;
  m.WebFileSize = "7777";
  EXPECT_TRUE(Build(m, parts)) << error;
  m.WebSetup.clear();
  // A keyed web-install stub without its setup file fails whether or not the `[web]` section is
  // present.
  for (bool hasWeb : {true, false}) {
    m.HasWeb = hasWeb;
    EXPECT_FALSE(Build(m, parts)) << "with [web]: " << hasWeb;
    EXPECT_NE(error.find("needs [web] setup = FILE"), std::string::npos) << error;
  }
  m.HasWeb = true;
  // Without a key an older-style web stub still builds, with no digest.
  m.PublicKey.clear();
  ASSERT_TRUE(Build(m, parts)) << error;
  EXPECT_FALSE(WebSetupEntry(TGFileInfo(TMemorySource(parts[0].Bytes))).HasDigest);
}

TEST_F(PackBuildTest, FirstPartCarriesTheDigestOfEveryLaterPart) {
  g_sources["a"] = Noise(9000, 5);
  g_sources["b"] = Noise(7000, 6);
  g_sources["c"] = Noise(3000, 7);
  // Part sizes around the point where the digests push a record into the
  // next part: whatever the count, each part fits and each digest is its
  // part's.
  int sets = 0;
  // Steps of 97 bytes from 4600 to 9000 cross the sizes where the digest item pushes a record into
  // another part. Each build must yield one digest per later part, each equal to that part's
  // SHA-256, with every part within the limit.
  for (uint64_t partSize = 4600; partSize <= 9000; partSize += 97) {
    TManifest m;
    m.RecordSize = 4096;
    m.PartSize = partSize;
    m.Files = {File("a", "a.bin"), File("b", "b.bin"), File("c", "Engine.exe", true)};
    std::vector<TPart> parts;
    ASSERT_TRUE(Build(m, parts)) << partSize << ": " << error;
    TGFileInfo first(TMemorySource(parts[0].Bytes));
    std::vector<TDigest> digests;
    ASSERT_TRUE(PartDigests(first, digests)) << partSize;
    ASSERT_EQ(digests.size(), parts.size() - 1) << partSize;
    for (size_t i = 1; i < parts.size(); ++i)
      EXPECT_EQ(digests[i - 1], Sha(parts[i].Bytes)) << partSize << " part " << i + 1;
    for (const TPart& p : parts) EXPECT_LE(p.Bytes.size(), partSize);
    Extracted x = Extract(parts);
    EXPECT_EQ(x.error, "") << partSize;
    EXPECT_EQ(x.content["b.bin"], g_sources["b"]) << partSize;
    if (parts.size() > 1) ++sets;
  }
  EXPECT_GT(sets, 10);
  // One part: no digest item.
  TManifest m;
  m.Files = {File("c", "Engine.exe", true)};
  std::vector<TPart> parts;
  ASSERT_TRUE(Build(m, parts)) << error;
  // A single-part package has no later parts to hash, so it adds no digest item and, with no key
  // either, keeps five settings items.
  EXPECT_EQ(SUB::Count(TGFileInfo(TMemorySource(parts[0].Bytes)).SettingsList()), 5);
}

TEST(LoadSource, DatesFromTheEntryThePackageOrTheFile) {
  char tmpl[] = "/tmp/kv_src_XXXXXX";
  int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "content", 7), 7);
  close(fd);
  // `tm_isdst` of -1 lets `mktime` choose daylight saving, so the local time the loader reads back
  // through `localtime` is the one set here.
  std::tm tm = {};
  tm.tm_year = 2015 - 1900;
  tm.tm_mon = 7 - 1;
  tm.tm_mday = 14;
  tm.tm_hour = 9;
  tm.tm_min = 26;
  tm.tm_sec = 54;
  tm.tm_isdst = -1;
  struct utimbuf times = {std::mktime(&tm), std::mktime(&tm)};
  ASSERT_EQ(utime(tmpl, &times), 0);

  TManifestFile f = File(tmpl, "x.txt");
  TSourceFile out;
  std::string error;
  ASSERT_TRUE(LoadSourceFromDisk(f, "mtime", out, error)) << error;
  EXPECT_EQ(out.Content, "content");
  EXPECT_EQ(out.DosDate, DosDateOfText("2015-07-14 09:26:54"));
  // The precedence is: a date on the entry, then the default passed in, then, only for "mtime",
  // the file's modification time.
  ASSERT_TRUE(LoadSourceFromDisk(f, "2001-01-01 00:00:00", out, error));
  EXPECT_EQ(out.DosDate, DosDateOfText("2001-01-01 00:00:00"));
  f.Date = "2002-02-02 02:02:02";
  ASSERT_TRUE(LoadSourceFromDisk(f, "mtime", out, error));
  EXPECT_EQ(out.DosDate, DosDateOfText("2002-02-02 02:02:02"));
  std::remove(tmpl);
  // With the file removed, the "mtime" default still works because the entry date wins. The
  // content read then fails first and reports "cannot read".
  EXPECT_FALSE(LoadSourceFromDisk(f, "mtime", out, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(DosDates, Fields) {
  // 1980-01-01 packs year 0, month 1 << 21 and day 1 << 16, giving 0x00210000.
  EXPECT_EQ(DosDateOfText("1980-01-01 00:00:00"), 0x00210000u);
  // Seconds are stored halved, so 16 seconds is stored as 8.
  EXPECT_EQ(DosDateOfText("2009-06-05 13:14:16"), uint32_t(29 << 25 | 6 << 21 | 5 << 16 |
                                                           13 << 11 | 14 << 5 | 8));
}

}  // namespace
