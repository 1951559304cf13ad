/*
 * Checks the portable file helpers and the in-memory file system: how a write is split into chunks
 * and resumed, how base names and disk-free arguments come from paths, the exact text of the
 * self-deleting batch, and that folders never pass as files. Each table test streams the failing
 * input with its check.
 */
#include "Files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MemoryFiles.h"

namespace stub {

using std::string;

TEST(Files, ChunkRule) {
  struct Case {
    // Integer division drops the remainder, so 1048577 gives 104857, and a zero total gives a zero
    // chunk.
    size_t total, chunk;
  } cases[] = {
      {0, 0},
      {1000, 1000},
      {1048576, 1048576},           // up to 1 MB in one piece
      {1048577, 104857},            // a tenth
      {5 * 1048576, 524288},        // 5 MB: ten chunks
      {10 * 1048576, 1048576},
      {100 * 1048576, 1048576},     // capped at 1 MB
  };
  for (const Case& c : cases) EXPECT_EQ(c.chunk, WriteChunkSize(c.total)) << c.total;
}

namespace {
// Fake writer state: it logs each size offered and decides how much of it is taken, so the tests
// see how WriteInChunks splits, resumes and stops.
struct Recorder {
  std::vector<size_t> calls;
  size_t stopAfter = SIZE_MAX;  // calls that take bytes before one takes none
  size_t takeAtMost = SIZE_MAX;
};
// The Recorder comes through the opaque context; once more than stopAfter calls are logged it
// takes nothing, otherwise up to takeAtMost bytes.
size_t Record(void* context, const char*, size_t size) {
  Recorder* r = static_cast<Recorder*>(context);
  r->calls.push_back(size);
  if (r->calls.size() > r->stopAfter) return 0;
  return size < r->takeAtMost ? size : r->takeAtMost;
}
}  // namespace

TEST(Files, WriteInChunks) {
  const string data(5 * 1048576, 'x');
  Recorder all;
  EXPECT_EQ(data.size(), WriteInChunks(data.data(), data.size(), Record, &all));
  EXPECT_EQ(std::vector<size_t>(10, 524288), all.calls);

  Recorder stops;
  stops.stopAfter = 3;  // the fourth write takes nothing: no endless loop
  EXPECT_EQ(3u * 524288, WriteInChunks(data.data(), data.size(), Record, &stops));
  // The fourth call is still made and logged; its zero ends the loop with three full chunks
  // written.
  EXPECT_EQ(4u, stops.calls.size());

  Recorder partial;  // short writes continue where they stopped
  partial.takeAtMost = 300000;
  EXPECT_EQ(data.size(), WriteInChunks(data.data(), data.size(), Record, &partial));
  // Each call is offered a chunk from where the last one stopped and takes 300000: 17 calls take
  // 5100000 of the 5242880 bytes, and an 18th takes the last 142880.
  EXPECT_EQ(18u, partial.calls.size());

  Recorder small;
  EXPECT_EQ(10u, WriteInChunks("0123456789", 10, Record, &small));
  EXPECT_EQ(std::vector<size_t>{10}, small.calls);
  Recorder none;
  EXPECT_EQ(0u, WriteInChunks("", 0, Record, &none));
  // No data means no call at all, not a call of size zero.
  EXPECT_TRUE(none.calls.empty());
}

TEST(Files, BaseNames) {
  struct Case {
    string path;
    bool all;
    string base;
  } cases[] = {
      {"C:\\d\\a.b.c", false, "a.b"}, {"C:\\d\\a.b.c", true, "a"},
      {"C:\\d.x\\name", false, "name"}, {"setup.exe", false, "setup"},
      {"C:\\d\\.hidden", false, ""},  {"C:\\d\\", false, ""},
      {"", true, ""},
  };
  // False drops only the last extension and true drops every one; a dot in a folder name is
  // ignored, and a leading-dot name or a trailing backslash gives an empty base.
  for (const Case& c : cases) EXPECT_EQ(c.base, FileBaseName(c.path, c.all)) << c.path;
}

TEST(Files, DiskFreeArgument) {
  struct Case {
    string path;
    bool extended;
    string arg;
  } cases[] = {
      {"C:\\dir\\sub\\file", true, "C:\\dir"},
      {"c:/dir/sub", true, "c:\\dir"},
      {"C:\\dir", true, "C:\\dir"},
      {"C:\\", true, "C:\\"},
      {"d:", true, "D:\\"},  // shorter than 3
      {"d:\\dir\\sub", false, "D:\\"},
      {"", true, ""},
      {"", false, ""},
  };
  // The extended form keeps the drive and the first folder, with backslashes and the letter's own
  // case; the plain form, or a path under three characters, gives the upper-case drive root.
  for (const Case& c : cases) EXPECT_EQ(c.arg, DiskFreeArgument(c.path, c.extended)) << c.path;
  EXPECT_EQ("Q:\\", DriveRootOf("q"));
}

TEST(Files, SelfDeleteBatch) {
  const string exe = "C:\\Program Files\\My App\\X_agent.exe";
  const string dir = "C:\\Program Files\\My App";
  const string bat = "C:\\Temp Dir\\_DEL_ME_.BAT";
  const string loop =
      "SET _DEL_ME_TRIES=0\r\n"
      ":START\r\n"
      "DEL /F \"C:\\Program Files\\My App\\X_agent.exe\"\r\n"
      "IF NOT exist \"C:\\Program Files\\My App\\X_agent.exe\" GOTO GONE\r\n"
      "SET /A _DEL_ME_TRIES+=1\r\n"
      "IF %_DEL_ME_TRIES% GEQ 60 GOTO GONE\r\n"
      "PING -n 2 127.0.0.1 >NUL\r\n"
      "GOTO START\r\n"
      ":GONE\r\n";
  EXPECT_EQ(loop + "DEL \"C:\\Temp Dir\\_DEL_ME_.BAT\"\r\n", SelfDeleteBatchText(exe, dir, bat, false));
  EXPECT_EQ(loop + "RD \"C:\\Program Files\\My App\"\r\nDEL \"C:\\Temp Dir\\_DEL_ME_.BAT\"\r\n",
            SelfDeleteBatchText(exe, dir, bat, true));
  // "%" would start a variable: doubled, it stands for itself.
  const string pct = SelfDeleteBatchText("C:\\100%\\a.exe", "C:\\100%", "b", false, 3);
  // With 3 as the last argument the loop gives up after three tries instead of 60.
  EXPECT_NE(pct.find("DEL /F \"C:\\100%%\\a.exe\"\r\n"), string::npos) << pct;
  EXPECT_NE(pct.find("IF NOT exist \"C:\\100%%\\a.exe\" GOTO GONE\r\n"), string::npos) << pct;
  EXPECT_NE(pct.find("GEQ 3 GOTO GONE"), string::npos) << pct;
}

// A folder is not a file: not for the existence test, not to be opened or
// read.
TEST(Files, FoldersAreNotFiles) {
  TFileSource f;
  EXPECT_FALSE(f.Open("/tmp"));
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(FileExists("/tmp"));
  EXPECT_TRUE(DirectoryExists("/tmp"));
  std::string bytes = "stale";
  EXPECT_FALSE(ReadWholeFile("/tmp", bytes));
  // A failed read leaves the output empty, not stale.
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(FileExists(std::string("/tmp\0/x", 7)));
  EXPECT_FALSE(DirectoryExists(""));
}

// The files role in memory answers like the system's: sizes of what is
// there, -1 otherwise, all-or-nothing reads from an offset, appends.
TEST(Files, MemoryFileSystem) {
  TMemoryFileSystem files;
  EXPECT_FALSE(files.FileExists("a"));
  EXPECT_EQ(files.FileSize("a"), -1);
  EXPECT_EQ(files.OpenRead("a"), nullptr);
  EXPECT_TRUE(files.WriteFile("a", "hello", 0, false));
  EXPECT_TRUE(files.WriteFile("a", " world", 7, true));
  EXPECT_EQ(files.Text("a"), "hello world");
  EXPECT_EQ(files.FileSize("a"), 11);
  EXPECT_EQ(files.FileDosDate("a"), 7u);
  // Maximum length comes before offset: five bytes from offset 6; an offset at the end gives
  // empty.
  EXPECT_EQ(files.ReadFile("a", 5, 6), "world");
  EXPECT_EQ(files.ReadFile("a", 0, 11), "");
  std::unique_ptr<TByteSource> src = files.OpenRead("a");
  ASSERT_NE(src, nullptr);
  char buf[4] = {};
  EXPECT_EQ(src->ReadAt(6, buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "worl");
  files.RemoveFile("a");
  EXPECT_FALSE(files.FileExists("a"));
}

}  // namespace stub
