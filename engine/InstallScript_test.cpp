#include "InstallScript.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(InstallScript, ReadsEveryKeyWithBomCommentsAndBlanks) {
  InstallScript s;
  std::string error;
  ASSERT_TRUE(ParseInstallScript(
      "\xEF\xBB\xBF# reference engine\r\n"
      "Product = \xD0\x9A\xD0\xBE\xD0\xBB\xD1\x8C\xD0\xB2\xD0\xB0\xD1\x80\r\n"
      "\r\n; comment\r\nPROGRAM=kolvar.exe\r\nFolder=Kolvar\r\nShortcut=Kolvar\r\n"
      "RegistryKey=Software\\Kolvar\r\n",
      s, error))
      << error;
  EXPECT_EQ(s.product, L"\u041a\u043e\u043b\u044c\u0432\u0430\u0440");
  EXPECT_EQ(s.program, L"kolvar.exe");
  EXPECT_EQ(s.folder, L"Kolvar");
  EXPECT_EQ(s.shortcut, L"Kolvar");
  EXPECT_EQ(s.registryKey, L"Software\\Kolvar");
}

TEST(InstallScript, RefusesBrokenOrEscapingScripts) {
  const char* bad[] = {
      "Program=kolvar.exe\n",                               // no folder
      "Program=kolvar.exe\nFolder=..\n",                    // folder leaves program files
      "Program=..\\evil.exe\nFolder=K\n",                   // program outside the folder
      "Program=kolvar.exe\nFolder=C:\\Windows\n",           // absolute folder
      "Program=kolvar.exe\nFolder=K\nShortcut=a/b\n",       // shortcut in another folder
      "Program=kolvar.exe\nFolder=K\nColour=red\n",         // unknown key
      "Program=kolvar.exe\nFolder=K\njust a line\n",        // not key=value
      "Program=kolvar.exe\nFolder=\xC3\n",                  // truncated UTF-8
  };
  for (const char* text : bad) {
    InstallScript s;
    std::string error;
    EXPECT_FALSE(ParseInstallScript(text, s, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(InstallScript, ProductDefaultsToFolder) {
  InstallScript s;
  std::string error;
  ASSERT_TRUE(ParseInstallScript("Program=a.exe\nFolder=Kolvar", s, error));
  EXPECT_EQ(s.product, L"Kolvar");
}

TEST(InstallScript, InstallsEverythingButEngineAndScript) {
  auto files = FilesToInstall({L"ENGINE.EXE", L"kolvar.exe", L"Install.Script", L"help.chm",
                               L"example.ini"},
                              L"Engine.exe", L"install.script");
  EXPECT_EQ(files, (std::vector<std::wstring>{L"kolvar.exe", L"help.chm", L"example.ini"}));
}

TEST(EngineArgs, ReadsTheStubsCommandLine) {
  // What CommandLineToArgvW makes of:
  //   "C:\T\SETUP_1\Engine.exe" /hide /TH_ID=_42 /OriginExe="C:\a b\setup.exe" /AutoUpdateProg
  auto a = ParseEngineArgs({L"/hide", L"/TH_ID=_42", L"/OriginExe=C:\\a b\\setup.exe",
                            L"/AutoUpdateProg", L"/dir=D:\\Apps\\K", L"/unknown"});
  EXPECT_EQ(a.token, L"_42");
  EXPECT_EQ(a.originExe, L"C:\\a b\\setup.exe");
  EXPECT_EQ(a.dir, L"D:\\Apps\\K");
  EXPECT_TRUE(a.hide);
  EXPECT_TRUE(a.update);

  auto none = ParseEngineArgs({});
  EXPECT_EQ(none.token, L"");
  EXPECT_FALSE(none.hide);
  EXPECT_FALSE(none.update);
}

}  // namespace
}  // namespace engine
