// Library loads from the system directory, and the shell.
#include <gtest/gtest.h>

#include <string>

#include "Library_win.h"
#include "SystemInfo_win.h"

namespace stub {

using std::string;

TEST(Library, NamesLoadFromTheSystemDirectoryOnly) {
  EXPECT_NE(nullptr, LoadSystemLibrary("kernel32.dll"));
  EXPECT_NE(nullptr, LoadProc("kernel32.dll", "GetDiskFreeSpaceExA"));
  EXPECT_EQ(nullptr, LoadProc("kernel32.dll", "NoSuchProcedureKv"));
  EXPECT_EQ(nullptr, LoadProc("no_such_library_kv.dll", "X"));
  EXPECT_EQ(nullptr, LoadProc("", "X"));
  HMODULE h = reinterpret_cast<HMODULE>(1);
  EXPECT_NE(nullptr, LoadProc("user32.dll", "FindWindowA", h));
  EXPECT_NE(nullptr, h);
  if (h) FreeLibrary(h);
  EXPECT_EQ(nullptr, LoadProc("user32.dll", "NoSuchProcedureKv", h));
  EXPECT_EQ(nullptr, h);

  // kvplanted.dll lies beside this program: an ordinary load finds it, the
  // stub's loads must not.
  const string planted = ExeDir(true) + "kvplanted.dll";
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(planted.c_str()));
  HMODULE ordinary = LoadLibraryA("kvplanted.dll");
  ASSERT_NE(nullptr, ordinary);
  FreeLibrary(ordinary);
  EXPECT_EQ(nullptr, LoadSystemLibrary("kvplanted.dll"));
  EXPECT_EQ(nullptr, LoadProc("kvplanted.dll", "KvPlanted"));
  // An explicit path is the caller's choice and is honoured.
  HMODULE explicitLoad = LoadSystemLibrary(planted);
  EXPECT_NE(nullptr, explicitLoad);
  if (explicitLoad) FreeLibrary(explicitLoad);

  EXPECT_GE(LoadStartupLibraries(), 2);  // shell32 and the rich-edit library at least
  EXPECT_NE(nullptr, GetModuleHandleA("RICHED32.DLL"));
}

TEST(Library, LongAndOddInputsDoNotCrash) {
  const string huge(100000, 'a');
  EXPECT_EQ(nullptr, LoadProc(huge, huge));
  EXPECT_FALSE(ShellOpen(TempDir(true) + "no_such_document_kv.xyz", "", SW_HIDE));
}

}  // namespace stub
