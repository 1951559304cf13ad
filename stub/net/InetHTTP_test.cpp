// The transfer arithmetic and the chunk loop of the HTTP client, with a
// scripted source, a recording sink and a recording progress object.
#include "InetHTTP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Progress.h"
#include "ZProgBar.h"

namespace stub {

namespace {

TEST(DownloadArithmetic, ChunkSizeAndProgressCount) {
  struct Case {
    uint32_t size, chunk;
    int64_t count;
  } cases[] = {
      {5, 1, 6},            // five one-byte chunks after the start position
      {9, 1, 10},           // size / 10 is 0: at least one byte
      {10, 1, 11},
      {1000, 100, 11},
      {81920, 8192, 11},
      {81921, 8192, 12},    // a last short chunk counts as a step
      {1000000, 8192, 124}, // 100000 clamped to the buffer
      {kUnknownSize, 8192, 524289},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(c.chunk, DownloadChunkSize(c.size));
    EXPECT_EQ(c.count, DownloadProgressCount(c.size));
  }
}

// The read size follows the line: quick full reads double it up to the
// most a transfer reads at once, a slow read halves it down to a chunk, and a
// short read (the end of the body) or a middling one leaves it.
TEST(DownloadArithmetic, ReadSizeFollowsTheLine) {
  struct Read {
    uint32_t got;
    int64_t ms;
    uint32_t nextAsk;
  };
  const struct {
    const char* what;
    uint32_t least;
    std::vector<Read> reads;
  } cases[] = {
      {"fast line grows to the most and stays",
       8192,
       {{8192, 1, 16384},
        {16384, 1, 32768},
        {32768, 2, 65536},
        {65536, 5, 131072},
        {131072, 20, 262144},
        {262144, 3, 262144}}},
      {"slow line halves down to a chunk and stays",
       8192,
       {{8192, 0, 16384}, {16384, 0, 32768}, {32768, 400, 16384}, {16384, 100, 8192},
        {8192, 2000, 8192}}},
      {"short or middling reads change nothing",
       8192,
       {{100, 0, 8192}, {8192, 21, 8192}, {8192, 99, 8192}, {0, 5, 8192}}},
      {"a least beyond the most is the most", 1000000, {{262144, 0, 262144}}},
      {"a least of 0 is one byte", 0, {{1, 0, 2}, {1, 150, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TReadSizer sizer(c.least);
    EXPECT_EQ(c.least == 0 ? 1u : std::min<uint32_t>(c.least, kDownloadReadSize), sizer.Ask());
    for (const Read& r : c.reads) {
      sizer.Took(r.got, r.ms);
      EXPECT_EQ(r.nextAsk, sizer.Ask()) << r.got << " bytes in " << r.ms << " ms";
    }
  }
}

TEST(DownloadNames, TempNameDisplayNameSchemeAndStaleTemps) {
  EXPECT_EQ("C:\\d\\f.exe.5000", TempDownloadName("C:\\d\\f.exe", 5000, 0));
  EXPECT_EQ("f.exe.1342177280", TempDownloadName("f.exe", 1000, 1342176280u));
  // size + stamp wraps modulo 2^32.
  EXPECT_EQ("f.exe.1", TempDownloadName("f.exe", kUnknownSize, 2));

  const struct {
    const char* url;
    const char* name;
  } names[] = {
      {"http://host/dir/setup.exe", "setup.exe"},
      {"host\\dir\\info.ini", "info.ini"},
      {"http://host:8080", "8080"},
      {"http://host/dir/", ""},
      {"setup.exe", "setup.exe"},
  };
  for (const auto& n : names) EXPECT_EQ(n.name, DownloadDisplayName(n.url)) << n.url;

  const struct {
    const char* url;
    const char* opened;
  } schemes[] = {
      {"host/dir/file.exe", "http://host/dir/file.exe"},
      {"HTTP://host/file.exe", "HTTP://host/file.exe"},
      {"https://host/file.exe", "https://host/file.exe"},
      {"host/get?from=http://other/x", "host/get?from=http://other/x"},
      {"", "http://"},
  };
  for (const auto& s : schemes) EXPECT_EQ(s.opened, WithHttpScheme(s.url)) << s.url;

  const struct {
    const char* name;
    bool temp;
  } temps[] = {
      {"file.exe.5000", true},      {"FILE.EXE.12", true},       {"file.exe.4294967295", true},
      {"file.exe.old", false},      {"file.exe.5000.bak", false}, {"file.exe.12345678901", false},
      {"file.exe", false},          {"file.exe.", false},         {"file.exe5000", false},
      {"file.ex.5000", false},      {"other.exe.1", false},       {"file.exe.-1", false},
  };
  for (const auto& t : temps) EXPECT_EQ(t.temp, IsTempDownloadOf("file.exe", t.name)) << t.name;
  EXPECT_FALSE(IsTempDownloadOf("", ".5000"));
  // A target named after a program's base name never takes the program's
  // files with it.
  for (const char* kept : {"kolvar.exe", "kolvar.original", "kolvar.ini", "KOLVAR.CHM"})
    EXPECT_FALSE(IsTempDownloadOf("kolvar", kept)) << kept;
}

// Serves `body` in reads of at most `max` bytes; read number `failAt`
// (1-based) fails, read number `abortAt` sets `*abortFlag` after serving.
class TScriptedSource : public TDownloadSource {
 public:
  explicit TScriptedSource(std::string body) : body_(std::move(body)) {}
  TResultOf<uint32_t> Read(char* buffer, uint32_t max) override {
    ++reads;
    asked.push_back(max);
    if (reads == failAt) return TResult::Fail(reason);
    // What the connection has waiting: at most `perRead` bytes a call.
    const uint32_t got =
        static_cast<uint32_t>(std::min<size_t>(std::min(max, perRead), body_.size() - pos_));
    body_.copy(buffer, got, pos_);
    pos_ += got;
    if (reads == abortAt && abortFlag) *abortFlag = true;
    return got;
  }

  int reads = 0, failAt = -1, abortAt = -1;
  bool* abortFlag = nullptr;
  uint32_t perRead = 0xFFFFFFFFu;
  std::string reason;
  std::vector<uint32_t> asked;

 private:
  std::string body_;
  size_t pos_ = 0;
};

class TRecordingSink : public TDownloadSink {
 public:
  void Length(uint32_t size) override { length = size; }
  void Name(const std::string& n) override { name = n; }
  TResult Data(const char* d, size_t n) override {
    if (++calls == failAt) return TResult::Fail("disk full");
    data.append(d, n);
    return TResult::Ok();
  }

  uint32_t length = 0;
  std::string name, data;
  int calls = 0, failAt = -1;
};

std::vector<std::string> g_progress;
int g_pauses = 0;
void ProgressRecorder(void*, int kind, int64_t count, int64_t position, int step,
                      const std::string& text) {
  g_progress.push_back(std::to_string(kind) + ":" + std::to_string(count) + ":" +
                       std::to_string(position) + ":" + std::to_string(step) + ":" + text);
}
TProgress RecorderSink() {
  TProgress sink;
  sink.fn = ProgressRecorder;
  return sink;
}
void CountPause() { ++g_pauses; }

std::string Body(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i * 7 % 26);
  return s;
}

class TransferBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_progress.clear();
    g_pauses = 0;
  }
  // The abort flag a transfer is handed (its network's).
  bool abort = false;
};

// Five bytes in one read still make five steps: the progress moves by the
// chunks (here one byte each) the bytes received have covered.
TEST_F(TransferBodyTest, SmallBodyStepsByteByByte) {
  TScriptedSource source("hello");
  TRecordingSink sink;
  TTransferResult r;
  {
    TProgBar progress(RecorderSink(), nullptr);
    r = TransferBody(source, sink, 5, "small.txt", progress.Callback(), CountPause, abort);
  }
  EXPECT_TRUE(r.status) << r.status.Reason();
  EXPECT_EQ(5u, r.received);
  EXPECT_EQ("hello", sink.data);
  EXPECT_EQ(5u, sink.length);
  EXPECT_EQ("small.txt", sink.name);
  // The five bytes, then the end; one pause before every read.
  EXPECT_EQ(std::vector<uint32_t>(2, kDownloadReadSize), source.asked);
  EXPECT_EQ(2, g_pauses);
  const std::vector<std::string> expected = {"0:6:1:1:", "1:0:0:0:", "1:0:0:0:", "1:0:0:0:",
                                             "1:0:0:0:", "1:0:0:0:", "0:0:0:1:"};
  EXPECT_EQ(expected, g_progress);
}

TEST_F(TransferBodyTest, LargeAndUnsizedBodiesArriveWhole) {
  const std::string big = Body(1000000);
  TScriptedSource source(big);
  TRecordingSink sink;
  TProgBar progress(RecorderSink(), nullptr);
  TTransferResult r = TransferBody(source, sink, 1000000, "big.bin", progress.Callback(), nullptr, abort);
  EXPECT_TRUE(r.status) << r.status.Reason();
  EXPECT_TRUE(sink.data == big);
  EXPECT_EQ(5, source.reads);  // three full reads, one short one, the end
  EXPECT_EQ(kDownloadReadSize, source.asked.front());
  // The start and 123 steps (122 full chunks of 8192 bytes, one short one),
  // 32 at a time.
  ASSERT_EQ(124u, g_progress.size());
  EXPECT_EQ("0:124:1:1:", g_progress.front());

  // Reads that end between chunk boundaries: a step only once a boundary
  // (or the end) is reached, never one too many.
  g_progress.clear();
  TScriptedSource uneven(big);
  uneven.perRead = 5000;
  TRecordingSink sink3;
  TProgBar progress3(RecorderSink(), nullptr);
  r = TransferBody(uneven, sink3, 1000000, "big.bin", progress3.Callback(), nullptr, abort);
  EXPECT_TRUE(sink3.data == big);
  EXPECT_EQ(201, uneven.reads);
  EXPECT_EQ(124u, g_progress.size());

  // Without Content-Length the body is read to its end in full chunks.
  TScriptedSource unsized(Body(20000));
  TRecordingSink sink2;
  r = TransferBody(unsized, sink2, kUnknownSize, "x", TProgress(), nullptr, abort);
  EXPECT_TRUE(r.status) << r.status.Reason();
  EXPECT_EQ(20000u, r.received);
  EXPECT_EQ(std::vector<uint32_t>(2, kDownloadReadSize), unsized.asked);
}

TEST_F(TransferBodyTest, FailuresEndTheLoopWithTheirText) {
  struct Case {
    const char* what;
    size_t bodySize;
    uint32_t size;
    int sourceFailAt, sinkFailAt;
    const char* reason;
    const char* error;
    uint32_t received;
    int reads;
  } cases[] = {
      {"read fails with a reason", 100, 100, 3, -1, "The operation timed out",
       "f.bin --- Error downloading file (The operation timed out)", 20, 3},
      {"read fails without a reason", 100, 100, 1, -1, "", "f.bin --- Error downloading file", 0,
       1},
      {"a chunk cannot be stored", 100, 100, -1, 2, "",
       "f.bin --- Error downloading file (disk full)", 10, 2},
      {"body ends early", 30, 100, -1, -1, "",
       "f.bin --- Error downloading file (received 30 of 100 bytes)", 30, 4},
      {"body longer than announced", 50, 40, -1, -1, "",
       "f.bin --- Error downloading file (received 50 of 40 bytes)", 50, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TScriptedSource source(Body(c.bodySize));
    source.perRead = 10;  // a connection that has ten bytes waiting at a time
    source.failAt = c.sourceFailAt;
    source.reason = c.reason;
    TRecordingSink sink;
    sink.failAt = c.sinkFailAt;
    TTransferResult r = TransferBody(source, sink, c.size, "f.bin", TProgress(), nullptr, abort);
    EXPECT_FALSE(r.status);
    EXPECT_EQ(c.error, r.status.Reason());
    EXPECT_EQ(c.received, r.received);
    EXPECT_EQ(c.reads, source.reads);
  }
}

// A limit refuses an announced size beyond it before reading, and ends a
// body that keeps coming at the chunk that would pass it.
TEST_F(TransferBodyTest, SizeLimit) {
  struct Case {
    const char* what;
    uint32_t announced;
    uint64_t limit;
    const char* refusal;
  } refusals[] = {
      {"announced within", 100, 100, ""},
      {"announced beyond", 101, 100, "f.bin --- Error downloading file (larger than the 100 bytes expected)"},
      {"not announced", kUnknownSize, 100, ""},
      {"no limit", 4000000000u, kAnySize, ""},
  };
  for (const Case& c : refusals) {
    const TResult r = CheckDownloadSize(c.announced, c.limit, "f.bin");
    EXPECT_EQ(c.refusal, r.Reason()) << c.what;
    EXPECT_EQ(c.refusal[0] == 0, static_cast<bool>(r)) << c.what;
  }

  struct Flow {
    const char* what;
    size_t body;
    uint32_t announced;
    uint64_t limit;
    const char* error;
    size_t kept;
  } flows[] = {
      {"exactly the limit, unsized", 16384, kUnknownSize, 16384, "", 16384},
      {"endless body, unsized", 1000000, kUnknownSize, 20000,
       "f.bin --- Error downloading file (larger than the 20000 bytes expected)", 16384},
      {"sized body within", 500, 500, 65536, "", 500},
  };
  for (const Flow& f : flows) {
    SCOPED_TRACE(f.what);
    TScriptedSource source(Body(f.body));
    source.perRead = 8192;
    TRecordingSink inner;
    TCappedSink sink(inner, f.limit);
    TTransferResult r = TransferBody(source, sink, f.announced, "f.bin", TProgress(), nullptr, abort);
    EXPECT_EQ(f.error, r.status.Reason());
    EXPECT_EQ(f.error[0] == 0, static_cast<bool>(r.status));
    EXPECT_EQ(f.kept, inner.data.size());
    EXPECT_LE(inner.data.size(), f.limit);
    EXPECT_EQ(f.announced, inner.length);
    EXPECT_EQ("f.bin", inner.name);
  }
  // The inner sink's own failure keeps its reason.
  TScriptedSource source(Body(100));
  TRecordingSink inner;
  inner.failAt = 1;
  TCappedSink sink(inner, 1000);
  EXPECT_EQ("f.bin --- Error downloading file (disk full)",
            TransferBody(source, sink, 100, "f.bin", TProgress(), nullptr, abort).status.Reason());
}

TEST_F(TransferBodyTest, AbortStopsAfterTheCurrentChunk) {
  TScriptedSource source(Body(1000000));
  source.perRead = 8192;
  source.abortAt = 3;
  source.abortFlag = &abort;
  TRecordingSink sink;
  TProgBar progress(RecorderSink(), nullptr);
  TTransferResult r =
      TransferBody(source, sink, 1000000, "big.bin", progress.Callback(), nullptr, abort);
  EXPECT_FALSE(r.status);
  EXPECT_EQ("Download Aborted", r.status.Reason());
  EXPECT_EQ(3, source.reads);
  EXPECT_EQ(3u * 8192u, r.received);
  EXPECT_EQ(3u * 8192u, sink.data.size());
  EXPECT_EQ(4u, g_progress.size());  // the start and three steps

  // A flag already set lets one chunk through, and replaces a failure text.
  TScriptedSource failing(Body(100));
  failing.failAt = 1;
  failing.perRead = 10;
  r = TransferBody(failing, sink, 100, "f.bin", TProgress(), nullptr, abort);
  EXPECT_FALSE(r.status);
  EXPECT_EQ("Download Aborted", r.status.Reason());
}

}  // namespace

}  // namespace stub
