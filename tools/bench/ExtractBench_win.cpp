// Times ExtractPackage on a setup file and reports the process's peak memory.
//   extract_bench SETUP.exe TARGET_FOLDER
// The fixed waits around extraction (WaitPumping) are not part of the work
// being measured, so the host skips them; everything else is the stub's own
// Win32 extraction host.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "ExtractHost.h"
#include "UnPack.h"

namespace {

class BenchHost : public TExtractHost {
 public:
  explicit BenchHost(TExtractHost& real) : real_(real) {}
  void Pump() override { real_.Pump(); }
  void Wait(int) override {}
  int64_t NowMs() override { return real_.NowMs(); }
  bool FileExists(const std::string& p) override { return real_.FileExists(p); }
  int64_t FileSize(const std::string& p) override { return real_.FileSize(p); }
  bool MakeFolder(const std::string& f, std::string& e) override { return real_.MakeFolder(f, e); }
  bool AppendFile(const std::string& p, const std::string& d, uint32_t t) override {
    return real_.AppendFile(p, d, t);
  }
  bool WriteWholeFile(const std::string& p, const std::string& d, uint32_t t) override {
    return real_.WriteWholeFile(p, d, t);
  }
  uint32_t FileDosDate(const std::string& p) override { return real_.FileDosDate(p); }
  double DiskFree(const std::string& p) override { return real_.DiskFree(p); }
  std::string LastErrorText() override { return real_.LastErrorText(); }
  void ErrorBox(const std::string& t) override { std::fprintf(stderr, "error: %s\n", t.c_str()); }
  bool ConfirmOkCancel(const std::string&, const std::string&, int, const std::string&) override {
    return false;
  }
  void SuppressAutoPlay() override {}
  void EjectCD(const std::string&) override {}
  void ProgressReset(int64_t) override {}
  void ProgressStep() override { ++files; }
  void Trace(const std::string&) override {}
  int files = 0;

 private:
  TExtractHost& real_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: extract_bench SETUP.exe TARGET_FOLDER\n");
    return 2;
  }
  BenchHost host(SystemExtractHost());
  TExtractRequest rq;
  rq.PackagePath = argv[1];
  rq.TargetFolder = argv[2];
  LARGE_INTEGER f, a, b;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&a);
  TExtractResult r = ExtractPackage(rq, host);
  QueryPerformanceCounter(&b);
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  std::printf("extract_seconds=%.3f files=%d checks=%s peak_working_set_mb=%.1f peak_private_mb=%.1f\n",
              double(b.QuadPart - a.QuadPart) / double(f.QuadPart), host.files,
              r.ChecksPassed ? "passed" : "FAILED", pmc.PeakWorkingSetSize / 1048576.0,
              pmc.PeakPagefileUsage / 1048576.0);
  return r.ChecksPassed ? 0 : 1;
}
