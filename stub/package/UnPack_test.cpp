// Extraction walked over packages built by the package builder, with a host
// that keeps the extracted files in memory and records what the user sees.
#include "UnPack.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <vector>

#include "GFileInfo.h"
#include "MemoryFiles.h"
#include "PackBuild.h"
#include "PackFixtures.h"
#include "PackFormat.h"
#include "PackSigning.h"
#include "Signature.h"
#include "UserInterface.h"
#include "ZDebug.h"

namespace stub {

namespace {

std::map<std::string, std::string>& g_sources = packfix::Sources();
using packfix::LoadFromMap;
using packfix::Noise;
std::string FakeStub() { return packfix::Stub(); }
// `n` bytes of text that compresses, different for each seed.
std::string Words(size_t n, uint32_t seed) {
  static const char* const kWords[] = {"golovy ", "telo ", "khvosty ", "kolonna ", "kub "};
  std::string out;
  while (out.size() < n) {
    seed = seed * 1103515245u + 12345u;
    out += kWords[(seed >> 16) % 5];
  }
  out.resize(n);
  return out;
}

TManifestFile File(const std::string& name, bool start = false, const std::string& args = "") {
  TManifestFile f;
  f.Source = name;
  f.Name = name;
  f.Start = start;
  f.Args = args;
  return f;
}

// Extracted files land in memory; the package parts are read from where
// the fixture wrote them. The user interface records what the user sees and
// answers the disk prompt from a script.
class FakeHost : public TNoUserInterface, public TMemoryFileSystem {
 public:
  std::vector<std::string> events;  // reset/step/prompt/eject, in order
  std::vector<std::string> errors, prompts;
  std::vector<bool> answers;  // disk prompt answers, in turn
  std::string failPrefix;     // writes to names starting here fail
  // A part that "arrives" when the user answers the prompt for it.
  std::map<std::string, std::string> partsOnNextDisk;

  bool FileExists(const std::string& path) override {
    if (TMemoryFileSystem::FileExists(path)) return true;
    TFileSource f;
    return f.Open(path);
  }
  std::unique_ptr<TByteSource> OpenRead(const std::string& path) override {
    if (TMemoryFileSystem::FileExists(path)) return TMemoryFileSystem::OpenRead(path);
    std::unique_ptr<TFileSource> f(new TFileSource);
    if (!f->Open(path)) return nullptr;
    return std::unique_ptr<TByteSource>(f.release());
  }
  bool WriteFile(const std::string& path, const std::string& data, uint32_t date,
                 bool append) override {
    std::string name = path.substr(path.rfind('\\') + 1);
    if (!failPrefix.empty() && name.compare(0, failPrefix.size(), failPrefix) == 0) return false;
    return TMemoryFileSystem::WriteFile(path, data, date, append);
  }
  uint32_t FileDosDate(const std::string& path) override {
    return files.count(path) ? TMemoryFileSystem::FileDosDate(path) : 0x5A5A1234;
  }
  void EjectCD(const std::string&) override { events.push_back("eject"); }

  void ErrorBox(int, const std::string& text, const std::string&, int,
                const std::string&) override {
    errors.push_back(text);
  }
  bool ConfirmOkCancel(int, const std::string& text, const std::string& caption, int,
                       const std::string&) override {
    prompts.push_back(caption + ": " + text);
    events.push_back("prompt");
    bool ok = answers.empty() ? false : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    if (ok) {
      for (auto& p : partsOnNextDisk) {
        std::ofstream(p.first, std::ios::binary) << p.second;
      }
      partsOnNextDisk.clear();
    }
    return ok;
  }
  void ProgressReset(int64_t total, int, int) override {
    events.push_back("reset " + std::to_string(total));
  }
  void ProgressStep() override {
    events.push_back("step");
    if (closeAfterSteps > 0 && --closeAfterSteps == 0) closed = true;
  }
  void Wait(int ms) override { waits.push_back(ms); }
  bool WindowClosed() override { return closed; }
  std::vector<int> waits;
  int closeAfterSteps = 0;  // the user closes the window at this step
  bool closed = false;
};

// The trace lines written meanwhile.
std::string g_trace;
void CollectTrace(const char* text, size_t length) { g_trace.append(text, length); }
std::vector<std::string> TraceLines() {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = g_trace.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(g_trace.substr(start, nl - start));
  return lines;
}

class UnPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_sources.clear();
    g_trace.clear();
    TraceOut.Attach(CollectTrace);
    dir = ::testing::TempDir() + "unpack_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    TraceOut.Attach(nullptr);
    for (const auto& p : written) std::remove(p.c_str());
  }
  // Builds the manifest and writes its parts beside `dir`; returns the path
  // of the first part.
  std::string Write(const TManifest& m) {
    std::vector<TPart> parts;
    TBuildReport report;
    std::string error;
    EXPECT_TRUE(BuildPackage(m, FakeStub(), parts, report, error, LoadFromMap)) << error;
    std::string out = dir + "-setup.exe";
    for (const auto& p : parts) {
      std::ofstream(out + p.Suffix, std::ios::binary) << p.Bytes;
      written.push_back(out + p.Suffix);
    }
    return parts.empty() ? out : out + parts[0].Suffix;
  }
  TExtractRequest Request(const std::string& package) {
    TExtractRequest rq;
    rq.PackagePath = package;
    rq.TargetFolder = "T:\\SETUP_1";
    rq.PromptCaption = "Attention";
    rq.PromptText = "Please insert <B>DISK #<disk_num></B>";
    return rq;
  }
  std::string dir;
  std::vector<std::string> written;
};

TManifest ThreeFiles() {
  TManifest m;
  m.FileDate = "2026-12-16 10:20:30";
  m.RecordSize = 4096;
  g_sources["kolvar.exe"] = Noise(10000, 1);  // three records
  g_sources["example.ini"] = "[Options]\r\nSugar=1.0\r\n";
  g_sources["Engine.exe"] = std::string(5000, 'E');
  m.Files = {File("kolvar.exe"), File("example.ini"), File("Engine.exe", true, "/LANG=ru")};
  return m;
}

TEST_F(UnPackTest, WritesEveryFileWithOneStepPerFile) {
  FakeHost host;
  TExtractResult r = ExtractPackage(Request(Write(ThreeFiles())), host, host);
  EXPECT_TRUE(r.ChecksPassed);
  EXPECT_EQ(r.EngineEntry, "Engine.exe*/LANG=ru");
  EXPECT_EQ(host.files["T:\\SETUP_1\\kolvar.exe"], g_sources["kolvar.exe"]);
  EXPECT_EQ(host.files["T:\\SETUP_1\\example.ini"], g_sources["example.ini"]);
  EXPECT_EQ(host.files["T:\\SETUP_1\\Engine.exe"], g_sources["Engine.exe"]);
  EXPECT_EQ(host.dates["T:\\SETUP_1\\example.ini"], DosDateOfText("2026-12-16 10:20:30"));
  EXPECT_EQ(host.events, (std::vector<std::string>{"reset 0", "reset 3", "step", "step", "step"}));
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(TraceLines().front(), "FileInfo.FilesCount=3");
}

TEST_F(UnPackTest, StoredRecordsAreNotInflated) {
  TManifest m = ThreeFiles();
  m.Compression = 0;
  FakeHost host;
  TExtractResult r = ExtractPackage(Request(Write(m)), host, host);
  EXPECT_TRUE(r.ChecksPassed);
  EXPECT_EQ(host.files["T:\\SETUP_1\\kolvar.exe"], g_sources["kolvar.exe"]);
}

TEST_F(UnPackTest, DamagedPackageWritesNothing) {
  std::string path = Write(ThreeFiles());
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  bytes[bytes.size() / 2] ^= 0x40;
  std::ofstream(path, std::ios::binary) << bytes;
  FakeHost host;
  TExtractResult r = ExtractPackage(Request(path), host, host);
  EXPECT_FALSE(r.ChecksPassed);
  EXPECT_EQ(r.EngineEntry, "");
  EXPECT_TRUE(host.files.empty());

  FakeHost none;
  r = ExtractPackage(Request(dir + "-missing.exe"), none, none);
  EXPECT_FALSE(r.ChecksPassed);
  EXPECT_TRUE(none.files.empty());
  EXPECT_TRUE(none.prompts.empty());
}

// Compressed records are inflated two at a time (the first on a second
// thread), yet written one after the other in package order: a damaged
// record on either thread stops the walk right there, a window closed while
// two inflate stops it after the first, as with one thread.
TEST_F(UnPackTest, RecordsInflatedTwoAtATimeKeepTheirOrder) {
  // File records 1..8 (after the two header texts): a1 a2 a3 b1 b2 c d E;
  // inflated in pairs (a1|a2) (a3|b1) (b2|c) (d|E), the first of each on
  // the second thread.
  TManifest m;
  m.RecordSize = 4096;
  g_sources["a.txt"] = Words(10000, 1);
  g_sources["b.txt"] = Words(6000, 2);
  g_sources["c.txt"] = Words(1000, 3);
  g_sources["d.txt"] = Words(1000, 4);
  g_sources["Engine.exe"] = Words(3000, 5);
  m.Files = {File("a.txt"), File("b.txt"), File("c.txt"), File("d.txt"),
             File("Engine.exe", true)};
  const std::string path = Write(m);
  std::string good;
  ASSERT_TRUE(ReadWholeFile(path, good));

  const struct {
    const char* name;
    int damaged;          // file record whose stream is broken; 0: none
    int closeAfterSteps;  // 0: not closed
    // Bytes of a, b, c, d, Engine written (-1: no file).
    int written[5];
    bool checks;
  } cases[] = {
      {"all", 0, 0, {10000, 6000, 1000, 1000, 3000}, true},
      {"damaged on the second thread", 3, 0, {8192, -1, -1, -1, -1}, false},
      {"damaged on the first thread", 4, 0, {10000, -1, -1, -1, -1}, false},
      {"damaged first record", 1, 0, {-1, -1, -1, -1, -1}, false},
      {"closed at the first of a pair", 0, 1, {4096, -1, -1, -1, -1}, true},
      {"closed at the second of a pair", 0, 2, {10000, 4096, -1, -1, -1}, true},
  };
  const std::string names[] = {"a.txt", "b.txt", "c.txt", "d.txt", "Engine.exe"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_trace.clear();
    std::string bytes = good;
    if (c.damaged) {
      TFileSource f;
      ASSERT_TRUE(f.Open(path));
      TTrailer t;
      ASSERT_TRUE(ReadTrailer(f, t));
      uint64_t pos = t.FirstRecordOffset;
      TRecord rec;
      for (uint32_t i = 0; i < t.HeaderCount + uint32_t(c.damaged); ++i)
        ASSERT_TRUE(ReadRecord(f, pos, EffectivePackageEnd(f), rec));
      ASSERT_TRUE(rec.Compressed);
      bytes[pos - 1] ^= 0x5A;  // its stream's own check no longer holds
      PutU32((uint8_t*)&bytes[bytes.size() - kTrailerSize + 16], kNoChecksum);
    }
    const std::string damagedPath = dir + "-case.exe";
    std::ofstream(damagedPath, std::ios::binary) << bytes;
    written.push_back(damagedPath);
    FakeHost host;
    host.closeAfterSteps = c.closeAfterSteps;
    TExtractResult r = ExtractPackage(Request(damagedPath), host, host);
    EXPECT_EQ(c.checks, r.ChecksPassed);
    EXPECT_EQ(c.closeAfterSteps != 0, r.Cancelled);
    EXPECT_EQ(c.checks && !c.closeAfterSteps ? "Engine.exe*" : "", r.EngineEntry);
    for (int i = 0; i < 5; ++i) {
      const std::string target = "T:\\SETUP_1\\" + names[i];
      if (c.written[i] < 0) {
        EXPECT_EQ(0u, host.files.count(target)) << names[i];
        continue;
      }
      const std::string& got = host.files[target];
      EXPECT_TRUE(g_sources[names[i]].substr(0, c.written[i]) == got)
          << names[i] << ": " << got.size() << " bytes";
    }
    if (c.damaged) {
      const std::string expected =
          "InflateBuffer error in record " + std::to_string(2 + c.damaged) + ": data error";
      EXPECT_NE(std::string::npos, g_trace.find(expected)) << g_trace;
    }
  }
}

// A record too large for the second thread's share of memory is inflated
// again on the first: the file is the same as with one thread.
TEST_F(UnPackTest, RecordBeyondTheSecondThreadsLimitStillArrives) {
  TManifest m;
  m.RecordSize = 64 << 20;
  g_sources["big.bin"] = std::string(40 << 20, 'z');
  g_sources["after.txt"] = Words(3000, 6);
  m.Files = {File("big.bin"), File("after.txt")};
  FakeHost host;
  TExtractResult r = ExtractPackage(Request(Write(m)), host, host);
  EXPECT_TRUE(r.ChecksPassed);
  EXPECT_TRUE(host.files["T:\\SETUP_1\\big.bin"] == g_sources["big.bin"])
      << host.files["T:\\SETUP_1\\big.bin"].size() << " bytes";
  EXPECT_TRUE(host.files["T:\\SETUP_1\\after.txt"] == g_sources["after.txt"]);
}

TEST_F(UnPackTest, HostileNamesAreNotWritten) {
  // Stored records, so the names can be changed in place; the checksum is
  // then switched off with the value the format reserves for that.
  TManifest m;
  m.Compression = 0;
  const char* names[] = {"AA_evil1.txt", "BB_evil2.txt", "CC_evil3.txt", "DD_evil4.txt",
                         "EE_evil5.txt", "good.txt"};
  for (const char* n : names) {
    g_sources[n] = std::string("content of ") + n;
    // The fifth is marked as the engine, with arguments.
    m.Files.push_back(File(n, n[0] == 'E', "/c del"));
  }
  std::string path = Write(m);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  const char* hostile[] = {"..\\evil1.txt", "C:evil2.txtX", "\\\\srv\\e3.txt", "CON.evil4txt",
                           "..\\evil5.exe"};
  for (int i = 0; i < 5; ++i) {
    size_t at = bytes.find(names[i]);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 12, std::string(hostile[i]).substr(0, 12));
  }
  uint8_t* trailer = (uint8_t*)&bytes[bytes.size() - kTrailerSize];
  PutU32(trailer + 16, kNoChecksum);
  std::ofstream(path, std::ios::binary) << bytes;

  FakeHost host;
  TExtractResult r = ExtractPackage(Request(path), host, host);
  EXPECT_TRUE(r.ChecksPassed);
  ASSERT_EQ(host.files.size(), 1u);
  EXPECT_EQ(host.files.begin()->first, "T:\\SETUP_1\\good.txt");
  EXPECT_EQ(r.EngineEntry, "") << "a refused name became the engine";
  int refused = 0;
  for (const auto& t : TraceLines()) refused += t.find("Refused record name") == 0;
  EXPECT_EQ(refused, 5);
}

TEST_F(UnPackTest, RecordLengthPastTheEndStopsTheWalk) {
  // A length that claims almost 2 GiB in a package whose checksum is off.
  TManifest m;
  m.Compression = 0;
  g_sources["first.txt"] = "first";
  g_sources["second.txt"] = "second";
  m.Files = {File("first.txt"), File("second.txt")};
  std::string path = Write(m);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  size_t at = bytes.find("|second.txt|");
  ASSERT_NE(at, std::string::npos);
  PutU32((uint8_t*)&bytes[at - 4], (uint32_t)-0x7FFFFFF0);  // stored, huge
  PutU32((uint8_t*)&bytes[bytes.size() - kTrailerSize + 16], kNoChecksum);
  std::ofstream(path, std::ios::binary) << bytes;
  FakeHost host;
  ExtractPackage(Request(path), host, host);
  EXPECT_EQ(host.files.size(), 1u);
  EXPECT_EQ(host.files["T:\\SETUP_1\\first.txt"], "first");
}

TEST(RecordNames, SafeAndUnsafe) {
  const struct {
    const char* name;
    bool safe;
  } cases[] = {
      {"kolvar.exe", true},     {"help\\index.html", true}, {"a/b.txt", true},
      {"..\\x", false},         {"a\\..\\..\\x", false},    {"\\x", false},
      {"/x", false},            {"C:\\x", false},           {"C:x", false},
      {"", false},              {"a\\\\b", false},          {".", false},
      {"nul", false},           {"com1.txt", false},        {"a\\LPT9", false},
      {"console.txt", true},    {".. ", false},             {"x\\...", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeRecordName(c.name), c.safe) << c.name;
}

TEST_F(UnPackTest, FailedWritesShowOneBox) {
  TManifest m = ThreeFiles();
  g_sources["fail1.txt"] = "x";
  g_sources["fail2.txt"] = "y";
  m.Files.insert(m.Files.begin(), {File("fail1.txt"), File("fail2.txt")});
  FakeHost host;
  host.failPrefix = "fail";
  int shown = 0;  // the setup run's count
  TExtractRequest rq = Request(Write(m));
  rq.SaveErrorsShown = &shown;
  TExtractResult r = ExtractPackage(rq, host, host);
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0],
            "T:\\SETUP_1\\fail1.txt<P><P>Unable to save Extracted File!<P><P>Access is denied<P>"
            "  Data Size: <T>1 Bytes<P>  File Size:  <T>0 Bytes<P>  Bytes Free: <T>1000000000 "
            "Bytes");
  EXPECT_EQ(host.files.size(), 3u);  // the others still arrive
  // A file missing from the folder fails the run: no engine is started.
  EXPECT_TRUE(r.WriteFailed);
  EXPECT_FALSE(r.ChecksPassed);
  EXPECT_EQ(r.EngineEntry, "");
  // The count is the run's: a second extraction shows nothing more.
  FakeHost again;
  again.failPrefix = "fail";
  ExtractPackage(rq, again, again);
  EXPECT_TRUE(again.errors.empty());
  // An extraction without a count shows its own first failure.
  FakeHost alone;
  alone.failPrefix = "fail";
  ExtractPackage(Request(Write(m)), alone, alone);
  EXPECT_EQ(alone.errors.size(), 1u);
}

// Closing the window for good stops the walk where it is: nothing more is
// written and no engine is named, whether it happens before the first file
// or in the middle.
TEST_F(UnPackTest, ClosedWindowStopsTheWalk) {
  const std::string path = Write(ThreeFiles());
  const struct {
    const char* name;
    bool closedBefore;
    int closeAfterSteps;
    size_t files;
  } cases[] = {{"closed before", true, 0, 0}, {"closed after the first file", false, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.closed = c.closedBefore;
    host.closeAfterSteps = c.closeAfterSteps;
    TExtractResult r = ExtractPackage(Request(path), host, host);
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(r.EngineEntry, "");
    EXPECT_EQ(host.files.size(), c.files);
  }
}

// The pause at the end lets a user see the full bar; a hidden run does not
// wait for a display nobody sees.
TEST_F(UnPackTest, OnlyAVisibleRunPausesAtTheEnd) {
  const std::string path = Write(ThreeFiles());
  for (bool paced : {true, false}) {
    FakeHost host;
    TExtractRequest rq = Request(path);
    rq.PaceDisplay = paced;
    TExtractResult r = ExtractPackage(rq, host, host);
    EXPECT_EQ(r.EngineEntry, "Engine.exe*/LANG=ru");
    EXPECT_EQ(host.waits, paced ? std::vector<int>{500} : std::vector<int>{}) << paced;
  }
}

TManifest ThreeParts() {
  TManifest m = ThreeFiles();
  m.Compression = 0;
  m.PartSize = 2048 + 6000;  // stub plus some records per part
  m.FirstPartNumbered = true;
  return m;
}

TEST_F(UnPackTest, MultiPartSetWithPartsPresent) {
  std::string first = Write(ThreeParts());
  ASSERT_EQ(first.substr(first.size() - 8), ".exe.001");
  ASSERT_GE(written.size(), 3u);
  FakeHost host;
  TExtractResult r = ExtractPackage(Request(first), host, host);
  EXPECT_TRUE(r.ChecksPassed);
  EXPECT_TRUE(host.prompts.empty());
  EXPECT_EQ(r.EngineEntry, "Engine.exe*/LANG=ru");
  EXPECT_EQ(host.files["T:\\SETUP_1\\kolvar.exe"], g_sources["kolvar.exe"]);
  EXPECT_EQ(host.files["T:\\SETUP_1\\Engine.exe"], g_sources["Engine.exe"]);
}

TEST_F(UnPackTest, ForcePromptEjectsAndAsksForEachPart) {
  std::string first = Write(ThreeParts());
  FakeHost host;
  host.answers = {true, true, true, true};
  TExtractRequest rq = Request(first);
  rq.ForcePrompt = true;
  TExtractResult r = ExtractPackage(rq, host, host);
  EXPECT_TRUE(r.ChecksPassed);
  ASSERT_EQ(host.prompts.size(), written.size() - 1);
  EXPECT_EQ(host.prompts[0], "Attention: Please insert <B>DISK #2</B>");
  EXPECT_EQ(host.events[3], "eject");
  EXPECT_EQ(host.files["T:\\SETUP_1\\Engine.exe"], g_sources["Engine.exe"]);
}

TEST_F(UnPackTest, MissingPartAskedUntilItArrivesOrCancel) {
  std::string first = Write(ThreeParts());
  std::string second = written[1];
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(second, bytes));
  std::remove(second.c_str());

  FakeHost host;
  host.answers = {true, true, true};
  host.partsOnNextDisk[second] = bytes;
  // First OK: the disk is now in; extraction goes on to the end.
  TExtractResult r = ExtractPackage(Request(first), host, host);
  EXPECT_EQ(host.prompts.size(), 1u);
  EXPECT_EQ(r.EngineEntry, "Engine.exe*/LANG=ru");

  std::remove(second.c_str());
  FakeHost cancel;
  cancel.answers = {false};
  r = ExtractPackage(Request(first), cancel, cancel);
  EXPECT_EQ(cancel.prompts.size(), 1u);
  EXPECT_EQ(r.EngineEntry, "");
}

// The first part lists the SHA-256 of every later part: a part of another
// build with a valid checksum of its own is refused like a damaged part, so
// it can neither add files nor choose the engine.
TEST_F(UnPackTest, SwappedPartIsRefusedByItsDigest) {
  std::string first = Write(ThreeParts());
  std::vector<std::string> set = written;
  ASSERT_GE(set.size(), 3u);
  // The same set built again from other content: the same part names.
  TManifest other = ThreeParts();
  g_sources["kolvar.exe"] = Noise(10000, 2);
  g_sources["Engine.exe"] = std::string(5000, 'X');
  std::vector<TPart> parts;
  TBuildReport report;
  std::string error;
  ASSERT_TRUE(BuildPackage(other, FakeStub(), parts, report, error, LoadFromMap)) << error;
  ASSERT_EQ(parts.size(), set.size());

  struct {
    const char* name;
    size_t swapped;  // index into the set; 0: none
    bool checked;
    bool passes;
  } cases[] = {
      {"own parts, checked", 0, true, true},
      {"swapped second part", 1, true, false},
      {"swapped last part", 2, true, false},
      {"swapped part, no check asked for", 1, false, true},
  };
  const std::string secondBytes = [&] {
    std::string b;
    ReadWholeFile(set[1], b);
    return b;
  }();
  std::string lastBytes;
  ASSERT_TRUE(ReadWholeFile(set[2], lastBytes));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(set[1], std::ios::binary) << (c.swapped == 1 ? parts[1].Bytes : secondBytes);
    std::ofstream(set[2], std::ios::binary) << (c.swapped == 2 ? parts[2].Bytes : lastBytes);
    g_trace.clear();
    FakeHost host;
    TGFileInfo firstPart(first);
    TPartDigestCheck check(PackCrypto(), firstPart, &host);
    TExtractRequest rq = Request(first);
    if (c.checked) rq.PartCheck = &check;
    TExtractResult r = ExtractPackage(rq, host, host);
    EXPECT_EQ(r.ChecksPassed, c.passes);
    EXPECT_EQ(r.EngineEntry.empty(), !c.passes);
    bool refusedLine = false;
    for (const std::string& line : TraceLines())
      if (line == "Refused part " + set[c.swapped] + ": its SHA-256 differs from the first part's")
        refusedLine = true;
    EXPECT_EQ(refusedLine, c.swapped != 0 && c.checked);
  }
}

// The check itself: no list (a set made before digests) accepts; a list
// accepts only the listed part at its number and nothing beyond it; a
// damaged list accepts nothing.
TEST_F(UnPackTest, PartDigestCheckRules) {
  const std::string a = "part two", b = "part three";
  const TResultOf<TDigest> hashA = PackCrypto().Sha256(TMemorySource(a));
  const TResultOf<TDigest> hashB = PackCrypto().Sha256(TMemorySource(b));
  ASSERT_TRUE(hashA && hashB);
  const TDigest da = hashA.Value(), db = hashB.Value();
  // A first part holding just its two header texts; settings item 6 as given.
  auto firstPart = [](const std::string& item6) {
    std::string bytes;
    AppendRecord(bytes, "\x02\x01English\x01\x02", true);
    AppendRecord(bytes, "|http://up|app.info|agent.exe|tok|0||" + item6 + "|", true);
    TTrailer t;
    t.HeaderCount = 2;
    t.Magic = kPackageMagic;
    t.Checksum = 1234;
    t.TrailerLength = kTrailerSize;
    uint8_t trailer[kTrailerSize];
    EncodeTrailer(t, trailer);
    bytes.append(reinterpret_cast<const char*>(trailer), kTrailerSize);
    return bytes;
  };
  struct {
    const char* name;
    std::string item6;
    int number;
    const std::string* bytes;
    bool accepted;
  } cases[] = {
      {"no list", "", 2, &b, true},
      {"listed, right", PartDigestsText({da, db}), 2, &a, true},
      {"listed, third right", PartDigestsText({da, db}), 3, &b, true},
      {"listed, parts exchanged", PartDigestsText({da, db}), 2, &b, false},
      {"beyond the list", PartDigestsText({da, db}), 4, &b, false},
      {"damaged list", "not-a-digest", 2, &a, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = firstPart(c.item6);
    TGFileInfo first{TMemorySource(bytes)};
    ASSERT_TRUE(first.Valid());
    TPartDigestCheck check(PackCrypto(), first);
    const TResult accepted = check.PartAccepted(c.number, TMemorySource(*c.bytes));
    EXPECT_EQ(static_cast<bool>(accepted), c.accepted);
    EXPECT_EQ(accepted.Reason().empty(), c.accepted) << accepted.Reason();
  }
}

TEST_F(UnPackTest, AgentCopyForExePaths) {
  TManifest m = ThreeParts();
  m.InfoFile = "app.setup.info";
  m.AgentFile = "AppAgent.exe";
  std::string first = Write(m);
  FakeHost host;
  TExtractRequest rq = Request(first);
  rq.AgentFileName = "AppAgent.exe";
  ExtractPackage(rq, host, host);
  ASSERT_TRUE(host.files.count("T:\\SETUP_1\\AppAgent.exe"));
  const std::string& agent = host.files["T:\\SETUP_1\\AppAgent.exe"];
  TMemorySource src(agent);
  EXPECT_EQ(PackageEnd(src), 0u);
  TTrailer t;
  ASSERT_TRUE(ReadTrailer(src, t));
  EXPECT_EQ(t.ThisIs_AutoUpdateProg, 1);
  EXPECT_EQ(t.TrailerLength, kTrailerSize);
  EXPECT_EQ(t.Magic, kPackageMagic);
  EXPECT_EQ(agent.substr(0, 248), FakeStub().substr(0, 248));
  EXPECT_EQ(host.dates["T:\\SETUP_1\\AppAgent.exe"], 0x5A5A1234u);

  FakeHost plain;
  ExtractPackage(Request(first), plain, plain);
  EXPECT_FALSE(plain.files.count("T:\\SETUP_1\\AppAgent.exe"));
}

}  // namespace

}  // namespace stub
