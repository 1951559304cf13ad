// Times the HTTP client's download of one file to disk as the web install
// and the agent make it (HTTP_DownloadFile_Incremental), through the same
// progress object as the stub's main window (TProgBar: messages dispatched
// around every step), counting the steps it makes.
//   download_bench URL TARGET_FILE
#include <windows.h>

#include <cstdio>
#include <string>

#include "InetHTTP.h"
#include "Progress.h"
#include "ZProgBar.h"

// The stub's own code, measured here.
using namespace stub;

namespace {

int g_steps = 0;
void CountSteps(void*, int kind, int64_t, int64_t, int, const std::string&) {
  if (kind == kProgressStep) ++g_steps;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: download_bench URL TARGET_FILE\n");
    return 2;
  }
  std::string content, error;
  LARGE_INTEGER f, a, b;
  QueryPerformanceFrequency(&f);
  TProgress sink;
  sink.fn = CountSteps;
  TProgBar bar(sink);
  QueryPerformanceCounter(&a);
  error =
      HTTP_DownloadFile_Incremental(nullptr, argv[1], argv[2], content, bar.Callback()).Reason();
  QueryPerformanceCounter(&b);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExA(argv[2], GetFileExInfoStandard, &data);
  std::printf("download_seconds=%.3f bytes=%lu progress_steps=%d error=\"%s\"\n",
              double(b.QuadPart - a.QuadPart) / double(f.QuadPart),
              (unsigned long)data.nFileSizeLow, g_steps, error.c_str());
  return error.empty() ? 0 : 1;
}
