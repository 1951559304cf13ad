// The installer end to end: setup files started as a user starts them, with a
// stand-in engine that records how it was started, and the real calculator
// setup with the reference engine.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "../../../calculator/ControlIds.h"
#include "Driver.h"

#include <objbase.h>
#include <shlobj.h>

namespace {

std::wstring TempPath() {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  return tmp;
}

std::wstring RecorderLog() { return TempPath() + L"kv-recorder.txt"; }

// "target|arguments" of a shortcut, "" when it is not one.
std::wstring ShortcutOf(const std::wstring& link) {
  static const HRESULT com = CoInitialize(nullptr);
  (void)com;
  IShellLinkW* shell = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              (void**)&shell)))
    return L"";
  std::wstring out;
  IPersistFile* file = nullptr;
  wchar_t target[MAX_PATH * 2] = L"", args[MAX_PATH] = L"";
  if (SUCCEEDED(shell->QueryInterface(IID_IPersistFile, (void**)&file)) &&
      SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
      SUCCEEDED(shell->GetPath(target, MAX_PATH * 2, nullptr, SLGP_RAWPATH)) &&
      SUCCEEDED(shell->GetArguments(args, MAX_PATH)))
    out = std::wstring(target) + L"|" + args;
  if (file) file->Release();
  shell->Release();
  return out;
}

std::wstring IniText(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  wchar_t buf[1024] = L"";
  GetPrivateProfileStringW(section, key, L"<none>", buf, 1024, file.c_str());
  return buf;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The recorder's lines as key -> value ("file" lines joined).
struct Record {
  bool present = false;
  std::string cmd, atom, dir, files;
};

// The recorder writes into its own temporary folder: the test's, unless the
// setup was started with another.
Record ReadRecord(const std::wstring& log = RecorderLog()) {
  Record r;
  std::ifstream f(log.c_str(), std::ios::binary);
  if (!f) return r;
  r.present = true;
  std::string line;
  while (std::getline(f, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("cmd=", 0) == 0) r.cmd = line.substr(4);
    if (line.rfind("atom=", 0) == 0) r.atom = line.substr(5);
    if (line.rfind("dir=", 0) == 0) r.dir = line.substr(4);
    if (line.rfind("file=", 0) == 0) r.files += line.substr(5) + ";";
  }
  return r;
}

using kv::Narrow;

// A copy of a setup file from the build tree in a scratch folder of its own.
std::wstring Stage(const std::wstring& setup, const std::wstring& scratch) {
  std::wstring dir = kv::ScratchDir(scratch);
  EXPECT_TRUE(kv::CopyInto(kv::BinPath(setup), dir));
  return dir + L"\\" + setup;
}

// Runs a setup to its end; fails the test if it shows a visible window when
// `hidden` is expected.
DWORD RunToEnd(const std::wstring& exe, const std::wstring& args, bool expectHidden = false) {
  kv::Process p;
  EXPECT_TRUE(p.Start(exe, args));
  bool shown = false;
  DWORD code = 999;
  DWORD start = GetTickCount();
  while (!p.WaitExit(100, &code)) {
    if (!kv::TopWindows(p.Id()).empty()) shown = true;
    if (GetTickCount() - start > 120000) {
      ADD_FAILURE() << "setup did not end";
      return 999;
    }
  }
  if (expectHidden) {
    EXPECT_FALSE(shown) << "a window was shown";
  }
  return code;
}

// Copies a set's first part and its numbered parts; returns how many.
int CopyParts(const std::wstring& first, const std::wstring& dir) {
  int n = kv::CopyInto(kv::BinPath(first), dir) ? 1 : 0;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(kv::BinPath(first + L".0*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return n;
  do {
    n += kv::CopyInto(kv::BinPath(fd.cFileName), dir) ? 1 : 0;
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return n;
}

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override { DeleteFileW(RecorderLog().c_str()); }
};

TEST_F(SetupTest, ExtractsStartsTheEngineAndReturnsItsExitCode) {
  std::wstring setup = Stage(L"setup-recorder.exe", L"setup-plain");
  EXPECT_EQ(RunToEnd(setup, L""), 7u);
  Record r = ReadRecord();
  ASSERT_TRUE(r.present) << "the engine did not run";
  std::string temp = Narrow(TempPath());
  ASSERT_EQ(r.dir.rfind(temp + "SETUP_", 0), 0u) << r.dir;
  std::string prefix = "\"" + r.dir + "\\Recorder.exe\" /exit=7 /complete /TH_ID=_";
  ASSERT_EQ(r.cmd.rfind(prefix, 0), 0u) << r.cmd;
  std::string rest = r.cmd.substr(prefix.size());
  size_t digits = rest.find_first_not_of("0123456789");
  ASSERT_GT(digits, 0u);
  EXPECT_EQ(rest.substr(digits), " /OriginExe=\"" + Narrow(setup) + "\"");
  EXPECT_EQ(r.atom, "1") << "the completion atom was not there for the engine";
  EXPECT_NE(r.files.find("big.txt 10000;"), std::string::npos) << r.files;
  EXPECT_NE(r.files.find("Recorder.exe"), std::string::npos) << r.files;
  std::wstring dir(r.dir.begin(), r.dir.end());
  EXPECT_FALSE(Exists(dir)) << "the temporary folder was left behind";
}

TEST_F(SetupTest, HideRunsSilentlyAndPassesTheSwitchOn) {
  std::wstring setup = Stage(L"setup-recorder.exe", L"setup-hide");
  EXPECT_EQ(RunToEnd(setup, L"/hide", true), 7u);
  Record r = ReadRecord();
  ASSERT_TRUE(r.present);
  EXPECT_NE(r.cmd.find("\\Recorder.exe\" /hide /exit=7 /complete /TH_ID=_"), std::string::npos)
      << r.cmd;
}

TEST_F(SetupTest, DamagedPackageIsReportedAndNothingStarts) {
  std::wstring setup = Stage(L"setup-recorder.exe", L"setup-damaged");
  {
    std::fstream f(setup.c_str(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(0, std::ios::end);
    std::streamoff size = f.tellg();
    f.seekg(size - 3000);
    char c = 0;
    f.read(&c, 1);
    c ^= 0x5A;
    f.seekp(size - 3000);
    f.write(&c, 1);
  }
  kv::Process p;
  ASSERT_TRUE(p.Start(setup, L""));
  HWND box = kv::WaitWindow(L"ZMsgBox", nullptr, p.Id(), 60000);
  ASSERT_NE(box, nullptr) << "no error box";
  HWND text = FindWindowExW(box, nullptr, L"RichEdit20W", nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(kv::Text(text).find(L"Bad CRC!"), std::wstring::npos) << kv::Text(text).size();
  kv::Screenshot("setup-damaged");
  ASSERT_TRUE(kv::PressButton(box, L"OK"));
  DWORD code = 999;
  ASSERT_TRUE(p.WaitExit(60000, &code));
  EXPECT_EQ(code, 2001u) << "a damaged package ended as a success";
  EXPECT_FALSE(ReadRecord().present) << "the engine ran from a damaged package";
}

// A set for several disks: the stub on the first disk hands over to a copy of
// itself in the temporary folder and ends; the copy reads the parts, runs the
// engine with the first stub as origin, and deletes itself and its folder.
TEST_F(SetupTest, DiskSpanningRunsFromATemporaryCopy) {
  std::wstring dir = kv::ScratchDir(L"setup-span");
  ASSERT_GE(CopyParts(L"setup-span.exe", dir), 2);  // the parts .001, .002
  std::wstring starter = dir + L"\\setup-span.exe";
  ASSERT_TRUE(CopyFileW((dir + L"\\setup-span.exe.001").c_str(), starter.c_str(), FALSE));
  EXPECT_EQ(RunToEnd(starter, L""), 0u);  // level 1 ends at once
  Record r;
  for (int i = 0; i < 300 && !(r = ReadRecord()).present; ++i) Sleep(200);
  ASSERT_TRUE(r.present) << "the engine did not run";
  EXPECT_NE(r.cmd.find(" /exit=3 /complete /TH_ID=_"), std::string::npos) << r.cmd;
  EXPECT_NE(r.cmd.find("/OriginExe=\"" + Narrow(starter) + "\""), std::string::npos) << r.cmd;
  EXPECT_EQ(r.cmd.find("/SpanCdLvl="), std::string::npos) << r.cmd;
  EXPECT_EQ(r.cmd.find("/SpanDiskFName1="), std::string::npos) << r.cmd;
  EXPECT_NE(r.files.find("big.txt 10000;"), std::string::npos) << r.files;
  // Both levels use the one SETUP_ folder: the level-2 copy ran from the
  // folder it extracted into.
  EXPECT_NE(r.files.find("Y_setup-span.exe "), std::string::npos) << r.files;
  // The level-2 copy lived in the SETUP_ folder, which goes with it.
  std::wstring setupDir(r.dir.begin(), r.dir.end());
  bool gone = false;
  for (int i = 0; i < 300 && !(gone = !Exists(setupDir)); ++i) Sleep(200);
  EXPECT_TRUE(gone) << "the temporary copy and its folder were left behind";
}

// A package that asks for the temporary-drive note: the question comes before
// anything is extracted; No ends the run without starting the engine.
TEST_F(SetupTest, TemporaryDriveQuestionAnsweredNoAndYes) {
  std::wstring setup = Stage(L"setup-note.exe", L"setup-note");
  for (bool yes : {false, true}) {
    DeleteFileW(RecorderLog().c_str());
    kv::Process p;
    ASSERT_TRUE(p.Start(setup, L""));
    HWND box = kv::WaitWindow(L"ZMsgBox", nullptr, p.Id(), 60000);
    ASSERT_NE(box, nullptr) << "no question";
    std::wstring text = kv::Text(FindWindowExW(box, nullptr, L"RichEdit20W", nullptr));
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring drive = std::wstring(1, (wchar_t)towupper(temp[0])) + L":";
    EXPECT_NE(text.find(L"Zorvan will extract files to your Temp Drive (" + drive + L")"),
              std::wstring::npos) << text.size();
    EXPECT_NE(text.find(L"Continue with Setup?"), std::wstring::npos);
    ASSERT_TRUE(kv::PressButton(box, yes ? L"Yes" : L"No"));
    DWORD code = 999;
    ASSERT_TRUE(p.WaitExit(60000, &code));
    EXPECT_EQ(code, yes ? 5u : 0u);
    EXPECT_EQ(ReadRecord().present, yes);
  }
}

TEST_F(SetupTest, MultiPartSetWithItsPartsBeside) {
  std::wstring dir = kv::ScratchDir(L"setup-multi");
  ASSERT_GE(CopyParts(L"setup-multi.exe", dir), 2);
  EXPECT_EQ(RunToEnd(dir + L"\\setup-multi.exe", L""), 0u);
  Record r = ReadRecord();
  ASSERT_TRUE(r.present);
  EXPECT_NE(r.files.find("big.txt 10000;"), std::string::npos) << r.files;
}

TEST_F(SetupTest, ForcedDiskPromptCancelledStartsNothing) {
  std::wstring dir = kv::ScratchDir(L"setup-multi-force");
  ASSERT_GE(CopyParts(L"setup-multi.exe", dir), 2);
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Morvath\\Zorvan\\SpanDisk", 0, nullptr,
                            0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, L"ForcePrompt", 0, REG_SZ, (const BYTE*)L"1", 4);
  kv::Process p;
  ASSERT_TRUE(p.Start(dir + L"\\setup-multi.exe", L""));
  HWND box = kv::WaitWindow(L"ZMsgBox", nullptr, p.Id(), 60000);
  EXPECT_NE(box, nullptr) << "no disk prompt";
  if (box) {
    HWND text = FindWindowExW(box, nullptr, L"RichEdit20W", nullptr);
    EXPECT_NE(kv::Text(text).find(L"DISK #2"), std::wstring::npos);
    EXPECT_TRUE(kv::PressButton(box, L"Cancel"));
  }
  DWORD code = 999;
  EXPECT_TRUE(p.WaitExit(60000, &code));
  RegDeleteValueW(key, L"ForcePrompt");
  RegCloseKey(key);
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(ReadRecord().present) << "the engine ran after a cancelled prompt";
}

// With the temporary folder on a drive too small for the package, the setup
// moves to the roomiest fixed drive and removes that folder afterwards.
TEST_F(SetupTest, TemporaryDriveWithoutRoomMovesToARoomierDrive) {
  if (GetFileAttributesW(L"T:\\") == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "no small T: drive (scripts/small-drive needs root)";
  std::wstring setup = Stage(L"setup-recorder.exe", L"setup-smalltemp");
  DeleteFileW(L"T:\\kv-recorder.txt");
  wchar_t oldTemp[MAX_PATH] = L"", oldTmp[MAX_PATH] = L"";
  GetEnvironmentVariableW(L"TEMP", oldTemp, MAX_PATH);
  GetEnvironmentVariableW(L"TMP", oldTmp, MAX_PATH);
  SetEnvironmentVariableW(L"TEMP", L"T:\\");
  SetEnvironmentVariableW(L"TMP", L"T:\\");
  DWORD code = RunToEnd(setup, L"");
  SetEnvironmentVariableW(L"TEMP", oldTemp);
  SetEnvironmentVariableW(L"TMP", oldTmp);
  EXPECT_EQ(code, 7u);
  Record r = ReadRecord(L"T:\\kv-recorder.txt");
  ASSERT_TRUE(r.present);
  EXPECT_EQ(r.dir.rfind("C:\\TEMP", 0), 0u) << r.dir;
  EXPECT_NE(r.dir.find("_"), std::string::npos) << r.dir;
  EXPECT_NE(r.files.find("big.txt 10000;"), std::string::npos) << r.files;
  std::wstring dir(r.dir.begin(), r.dir.end());
  EXPECT_FALSE(Exists(dir)) << "the alternative temporary folder was left behind";
}

// ---------------------------------------------------------------- faults

// A setup made with pack.exe from `manifest` into `dir`\`name`; empty when
// the build failed.
std::wstring BuildSetup(const std::wstring& dir, const std::wstring& name,
                        const std::string& manifest) {
  kv::WriteFileText(dir + L"\\setup.manifest", manifest);
  std::wstring out = dir + L"\\" + name;
  kv::Process pack;
  std::wstring args = L"--stub \"" + kv::BinPath(L"stub.exe") + L"\" -o \"" + out + L"\" \"" + dir +
                      L"\\setup.manifest\"";
  DWORD code = 99;
  if (!pack.Start(kv::BinPath(L"pack.exe"), args, dir)) {
    ADD_FAILURE() << "pack did not start: error " << GetLastError();
    return L"";
  }
  if (!pack.WaitExit(60000, &code) || code) {
    ADD_FAILURE() << "pack ended with " << code;
    return L"";
  }
  return out;
}

// A recorder setup whose records are `files` (manifest [file] sections).
std::string RecorderManifest(const std::string& files, const std::string& extra = "") {
  return "[package]\nfile-date = 2026-12-16 10:00:00\n" + extra +
         "[settings]\nupdate-url = http://\ninfo-file = kv-links.ini\nagent-file = .exe\n"
         "package-token = faults\nhidden-setup = 0\n" + files;
}

std::string RecorderFile(const std::string& args) {
  return "[file]\nsource = " + Narrow(kv::BinPath(L"setup_recorder.exe")) +
         "\nname = Recorder.exe\nstart = 1\nargs = " + args + "\n";
}

std::string SmallFile(const std::string& name, bool start = false) {
  return "[file]\nsource = " + Narrow(kv::SourcePath(L"tests/e2e/setup/fixtures/small.txt")) +
         "\nname = " + name + (start ? "\nstart = 1" : "") + "\n";
}

// The SETUP_ folders in the temporary folder.
std::vector<std::wstring> SetupFolders() {
  std::vector<std::wstring> found;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((TempPath() + L"SETUP_*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return found;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) found.push_back(fd.cFileName);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return found;
}

struct FaultRun {
  DWORD code = 999;
  std::vector<std::wstring> boxes;  // the texts of the message boxes, in order
};

// Runs a setup to its end, answering every message box with its first
// button; with `closeTwice`, closes the main window twice once it shows.
FaultRun RunAnswering(const std::wstring& exe, const std::wstring& args, bool closeTwice) {
  FaultRun run;
  kv::Process p;
  EXPECT_TRUE(p.Start(exe, args));
  bool closed = false;
  const DWORD start = GetTickCount();
  while (!p.WaitExit(50, &run.code)) {
    if (GetTickCount() - start > 120000) {
      ADD_FAILURE() << "setup did not end";
      return run;
    }
    if (HWND box = FindWindowW(L"ZMsgBox", nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(box, &pid);
      if (pid == p.Id() && IsWindowVisible(box)) {
        kv::Settle(100);
        run.boxes.push_back(kv::Text(FindWindowExW(box, nullptr, L"RichEdit20W", nullptr)));
        PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
        kv::WaitGone(box, 5000);
      }
    }
    if (closeTwice && !closed) {
      for (HWND w : kv::TopWindows(p.Id())) {
        if (!IsWindowVisible(w) || kv::ClassOf(w) == L"ZMsgBox") continue;
        PostMessageW(w, WM_CLOSE, 0, 0);
        PostMessageW(w, WM_CLOSE, 0, 0);
        closed = true;
        break;
      }
    }
  }
  EXPECT_TRUE(!closeTwice || closed) << "the main window never showed";
  return run;
}

// Every way a setup run can fail ends with its own exit code, starts no
// engine, and leaves no SETUP_ folder behind; an engine that ends with 259
// (the value that also means "still running") is seen ending.
TEST_F(SetupTest, FaultsEndWithTheirExitCodeAndLeaveNothingBehind) {
  enum Prep { kStaged, kBuilt, kEndBeyondTheFile };
  const struct {
    const char* name;
    Prep prep;
    std::string files;  // for built setups
    const wchar_t* args;
    bool closeTwice;
    DWORD code;
    bool engineRan;
    const wchar_t* box;  // a text the one message box shows, or none
  } cases[] = {
      {"engine ends with 259", kStaged, "", L"/hide /exit=259", false, 259, true, nullptr},
      {"engine cannot be started", kBuilt, SmallFile("Engine.exe", true), L"/hide", false, 2003,
       false, nullptr},
      {"a file cannot be written", kBuilt,
       SmallFile("a") + SmallFile("a\\b.txt") + RecorderFile("/exit=0"), L"", false, 2002, false,
       L"Unable to save Extracted File!"},
      {"window closed twice", kStaged, "", L"", true, 2004, false, nullptr},
      // The end field lies inside the checked bytes: the package is damaged,
      // and no reader makes room for 2 GiB that are not there.
      {"package end beyond the file", kEndBeyondTheFile, "", L"/hide", false, 2001, false,
       L"Bad CRC!"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileW(RecorderLog().c_str());
    // A folder of its own for each case: the setup that just ended may still
    // hold its file and folder for a moment.
    const std::wstring scratch = L"setup-fault-" + std::to_wstring(++n);
    std::wstring setup;
    if (c.prep == kStaged || c.prep == kEndBeyondTheFile) {
      setup = Stage(L"setup-recorder.exe", scratch);
    } else {
      setup = BuildSetup(kv::ScratchDir(scratch), L"setup-fault.exe",
                         RecorderManifest(c.files, "compression = 0\n"));
    }
    ASSERT_FALSE(setup.empty());
    if (c.prep == kEndBeyondTheFile) {
      // The package end field (DOS header, offset 252) claims about 2 GiB.
      std::string bytes = kv::ReadFileText(setup);
      ASSERT_GT(bytes.size(), 256u);
      const uint32_t end = 0x7FFFFFF0;
      std::memcpy(&bytes[252], &end, 4);
      ASSERT_TRUE(kv::WriteFileText(setup, bytes));
    }
    const std::vector<std::wstring> before = SetupFolders();
    const FaultRun run = RunAnswering(setup, c.args, c.closeTwice);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(ReadRecord().present, c.engineRan);
    if (c.box) {
      ASSERT_EQ(run.boxes.size(), 1u);
      EXPECT_NE(run.boxes[0].find(c.box), std::wstring::npos) << Narrow(run.boxes[0]);
    } else {
      EXPECT_EQ(run.boxes.size(), 0u) << Narrow(run.boxes.empty() ? L"" : run.boxes[0]);
    }
    EXPECT_EQ(SetupFolders(), before) << "a SETUP_ folder was left behind";
  }
}

// Two setups with the same date (one file copied to two folders) at the
// same time: the second gets a folder of its own and leaves the first one's
// files alone; both folders go at their ends.
TEST_F(SetupTest, TwoSetupsWithTheSameDateKeepApart) {
  const std::wstring first = Stage(L"setup-recorder.exe", L"setup-same-1");
  const std::wstring second = Stage(L"setup-recorder.exe", L"setup-same-2");
  const std::wstring logA = TempPath() + L"kv-rec-a.txt", logB = TempPath() + L"kv-rec-b.txt";
  DeleteFileW(logA.c_str());
  DeleteFileW(logB.c_str());
  const std::vector<std::wstring> before = SetupFolders();
  kv::Process a;
  ASSERT_TRUE(a.Start(first, L"/hide /linger=4000 /log=kv-rec-a.txt"));
  Record ra;
  for (int i = 0; i < 300 && !(ra = ReadRecord(logA)).present; ++i) Sleep(100);
  ASSERT_TRUE(ra.present) << "the first engine did not run";
  EXPECT_EQ(RunToEnd(second, L"/hide /log=kv-rec-b.txt", true), 7u);
  const Record rb = ReadRecord(logB);
  ASSERT_TRUE(rb.present) << "the second engine did not run";
  EXPECT_NE(ra.dir, rb.dir);
  EXPECT_EQ(rb.dir.rfind(ra.dir + "_", 0), 0u) << rb.dir << " beside " << ra.dir;
  const std::wstring dirA(ra.dir.begin(), ra.dir.end());
  EXPECT_TRUE(Exists(dirA + L"\\big.txt")) << "the second setup removed the first one's files";
  DWORD code = 999;
  ASSERT_TRUE(a.WaitExit(60000, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(SetupFolders(), before) << "a SETUP_ folder was left behind";
}

// After a completed setup the shortcuts the information file names go, and
// only those; an engine that did not complete (the atom remains) leaves them.
// The engine's dialog outlives its process: the setup waits for it to go
// before it looks at the atom.
TEST_F(SetupTest, CompletedSetupRemovesTheNamedShortcuts) {
  for (bool complete : {true, false}) {
    SCOPED_TRACE(complete ? "completed" : "not completed");
    DeleteFileW(RecorderLog().c_str());
    const std::wstring dir = kv::ScratchDir(L"setup-links");
    const std::wstring setup =
        BuildSetup(dir, L"setup-links.exe", RecorderManifest(RecorderFile("/exit=0")));
    ASSERT_FALSE(setup.empty());
    const std::wstring startUp = dir + L"\\start.lnk", update = dir + L"\\update.lnk";
    // Shortcuts to the agent in the folder the settings files lie in.
    ASSERT_TRUE(kv::MakeShortcut(startUp, dir + L"\\agent.exe"));
    ASSERT_TRUE(kv::MakeShortcut(update, dir + L"\\agent.exe"));
    kv::WriteFileText(dir + L"\\kv-links.ini",
                      "[NewSetup]\r\nRemoveStartUpShortcut=1\r\n"
                      "RemoveCheckForNewUpdateShortcut=0\r\n");
    kv::WriteFileText(dir + L"\\kv-links.original",
                      "[UnInstall]\r\nStartUpLink=" + Narrow(startUp) +
                          "\r\nCheckforNewUpdateLink=" + Narrow(update) + "\r\n");
    EXPECT_EQ(RunToEnd(setup, complete ? L"/hide /dialog=1500 /complete" : L"/hide /dialog=1500",
                       true),
              0u);
    EXPECT_TRUE(ReadRecord().present);
    EXPECT_EQ(Exists(startUp), !complete);
    EXPECT_TRUE(Exists(update)) << "a shortcut not named for removal went";
  }
}

// ---------------------------------------------------------------- web install

std::string ReadText(const std::wstring& path) { return kv::ReadFileText(path); }

std::wstring HttpRoot() {
  const char* dir = getenv("KV_HTTP_DIR");
  return kv::WinePath(dir ? dir : "") + L"\\root";
}

std::string HttpBase() {
  const char* dir = getenv("KV_HTTP_DIR");
  std::string ports = ReadText(kv::WinePath(dir ? dir : "") + L"\\ports");
  return "http://127.0.0.1:" + ports.substr(0, ports.find(' '));
}

// A web-install stub made with pack.exe: it fetches `fileName` from `url`
// and expects the web token "webtok".
std::wstring BuildWebStub(const std::wstring& dir, const std::string& url,
                          const std::string& fileName, bool alwaysDownload, bool confirm) {
  return BuildSetup(
      dir, L"webstub.exe",
      "[package]\nweb-install = 1\nconfirm-download = " + std::string(confirm ? "1" : "0") +
          "\n[settings]\nupdate-url = http://\ninfo-file = .ini\nagent-file = .exe\n"
          "package-token = web\n[web]\nurl = " + url + "\nfile-name = " + fileName +
          "\nalways-download = " + (alwaysDownload ? "1" : "0") +
          "\ntoken = webtok\nfile-size = 3145728\n");
}

TEST_F(SetupTest, WebInstallUsesTheSetupBesideIt) {
  std::wstring dir = kv::ScratchDir(L"web-local");
  ASSERT_TRUE(kv::CopyInto(kv::BinPath(L"setup-webtarget.exe"), dir));
  // Nothing listens on port 9: a download would fail.
  std::wstring stub = BuildWebStub(dir, "http://127.0.0.1:9", "setup-webtarget.exe", false, true);
  ASSERT_FALSE(stub.empty());
  EXPECT_EQ(RunToEnd(stub, L""), 4u);
  EXPECT_TRUE(ReadRecord().present);
  EXPECT_TRUE(Exists(dir + L"\\setup-webtarget.exe")) << "the local setup was deleted";
}

TEST_F(SetupTest, WebInstallDownloadsChecksTheTokenAndCleansUp) {
  ASSERT_TRUE(kv::CopyInto(kv::BinPath(L"setup-webtarget.exe"), HttpRoot()));
  std::wstring dir = kv::ScratchDir(L"web-download");
  ASSERT_TRUE(kv::CopyInto(kv::BinPath(L"setup-webother.exe"), dir));  // ignored: always download
  std::wstring stub = BuildWebStub(dir, HttpBase(), "setup-webtarget.exe", true, true);
  ASSERT_FALSE(stub.empty());
  // "/hide": no download question, no window.
  EXPECT_EQ(RunToEnd(stub, L"/hide", true), 4u);
  Record r = ReadRecord();
  ASSERT_TRUE(r.present);
  EXPECT_NE(r.cmd.find("/hide"), std::string::npos) << r.cmd;
  EXPECT_FALSE(Exists(TempPath() + L"setup-webtarget.exe")) << "the download was left behind";
}

TEST_F(SetupTest, WebInstallRefusesAForeignSetupAndAnErrorPage) {
  ASSERT_TRUE(kv::CopyInto(kv::BinPath(L"setup-webother.exe"), HttpRoot()));
  const struct {
    const char* file;
    const wchar_t* message;
  } cases[] = {
      {"setup-webother.exe", L"Bad Secret Token!"},
      {"missing.exe", L"404 File Not Found..."},
  };
  for (const auto& c : cases) {
    DeleteFileW(RecorderLog().c_str());
    std::wstring dir = kv::ScratchDir(L"web-refused");
    std::wstring stub = BuildWebStub(dir, HttpBase(), c.file, true, false);
    ASSERT_FALSE(stub.empty());
    kv::Process p;
    ASSERT_TRUE(p.Start(stub, L""));
    HWND box = kv::WaitWindow(L"ZMsgBox", nullptr, p.Id(), 60000);
    ASSERT_NE(box, nullptr) << c.file;
    EXPECT_NE(kv::Text(FindWindowExW(box, nullptr, L"RichEdit20W", nullptr)).find(c.message),
              std::wstring::npos)
        << c.file;
    ASSERT_TRUE(kv::PressButton(box, L"OK"));
    DWORD code = 999;
    ASSERT_TRUE(p.WaitExit(60000, &code));
    EXPECT_EQ(code, 2006u) << "a refused download ended as a success";
    EXPECT_FALSE(ReadRecord().present) << "the engine ran for " << c.file;
    std::wstring temp = TempPath();
    EXPECT_FALSE(Exists(temp + std::wstring(c.file, c.file + strlen(c.file))));
  }
}

// Without "/hide" a confirm-download stub asks before it downloads, with the
// size in megabytes; No ends the run quietly: no download, no engine.
TEST_F(SetupTest, WebInstallAsksBeforeTheDownload) {
  ASSERT_TRUE(kv::CopyInto(kv::BinPath(L"setup-webtarget.exe"), HttpRoot()));
  std::wstring dir = kv::ScratchDir(L"web-question");
  std::wstring stub = BuildWebStub(dir, HttpBase(), "setup-webtarget.exe", true, true);
  ASSERT_FALSE(stub.empty());
  kv::Process p;
  ASSERT_TRUE(p.Start(stub, L""));
  HWND box = kv::WaitWindow(L"ZMsgBox", nullptr, p.Id(), 60000);
  ASSERT_NE(box, nullptr);
  const std::wstring text = kv::Text(FindWindowExW(box, nullptr, L"RichEdit20W", nullptr));
  EXPECT_NE(text.find(L"INTERNET DOWNLOAD"), std::wstring::npos) << Narrow(text);
  EXPECT_NE(text.find(L"Size: 3.00 MB"), std::wstring::npos) << Narrow(text);  // 3,145,728 bytes
  ASSERT_TRUE(kv::PressButton(box, L"No"));
  DWORD code = 999;
  ASSERT_TRUE(p.WaitExit(60000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(ReadRecord().present) << "the engine ran";
  EXPECT_FALSE(Exists(TempPath() + L"setup-webtarget.exe")) << "it downloaded after No";
}

// Yes to the download question, and no connection: the "no connection" box,
// then nothing downloaded, no engine and the web install's failure code.
// Wine reports a connection whenever the machine has a network, so this
// stub runs with WinINet disabled for its program name (Wine's per-program
// DLL settings): the connection check fails as on a machine that has none,
// and the box must say so.
class WineDllDisabled {
 public:
  WineDllDisabled(const std::wstring& program, const wchar_t* dll)
      : key_(L"Software\\Wine\\AppDefaults\\" + program) {
    HKEY k = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, (key_ + L"\\DllOverrides").c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &k, nullptr) != ERROR_SUCCESS)
      return;
    const wchar_t empty[] = L"";
    ok_ = RegSetValueExW(k, dll, 0, REG_SZ, reinterpret_cast<const BYTE*>(empty),
                         sizeof empty) == ERROR_SUCCESS;
    RegCloseKey(k);
  }
  ~WineDllDisabled() { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }
  bool Ok() const { return ok_; }

 private:
  std::wstring key_;
  bool ok_ = false;
};

TEST_F(SetupTest, WebInstallWithoutAConnectionSaysSo) {
  ASSERT_TRUE(kv::CopyInto(kv::BinPath(L"setup-webtarget.exe"), HttpRoot()));
  std::wstring dir = kv::ScratchDir(L"web-noconnection");
  std::wstring built = BuildWebStub(dir, HttpBase(), "setup-webtarget.exe", true, true);
  ASSERT_FALSE(built.empty());
  const std::wstring stub = dir + L"\\offline-webstub.exe";
  ASSERT_TRUE(MoveFileW(built.c_str(), stub.c_str()));
  WineDllDisabled noInternet(L"offline-webstub.exe", L"wininet");
  ASSERT_TRUE(noInternet.Ok());
  kv::Process p;
  const bool started = p.Start(stub, L"");
  ASSERT_TRUE(started);
  HWND question = kv::WaitWindow(L"ZMsgBox", nullptr, p.Id(), 60000);
  ASSERT_NE(question, nullptr);
  EXPECT_NE(kv::Text(FindWindowExW(question, nullptr, L"RichEdit20W", nullptr))
                .find(L"INTERNET DOWNLOAD"),
            std::wstring::npos);
  ASSERT_TRUE(kv::PressButton(question, L"Yes"));
  for (int i = 0; i < 600 && IsWindow(question); ++i) Sleep(100);
  HWND box = kv::WaitWindow(L"ZMsgBox", nullptr, p.Id(), 60000);
  ASSERT_NE(box, nullptr);
  const std::wstring text = kv::Text(FindWindowExW(box, nullptr, L"RichEdit20W", nullptr));
  EXPECT_NE(text.find(L"No valid Internet Connection."), std::wstring::npos) << Narrow(text);
  EXPECT_NE(text.find(L"Can not Download File!"), std::wstring::npos) << Narrow(text);
  ASSERT_TRUE(kv::PressButton(box, L"OK"));
  DWORD code = 999;
  ASSERT_TRUE(p.WaitExit(60000, &code));
  EXPECT_EQ(code, 2006u);
  EXPECT_FALSE(ReadRecord().present) << "the engine ran";
  EXPECT_FALSE(Exists(TempPath() + L"setup-webtarget.exe")) << "something was downloaded";
}

// Install with /DIR=, run the calculator, and remove it again with the
// quiet command of its uninstall entry while it runs, as a user's tool for
// installed programs would.
TEST(SetupKolvar, HiddenInstallRunAndQuietUninstall) {
  const std::wstring entry = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kolvar";
  std::wstring setup = Stage(L"setup-kolvar.exe", L"setup-kolvar");
  std::wstring target = kv::ScratchDir(L"kolvar-installed") + L"\\Kolvar";
  EXPECT_EQ(RunToEnd(setup, L"/hide /DIR=" + target, true), 0u);
  for (const wchar_t* f : {L"kolvar.exe", L"example.ini", L"help.chm", L"uninstall.exe"})
    EXPECT_TRUE(Exists(target + L"\\" + f)) << Narrow(f);
  EXPECT_FALSE(Exists(target + L"\\Engine.exe"));
  EXPECT_FALSE(Exists(target + L"\\install.script"));
  wchar_t programs[MAX_PATH] = L"", startup[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, 0, programs);
  SHGetFolderPathW(nullptr, CSIDL_STARTUP, nullptr, 0, startup);
  const std::wstring link = std::wstring(programs) + L"\\Кольвар.lnk";
  EXPECT_TRUE(Exists(link)) << "no Start-menu shortcut";

  // The update agent beside the calculator, started at logon and from the
  // Start menu, with its settings filled in for this folder.
  const std::wstring agent = target + L"\\kolvar-update.exe";
  const std::wstring startupLink = std::wstring(startup) + L"\\Обновление Кольвар.lnk";
  const std::wstring checkLink = std::wstring(programs) + L"\\Проверить обновления Кольвар.lnk";
  EXPECT_TRUE(Exists(agent)) << "no update agent";
  EXPECT_EQ(ShortcutOf(startupLink), agent + L"|");
  EXPECT_EQ(ShortcutOf(checkLink), agent + L"|/TEST=2");
  const std::wstring original = target + L"\\kolvar.original";
  EXPECT_EQ(IniText(original, L"Directories", L"TargetDir"), target);
  // The agent reads the file in the system's code page: the Russian names
  // of the shortcuts are there only where that code page has them, and
  // left empty (not question marks) elsewhere.
  const bool cyrillic = GetACP() == 1251;
  EXPECT_EQ(IniText(original, L"UnInstall", L"StartUpLink"), cyrillic ? startupLink : L"");
  EXPECT_EQ(IniText(original, L"UnInstall", L"CheckforNewUpdateLink"), cyrillic ? checkLink : L"");
  EXPECT_EQ(IniText(original, L"OriginalSetup", L"VersionOriginal"), L"1");
  EXPECT_EQ(IniText(original, L"MsgBox", L"CharSet"), L"204");
  EXPECT_EQ(kv::UserRegText(entry, L"InstallLocation"), target);
  kv::Process calc;
  ASSERT_TRUE(calc.Start(target + L"\\kolvar.exe"));
  HWND main = kv::WaitWindow(L"TForm1", nullptr, calc.Id(), 60000);
  ASSERT_NE(main, nullptr) << "the installed calculator did not open";

  std::wstring quiet = kv::UserRegText(entry, L"QuietUninstallString");
  ASSERT_EQ(quiet, L"\"" + target + L"\\uninstall.exe\" /uninstall /quiet");
  kv::Process uninstall;
  ASSERT_TRUE(uninstall.Start(target + L"\\uninstall.exe", L"/uninstall /quiet", TempPath()));
  DWORD code = 999;
  ASSERT_TRUE(uninstall.WaitExit(120000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(calc.WaitExit(1000)) << "the calculator still runs";
  EXPECT_TRUE(kv::WaitPathGone(target + L"\\uninstall.exe", 60000));
  for (const wchar_t* f : {L"kolvar.exe", L"help.chm", L"uninstall.dat", L"kolvar-update.exe",
                           L"kolvar.original"})
    EXPECT_FALSE(Exists(target + L"\\" + f)) << Narrow(f);
  EXPECT_TRUE(Exists(target + L"\\example.ini")) << "the user's settings went";
  EXPECT_FALSE(Exists(link));
  EXPECT_FALSE(Exists(startupLink));
  EXPECT_FALSE(Exists(checkLink));
  EXPECT_FALSE(kv::UserRegKeyExists(entry));
  EXPECT_EQ(kv::UserRegText(L"Software\\Kolvar", L"InstallDir"), L"<none>");
}

}  // namespace
