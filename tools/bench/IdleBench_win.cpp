// idle_bench AGENT.EXE SECONDS: what a transient agent costs while it waits
// between checks. Starts the agent, lets it settle, then samples its CPU
// time, handles, GDI and USER objects and private bytes at the start and at
// the end of SECONDS of its one-second ticks, and prints both with the CPU
// share of one core. A benchmark: it prints figures and checks nothing.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Sample {
  double cpuSeconds = 0;
  DWORD handles = 0, gdi = 0, user = 0;
  SIZE_T privateBytes = 0;
  ULONGLONG wallMs = 0;
};

double Seconds(const FILETIME& t) {
  ULARGE_INTEGER v;
  v.LowPart = t.dwLowDateTime;
  v.HighPart = t.dwHighDateTime;
  return v.QuadPart / 1e7;
}

Sample Take(HANDLE process) {
  Sample s;
  FILETIME created, ended, kernel, user;
  if (GetProcessTimes(process, &created, &ended, &kernel, &user))
    s.cpuSeconds = Seconds(kernel) + Seconds(user);
  GetProcessHandleCount(process, &s.handles);
  s.gdi = GetGuiResources(process, GR_GDIOBJECTS);
  s.user = GetGuiResources(process, GR_USEROBJECTS);
  PROCESS_MEMORY_COUNTERS_EX mem{};
  mem.cb = sizeof mem;
  if (GetProcessMemoryInfo(process, (PROCESS_MEMORY_COUNTERS*)&mem, sizeof mem))
    s.privateBytes = mem.PrivateUsage;
  s.wallMs = GetTickCount64();
  return s;
}

void Print(const char* when, const Sample& s) {
  std::printf("  %-6s cpu %8.3f s  handles %5lu  gdi %4lu  user %4lu  private %8.1f KiB\n", when,
              s.cpuSeconds, (unsigned long)s.handles, (unsigned long)s.gdi,
              (unsigned long)s.user, s.privateBytes / 1024.0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: idle_bench AGENT.EXE SECONDS\n");
    return 2;
  }
  const std::wstring exe = argv[1];
  const int seconds = _wtoi(argv[2]);
  std::wstring cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    std::fprintf(stderr, "idle_bench: cannot start the agent (%lu)\n", GetLastError());
    return 1;
  }
  CloseHandle(pi.hThread);
  // Past its start and its first ticks.
  WaitForInputIdle(pi.hProcess, 30000);
  Sleep(10000);
  const Sample start = Take(pi.hProcess);
  if (WaitForSingleObject(pi.hProcess, (DWORD)seconds * 1000) != WAIT_TIMEOUT) {
    std::fprintf(stderr, "idle_bench: the agent ended\n");
    return 1;
  }
  const Sample end = Take(pi.hProcess);
  TerminateProcess(pi.hProcess, 0);
  CloseHandle(pi.hProcess);

  const double wall = (end.wallMs - start.wallMs) / 1000.0;
  std::printf("transient agent idle for %.0f s (%.0f ticks of 1 s):\n", wall, wall);
  Print("start", start);
  Print("end", end);
  std::printf("  cpu share of one core: %.4f %%   growth: handles %+ld  gdi %+ld  user %+ld  "
              "private %+.1f KiB\n",
              100.0 * (end.cpuSeconds - start.cpuSeconds) / wall,
              (long)end.handles - (long)start.handles, (long)end.gdi - (long)start.gdi,
              (long)end.user - (long)start.user,
              ((double)end.privateBytes - (double)start.privateBytes) / 1024.0);
  return 0;
}
