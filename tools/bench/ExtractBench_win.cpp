// Times ExtractPackage on a setup file and reports the process's peak memory.
//   extract_bench SETUP.exe TARGET_FOLDER
// The fixed waits around extraction (WaitPumping) are not part of the work
// being measured, so the user interface skips them; the files are the
// stub's own (SystemFiles).
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "Files.h"
#include "MessagePump.h"
#include "UnPack.h"
#include "UserInterface.h"

// The stub's own code, measured here.
using namespace stub;

namespace {

// Nobody watching: no boxes, no waits, the files counted by their steps.
class BenchUserInterface : public TNoUserInterface {
 public:
  void ErrorBox(int, const std::string& text, const std::string&, int,
                const std::string&) override {
    std::fprintf(stderr, "error: %s\n", text.c_str());
  }
  void ProgressStep() override { ++files; }
  void Pump() override { PumpMessages(0); }
  int files = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: extract_bench SETUP.exe TARGET_FOLDER\n");
    return 2;
  }
  BenchUserInterface ui;
  TExtractRequest rq;
  rq.PackagePath = argv[1];
  rq.TargetFolder = argv[2];
  LARGE_INTEGER f, a, b;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&a);
  TExtractResult r = ExtractPackage(rq, ui, SystemFiles());
  QueryPerformanceCounter(&b);
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  std::printf(
      "extract_seconds=%.3f files=%d checks=%s peak_working_set_mb=%.1f peak_private_mb=%.1f\n",
      double(b.QuadPart - a.QuadPart) / double(f.QuadPart), ui.files,
      r.ChecksPassed ? "passed" : "FAILED", pmc.PeakWorkingSetSize / 1048576.0,
      pmc.PeakPagefileUsage / 1048576.0);
  return r.ChecksPassed ? 0 : 1;
}
