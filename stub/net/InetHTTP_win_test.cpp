// The HTTP client against real servers on 127.0.0.1: nginx (files with
// Content-Length and Last-Modified, a body without Content-Length, its own
// 404 page), a tiny server that breaks its answer off and one that never
// stops sending (http-fixture).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ErrorPage.h"
#include "Files.h"
#include "InetHTTP.h"
#include "Progress.h"
#include "SystemInfo_win.h"
#include "Text.h"
#include "ZDebug.h"
#include "ZProgBar.h"

namespace stub {

namespace {

// The fixture's folder as a Windows path (Wine maps "/" to Z:).
std::string ServerDir() {
  const char* dir = getenv("KV_HTTP_DIR");
  return dir ? "Z:" + ReplaceChar(dir, '/', '\\') : std::string();
}

std::string g_nginx, g_broken, g_endless;

std::string Url(const std::string& path) { return "http://127.0.0.1:" + g_nginx + path; }
std::string BrokenUrl(const std::string& path) { return "http://127.0.0.1:" + g_broken + path; }
std::string EndlessUrl(const std::string& path) { return "http://127.0.0.1:" + g_endless + path; }

std::string ReadAll(const std::string& path) { return ReadFilePart(path, 0, 0); }
bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// DOS date-time of 2020-03-04 05:06:08, the Last-Modified of the fixture's
// small.txt and big.bin.
constexpr uint32_t kFixtureStamp =
    ((((2020u - 1980u) << 9) | (3u << 5) | 4u) << 16) | ((5u << 11) | (6u << 5) | (8u / 2));

std::vector<std::string> g_progress;
HWND g_window = nullptr;
int g_closeAtStep = -1;
// The abort flag the transfers of these tests are handed; the test window
// sets it when it is asked to close, as the stub's main window sets its
// network's.
bool g_abort = false;

void Recorder(void*, int kind, int64_t count, int64_t position, int step, const std::string&) {
  g_progress.push_back(std::to_string(kind) + ":" + std::to_string(count) + ":" +
                       std::to_string(position) + ":" + std::to_string(step));
  // Asks the window to close the way a user would; the loop's message
  // dispatching delivers it while the transfer runs.
  if (kind == kProgressStep && static_cast<int>(g_progress.size()) - 1 == g_closeAtStep)
    PostMessageA(g_window, WM_CLOSE, 0, 0);
}
TProgress RecorderSink() {
  TProgress sink;
  sink.fn = Recorder;
  return sink;
}

LRESULT CALLBACK WindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CLOSE) {
    g_abort = true;
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

std::string g_trace;
void TraceRecorder(const char* text, size_t length) { g_trace.append(text, length); }

class InetHTTPTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string ports = Trim(ReadAll(ServerDir() + "\\ports"));
    const size_t blank = ports.find(' '), last = ports.rfind(' ');
    ASSERT_NE(blank, last) << "no ports file with three ports in " << ServerDir();
    g_nginx = ports.substr(0, blank);
    g_broken = ports.substr(blank + 1, last - blank - 1);
    g_endless = ports.substr(last + 1);
  }
  void SetUp() override {
    dir_ = TempDir(false) + "\\kv_net_" + std::to_string(GetCurrentProcessId());
    DeleteTree(dir_, true);
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr));
    g_abort = false;
    g_progress.clear();
    g_closeAtStep = -1;
    g_trace.clear();
    TraceOut.Attach(TraceRecorder);
  }
  void TearDown() override {
    TraceOut.Attach(nullptr);
    DeleteTree(dir_, true);
  }
  std::string Path(const std::string& name) const { return dir_ + "\\" + name; }

  std::string dir_;
};

TEST_F(InetHTTPTest, FileDownloadReplacesTargetAndClearsStaleTemporaryFiles) {
  const std::string target = Path("small.txt");
  ASSERT_TRUE(WriteFileData(target, "old", 0, false));
  ASSERT_TRUE(WriteFileData(target + ".5000", "stale", 0, false));
  ASSERT_TRUE(WriteFileData(target + ".6000", "stale", 0, false));
  ASSERT_TRUE(WriteFileData(target + ".7000", "kept", 0, false));
  ASSERT_TRUE(WriteFileData(target + ".ini", "not a temporary file", 0, false));
  ASSERT_TRUE(WriteFileData(Path("small.txx.1"), "other", 0, false));
  SetFileAttributesA((target + ".6000").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  SetFileAttributesA((target + ".7000").c_str(), FILE_ATTRIBUTE_READONLY);

  std::string content = "untouched", error = "x";
  {
    TProgBar progress(RecorderSink(), nullptr);
    error = HTTP_DownloadFile_Incremental(nullptr, Url("/small.txt"), target, content,
                                          progress.Callback())
                .Reason();
  }
  EXPECT_EQ("", error);
  EXPECT_EQ("hello", ReadAll(target));
  EXPECT_EQ("untouched", content);
  EXPECT_FALSE(Exists(target + ".5000"));
  EXPECT_FALSE(Exists(target + ".6000"));
  EXPECT_TRUE(Exists(target + ".7000"));
  EXPECT_EQ("not a temporary file", ReadAll(target + ".ini"));
  EXPECT_TRUE(Exists(Path("small.txx.1")));
  EXPECT_FALSE(Exists(TempDownloadName(target, 5, kFixtureStamp)));  // renamed
  // Chunk size 1: the start at 1 of 6, five steps, the end display.
  const std::vector<std::string> expected = {"0:6:1:1", "1:0:0:0", "1:0:0:0", "1:0:0:0",
                                             "1:0:0:0", "1:0:0:0", "0:0:0:1"};
  EXPECT_EQ(expected, g_progress);
  EXPECT_EQ("", g_trace);
  SetFileAttributesA((target + ".7000").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A target named after a program's base name: the program's files beside
// it are not temporary files of the download.
TEST_F(InetHTTPTest, TargetNamedLikeAProgramLeavesItsFilesAlone) {
  const std::string target = Path("kolvar");
  for (const char* name : {"kolvar.exe", "kolvar.original", "kolvar.ini"})
    ASSERT_TRUE(WriteFileData(Path(name), name, 0, false));
  std::string content, error;
  error = HTTP_DownloadFile_Incremental(nullptr, Url("/small.txt"), target, content, TProgress())
              .Reason();
  EXPECT_EQ("", error);
  EXPECT_EQ("hello", ReadAll(target));
  for (const char* name : {"kolvar.exe", "kolvar.original", "kolvar.ini"})
    EXPECT_EQ(name, ReadAll(Path(name))) << name;
}

// A size limit: an announced size beyond it is refused before anything is
// written; a server that never stops is cut off at the limit, in both modes.
TEST_F(InetHTTPTest, SizeLimitRefusesLargeAndEndlessBodies) {
  const std::string target = Path("setup.exe");
  std::string content = "x", error;
  error =
      HTTP_DownloadFile_Incremental(nullptr, Url("/big.bin"), target, content, TProgress(), 1000)
          .Reason();
  EXPECT_EQ("big.bin --- Error downloading file (larger than the 1000 bytes expected)", error);
  EXPECT_FALSE(Exists(target));
  EXPECT_FALSE(Exists(TempDownloadName(target, 1000000, kFixtureStamp)));

  error = HTTP_DownloadFile_Incremental(nullptr, EndlessUrl("/setup.exe"), target, content,
                                        TProgress(), 100000)
              .Reason();
  EXPECT_EQ("setup.exe --- Error downloading file (larger than the 100000 bytes expected)", error);
  EXPECT_FALSE(Exists(target));
  const std::string temp = TempDownloadName(target, kUnknownSize, 0);
  EXPECT_LE(RegularFileSize(temp), 100000);

  error = HTTP_DownloadFile_Incremental(nullptr, EndlessUrl("/kolvar.info"), "", content,
                                        TProgress(), 65536)
              .Reason();
  EXPECT_EQ("kolvar.info --- Error downloading file (larger than the 65536 bytes expected)", error);
  // Cut off at the read that would pass the limit: never more than it.
  EXPECT_LE(content.size(), 65536u);
  EXPECT_GT(content.size(), 0u);
}

TEST_F(InetHTTPTest, LargeFileArrivesWholeInChunks) {
  const std::string target = Path("big.bin");
  std::string content, error;
  TProgBar progress(RecorderSink(), nullptr);
  error =
      HTTP_DownloadFile_Incremental(nullptr, Url("/big.bin"), target, content, progress.Callback())
          .Reason();
  EXPECT_EQ("", error);
  const std::string got = ReadAll(target);
  EXPECT_EQ(1000000u, got.size());
  EXPECT_TRUE(got == ReadAll(ServerDir() + "\\root\\big.bin"));
  ASSERT_EQ(124u, g_progress.size());  // the start and 123 chunks of at most 8192 bytes
  EXPECT_EQ("0:124:1:1", g_progress.front());
}

TEST_F(InetHTTPTest, StringForm) {
  std::string content = "left over", error;
  error =
      HTTP_DownloadFile_Incremental(nullptr, Url("/small.txt"), "", content, TProgress()).Reason();
  EXPECT_EQ("", error);
  EXPECT_EQ("hello", content);
  // Without Content-Length the body is read to its end.
  error = HTTP_DownloadFile_Incremental(nullptr, Url("/nolength.txt"), "", content, TProgress())
              .Reason();
  EXPECT_EQ("", error);
  EXPECT_EQ("a body sent without Content-Length\n", content);
  // "http://" is put in front of a URL without a scheme.
  error = HTTP_DownloadFile_Incremental(nullptr, "127.0.0.1:" + g_nginx + "/small.txt", "", content,
                                        TProgress())
              .Reason();
  EXPECT_EQ("", error);
  EXPECT_EQ("hello", content);
}

TEST_F(InetHTTPTest, BodyWithoutLengthStaysInTheTemporaryFile) {
  const std::string target = Path("nolength.txt");
  std::string content, error;
  error = HTTP_DownloadFile_Incremental(nullptr, Url("/nolength.txt"), target, content, TProgress())
              .Reason();
  EXPECT_EQ("", error);
  EXPECT_FALSE(Exists(target));
  // No Content-Length and no Last-Modified (the body is rewritten on its way).
  EXPECT_EQ("a body sent without Content-Length\n",
            ReadAll(TempDownloadName(target, kUnknownSize, 0)));
}

TEST_F(InetHTTPTest, ServerErrorPageArrivesAsTheFileAndIsRecognised) {
  const std::string target = Path("setup.exe");
  std::string content, error;
  error = HTTP_DownloadFile_Incremental(nullptr, Url("/missing/setup.exe"), target, content,
                                        TProgress())
              .Reason();
  EXPECT_EQ("", error);  // the status code is never looked at
  ASSERT_TRUE(Exists(target));
  EXPECT_NE(std::string::npos, ReadAll(target).find("404 Not Found"));
  EXPECT_TRUE(IsErrorPage(SystemFiles(), target, ""));

  EXPECT_EQ(ErrorPageText(Url("/missing/setup.exe")),
            ErrorPageMessage(SystemFiles(), target, "", Url("/missing/setup.exe"),
                             "Bad Secret Token!"));

  // A real file is no error page: the caller's fallback comes back.
  const std::string good = Path("small.txt");
  error = HTTP_DownloadFile_Incremental(nullptr, Url("/small.txt"), good, content, TProgress())
              .Reason();
  ASSERT_EQ("", error);
  EXPECT_EQ("Bad Secret Token!", ErrorPageMessage(SystemFiles(), good, "<title>404</title>",
                                                  Url("/small.txt"), "Bad Secret Token!"));
  // A missing file makes the check look at the text instead; so does an
  // ordinary page with html, head and title in order.
  EXPECT_TRUE(IsErrorPage(SystemFiles(), Path("absent.txt"), "<title>404</title>"));
  error = HTTP_DownloadFile_Incremental(nullptr, Url("/dir/page.html"), "", content, TProgress())
              .Reason();
  EXPECT_TRUE(IsErrorPage(SystemFiles(), "", content));
  EXPECT_EQ("", ErrorPageMessage(SystemFiles(), "", "MZ", "u", ""));
}

TEST_F(InetHTTPTest, FailuresComeBackAsTextsAndOneTraceLine) {
  const std::string pid = std::to_string(GetCurrentProcessId());
  const struct {
    std::string url, error;
  } cases[] = {
      {Url("/empty.txt"), Url("/empty.txt") + " --- File Not Found !"},
      {"http://127.0.0.1:1/setup.exe",
       "Unable to open Internet Connection: http://127.0.0.1:1/setup.exe"},
  };
  for (const auto& c : cases) {
    g_trace.clear();
    const std::string target = Path("out.bin");
    std::string content, error;
    error = HTTP_DownloadFile_Incremental(nullptr, c.url, target, content, TProgress()).Reason();
    EXPECT_EQ(c.error, error);
    EXPECT_FALSE(Exists(target));
    EXPECT_EQ(pid + " HTTP_DownloadFile_Incremental: " + c.error + "\n", g_trace);
  }
}

TEST_F(InetHTTPTest, BrokenOffDownloadIsAnErrorAndNeverTheTarget) {
  const std::string target = Path("setup.exe");
  std::string content, error;
  error = HTTP_DownloadFile_Incremental(nullptr, BrokenUrl("/dl/setup.exe"), target, content,
                                        TProgress())
              .Reason();
  EXPECT_EQ(0u, error.find("setup.exe --- Error downloading file")) << error;
  EXPECT_FALSE(Exists(target));
  EXPECT_EQ(std::string(1000, 'x'), ReadAll(TempDownloadName(target, 100000, 0)));

  error = HTTP_DownloadFile_Incremental(nullptr, BrokenUrl("/info.ini"), "", content, TProgress())
              .Reason();
  EXPECT_EQ(0u, error.find("info.ini --- Error downloading file")) << error;
  EXPECT_EQ(std::string(1000, 'x'), content);
}

TEST_F(InetHTTPTest, ClosingTheWindowAbortsAfterTheCurrentRead) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "InetHTTPTestWindow";
  RegisterClassA(&wc);
  g_window = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                             nullptr, wc.hInstance, nullptr);
  ASSERT_NE(nullptr, g_window);
  EXPECT_FALSE(IsWindowVisible(g_window));

  const std::string target = Path("big.bin");
  std::string content, error;
  g_closeAtStep = 3;
  {
    // No pumping in the progress object: the close request waits for the
    // loop's own pause before the next read, and that read is the last.
    TProgBar progress(RecorderSink(), nullptr);
    error = HTTP_DownloadFile_Incremental(g_window, Url("/big.bin"), target, content,
                                          progress.Callback(), kAnySize, &g_abort)
                .Reason();
  }
  EXPECT_TRUE(IsWindowVisible(g_window));  // a real window is shown for the transfer
  EXPECT_EQ("Download Aborted", error);
  EXPECT_FALSE(Exists(target));
  const std::string temp = TempDownloadName(target, 1000000, kFixtureStamp);
  ASSERT_TRUE(Exists(temp)) << temp;  // its name carries the Last-Modified stamp
  // How much a read brings depends on what the connection has waiting, but
  // the third step came from at most one read, and one more follows the
  // close: never the whole body.
  const size_t kept = ReadAll(temp).size();
  EXPECT_GT(kept, 2u * 8192u);
  EXPECT_LE(kept, 2u * kDownloadReadSize);
  EXPECT_LT(kept, 1000000u);
  // The start, a step per 8192-byte chunk kept (the last may be partial),
  // the end display.
  EXPECT_EQ((kept + 8191) / 8192 + 2, g_progress.size());
  EXPECT_TRUE(g_abort);
  DestroyWindow(g_window);
  g_window = nullptr;
}

TEST_F(InetHTTPTest, FileSizeQuery) {
  const struct {
    std::string url;
    int32_t size;
  } cases[] = {
      {Url("/small.txt"), 5},
      {Url("/big.bin"), 1000000},
      {Url("/nolength.txt"), -1},
      {"127.0.0.1:" + g_nginx + "/small.txt", -1},  // opened as given: no scheme, no file
      {"http://127.0.0.1:1/small.txt", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.size, HTTP_GetFileSize(c.url)) << c.url;
  EXPECT_GT(HTTP_GetFileSize(Url("/missing.exe")), 0);  // the 404 page's own length
  g_trace.clear();
  HTTP_GetFileSize(Url("/small.txt"));
  EXPECT_EQ("HTTP_GetFileSize=5  " + Url("/small.txt") + "\n", g_trace);
}

// The network role's abort flag is what its downloads are handed: set, a
// download stops after its first read with "Download Aborted" (a file that
// did not arrive whole is not put in place); cleared, a download completes.
// Each network object has its own flag.
TEST_F(InetHTTPTest, NetworkAbortFlagStopsItsDownloads) {
  TInetNetwork network, other;
  EXPECT_FALSE(network.AbortRequested());
  network.SetAbort(true);
  EXPECT_TRUE(network.AbortRequested());
  EXPECT_FALSE(other.AbortRequested());
  std::string content, error;
  error = network.Download(Url("/small.txt"), "", content, TProgress(), kAnySize).Reason();
  EXPECT_EQ("Download Aborted", error);
  error =
      network.Download(Url("/big.bin"), Path("big.bin"), content, TProgress(), kAnySize).Reason();
  EXPECT_EQ("Download Aborted", error);
  EXPECT_FALSE(Exists(Path("big.bin")));

  error = other.Download(Url("/small.txt"), "", content, TProgress(), kAnySize).Reason();
  EXPECT_EQ("", error);
  EXPECT_EQ("hello", content);
  network.SetAbort(false);
  EXPECT_FALSE(network.AbortRequested());
  error = network.Download(Url("/small.txt"), Path("small.txt"), content, TProgress(), kAnySize)
              .Reason();
  EXPECT_EQ("", error);
  EXPECT_EQ("hello", ReadAll(Path("small.txt")));
}

TEST_F(InetHTTPTest, UnloadForgetsTheLibraryAndTheNextCallLoadsItAgain) {
  TInetNetwork network;
  const TResult connection = network.InternetConnected();
  EXPECT_EQ(static_cast<bool>(connection), connection.Reason().empty()) << connection.Reason();
  EXPECT_EQ(static_cast<bool>(connection), static_cast<bool>(network.InternetConnected()));
  EXPECT_TRUE(HTTP_Loaded());
  HTTP_Unload();
  EXPECT_FALSE(HTTP_Loaded());
  HTTP_Unload();  // a second release is harmless

  std::string content, error;
  error =
      HTTP_DownloadFile_Incremental(nullptr, Url("/small.txt"), "", content, TProgress()).Reason();
  EXPECT_EQ("", error);
  EXPECT_EQ("hello", content);
  EXPECT_TRUE(HTTP_Loaded());
}

TEST_F(InetHTTPTest, MissingLibraryFailsEveryOperationAndIsRetriedLater) {
  SetInetLibraryName("kv_absent_inet.dll");
  std::string content = "old", error;
  error =
      HTTP_DownloadFile_Incremental(nullptr, Url("/small.txt"), "", content, TProgress()).Reason();
  EXPECT_EQ("Unable to initialize \"WinINet.dll\"", error);
  EXPECT_EQ("", content);
  EXPECT_EQ(-1, HTTP_GetFileSize(Url("/small.txt")));
  const TResult connection = TInetNetwork().InternetConnected();
  EXPECT_FALSE(connection);
  EXPECT_NE("", connection.Reason());
  EXPECT_FALSE(HTTP_Loaded());

  SetInetLibraryName(nullptr);
  error =
      HTTP_DownloadFile_Incremental(nullptr, Url("/small.txt"), "", content, TProgress()).Reason();
  EXPECT_EQ("", error);
  EXPECT_EQ("hello", content);
}

TEST_F(InetHTTPTest, TargetThatCannotBeReplacedIsReported) {
  const std::string target = Path("small.txt");
  ASSERT_TRUE(WriteFileData(target, "old", 0, false));
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
  std::string content, error;
  error = HTTP_DownloadFile_Incremental(nullptr, Url("/small.txt"), target, content, TProgress())
              .Reason();
  EXPECT_EQ(0u, error.find("small.txt --- Error downloading file")) << error;
  EXPECT_EQ("old", ReadAll(target));
  EXPECT_EQ("hello", ReadAll(TempDownloadName(target, 5, kFixtureStamp)));
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(InetHTTPTest, TargetNameWithNulIsRefused) {
  // As long as the body: unguarded, the name cut at the NUL would pass for
  // a finished temporary file and replace itself, i.e. be deleted.
  ASSERT_TRUE(WriteFileData(Path("keep"), "12345", 0, false));
  std::string content, error;
  error =
      HTTP_DownloadFile_Incremental(nullptr, Url("/small.txt"),
                                    Path("keep") + std::string(1, '\0') + "x", content, TProgress())
          .Reason();
  EXPECT_EQ("small.txt --- Error downloading file (invalid file name)", error);
  EXPECT_EQ("12345", ReadAll(Path("keep")));
}

}  // namespace

}  // namespace stub
