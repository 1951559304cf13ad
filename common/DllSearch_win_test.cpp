// The search policy is already in force when this program's tests run: the
// test program links DllSearch.cpp exactly as the deliverables do.
#include "DllSearch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

std::wstring OwnDir() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, n);
  return dir.substr(0, dir.find_last_of(L'\\') + 1);
}

TEST(DllSearch, NamesResolveInTheSystemFolderOnly) {
  // planted.dll lies beside this program (bin/): the place a plain search
  // looks first.
  const std::wstring planted = OwnDir() + L"planted.dll";
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(planted.c_str()));
  // The application folder, asked for explicitly, does hold it ...
  HMODULE asked = LoadLibraryExW(L"planted.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  ASSERT_NE(nullptr, asked);
  FreeLibrary(asked);
  // ... but a load by name, with or without the classic search flag, does
  // not look there any more.
  EXPECT_EQ(nullptr, LoadLibraryW(L"planted.dll"));
  EXPECT_EQ(nullptr, LoadLibraryExW(L"planted.dll", nullptr, 0));
  // System libraries and explicit paths load as before.
  for (const wchar_t* name : {L"kernel32.dll", L"user32.dll", L"version.dll", L"comctl32.dll"}) {
    HMODULE h = LoadLibraryW(name);
    EXPECT_NE(nullptr, h) << name;
    if (h) FreeLibrary(h);
  }
  HMODULE byPath = LoadLibraryW(planted.c_str());
  EXPECT_NE(nullptr, byPath);
  if (byPath) FreeLibrary(byPath);
  // Setting it again is harmless and reports the restriction as in force.
  EXPECT_TRUE(RestrictDllSearch());
}

}  // namespace
