// The release files as a user's machine meets them: the manifest and the
// version resource each one carries; DLLs planted beside a setup in a
// Downloads folder, none of which may run; and the libraries the stub holds
// from its start, all from the system folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Driver.h"

#include <psapi.h>


namespace {

std::wstring Env(const wchar_t* name) {
  wchar_t buf[4096];
  const DWORD n = GetEnvironmentVariableW(name, buf, 4096);
  return n > 0 && n < 4096 ? std::wstring(buf, n) : std::wstring();
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = towlower(c);
  return s;
}

std::wstring FolderOf(const std::wstring& path) {
  return path.substr(0, path.find_last_of(L'\\'));
}

// The release files of this tree (KV_RELEASE_FILES, "|"-separated).
std::vector<std::wstring> ReleaseFiles() {
  std::vector<std::wstring> files;
  const std::wstring list = Env(L"KV_RELEASE_FILES");
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(L'|', start);
    if (end == std::wstring::npos) end = list.size();
    if (end > start) files.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return files;
}

// The application manifest (resource 1 of type RT_MANIFEST), "" when none.
std::string ManifestOf(const std::wstring& file) {
  HMODULE m = LoadLibraryExW(file.c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!m) return "";
  std::string text;
  if (HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    const char* p = static_cast<const char*>(LockResource(LoadResource(m, r)));
    if (p) text.assign(p, SizeofResource(m, r));
  }
  FreeLibrary(m);
  return text;
}

struct Version {
  std::wstring file;  // the fixed file version, as the stub's FileVersionText prints it
  std::wstring product, description, fileText;
};

Version VersionOf(const std::wstring& path) {
  Version v;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return v;
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return v;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) && fixed) {
    wchar_t text[64];
    swprintf(text, 64, L"%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS),
             LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
             LOWORD(fixed->dwFileVersionLS));
    v.file = text;
  }
  WORD* lang = nullptr;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&lang),
                      &len) || len < 4)
    return v;
  auto item = [&](const wchar_t* key) {
    wchar_t query[128];
    swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", lang[0], lang[1], key);
    wchar_t* value = nullptr;
    UINT n = 0;
    if (!VerQueryValueW(data.data(), query, reinterpret_cast<void**>(&value), &n) || !value)
      return std::wstring();
    return std::wstring(value);
  };
  v.product = item(L"ProductName");
  v.description = item(L"FileDescription");
  v.fileText = item(L"FileVersion");
  return v;
}

TEST(ReleaseFiles, EachCarriesItsManifestAndVersion) {
  struct Known {
    const wchar_t* file;
    const wchar_t* description;
  };
  const Known kKnown[] = {
      {L"kolvar.exe", L"Kolvar distilling calculator"},
      {L"stub.exe", L"Kolvar setup and update agent"},
      {L"Engine.exe", L"Kolvar setup engine and uninstaller"},
      {L"setup-kolvar.exe", L"Kolvar setup and update agent"},
  };
  const std::vector<std::wstring> files = ReleaseFiles();
  for (const Known& k : kKnown) {
    bool listed = false;
    for (const std::wstring& f : files) listed = listed || f == k.file;
    EXPECT_TRUE(listed) << "not among the release files: " << kv::Narrow(k.file);
  }
  const std::wstring version = Env(L"KV_VERSION");
  ASSERT_FALSE(version.empty());
  // Vista, 7, 8, 8.1 and 10/11.
  const char* const kSupportedOS[] = {
      "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"};
  for (const std::wstring& f : files) {
    SCOPED_TRACE(kv::Narrow(f));
    const std::wstring path = kv::BinPath(f);
    ASSERT_TRUE(Exists(path));
    const std::string manifest = ManifestOf(path);
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos)
        << manifest;
    for (const char* os : kSupportedOS)
      EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + os + "\"/>"), std::string::npos)
          << os;
    // The classic controls the windows were laid out for: no version 6.
    EXPECT_EQ(manifest.find("Common-Controls"), std::string::npos);
    EXPECT_EQ(manifest.find("dependentAssembly"), std::string::npos);

    const Version v = VersionOf(path);
    EXPECT_EQ(kv::Narrow(version), kv::Narrow(v.file));
    EXPECT_EQ(kv::Narrow(version), kv::Narrow(v.fileText));
    EXPECT_EQ("Kolvar", kv::Narrow(v.product));
    EXPECT_FALSE(v.description.empty());
    for (const Known& k : kKnown) {
      if (f == k.file) {
        EXPECT_EQ(kv::Narrow(k.description), kv::Narrow(v.description));
      }
    }
  }
}

// The window icon of the stub (and so of every setup and agent) at the two
// sizes it carries, loaded the way the window class and the main window's
// painting load it. Drawn once on white and once on black: the opaque pixels
// come out the same on both, the transparent ones show the background, so an
// icon the system cannot decode, or one drawn without its transparency,
// fails here.
TEST(ReleaseFiles, StubIconLoadsAtBothSizesWithItsTransparency) {
  HMODULE m = LoadLibraryExW(kv::BinPath(L"stub.exe").c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(nullptr, m);
  for (const int size : {32, 16}) {
    SCOPED_TRACE(size);
    HICON icon = static_cast<HICON>(LoadImageW(m, L"MainIcon", IMAGE_ICON, size, size, 0));
    ASSERT_NE(nullptr, icon);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = size;
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(nullptr);
    std::vector<std::vector<DWORD>> drawn;
    for (const COLORREF background : {RGB(255, 255, 255), RGB(0, 0, 0)}) {
      void* bits = nullptr;
      HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
      ASSERT_NE(nullptr, bmp);
      HGDIOBJ old = SelectObject(dc, bmp);
      const RECT all = {0, 0, size, size};
      HBRUSH brush = CreateSolidBrush(background);
      FillRect(dc, &all, brush);
      DeleteObject(brush);
      EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL));
      GdiFlush();
      const DWORD* px = static_cast<const DWORD*>(bits);
      drawn.emplace_back(px, px + size * size);
      SelectObject(dc, old);
      DeleteObject(bmp);
    }
    DeleteDC(dc);
    DestroyIcon(icon);
    int opaque = 0, transparent = 0;
    for (int i = 0; i < size * size; ++i) {
      const DWORD onWhite = drawn[0][i] & 0xFFFFFF, onBlack = drawn[1][i] & 0xFFFFFF;
      if (onWhite == onBlack) ++opaque;
      if (onWhite == 0xFFFFFF && onBlack == 0) ++transparent;
    }
    EXPECT_GT(opaque, size * size / 4);
    EXPECT_GT(transparent, 0);
  }
  FreeLibrary(m);
}

// ------------------------------------------------------------ planted DLLs
// Names a program might search for beside itself: zlib (which the setup
// inflates with), the libraries the stub loads by name, and two that system
// DLLs load on a program's behalf.
//
// Wine prefers its builtin DLLs to a file of the same name found beside a
// program, which would hide a plant that Windows loads; native-first for a
// name (Wine's per-program DLL overrides) makes Wine search as Windows does.
// Not for zlib1.dll and version.dll: Wine's own user32 imports both, and its
// loader resolves them from the program's folder before any code of the
// program runs (Windows takes a KnownDLL's dependencies from the system
// folder). Left builtin-first, Wine runs its own copy of those two whatever a
// search finds, so under Wine their plants cannot show a load; the import
// test guards zlib.
struct Plant {
  const wchar_t* file;
  bool nativeFirst;
};
const Plant kPlants[] = {{L"zlib1.dll", false},   {L"USP10.dll", true},
                         {L"MSLS31.dll", true},   {L"RICHED32.DLL", true},
                         {L"version.dll", false}, {L"comctl32.dll", true},
                         {L"wininet.dll", true}};

const wchar_t* const kProgramsUnderTest[] = {L"setup-kolvar.exe", L"stub.exe", L"plant_probe.exe"};

std::wstring OverridesKey(const wchar_t* program) {
  return std::wstring(L"Software\\Wine\\AppDefaults\\") + program;
}

class Planted : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* program : kProgramsUnderTest) {
      const std::wstring key = OverridesKey(program) + L"\\DllOverrides";
      for (const Plant& plant : kPlants) {
        if (!plant.nativeFirst) continue;
        std::wstring name = Lower(plant.file);
        name.resize(name.size() - 4);  // without ".dll"
        const wchar_t order[] = L"native,builtin";
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), REG_SZ,
                                                 order, sizeof order));
      }
    }
  }
  void TearDown() override {
    for (const wchar_t* program : kProgramsUnderTest)
      RegDeleteTreeW(HKEY_CURRENT_USER, OverridesKey(program).c_str());
  }

  // A scratch folder holding `program` and every plant.
  static std::wstring FolderWithPlants(const std::wstring& scratch, const std::wstring& program) {
    const std::wstring dir = kv::ScratchDir(scratch);
    EXPECT_TRUE(kv::CopyInto(kv::BinPath(program), dir));
    for (const Plant& plant : kPlants)
      EXPECT_TRUE(CopyFileW(kv::BinPath(L"planted.dll").c_str(), (dir + L"\\" + plant.file).c_str(),
                            FALSE))
          << kv::Narrow(plant.file);
    return dir;
  }

  // The plants in `dir` that some process loaded.
  static std::string LoadedPlants(const std::wstring& dir) {
    std::string loaded;
    for (const Plant& plant : kPlants)
      if (Exists(dir + L"\\" + plant.file + L".loaded")) loaded += kv::Narrow(plant.file) + " ";
    return loaded;
  }
};

TEST_F(Planted, APlainSearchPicksThemUp) {
  // The control: under these conditions each native-first plant is found
  // and run by a program that searches its own folder, so the tests below
  // can fail. One probe per name: a plant that stands in for a library
  // Wine's own DLLs use may end the probe once it has been loaded.
  const std::wstring dir = FolderWithPlants(L"plants-probe", L"plant_probe.exe");
  std::string expected;
  for (const Plant& plant : kPlants) {
    kv::Process p;
    ASSERT_TRUE(p.Start(dir + L"\\plant_probe.exe", plant.file));
    EXPECT_TRUE(p.WaitExit(60000)) << kv::Narrow(plant.file);
    if (plant.nativeFirst) expected += kv::Narrow(plant.file) + " ";
  }
  EXPECT_EQ("USP10.dll MSLS31.dll RICHED32.DLL comctl32.dll wininet.dll ", expected);
  EXPECT_EQ(expected, LoadedPlants(dir));
}

TEST_F(Planted, BesideTheSetupNoneIsLoaded) {
  const std::wstring dir = FolderWithPlants(L"plants-setup", L"setup-kolvar.exe");
  const std::wstring target = kv::ScratchDir(L"plants-installed") + L"\\Kolvar";
  kv::Process p;
  ASSERT_TRUE(p.Start(dir + L"\\setup-kolvar.exe", L"/hide /DIR=" + target));
  DWORD code = 999;
  ASSERT_TRUE(p.WaitExit(180000, &code)) << "the setup did not end";
  EXPECT_EQ(0u, code);
  EXPECT_TRUE(Exists(target + L"\\kolvar.exe")) << "the setup did not install";
  EXPECT_EQ("", LoadedPlants(dir));
}

// The folders a module may rightly come from: the system folder as either
// bitness names it.
bool InSystemFolder(const std::wstring& module) {
  wchar_t sys[MAX_PATH] = L"", wow[MAX_PATH] = L"";
  GetSystemDirectoryW(sys, MAX_PATH);
  GetSystemWow64DirectoryW(wow, MAX_PATH);
  const std::wstring folder = Lower(FolderOf(module));
  return folder == Lower(sys) || (wow[0] && folder == Lower(wow));
}

// Full paths of the modules loaded in a process of this program's bitness
// (Wine lists no 32-bit process's modules to a 64-bit one).
std::vector<std::wstring> ModulesOf(HANDLE process) {
  std::vector<HMODULE> mods(1024);
  DWORD needed = 0;
  std::vector<std::wstring> paths;
  if (!EnumProcessModulesEx(process, mods.data(), static_cast<DWORD>(mods.size() * sizeof(HMODULE)),
                            &needed, LIST_MODULES_ALL))
    return paths;
  mods.resize(std::min<size_t>(mods.size(), needed / sizeof(HMODULE)));
  for (HMODULE m : mods) {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameExW(process, m, path, MAX_PATH);
    if (n) paths.emplace_back(path, n);
  }
  return paths;
}

TEST_F(Planted, StubAloneHoldsItsStartupLibrariesFromTheSystemFolder) {
  // Without a package the stub stops at its "Bad CRC!" box: by then the
  // start-up loads are done, and nothing else of the run uses MSLS31.
  const std::wstring dir = FolderWithPlants(L"plants-stub", L"stub.exe");
  kv::Process p;
  ASSERT_TRUE(p.Start(dir + L"\\stub.exe"));
  HWND box = kv::WaitWindow(L"ZMsgBox", nullptr, p.Id(), 60000);
  ASSERT_NE(nullptr, box) << "no error box";
  BOOL stub32 = FALSE;
  IsWow64Process(p.Handle(), &stub32);
  if (!stub32 || sizeof(void*) == 4) {
    const std::vector<std::wstring> modules = ModulesOf(p.Handle());
    ASSERT_FALSE(modules.empty()) << "cannot list the stub's modules";
    for (const wchar_t* name : {L"MSLS31.dll", L"RICHED32.DLL", L"USP10.dll", L"shell32.dll"}) {
      std::wstring found;
      for (const std::wstring& m : modules)
        if (Lower(m.substr(m.find_last_of(L'\\') + 1)) == Lower(name)) found = m;
      EXPECT_FALSE(found.empty()) << kv::Narrow(name) << " is not loaded";
      if (!found.empty()) {
        EXPECT_TRUE(InSystemFolder(found)) << kv::Narrow(found);
      }
    }
  }
  // Otherwise (the i686 stub seen from this 64-bit test) only the plants
  // tell: loaded by name the plain way, each would be the one beside it.
  EXPECT_TRUE(kv::PressButton(box, L"OK"));
  DWORD code = 99;
  EXPECT_TRUE(p.WaitExit(30000, &code));
  EXPECT_EQ("", LoadedPlants(dir));
}

}  // namespace
