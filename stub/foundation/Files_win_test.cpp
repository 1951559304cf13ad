// File and disk helpers against the real file system under Wine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Files.h"
#include "SystemInfo_win.h"
#include "Text.h"
#include "ZDebug.h"

namespace stub {

using std::string;

namespace {

bool Exists(const string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Put(const string& path, const string& data) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n;
  WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
  CloseHandle(h);
}

string Get(const string& path) {
  string data;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::vector<char> buf(1 << 20);
  DWORD n;
  while (ReadFile(h, buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr) && n) data.append(buf.data(), n);
  CloseHandle(h);
  return data;
}

// A fresh scratch folder under the temporary folder, removed afterwards.
struct Scratch : ::testing::Test {
  string dir;
  void SetUp() override {
    dir = TempDir(true) + "kv files " +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    DeleteTree(dir, true);
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  }
  void TearDown() override { DeleteTree(dir, true); }
  string P(const string& name) const { return dir + "\\" + name; }
};

string Pattern(size_t n) {
  string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return s;
}

}  // namespace

TEST_F(Scratch, ReadFilePartIsAllOrNothing) {
  const string data = Pattern(5000);
  Put(P("f.bin"), data);
  struct Case {
    int64_t max, offset;
    string expected;
  } cases[] = {
      {0, 0, data},
      {1000, 0, data.substr(0, 1000)},
      {1000, 4500, data.substr(4500)},  // fewer left than asked: what is there
      {0, 4999, data.substr(4999)},
      {0, 5000, ""},                    // offset at the end
      {0, 6000, ""},
      {0, -1, ""},
      {-5, 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, ReadFilePart(P("f.bin"), c.max, c.offset)) << c.max << " @" << c.offset;
  EXPECT_EQ("", ReadFilePart(P("missing.bin"), 0, 0));
  EXPECT_EQ("", ReadFilePart(dir, 0, 0));  // a folder is no file
  Put(P("empty.bin"), "");
  EXPECT_EQ("", ReadFilePart(P("empty.bin"), 0, 0));
  // Readable while another program holds it open for writing.
  HANDLE other = CreateFileA(P("f.bin").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(data.substr(0, 10), ReadFilePart(P("f.bin"), 10, 0));
  CloseHandle(other);
}

TEST_F(Scratch, SizesAndSeeking) {
  Put(P("s.bin"), Pattern(12345));
  EXPECT_EQ(12345, FileSizeByName(P("s.bin")));
  EXPECT_EQ(0, FileSizeByName(P("none.bin")));
  HANDLE h = CreateFileA(P("s.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  EXPECT_EQ(12345, FileSizeOf(h));
  EXPECT_EQ(100, SeekFile(h, FILE_BEGIN, 100));
  EXPECT_EQ(150, SeekFile(h, FILE_CURRENT, 50));
  EXPECT_EQ(12345 - 8, SeekFile(h, FILE_END, -8));
  EXPECT_EQ(-1, SeekFile(h, FILE_BEGIN, -1));
  CloseHandle(h);
  EXPECT_EQ(-1, FileSizeOf(INVALID_HANDLE_VALUE));
}

TEST_F(Scratch, WriteFileDataInChunksAndDates) {
  const string big = Pattern(5 * 1048576);
  EXPECT_TRUE(WriteFileData(P("big.bin"), big, 0, false));
  EXPECT_EQ(big, Get(P("big.bin")));

  EXPECT_TRUE(WriteFileData(P("empty.bin"), "", 0, false));
  EXPECT_TRUE(Exists(P("empty.bin")));
  EXPECT_EQ(0, FileSizeByName(P("empty.bin")));

  EXPECT_TRUE(WriteFileData(P("big.bin"), "short", 0, false));  // emptied first
  EXPECT_EQ("short", Get(P("big.bin")));
  EXPECT_TRUE(WriteFileData(P("big.bin"), "+more", 0, true));
  EXPECT_TRUE(WriteFileData(P("new.bin"), "fresh", 0, true));  // append creates
  EXPECT_EQ("short+more", Get(P("big.bin")));
  EXPECT_EQ("fresh", Get(P("new.bin")));
  EXPECT_TRUE(AppendFileData(P("new.bin"), "!", 0));
  EXPECT_TRUE(AppendFileData(P("app.bin"), "a", 0));
  EXPECT_EQ("fresh!", Get(P("new.bin")));
  EXPECT_EQ("a", Get(P("app.bin")));

  // DOS date 2009-06-05 14:30:10 (local time).
  const uint32_t dos = (uint32_t((2009 - 1980) << 9 | 6 << 5 | 5) << 16) | (14 << 11 | 30 << 5 | 10 / 2);
  for (int appendForm = 0; appendForm < 3; ++appendForm) {
    const string path = P("dated" + std::to_string(appendForm));
    if (appendForm == 2)
      EXPECT_TRUE(AppendFileData(path, "x", dos));
    else
      EXPECT_TRUE(WriteFileData(path, "x", dos, appendForm == 1));
    WIN32_FILE_ATTRIBUTE_DATA fa;
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &fa));
    FILETIME local;
    WORD date = 0, time = 0;
    FileTimeToLocalFileTime(&fa.ftLastWriteTime, &local);
    FileTimeToDosDateTime(&local, &date, &time);
    EXPECT_EQ(dos, (uint32_t(date) << 16) | time) << path;
  }

  EXPECT_FALSE(WriteFileData(P("no such dir\\f.bin"), "x", 0, false));
  EXPECT_FALSE(AppendFileData(P("no such dir\\f.bin"), "x", 0));
}

TEST(FilesWin, DiskFreeBytes) {
  EXPECT_GT(DiskFreeBytes("C:\\"), 0.0);
  EXPECT_GT(DiskFreeBytes(TempDir(false)), 0.0);
  EXPECT_GT(DiskFreeBytes("c:/windows/system32"), 0.0);
  // A drive letter that names no drive.
  char letter = 0;
  const DWORD drives = GetLogicalDrives();
  for (int i = 25; i >= 3; --i)
    if (!(drives & (1u << i))) {
      letter = static_cast<char>('A' + i);
      break;
    }
  ASSERT_NE(0, letter);
  EXPECT_EQ(-1.0, DiskFreeBytes(string(1, letter) + ":\\dir\\file"));
}

TEST_F(Scratch, DeleteFilesAndTrees) {
  Put(P("a.txt"), "a");
  Put(P("b.txt"), "b");
  Put(P("c.dat"), "c");
  SetFileAttributesA(P("b.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(DeleteFiles(P("*.txt"), true));
  EXPECT_FALSE(Exists(P("a.txt")));
  EXPECT_FALSE(Exists(P("b.txt")));
  EXPECT_TRUE(Exists(P("c.dat")));
  EXPECT_FALSE(DeleteFiles(P("*.txt"), true));  // nothing matched

  const string tree = P("tree");
  CreateDirectoryA(tree.c_str(), nullptr);
  CreateDirectoryA((tree + "\\sub").c_str(), nullptr);
  CreateDirectoryA((tree + "\\sub\\deeper").c_str(), nullptr);
  Put(tree + "\\ro.txt", "r");
  SetFileAttributesA((tree + "\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  Put(tree + "\\sub\\deeper\\x.bin", "x");
  EXPECT_TRUE(DeleteTree(tree + "\\", true));
  EXPECT_FALSE(Exists(tree));
  EXPECT_FALSE(DeleteTree(tree, true));  // already gone
  EXPECT_FALSE(DeleteTree("", true));

  // A locked file stops the tree, not the rest of the deleting.
  CreateDirectoryA(tree.c_str(), nullptr);
  CreateDirectoryA((tree + "\\sub").c_str(), nullptr);
  Put(tree + "\\locked.bin", "l");
  Put(tree + "\\free.bin", "f");
  Put(tree + "\\sub\\s.bin", "s");
  HANDLE lock = CreateFileA((tree + "\\locked.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, lock);
  EXPECT_FALSE(DeleteTree(tree, true));
  EXPECT_TRUE(Exists(tree + "\\locked.bin"));
  EXPECT_FALSE(Exists(tree + "\\free.bin"));
  EXPECT_FALSE(Exists(tree + "\\sub"));
  CloseHandle(lock);
  EXPECT_TRUE(DeleteTree(tree, true));
}

TEST(FilesWin, DeleteTreeNeverFollowsLinksOutOfTheTree) {
  // The host made: tree\link -> ..\outside, tree\sub\abslink -> outside
  // (absolute), outside\keep.txt.
  const char* fixture = std::getenv("KV_LINK_FIXTURE");
  if (!fixture) GTEST_SKIP() << "no link fixture (run through ctest)";
  const string root = "Z:" + ReplaceChar(fixture, '/', '\\');
  const string tree = root + "\\tree", outside = root + "\\outside";
  ASSERT_TRUE(Exists(outside + "\\keep.txt"));
  ASSERT_TRUE(GetFileAttributesA((tree + "\\link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
  // Make the tree hold ordinary content as well, a read-only file among it.
  Put(tree + "\\ro.txt", "r");
  SetFileAttributesA((tree + "\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  Put(tree + "\\sub\\plain.txt", "p");
  // Also seen through the links: the same file reached through a link is
  // still the outside one.
  ASSERT_EQ("keep\n", Get(tree + "\\link\\keep.txt"));

  const bool removed = DeleteTree(tree, true);
  EXPECT_EQ("keep\n", Get(outside + "\\keep.txt"));  // what the links point at survives
  EXPECT_FALSE(Exists(tree + "\\ro.txt"));
  EXPECT_FALSE(Exists(tree + "\\sub\\plain.txt"));
  // Windows removes the links themselves and the tree; Wine cannot remove a
  // link, so there the tree stays, holding only the links, and the result
  // says so.
  EXPECT_EQ(!Exists(tree), removed);

  // A tree that is itself a link is only unlinked.
  if (Exists(tree + "\\link")) {
    DeleteTree(tree + "\\link", true);
    EXPECT_EQ("keep\n", Get(outside + "\\keep.txt"));
  }
}

TEST(FilesWin, ScheduleSelfDeleteRemovesTheEndedProgram) {
  const string probe = ExeDir(true) + "selfdelete_probe.exe";
  ASSERT_TRUE(Exists(probe));
  const struct {
    const char* name;
    bool rd, readOnly;
  } cases[] = {
      {"program only", false, false},
      {"with folder", true, false},
      // A copy made from a CD keeps the read-only attribute.
      {"read-only with folder", true, true},
  };
  for (const auto& c : cases) {
    const bool rd = c.rd;
    SCOPED_TRACE(c.name);
    // A folder name with blanks and a "%" in it: every line must still work.
    const string dir = TempDir(true) + "kv self delete %PATH% " + c.name;
    DeleteTree(dir, true);
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    const string copy = dir + "\\X_probe.exe";
    ASSERT_TRUE(CopyFileA(probe.c_str(), copy.c_str(), FALSE));
    if (c.readOnly) {
      ASSERT_TRUE(SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    string line = "\"" + copy + "\"" + (rd ? " /rd" : "");
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(copy.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                               dir.c_str(), &si, &pi));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 30000));
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(0u, code);
    const string batch = TempDir(true) + "_DEL_ME_" + std::to_string(pi.dwProcessId) + ".BAT";
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
      gone = !Exists(copy) && (!rd || !Exists(dir)) && !Exists(batch);
      if (!gone) Sleep(100);
    }
    EXPECT_FALSE(Exists(copy));
    EXPECT_EQ(!rd, Exists(dir));
    EXPECT_FALSE(Exists(batch));  // the batch deleted itself
    DeleteTree(dir, true);
  }
}

// A private folder is made new, never taken over, with a protected access
// list whose one entry is the current user's. (Wine keeps no access list of
// its own on disk, so the list is read from what the folder is made with.)
TEST_F(Scratch, PrivateFolderForTheUserOnly) {
  const string folder = P("private");
  ASSERT_TRUE(CreatePrivateFolder(folder));
  EXPECT_FALSE(CreatePrivateFolder(folder)) << "an existing folder was reused";
  EXPECT_FALSE(CreatePrivateFolder(P("missing parent\\private")));
  Put(folder + "\\a.txt", "abc");
  EXPECT_EQ("abc", Get(folder + "\\a.txt")) << "not usable by its owner";

  TPrivateSecurity security;
  ASSERT_NE(nullptr, security.Attributes());
  PSECURITY_DESCRIPTOR sd = security.Attributes()->lpSecurityDescriptor;
  EXPECT_FALSE(security.Attributes()->bInheritHandle);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(sd, &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED);
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(sd, &present, &acl, &defaulted));
  ASSERT_TRUE(present && acl);
  ASSERT_EQ(1u, acl->AceCount);
  ACCESS_ALLOWED_ACE* ace = nullptr;
  ASSERT_TRUE(GetAce(acl, 0, reinterpret_cast<void**>(&ace)));
  EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, ace->Header.AceType);
  EXPECT_EQ(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, ace->Header.AceFlags);
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  std::vector<uint64_t> user(64);
  DWORD got = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, user.data(), 512, &got));
  CloseHandle(token);
  EXPECT_TRUE(EqualSid(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &ace->SidStart));
}

// A file that stays in use: the batch pauses between its tries and gives up
// after the last one instead of spinning for ever; it still deletes itself.
TEST(FilesWin, SelfDeleteBatchGivesUpOnAFileInUse) {
  const string dir = TempDir(true) + "kv self delete in use";
  DeleteTree(dir, true);
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  const string held = dir + "\\X_held.exe", batch = dir + "\\held.bat";
  Put(held, "MZ");
  HANDLE h = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  Put(batch, SelfDeleteBatchText(held, dir, batch, true, 3));
  string line = "cmd.exe /d /c \"\"" + batch + "\"\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  const DWORD start = GetTickCount();
  ASSERT_TRUE(CreateProcessA((SystemDir(true) + "cmd.exe").c_str(), &line[0], nullptr, nullptr,
                             FALSE, CREATE_NO_WINDOW, nullptr, dir.c_str(), &si, &pi));
  const DWORD ended = WaitForSingleObject(pi.hProcess, 30000);
  const DWORD took = GetTickCount() - start;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  CloseHandle(h);
  EXPECT_EQ(WAIT_OBJECT_0, ended) << "the batch did not give up";
  EXPECT_GE(took, 1800u) << "no pause between tries";
  EXPECT_TRUE(Exists(held));
  EXPECT_FALSE(Exists(batch));
  DeleteTree(dir, true);
}

namespace {
std::vector<string> traced;
void Capture(const char* text, size_t length) { traced.emplace_back(text, length); }
}  // namespace

TEST(FilesWin, EjectCDRefusesNonCdDrives) {
  traced.clear();
  TraceOut.Attach(Capture);
  for (const char* drive : {"C", "c:\\", "Z:", "", "1", "\xC0", "?"})
    EXPECT_FALSE(EjectCD(drive)) << drive;
  EXPECT_TRUE(traced.empty());  // no device opened, no trace line
  EXPECT_EQ(0u, TraceOut.Pending());
  TraceOut.Attach(nullptr);
}

TEST_F(Scratch, HostileNamesDoNotCrash) {
  const string huge(40000, 'n');
  EXPECT_EQ("", ReadFilePart(P(huge), 0, 0));
  EXPECT_FALSE(WriteFileData(P(huge), "x", 0, false));
  EXPECT_FALSE(AppendFileData(P(huge), "x", 0));
  EXPECT_EQ(0, FileSizeByName(P(huge)));
  EXPECT_FALSE(DeleteFiles(P(huge), true));
  EXPECT_FALSE(DeleteTree(P(huge), true));
  EXPECT_EQ(-1.0, DiskFreeBytes(string("\0C:\\", 4)));
  Put(P("a"), "a");
  const string nul = P(string("a\0b", 3));
  EXPECT_FALSE(DeleteTree(nul, true));
  EXPECT_FALSE(DeleteFiles(nul, true));
  EXPECT_TRUE(Exists(P("a")));
  EXPECT_TRUE(Exists(dir));
  // Never the shorter path before the NUL: the scratch folder stays.
  EXPECT_FALSE(DeleteTree(dir + string(1, '\0') + "x", true));
  EXPECT_FALSE(WriteFileData(P(string("w\0x", 3)), "x", 0, false));
  EXPECT_FALSE(Exists(P("w")));
  EXPECT_FALSE(EjectCD(huge));
}

}  // namespace stub
