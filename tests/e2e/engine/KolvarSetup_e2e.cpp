// The calculator's setup as a new Russian-speaking user meets it: started
// without switches, the reference engine offers the user's own programs
// folder, in Russian, installs there, and starts the calculator.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "../../../calculator/ControlIds.h"
#include "Driver.h"

namespace {

// The calculator's uninstall entry in the current user's hive, cleared before the run and read
// afterwards for DisplayName and InstallLocation.
const wchar_t kEntry[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kolvar";

// Control ids of the engine's window (engine/Dialog.h).
enum {
  // These must match the engine's own dialog ids, since kv::Child finds each control by its id in
  // the dialog.
  kFolderEdit = 101,
  kInstallButton = 102,
  kCancelButton = 103,
  kBrowseButton = 105,
  kPrompt = 106,
  kStartCheck = 107,
  kFinishButton = 108,
};

std::wstring Folder(int csidl) {
  wchar_t path[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
  return path;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The engine's window: its class carries the stub's token, unknown here.
HWND WaitEngineWindow(DWORD limitMs) {
  struct Find {
    static BOOL CALLBACK Each(HWND wnd, LPARAM param) {
      // rfind with position 0 is a prefix test, so any class name that starts with the fixed part
      // matches, whatever token follows it; returning FALSE stops EnumWindows at the first visible
      // match.
      if (IsWindowVisible(wnd) && kv::ClassOf(wnd).rfind(L".SDialog_Class_Name._", 0) == 0) {
        *reinterpret_cast<HWND*>(param) = wnd;
        return FALSE;
      }
      return TRUE;
    }
  };
  HWND found = nullptr;
  // The window is polled every 200 ms; the unsigned tick subtraction keeps the time limit right
  // even when GetTickCount wraps.
  for (DWORD start = GetTickCount(); !found && GetTickCount() - start < limitMs; kv::Settle(200))
    EnumWindows(Find::Each, reinterpret_cast<LPARAM>(&found));
  return found;
}

std::wstring ImageOf(DWORD pid) {
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!h) return L"";
  wchar_t path[MAX_PATH * 2] = L"";
  DWORD size = MAX_PATH * 2;
  // On failure the path is emptied, so the image comparison below fails instead of reading an
  // unset buffer; size goes in and comes back as a count of characters.
  if (!QueryFullProcessImageNameW(h, 0, path, &size)) path[0] = 0;
  CloseHandle(h);
  return path;
}

bool WaitVisible(HWND wnd, DWORD limitMs) {
  // The Finish button already exists before it is shown, so its becoming visible is what marks the
  // end of the install.
  for (DWORD t = GetTickCount(); !IsWindowVisible(wnd) && GetTickCount() - t < limitMs;)
    kv::Settle(100);
  return IsWindowVisible(wnd) != FALSE;
}

TEST(KolvarSetup, VisibleInstallIntoTheUsersProgramsFolderInRussian) {
  // A user who never installed the calculator.
  const std::wstring folder = Folder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\Kolvar";
  const std::wstring link = Folder(CSIDL_PROGRAMS) + L"\\Кольвар.lnk";
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kolvar");
  RegDeleteTreeW(HKEY_CURRENT_USER, kEntry);
  // Only these files are deleted, and RemoveDirectoryW fails if anything else is left in the
  // folder.
  for (const wchar_t* f : {L"kolvar.exe", L"example.ini", L"help.chm", L"uninstall.exe",
                           L"uninstall.dat"})
    DeleteFileW((folder + L"\\" + f).c_str());
  RemoveDirectoryW(folder.c_str());
  DeleteFileW(link.c_str());

  // The setup runs from a copy in a scratch folder, and that same folder is later the
  // uninstaller's working folder.
  std::wstring dir = kv::ScratchDir(L"kolvar-visible");
  ASSERT_TRUE(kv::CopyInto(kv::BinPath(L"setup-kolvar.exe"), dir));
  kv::Process setup;
  ASSERT_TRUE(setup.Start(dir + L"\\setup-kolvar.exe"));
  HWND dlg = WaitEngineWindow(120000);
  ASSERT_NE(dlg, nullptr) << "the engine's window did not show";
  EXPECT_EQ(kv::Text(dlg), L"Установка Кольвар");
  EXPECT_EQ(kv::Text(kv::Child(dlg, kPrompt)), L"Установить Кольвар в папку:");
  EXPECT_EQ(kv::Text(kv::Child(dlg, kFolderEdit)), folder);
  EXPECT_EQ(kv::Text(kv::Child(dlg, kBrowseButton)), L"Обзор...");
  EXPECT_EQ(kv::Text(kv::Child(dlg, kInstallButton)), L"Установить");
  EXPECT_EQ(kv::Text(kv::Child(dlg, kCancelButton)), L"Отмена");
  kv::Screenshot("engine-install");

  // "Обзор..." opens the system's folder picker; cancelling it keeps the folder.
  DWORD engine = 0;
  GetWindowThreadProcessId(dlg, &engine);
  // The engine's top windows are listed before the click, so that WaitNewWindow can tell the
  // picker apart from the windows that were already there.
  std::vector<HWND> known = kv::TopWindows(engine);
  kv::ClickId(dlg, kBrowseButton);
  HWND picker = kv::WaitNewWindow(engine, known, 30000);
  ASSERT_NE(picker, nullptr) << "no folder picker";
  kv::Settle(500);
  kv::Screenshot("engine-browse");
  // PostMessageW returns at once, so the test thread does not block on the picker; the folder edit
  // is then checked to be unchanged.
  PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(kv::WaitGone(picker, 30000));
  EXPECT_EQ(kv::Text(kv::Child(dlg, kFolderEdit)), folder);

  kv::ClickId(dlg, kInstallButton);
  ASSERT_TRUE(WaitVisible(kv::Child(dlg, kFinishButton), 60000));
  EXPECT_EQ(kv::Text(kv::Child(dlg, kPrompt)),
            L"Программа Кольвар установлена в папку " + folder + L".");
  HWND start = kv::Child(dlg, kStartCheck);
  EXPECT_EQ(kv::Text(start), L"Запустить Кольвар");
  // The start box is checked by default, so clicking Finish starts the calculator, whose window is
  // awaited below.
  EXPECT_EQ(SendMessageW(start, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(kv::Text(kv::Child(dlg, kFinishButton)), L"Готово");
  kv::Screenshot("engine-finish");
  kv::ClickId(dlg, kFinishButton);
  DWORD code = 99;
  ASSERT_TRUE(setup.WaitExit(60000, &code));
  EXPECT_EQ(code, 0u);

  // The calculator runs from the installed folder.
  HWND calc = kv::WaitWindow(L"TForm1", nullptr, 0, 60000);
  ASSERT_NE(calc, nullptr) << "the calculator was not started";
  DWORD pid = 0;
  GetWindowThreadProcessId(calc, &pid);
  // The process image path shows that the calculator was started from the installed folder and not
  // from some other copy.
  EXPECT_EQ(ImageOf(pid), folder + L"\\kolvar.exe");
  for (const wchar_t* f : {L"kolvar.exe", L"example.ini", L"help.chm", L"uninstall.exe"})
    EXPECT_TRUE(Exists(folder + L"\\" + f)) << kv::Narrow(f);
  EXPECT_TRUE(Exists(link));
  EXPECT_EQ(kv::UserRegText(kEntry, L"DisplayName"), L"Кольвар");
  EXPECT_EQ(kv::UserRegText(kEntry, L"InstallLocation"), folder);
  // The calculator is closed with its own button, and WaitGone confirms it is gone before the
  // uninstaller runs on its folder.
  kv::ClickId(calc, ids::Form1::BitBtn3);
  EXPECT_TRUE(kv::WaitGone(calc, 30000));

  // Leave the prefix as it was: everything goes, settings included.
  kv::Process uninstall;
  // /RemoveSettings also deletes the user's settings; the folder's removal is awaited rather than
  // checked the moment the uninstaller exits.
  ASSERT_TRUE(uninstall.Start(folder + L"\\uninstall.exe", L"/uninstall /quiet /RemoveSettings",
                              dir));
  ASSERT_TRUE(uninstall.WaitExit(90000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(kv::WaitPathGone(folder, 30000));
}

}  // namespace
