// The reference setup engine as the stub, the update agent and the user meet
// it: the stub's contract (dialog class from the token, atom removed only on
// a completed install, exit code), the per-user install with its uninstall
// entry, and the uninstaller, which removes only what its record lists and
// never anything from a folder that does not hold the product's record.
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include "Driver.h"

namespace {

const wchar_t kTestKey[] = L"Software\\KolvarEngineTest";
const wchar_t kTestEntry[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TestProduct";

// Control ids of the engine's window (engine/Dialog.h).
enum {
  kFolderEdit = 101,
  kInstallButton = 102,
  kCancelButton = 103,
  kPrompt = 106,
  kStartCheck = 107,
  kFinishButton = 108,
  kSettingsCheck = 109,
  kRemoveButton = 110,
};

const char kScript[] =
    "Product=Test Product\r\nProgram=app.exe\r\nFolder=TestProduct\r\nShortcut=Test Product\r\n"
    "RegistryKey=Software\\KolvarEngineTest\r\nPublisher=Test Publisher\r\nVersion=2.5\r\n"
    "Keep=settings.ini\r\n";

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void SetRegText(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY h;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &h, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(h, name, 0, REG_SZ, (const BYTE*)value.c_str(),
                 (DWORD)((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(h);
}

std::wstring Folder(int csidl) {
  wchar_t path[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
  return path;
}

void ForgetTestProduct() {
  RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
  RegDeleteTreeW(HKEY_CURRENT_USER, kTestEntry);
  DeleteFileW((Folder(CSIDL_PROGRAMS) + L"\\Test Product.lnk").c_str());
}

struct Staged {
  std::wstring source;
  std::wstring target;
};

// An extraction folder as the stub leaves it: the engine, its script and the
// product's files.
Staged Stage(const std::wstring& name, const char* script = kScript) {
  Staged s{kv::ScratchDir(name + L"-src"), kv::ScratchDir(name + L"-dst")};
  EXPECT_TRUE(kv::CopyInto(kv::BinPath(L"Engine.exe"), s.source));
  if (script) kv::WriteFileText(s.source + L"\\install.script", script);
  kv::WriteFileText(s.source + L"\\app.exe", "not really a program");
  kv::WriteFileText(s.source + L"\\readme.txt", "hello");
  kv::WriteFileText(s.source + L"\\settings.ini", "[Options]\r\nshipped=1\r\n");
  return s;
}

std::wstring AtomName(const std::wstring& token) { return L"AutoUpdateAtomTokenByZorvan" + token; }

DWORD RunEngine(const std::wstring& exe, const std::wstring& args) {
  kv::Process p;
  EXPECT_TRUE(p.Start(exe, args));
  DWORD code = 99;
  EXPECT_TRUE(p.WaitExit(90000, &code)) << "the engine did not end";
  return code;
}

// Installs silently into `target` (a folder below the scratch folder).
void SilentInstall(const Staged& s, const std::wstring& target) {
  ASSERT_EQ(RunEngine(s.source + L"\\Engine.exe", L"/hide /TH_ID=_7000 /DIR=\"" + target + L"\""),
            0u);
  ASSERT_TRUE(Exists(target + L"\\uninstall.exe"));
}

// Runs a command line as the list of installed programs does.
DWORD RunCommandLine(const std::wstring& commandLine) {
  std::wstring cmd = commandLine;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start " << kv::Narrow(commandLine);
    return 99;
  }
  CloseHandle(pi.hThread);
  DWORD code = 99;
  if (WaitForSingleObject(pi.hProcess, 90000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  return code;
}

TEST(Engine, SilentInstallCopiesFilesAndRemovesTheAtom) {
  ForgetTestProduct();
  Staged s = Stage(L"eng-silent");
  ATOM atom = GlobalAddAtomW(AtomName(L"_7001").c_str());
  ASSERT_NE(atom, 0);
  EXPECT_EQ(RunEngine(s.source + L"\\Engine.exe",
                      L"/hide /TH_ID=_7001 /OriginExe=\"C:\\x y\\setup.exe\" /DIR=" + s.target),
            0u);
  for (const wchar_t* f : {L"app.exe", L"readme.txt", L"settings.ini", L"uninstall.exe",
                           L"uninstall.dat"})
    EXPECT_TRUE(Exists(s.target + L"\\" + f)) << kv::Narrow(f);
  EXPECT_FALSE(Exists(s.target + L"\\Engine.exe"));
  EXPECT_FALSE(Exists(s.target + L"\\install.script"));
  EXPECT_EQ(GlobalFindAtomW(AtomName(L"_7001").c_str()), 0) << "atom left after success";
  EXPECT_TRUE(Exists(Folder(CSIDL_PROGRAMS) + L"\\Test Product.lnk"));

  // An update run goes to the folder the last install remembered, and the
  // user's settings survive it.
  kv::WriteFileText(s.target + L"\\settings.ini", "[Options]\r\nmine=1\r\n");
  Staged u = Stage(L"eng-update");
  kv::WriteFileText(u.source + L"\\readme.txt", "new release");
  EXPECT_EQ(RunEngine(u.source + L"\\Engine.exe", L"/TH_ID=_7002 /AutoUpdateProg"), 0u);
  EXPECT_EQ(kv::ReadFileText(s.target + L"\\readme.txt"), "new release");
  EXPECT_EQ(kv::ReadFileText(s.target + L"\\settings.ini"), "[Options]\r\nmine=1\r\n");
  ForgetTestProduct();
}

// The stub runs a background setup by starting the engine hidden, without
// "/hide": the engine must not wait for a click in a window nobody sees.
TEST(Engine, StartedHiddenItInstallsWithoutAsking) {
  ForgetTestProduct();
  Staged s = Stage(L"eng-hidden");
  std::wstring cmd = L"\"" + s.source + L"\\Engine.exe\" /TH_ID=_7005 /DIR=" + s.target;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr,
                             s.source.c_str(), &si, &pi));
  CloseHandle(pi.hThread);
  DWORD code = 99;
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0) << "it waits for a click";
  GetExitCodeProcess(pi.hProcess, &code);
  if (code == STILL_ACTIVE) TerminateProcess(pi.hProcess, 9);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(Exists(s.target + L"\\app.exe"));
  ForgetTestProduct();
}

TEST(Engine, DialogInstallsIntoTheChosenFolder) {
  ForgetTestProduct();
  Staged s = Stage(L"eng-dialog");
  GlobalAddAtomW(AtomName(L"_7003").c_str());
  kv::Process p;
  ASSERT_TRUE(p.Start(s.source + L"\\Engine.exe", L"/TH_ID=_7003"));
  HWND dlg = kv::WaitWindow(L".SDialog_Class_Name._7003", nullptr, p.Id(), 30000);
  ASSERT_NE(dlg, nullptr);
  // No language entry in this script: the built-in English texts.
  EXPECT_EQ(kv::Text(dlg), L"Test Product Setup");
  EXPECT_EQ(kv::Text(kv::Child(dlg, kPrompt)), L"Install Test Product into:");

  // A folder that depends on the current folder is refused with a message.
  kv::SetText(kv::Child(dlg, kFolderEdit), L"relative\\folder");
  kv::ClickId(dlg, kInstallButton);
  HWND box = kv::WaitMessageBox(p.Id(), 30000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(kv::MessageBoxText(box),
            L"Enter the full path of the folder to install Test Product into.");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(kv::WaitGone(box, 10000));

  std::wstring chosen = s.target + L"\\Chosen";
  kv::SetText(kv::Child(dlg, kFolderEdit), chosen);
  kv::ClickId(dlg, kInstallButton);
  // The finish page offers to start the program; here it is no program.
  HWND finish = kv::Child(dlg, kFinishButton);
  for (DWORD t = GetTickCount(); !IsWindowVisible(finish) && GetTickCount() - t < 30000;)
    kv::Settle(100);
  ASSERT_TRUE(IsWindowVisible(finish));
  EXPECT_EQ(kv::Text(kv::Child(dlg, kPrompt)), L"Test Product has been installed in " + chosen + L".");
  EXPECT_EQ(SendMessageW(kv::Child(dlg, kStartCheck), BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageW(kv::Child(dlg, kStartCheck), BM_SETCHECK, BST_UNCHECKED, 0);
  kv::ClickId(dlg, kFinishButton);
  DWORD code = 99;
  ASSERT_TRUE(p.WaitExit(60000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(Exists(chosen + L"\\app.exe"));
  EXPECT_EQ(GlobalFindAtomW(AtomName(L"_7003").c_str()), 0);
  ForgetTestProduct();
}

TEST(Engine, CancelAndFailureKeepTheAtom) {
  ForgetTestProduct();
  Staged s = Stage(L"eng-cancel");
  ATOM atom = GlobalAddAtomW(AtomName(L"_7004").c_str());
  kv::Process p;
  ASSERT_TRUE(p.Start(s.source + L"\\Engine.exe", L"/TH_ID=_7004 /DIR=" + s.target));
  HWND dlg = kv::WaitWindow(L".SDialog_Class_Name._7004", nullptr, p.Id(), 30000);
  ASSERT_NE(dlg, nullptr);
  kv::ClickId(dlg, kCancelButton);
  DWORD code = 99;
  ASSERT_TRUE(p.WaitExit(60000, &code));
  EXPECT_EQ(code, 1u);
  EXPECT_FALSE(Exists(s.target + L"\\app.exe"));
  EXPECT_NE(GlobalFindAtomW(AtomName(L"_7004").c_str()), 0) << "atom removed without install";

  // No script: a silent run fails without showing anything.
  Staged bad = Stage(L"eng-noscript", nullptr);
  EXPECT_EQ(RunEngine(bad.source + L"\\Engine.exe", L"/hide /TH_ID=_7004 /DIR=" + bad.target), 2u);
  EXPECT_NE(GlobalFindAtomW(AtomName(L"_7004").c_str()), 0);
  GlobalDeleteAtom(atom);
}

TEST(Engine, TheUninstallEntryHoldsEveryValueAndItsQuietCommandRemovesAll) {
  ForgetTestProduct();
  Staged s = Stage(L"eng-entry");
  std::wstring target = s.target + L"\\Test Product";
  SilentInstall(s, target);
  EXPECT_EQ(kv::UserRegText(kTestEntry, L"DisplayName"), L"Test Product");
  EXPECT_EQ(kv::UserRegText(kTestEntry, L"DisplayVersion"), L"2.5");
  EXPECT_EQ(kv::UserRegText(kTestEntry, L"Publisher"), L"Test Publisher");
  EXPECT_EQ(kv::UserRegText(kTestEntry, L"InstallLocation"), target);
  EXPECT_EQ(kv::UserRegText(kTestEntry, L"DisplayIcon"), target + L"\\app.exe");
  EXPECT_EQ(kv::UserRegText(kTestEntry, L"UninstallString"),
            L"\"" + target + L"\\uninstall.exe\" /uninstall");
  EXPECT_EQ(kv::UserRegText(kTestEntry, L"QuietUninstallString"),
            L"\"" + target + L"\\uninstall.exe\" /uninstall /quiet");
  EXPECT_EQ(kv::UserRegNumber(kTestEntry, L"NoModify"), 1u);
  EXPECT_EQ(kv::UserRegNumber(kTestEntry, L"NoRepair"), 1u);
  // Everything the install left in the folder, in KiB rounded up.
  unsigned long long bytes = 0;
  for (const wchar_t* f : {L"app.exe", L"readme.txt", L"settings.ini", L"uninstall.exe",
                           L"uninstall.dat"})
    bytes += kv::ReadFileText(target + L"\\" + f).size();
  EXPECT_EQ(kv::UserRegNumber(kTestEntry, L"EstimatedSize"), (DWORD)((bytes + 1023) / 1024));
  EXPECT_EQ(kv::UserRegText(kTestEntry, L"InstallDate").size(), 8u);
  EXPECT_EQ(kv::UserRegText(kTestKey, L"InstallDir"), target);

  // The quiet command, as the list of installed programs runs it, with the
  // user's settings asked to go too.
  EXPECT_EQ(RunCommandLine(kv::UserRegText(kTestEntry, L"QuietUninstallString") + L" /RemoveSettings"),
            0u);
  EXPECT_TRUE(kv::WaitPathGone(target, 30000)) << "the folder is left";
  EXPECT_FALSE(kv::UserRegKeyExists(kTestEntry));
  EXPECT_FALSE(kv::UserRegKeyExists(kTestKey)) << "the remembered folder's key is left";
  EXPECT_FALSE(Exists(Folder(CSIDL_PROGRAMS) + L"\\Test Product.lnk"));
  EXPECT_TRUE(Exists(s.target)) << "the parent of the folder went too";
}

TEST(Engine, TheUninstallerAsksOnceAndKeepsTheUsersSettings) {
  ForgetTestProduct();
  Staged s = Stage(L"eng-ask");
  std::wstring target = s.target + L"\\App";
  SilentInstall(s, target);
  kv::WriteFileText(target + L"\\settings.ini", "[Options]\r\nmine=1\r\n");

  // Started from its folder without switches, as a user double-clicks it.
  for (int answer : {kCancelButton, kRemoveButton}) {
    kv::Process p;
    ASSERT_TRUE(p.Start(target + L"\\uninstall.exe"));
    HWND dlg = kv::WaitWindow(L".SDialog_Class_Name.", nullptr, p.Id(), 30000);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(kv::Text(dlg), L"Remove Test Product");
    EXPECT_EQ(kv::Text(kv::Child(dlg, kPrompt)), L"Remove Test Product from " + target + L"?");
    HWND keep = kv::Child(dlg, kSettingsCheck);
    EXPECT_TRUE(IsWindowVisible(keep));
    EXPECT_EQ(kv::Text(keep), L"Also remove my settings (settings.ini)");
    EXPECT_EQ(SendMessageW(keep, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    if (answer == kRemoveButton) kv::Screenshot("engine-uninstall-ask");
    kv::ClickId(dlg, answer);
    DWORD code = 99;
    if (answer == kCancelButton) {
      ASSERT_TRUE(p.WaitExit(30000, &code));
      EXPECT_EQ(code, 1u);
      EXPECT_TRUE(Exists(target + L"\\app.exe")) << "removed after Cancel";
      continue;
    }
    HWND finish = kv::Child(dlg, kFinishButton);
    for (DWORD t = GetTickCount(); !IsWindowVisible(finish) && GetTickCount() - t < 60000;)
      kv::Settle(100);
    ASSERT_TRUE(IsWindowVisible(finish));
    EXPECT_EQ(kv::Text(kv::Child(dlg, kPrompt)),
              L"Test Product has been removed from your computer.\r\n\r\n"
              L"Your settings were kept in " + target + L".");
    EXPECT_FALSE(IsWindowVisible(kv::Child(dlg, kStartCheck)));
    kv::ClickId(dlg, kFinishButton);
    ASSERT_TRUE(p.WaitExit(30000, &code));
    EXPECT_EQ(code, 0u);
  }
  EXPECT_TRUE(kv::WaitPathGone(target + L"\\uninstall.exe", 30000));
  for (const wchar_t* f : {L"app.exe", L"readme.txt", L"uninstall.dat"})
    EXPECT_FALSE(Exists(target + L"\\" + f)) << kv::Narrow(f);
  EXPECT_EQ(kv::ReadFileText(target + L"\\settings.ini"), "[Options]\r\nmine=1\r\n");
  EXPECT_FALSE(kv::UserRegKeyExists(kTestEntry));
  ForgetTestProduct();
}

// The folder the uninstaller is pointed at holds no record of this product:
// it removes nothing there, whatever the folder holds.
TEST(Engine, TheUninstallerNeverRemovesFromAFolderWithoutItsRecord) {
  struct Case {
    const char* name;
    const char* record;  // written as uninstall.dat into the foreign folder, or none
    bool installedUninstaller;  // run the installed uninstaller instead of the setup's engine
  } cases[] = {
      {"no record", nullptr, false},
      {"another product's record", "Id=Other\r\nFile=app.exe\r\nFile=mine.txt\r\n", false},
      {"damaged record", "Id=TestProduct\r\nFile=..\\mine.txt\r\n", false},
      {"installed uninstaller", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetTestProduct();
    Staged s = Stage(L"eng-foreign");
    std::wstring target = s.target + L"\\Installed";
    SilentInstall(s, target);
    // The remembered folder is pointed at another folder with files of the
    // same names in it.
    std::wstring other = kv::ScratchDir(L"eng-foreign-other");
    for (const wchar_t* f : {L"app.exe", L"readme.txt", L"mine.txt", L"uninstall.exe"})
      kv::WriteFileText(other + L"\\" + f, "the user's");
    if (c.record) kv::WriteFileText(other + L"\\uninstall.dat", c.record);
    SetRegText(kTestKey, L"InstallDir", other);

    if (c.installedUninstaller) {
      EXPECT_EQ(RunEngine(target + L"\\uninstall.exe", L"/uninstall /quiet"), 0u);
      EXPECT_TRUE(kv::WaitPathGone(target + L"\\app.exe", 30000));
      // The remembered folder names another folder now: it stays remembered.
      EXPECT_EQ(kv::UserRegText(kTestKey, L"InstallDir"), other);
    } else {
      EXPECT_EQ(RunEngine(s.source + L"\\Engine.exe", L"/uninstall /quiet"), 2u);
      EXPECT_TRUE(Exists(target + L"\\app.exe"));
    }
    for (const wchar_t* f : {L"app.exe", L"readme.txt", L"mine.txt", L"uninstall.exe"})
      EXPECT_EQ(kv::ReadFileText(other + L"\\" + f), "the user's") << kv::Narrow(f);
  }
  ForgetTestProduct();
}

// The program running from the folder is asked to close (the close message
// with 15 and 255, which the stand-in turns into its exit code) before a
// reinstall replaces its file and before the uninstaller removes it.
TEST(Engine, ARunningProgramIsAskedToCloseFirst) {
  struct Case {
    const char* name;
    bool uninstall;
  } cases[] = {{"reinstall", false}, {"uninstall", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetTestProduct();
    Staged s = Stage(L"eng-running");
    std::wstring target = s.target + L"\\App";
    SilentInstall(s, target);
    ASSERT_TRUE(CopyFileW(kv::BinPath(L"process_target.exe").c_str(),
                          (target + L"\\app.exe").c_str(), FALSE));
    kv::Process program;
    ASSERT_TRUE(program.Start(target + L"\\app.exe", L"main"));
    kv::Settle(1500);
    ASSERT_TRUE(program.Running());
    if (c.uninstall)
      EXPECT_EQ(RunEngine(target + L"\\uninstall.exe", L"/uninstall /quiet"), 0u);
    else
      SilentInstall(s, target);
    DWORD code = 0;
    ASSERT_TRUE(program.WaitExit(1000, &code)) << "the program still runs";
    EXPECT_EQ(code, 115255u) << "not closed through its window";
    if (c.uninstall)
      EXPECT_FALSE(Exists(target + L"\\app.exe"));
    else
      EXPECT_EQ(kv::ReadFileText(target + L"\\app.exe"), "not really a program");
  }
  ForgetTestProduct();
}

// A running update agent is asked to stop (wm_ShutDown 0) and ended when it
// does not; its start-up shortcut, named in its settings file, goes, while a
// shortcut that points elsewhere stays.
TEST(Engine, TheUninstallerEndsTheAgentAndRemovesItsStartUpShortcut) {
  ForgetTestProduct();
  std::string script = std::string(kScript) + "Agent=agent.exe\r\n";
  Staged s = Stage(L"eng-agent", script.c_str());
  std::wstring target = s.target + L"\\App";
  SilentInstall(s, target);
  // The transient agent: a program that records the messages it gets and
  // ignores them.
  ASSERT_TRUE(CopyFileW(kv::BinPath(L"process_target.exe").c_str(),
                        (target + L"\\X_agent.exe").c_str(), FALSE));
  std::wstring heard = s.target + L"\\heard.txt";
  kv::Process agent;
  ASSERT_TRUE(agent.Start(target + L"\\X_agent.exe", L"record " + heard));
  kv::Settle(1500);
  ASSERT_TRUE(agent.Running());

  std::wstring startup = Folder(CSIDL_STARTUP);
  std::wstring ours = startup + L"\\Test Agent.lnk", theirs = startup + L"\\Other Agent.lnk";
  ASSERT_TRUE(kv::MakeShortcut(ours, target + L"\\agent.exe"));
  ASSERT_TRUE(kv::MakeShortcut(theirs, s.source + L"\\agent.exe"));
  kv::WriteFileText(target + L"\\agent.original",
                    kv::Narrow(L"[UnInstall]\r\nStartUpLink=" + ours +
                               L"\r\nCheckforNewUpdateLink=" + theirs + L"\r\n"));

  EXPECT_EQ(RunEngine(target + L"\\uninstall.exe", L"/uninstall /quiet"), 0u);
  DWORD code = 0;
  EXPECT_TRUE(agent.WaitExit(1000, &code)) << "the agent still runs";
  EXPECT_EQ(kv::ReadFileText(heard), "1123 0 0\r\n") << "not asked to stop first";
  EXPECT_FALSE(Exists(ours));
  EXPECT_TRUE(Exists(theirs));
  EXPECT_FALSE(Exists(target + L"\\app.exe"));
  DeleteFileW(theirs.c_str());
  ForgetTestProduct();
}

}  // namespace
