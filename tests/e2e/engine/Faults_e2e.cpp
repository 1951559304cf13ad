// The calculator's setup failing as it fails on users' machines, release 1
// installed and release 2's setup run over it: a disk that fills (a small
// tmpfs drive, S:), a file held open without sharing, the engine's process
// ended after each change it makes (its KV_ENGINE_FAULT test facility), a
// first install whose last file does not fit. Whatever happens, the folder
// holds one whole release: every file byte for byte as release 1's or
// release 2's own install leaves it, the calculator starts, the user's
// example.ini is as the user left it, and the uninstall entry, the record
// and the agent's settings describe that release. Each case prints what it
// left on disk.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Driver.h"

namespace {

using kv::Narrow;

const wchar_t kEntry[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kolvar";
const wchar_t kKey[] = L"Software\\Kolvar";
const wchar_t kSmallDrive[] = L"S:";
const char kUsersIni[] = "[wash]\r\nsugar=6.5\r\n; the user's own\r\n";

typedef std::map<std::wstring, std::string> Files;  // name -> bytes

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = (wchar_t)towlower(c);
  return s;
}

std::wstring TempPath() {
  wchar_t buf[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, buf);
  return buf;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every file directly in `folder`, by lower-case name.
Files FolderFiles(const std::wstring& folder) {
  Files out;
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return out;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      out[Lower(fd.cFileName)] = kv::ReadFileText(folder + L"\\" + fd.cFileName);
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  return out;
}

std::wstring IniText(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  wchar_t buf[512] = L"";
  GetPrivateProfileStringW(section, key, L"<none>", buf, 512, file.c_str());
  return buf;
}

unsigned long long FreeBytes(const std::wstring& root) {
  ULARGE_INTEGER free{};
  GetDiskFreeSpaceExW(root.c_str(), &free, nullptr, nullptr);
  return free.QuadPart;
}

unsigned long long Pages(unsigned long long bytes) { return (bytes + 4095) / 4096 * 4096; }

// Release 1 is the tree's setup-kolvar.exe; release 2 (make-release-2) has
// a calculator of version 1.0.0.2 and 64 KiB larger, the script's Version
// 3.1.1.2016 and release number 2.
std::wstring SetupOf(int release) {
  return kv::BinPath(release == 1 ? L"setup-kolvar.exe" : L"setup-kolvar-r2.exe");
}
const wchar_t* VersionOf(int release) { return release == 1 ? L"3.1.1.2015" : L"3.1.1.2016"; }

// A silent setup run into `folder`, with the engine's fault setting (or none).
DWORD RunSetup(int release, const std::wstring& folder, const wchar_t* fault = nullptr) {
  SetEnvironmentVariableW(L"KV_ENGINE_FAULT", fault);
  kv::Process p;
  DWORD code = 99;
  const bool started = p.Start(SetupOf(release), L"/hide /DIR=\"" + folder + L"\"", TempPath());
  SetEnvironmentVariableW(L"KV_ENGINE_FAULT", nullptr);
  EXPECT_TRUE(started);
  EXPECT_TRUE(started && p.WaitExit(180000, &code)) << "the setup did not end";
  return code;
}

DWORD RunProgram(const std::wstring& exe, const std::wstring& args) {
  kv::Process p;
  DWORD code = 99;
  if (!p.Start(exe, args, TempPath()) || !p.WaitExit(120000, &code)) ADD_FAILURE() << Narrow(exe);
  return code;
}

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
  return path;
}

// The calculator's shortcuts: the Start menu's, and its agent's at logon and
// for "check now".
std::vector<std::wstring> Shortcuts() {
  return {ShellFolder(CSIDL_PROGRAMS) + L"\\\u041a\u043e\u043b\u044c\u0432\u0430\u0440.lnk",
          ShellFolder(CSIDL_STARTUP) +
              L"\\\u041e\u0431\u043d\u043e\u0432\u043b\u0435\u043d\u0438\u0435 "
              L"\u041a\u043e\u043b\u044c\u0432\u0430\u0440.lnk",
          ShellFolder(CSIDL_PROGRAMS) +
              L"\\\u041f\u0440\u043e\u0432\u0435\u0440\u0438\u0442\u044c "
              L"\u043e\u0431\u043d\u043e\u0432\u043b\u0435\u043d\u0438\u044f "
              L"\u041a\u043e\u043b\u044c\u0432\u0430\u0440.lnk"};
}

// Removes whatever an installation left in `folder` (and the folder), the
// calculator's registry values and shortcuts, so each case starts afresh.
// Not through the uninstaller: its self-deletion would race the next case.
void Forget(const std::wstring& folder) {
  kv::KillProcessesIn(folder);
  for (const auto& f : FolderFiles(folder)) {
    SetFileAttributesW((folder + L"\\" + f.first).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW((folder + L"\\" + f.first).c_str());
  }
  RemoveDirectoryW(folder.c_str());
  RegDeleteTreeW(HKEY_CURRENT_USER, kEntry);
  RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
  for (const auto& l : Shortcuts()) DeleteFileW(l.c_str());
}

class EngineFaults : public ::testing::Test {
 protected:
  // Each release installed once on its own, as the reference of what a whole
  // installation of it holds.
  static void SetUpTestSuite() {
    for (int release : {1, 2}) {
      std::wstring folder = kv::ScratchDir(L"faults-ref" + std::to_wstring(release)) + L"\\Kolvar";
      ASSERT_EQ(RunSetup(release, folder), 0u) << "release " << release << " does not install";
      ref_[release] = FolderFiles(folder);
      ref_[release].erase(L"install.log");
      Forget(folder);
    }
    ASSERT_NE(ref_[1][L"kolvar.exe"], ref_[2][L"kolvar.exe"]);
  }

  // What the folder holds, one line a file: its size and which release's
  // file it is, as the test's output shows for each case.
  static std::string Describe(const std::wstring& folder) {
    std::string out;
    for (const auto& f : FolderFiles(folder)) {
      bool of[3] = {false, false, false};
      for (int r : {1, 2}) {
        auto it = ref_[r].find(f.first);
        of[r] = it != ref_[r].end() && it->second == f.second;
      }
      std::string note = of[1] && of[2] ? " = both releases"
                         : of[1]          ? " = release 1"
                         : of[2]          ? " = release 2"
                                          : "";
      if (f.first == L"kolvar.original")
        note = " VersionOriginal " +
               Narrow(IniText(folder + L"\\" + f.first, L"OriginalSetup", L"VersionOriginal"));
      out += "    " + Narrow(f.first) + " " + std::to_string(f.second.size()) + note + "\n";
    }
    return out.empty() ? "    (no folder)\n" : out;
  }
  static void Show(const std::string& what, const std::wstring& folder) {
    std::printf("  %s, %s:\n%s", what.c_str(), Narrow(folder).c_str(), Describe(folder).c_str());
    std::fflush(stdout);
  }

  // Release 1 installed into `folder` with the user's own example.ini.
  void InstallRelease1(const std::wstring& folder) {
    Forget(folder);
    ASSERT_EQ(RunSetup(1, folder), 0u);
    ASSERT_TRUE(kv::WriteFileText(folder + L"\\example.ini", kUsersIni));
  }

  // The folder holds exactly one release whole; returns which (0: neither).
  int ExpectWhole(const std::wstring& folder) {
    Files files = FolderFiles(folder);
    files.erase(L"install.log");
    const int release = files[L"kolvar.exe"] == ref_[1][L"kolvar.exe"]   ? 1
                        : files[L"kolvar.exe"] == ref_[2][L"kolvar.exe"] ? 2
                                                                          : 0;
    if (release == 0) {
      ADD_FAILURE() << "kolvar.exe is neither release's\n" << Describe(folder);
      return 0;
    }
    SCOPED_TRACE("release " + std::to_string(release));
    const Files& ref = ref_[release];
    for (const auto& f : ref) {
      if (f.first == L"example.ini") continue;
      // The agent's settings name the folder they were installed into.
      if (f.first == L"kolvar.original") continue;
      EXPECT_TRUE(files.count(f.first) && files[f.first] == f.second)
          << Narrow(f.first) << " is not release " << release << "'s";
    }
    for (const auto& f : files)
      EXPECT_TRUE(ref.count(f.first)) << "a stray file: " << Narrow(f.first);
    EXPECT_EQ(files[L"example.ini"], kUsersIni) << "the user's example.ini was changed";
    const std::wstring settings = folder + L"\\kolvar.original";
    EXPECT_EQ(IniText(settings, L"OriginalSetup", L"VersionOriginal"), std::to_wstring(release));
    EXPECT_EQ(IniText(settings, L"Directories", L"TargetDir"), folder);
    EXPECT_EQ(kv::UserRegText(kEntry, L"DisplayVersion"), VersionOf(release));
    EXPECT_EQ(kv::UserRegText(kEntry, L"InstallLocation"), folder);
    EXPECT_EQ(kv::UserRegText(kKey, L"InstallDir"), folder);
    // The calculator starts.
    kv::Process calc;
    EXPECT_TRUE(calc.Start(folder + L"\\kolvar.exe"));
    EXPECT_NE(kv::WaitWindow(L"TForm1", nullptr, calc.Id(), 60000), nullptr)
        << "the calculator does not start";
    calc.Kill();
    return release;
  }

  // The engine's log of its last run on the folder (or, for a failed first
  // install, in the temporary folder).
  static std::string Log(const std::wstring& folder) {
    return Exists(folder + L"\\install.log") ? kv::ReadFileText(folder + L"\\install.log")
                                             : kv::ReadFileText(TempPath() + L"Kolvar-install.log");
  }

  static Files ref_[3];
};

Files EngineFaults::ref_[3];

// The disk fills while release 2 is staged: at its first file, a middle one
// and its last (the room check skipped, as when another program fills the
// disk meanwhile). Release 1 stays whole; with room again, release 2
// installs whole. Without the skip, the room check refuses at once and
// touches nothing.
TEST_F(EngineFaults, ADiskThatFillsLeavesRelease1Whole) {
  if (!Exists(std::wstring(kSmallDrive) + L"\\"))
    GTEST_SKIP() << "no small S: drive (scripts/small-drive needs root)";
  const std::wstring folder = std::wstring(kSmallDrive) + L"\\Kolvar";
  const std::wstring filler = std::wstring(kSmallDrive) + L"\\filler.bin";
  // Release 2's run stages, in name order, help.chm, kolvar-update.exe,
  // kolvar.exe, then kolvar.original, uninstall.dat and uninstall.exe, after
  // its journal (one page).
  const Files& r2 = ref_[2];
  const std::vector<std::wstring> order = {L"help.chm",        L"kolvar-update.exe",
                                           L"kolvar.exe",      L"kolvar.original",
                                           L"uninstall.dat",   L"uninstall.exe"};
  const struct {
    const char* what;
    size_t failsAt;  // index in `order`
    bool roomCheck;
  } cases[] = {
      {"disk full at the first file", 0, false},
      {"disk full at a middle file", 2, false},
      {"disk full at the last file", 5, false},
      {"too little room, seen before anything is touched", 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::printf("%s\n", c.what);
    DeleteFileW(filler.c_str());
    InstallRelease1(folder);
    unsigned long long room = 4096 + 2048;
    for (size_t i = 0; i < c.failsAt; ++i) room += Pages(r2.at(order[i]).size());
    const unsigned long long free = FreeBytes(std::wstring(kSmallDrive) + L"\\");
    ASSERT_GT(free, room);
    ASSERT_TRUE(kv::WriteFileText(filler, std::string(free - room, '\0')));
    EXPECT_EQ(RunSetup(2, folder, c.roomCheck ? nullptr : L"skip-room-check"), 2u);
    Show("left by the failed update", folder);
    const std::string log = Log(folder);
    std::printf("  the engine's log:\n%s", log.c_str());
    if (c.roomCheck) {
      EXPECT_NE(log.find("Failed: " + Narrow(folder) + ": "), std::string::npos) << log;
      EXPECT_NE(log.find(" KB needed, "), std::string::npos) << log;
    } else {
      EXPECT_NE(log.find("Failed: " + Narrow(folder + L"\\" + order[c.failsAt]) + ".staged"),
                std::string::npos)
          << log;
    }
    DeleteFileW(filler.c_str());
    EXPECT_EQ(ExpectWhole(folder), 1);
    // Room again: the same setup installs release 2 whole.
    EXPECT_EQ(RunSetup(2, folder), 0u);
    EXPECT_EQ(ExpectWhole(folder), 2);
  }
  Forget(folder);
}

// A file the update replaces is held open without sharing by another
// program (a virus scanner, a viewer): the first one replaced and the last.
TEST_F(EngineFaults, AHeldFileLeavesRelease1Whole) {
  const std::wstring folder = kv::ScratchDir(L"faults-held") + L"\\Kolvar";
  for (const wchar_t* held : {L"help.chm", L"uninstall.dat"}) {
    SCOPED_TRACE(Narrow(held));
    std::printf("%s held open\n", Narrow(held).c_str());
    InstallRelease1(folder);
    HANDLE h = CreateFileW((folder + L"\\" + held).c_str(), GENERIC_READ, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunSetup(2, folder), 2u);
    CloseHandle(h);
    Show("left by the failed update", folder);
    const std::string log = Log(folder);
    EXPECT_NE(log.find("Failed: " + Narrow(folder + L"\\" + held) + ": "), std::string::npos) << log;
    EXPECT_EQ(ExpectWhole(folder), 1);
    EXPECT_EQ(RunSetup(2, folder), 0u);
    EXPECT_EQ(ExpectWhole(folder), 2);
  }
  Forget(folder);
}

// The engine's process ended after each change it makes to the disk, until
// a run gets through. Then, separately: the installed uninstaller's
// recovery (what the update agent runs at its start) leaves one whole
// release, and the next setup run finishes the cut run and installs
// release 2 whole. Once a cut run is completed, every later one is too.
TEST_F(EngineFaults, AnEngineEndedAtAnyStepIsFinishedByTheNextRun) {
  const std::wstring folder = kv::ScratchDir(L"faults-cut") + L"\\Kolvar";
  bool completed = false;
  int steps = 0;
  for (int n = 1; n < 100; ++n) {
    SCOPED_TRACE("ended after step " + std::to_string(n));
    InstallRelease1(folder);
    const std::wstring fault = L"stop:" + std::to_wstring(n);
    const DWORD code = RunSetup(2, folder, fault.c_str());
    if (code == 0) {
      steps = n - 1;
      EXPECT_EQ(ExpectWhole(folder), 2);
      break;
    }
    ASSERT_EQ(code, 3u) << "the engine was not ended where asked";
    std::printf("engine ended after step %d\n", n);
    Show("left by the ended run", folder);
    EXPECT_EQ(RunProgram(folder + L"\\uninstall.exe", L"/recover"), 0u);
    Show("after uninstall.exe /recover", folder);
    const int release = ExpectWhole(folder);
    std::printf("  recovered: release %d\n", release);
    if (release == 2) completed = true;
    EXPECT_TRUE(release == 2 || !completed) << "undone after a later cut was completed";

    // The same cut, then the next setup run. A run ended after its last
    // step (the journal's removal) has left nothing to finish.
    InstallRelease1(folder);
    ASSERT_EQ(RunSetup(2, folder, fault.c_str()), 3u);
    const bool journal = Exists(folder + L"\\install.journal") ||
                         Exists(folder + L"\\install.journal.new");
    EXPECT_EQ(RunSetup(2, folder), 0u);
    const std::string log = Log(folder);
    EXPECT_EQ(log.find(!journal          ? "Recovery of"
                       : release == 2 ? "a cut run was completed"
                                      : "a cut run was undone") != std::string::npos,
              journal)
        << log;
    EXPECT_EQ(ExpectWhole(folder), 2);
  }
  EXPECT_GT(steps, 10) << "the run got through too soon";
  EXPECT_TRUE(completed) << "no cut run was completed";
  Forget(folder);
}

// A first install on a disk that fills at its last file (the uninstaller):
// nothing of it stays, not its folders, its shortcuts or its registry
// values, and its log is in the temporary folder.
TEST_F(EngineFaults, AFirstInstallFailingAtItsLastFileLeavesNothing) {
  if (!Exists(std::wstring(kSmallDrive) + L"\\"))
    GTEST_SKIP() << "no small S: drive (scripts/small-drive needs root)";
  const std::wstring parent = std::wstring(kSmallDrive) + L"\\Apps";
  const std::wstring folder = parent + L"\\Kolvar";
  const std::wstring filler = std::wstring(kSmallDrive) + L"\\filler.bin";
  Forget(folder);
  RemoveDirectoryW(parent.c_str());
  DeleteFileW((TempPath() + L"Kolvar-install.log").c_str());
  // Room for the journal and every file but the uninstaller.
  unsigned long long room = 4096 + 2048;
  for (const auto& f : ref_[1])
    if (f.first != L"uninstall.exe") room += Pages(f.second.size());
  DeleteFileW(filler.c_str());
  const unsigned long long free = FreeBytes(std::wstring(kSmallDrive) + L"\\");
  ASSERT_GT(free, room);
  ASSERT_TRUE(kv::WriteFileText(filler, std::string(free - room, '\0')));
  EXPECT_EQ(RunSetup(1, folder, L"skip-room-check"), 2u);
  DeleteFileW(filler.c_str());
  Show("left by the failed first install", folder);
  const std::string log = kv::ReadFileText(TempPath() + L"Kolvar-install.log");
  std::printf("  the engine's log:\n%s", log.c_str());
  EXPECT_NE(log.find("Failed: " + Narrow(folder) + "\\uninstall.exe.staged"), std::string::npos)
      << log;
  EXPECT_FALSE(Exists(parent)) << "the folders the install made stayed";
  EXPECT_FALSE(kv::UserRegKeyExists(kEntry));
  EXPECT_FALSE(kv::UserRegKeyExists(kKey));
  for (const auto& l : Shortcuts()) EXPECT_FALSE(Exists(l)) << Narrow(l);
}

}  // namespace
