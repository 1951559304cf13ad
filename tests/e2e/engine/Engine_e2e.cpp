// The reference setup engine honours the stub's contract: dialog class from the
// token, atom removed only on a completed install, exit code.
#include <gtest/gtest.h>


#include "Driver.h"

namespace {

const char kScript[] =
    "Product=Test Product\r\nProgram=app.exe\r\nFolder=TestProduct\r\nShortcut=\r\n"
    "RegistryKey=Software\\KolvarEngineTest\r\n";

struct Staged {
  std::wstring source;
  std::wstring target;
};


bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// An extraction folder as the stub leaves it: the engine, its script and the
// product's files.
Staged Stage(const std::wstring& name, bool withScript = true) {
  Staged s{kv::ScratchDir(name + L"-src"), kv::ScratchDir(name + L"-dst")};
  EXPECT_TRUE(kv::CopyInto(kv::BinPath(L"Engine.exe"), s.source));
  if (withScript) kv::WriteFileText(s.source + L"\\install.script", kScript);
  kv::WriteFileText(s.source + L"\\app.exe", "not really a program");
  kv::WriteFileText(s.source + L"\\readme.txt", "hello");
  return s;
}

std::wstring AtomName(const std::wstring& token) { return L"AutoUpdateAtomTokenByZorvan" + token; }

TEST(Engine, SilentInstallCopiesFilesAndRemovesTheAtom) {
  Staged s = Stage(L"eng-silent");
  ATOM atom = GlobalAddAtomW(AtomName(L"_7001").c_str());
  ASSERT_NE(atom, 0);
  kv::Process p;
  ASSERT_TRUE(p.Start(s.source + L"\\Engine.exe",
                      L"/hide /TH_ID=_7001 /OriginExe=\"C:\\x y\\setup.exe\" /DIR=" + s.target));
  DWORD code = 99;
  ASSERT_TRUE(p.WaitExit(60000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(Exists(s.target + L"\\app.exe"));
  EXPECT_TRUE(Exists(s.target + L"\\readme.txt"));
  EXPECT_FALSE(Exists(s.target + L"\\Engine.exe"));
  EXPECT_FALSE(Exists(s.target + L"\\install.script"));
  EXPECT_EQ(GlobalFindAtomW(AtomName(L"_7001").c_str()), 0) << "atom left after success";

  // An update run goes to the folder the last install remembered.
  Staged u = Stage(L"eng-update");
  kv::WriteFileText(u.source + L"\\readme.txt", "new release");
  kv::Process up;
  ASSERT_TRUE(up.Start(u.source + L"\\Engine.exe", L"/TH_ID=_7002 /AutoUpdateProg"));
  ASSERT_TRUE(up.WaitExit(60000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(kv::ReadFileText(s.target + L"\\readme.txt"), "new release");
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KolvarEngineTest");
}

TEST(Engine, DialogInstallsIntoTheChosenFolder) {
  Staged s = Stage(L"eng-dialog");
  GlobalAddAtomW(AtomName(L"_7003").c_str());
  kv::Process p;
  ASSERT_TRUE(p.Start(s.source + L"\\Engine.exe", L"/TH_ID=_7003"));
  HWND dlg = kv::WaitWindow(L".SDialog_Class_Name._7003", nullptr, p.Id(), 30000);
  ASSERT_NE(dlg, nullptr);
  std::wstring chosen = s.target + L"\\Chosen";
  kv::SetText(kv::Child(dlg, 101), chosen);
  kv::ClickId(dlg, 102);
  DWORD code = 99;
  ASSERT_TRUE(p.WaitExit(60000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(Exists(chosen + L"\\app.exe"));
  EXPECT_EQ(GlobalFindAtomW(AtomName(L"_7003").c_str()), 0);
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KolvarEngineTest");
}

TEST(Engine, CancelAndFailureKeepTheAtom) {
  Staged s = Stage(L"eng-cancel");
  ATOM atom = GlobalAddAtomW(AtomName(L"_7004").c_str());
  kv::Process p;
  ASSERT_TRUE(p.Start(s.source + L"\\Engine.exe", L"/TH_ID=_7004 /DIR=" + s.target));
  HWND dlg = kv::WaitWindow(L".SDialog_Class_Name._7004", nullptr, p.Id(), 30000);
  ASSERT_NE(dlg, nullptr);
  kv::ClickId(dlg, 103);
  DWORD code = 99;
  ASSERT_TRUE(p.WaitExit(60000, &code));
  EXPECT_EQ(code, 1u);
  EXPECT_FALSE(Exists(s.target + L"\\app.exe"));
  EXPECT_NE(GlobalFindAtomW(AtomName(L"_7004").c_str()), 0) << "atom removed without install";

  // No script: a silent run fails without showing anything.
  Staged bad = Stage(L"eng-noscript", false);
  kv::Process q;
  ASSERT_TRUE(q.Start(bad.source + L"\\Engine.exe", L"/hide /TH_ID=_7004 /DIR=" + bad.target));
  ASSERT_TRUE(q.WaitExit(60000, &code));
  EXPECT_EQ(code, 2u);
  EXPECT_NE(GlobalFindAtomW(AtomName(L"_7004").c_str()), 0);
  GlobalDeleteAtom(atom);
}

}  // namespace
