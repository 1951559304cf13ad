#include "InstallScript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "EngineArgs.h"

namespace engine {
namespace {

TEST(InstallScript, ReadsEveryKeyWithBomCommentsBlanksAndLanguages) {
  InstallScript s;
  std::string error;
  ASSERT_TRUE(ParseInstallScript(
      "\xEF\xBB\xBF# reference engine\r\n"
      "Product = \xD0\x9A\xD0\xBE\xD0\xBB\xD1\x8C\xD0\xB2\xD0\xB0\xD1\x80\r\n"
      "\r\n; comment\r\nPROGRAM=kolvar.exe\r\nFolder=Kolvar\r\nShortcut=Kolvar\r\n"
      "RegistryKey=Software\\Kolvar\r\nPublisher=Kolvar team\r\nVersion=3.1\r\n"
      "Keep=example.ini\r\nkeep=other.ini\r\nAgent=update.exe\r\n"
      "[Russian]\r\nInstall=\xD0\xA3\r\nCharset=204\r\n[English]\r\ninstall=Go\r\n",
      s, error))
      << error;
  EXPECT_EQ(s.product, L"\u041a\u043e\u043b\u044c\u0432\u0430\u0440");
  EXPECT_EQ(s.program, L"kolvar.exe");
  EXPECT_EQ(s.folder, L"Kolvar");
  EXPECT_EQ(s.shortcut, L"Kolvar");
  EXPECT_EQ(s.registryKey, L"Software\\Kolvar");
  EXPECT_EQ(s.publisher, L"Kolvar team");
  EXPECT_EQ(s.version, L"3.1");
  EXPECT_EQ(s.keep, (std::vector<std::wstring>{L"example.ini", L"other.ini"}));
  EXPECT_EQ(s.agent, L"update.exe");
  ASSERT_EQ(s.languages.size(), 2u);
  EXPECT_EQ(s.languages[0].name, L"Russian");
  EXPECT_EQ(s.languages[0].values.at(L"install"), L"\u0423");
  EXPECT_EQ(s.languages[0].values.at(L"charset"), L"204");
  EXPECT_EQ(s.languages[1].values.at(L"install"), L"Go");
}

TEST(InstallScript, RefusesBrokenOrEscapingScripts) {
  const char* bad[] = {
      "Program=kolvar.exe\n",                                   // no folder
      "Program=kolvar.exe\nFolder=..\n",                        // folder leaves the programs folder
      "Program=..\\evil.exe\nFolder=K\n",                       // program outside the folder
      "Program=kolvar.exe\nFolder=C:\\Windows\n",               // absolute folder
      "Program=kolvar.exe\nFolder=K\nShortcut=a/b\n",           // shortcut in another folder
      "Program=kolvar.exe\nFolder=K\nKeep=..\\boot.ini\n",      // kept file outside
      "Program=kolvar.exe\nFolder=K\nAgent=C:\\x.exe\n",        // agent outside
      "Program=NUL.exe\nFolder=K\n",                            // a device, not a file
      "Program=kolvar.exe\nFolder=K \n[x]\nFolder=.\n",         // unknown text key
      "Program=kolvar.exe\nFolder=K\nColour=red\n",             // unknown key
      "Program=kolvar.exe\nFolder=K\njust a line\n",            // not key=value
      "Program=kolvar.exe\nFolder=K\n[Russian\n",               // broken section
      "Program=kolvar.exe\nFolder=K\n=value\n",                 // empty key
      "Program=kolvar.exe\nFolder=\xC3\n",                      // truncated UTF-8
      // Found by fuzzing: forms that are no UTF-8 were taken as characters.
      "Program=kolvar.exe\nFolder=K\nProduct=\xF4\x90\x80\x80\n",  // above U+10FFFF
      "Program=kolvar.exe\nFolder=K\nProduct=\xED\xA0\x80\n",      // a surrogate
      "Program=kolvar.exe\nFolder=K\nProduct=\xC0\xAE\n",          // overlong "."
      "Program=kolvar.exe\nFolder=K\nProduct=\xE0\x80\xAE\n",      // overlong "." again
      // the agent's values: plain names, and only with an agent
      "Program=a.exe\nFolder=K\nAgent=u.exe\nAgentSettings=..\\u.original\n",
      "Program=a.exe\nFolder=K\nAgent=u.exe\nAgentStartup=Startup\\u\n",
      "Program=a.exe\nFolder=K\nAgent=u.exe\nAgentData=C:\\u.info\n",
      "Program=a.exe\nFolder=K\nAgentSettings=u.original\n",
      "Program=a.exe\nFolder=K\nAgentCheck=Check\n",
      "Program=a.exe\nFolder=K\nAgentData=u.info\n",
  };
  for (const char* text : bad) {
    InstallScript s;
    std::string error;
    EXPECT_FALSE(ParseInstallScript(text, s, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(ScriptText, TakesEveryCharacterInItsShortestForm) {
  // The first and last character of each length, U+10FFFF the last of all.
  const char* good[] = {"\x7F", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF",
                        "\xEE\x80\x80", "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF"};
  for (const char* text : good) {
    bool ok = false;
    const std::wstring wide = FromUtf8(text, ok);
    EXPECT_TRUE(ok) << text;
    EXPECT_EQ(ToUtf8(wide), text);
  }
}

TEST(InstallScript, ProductDefaultsToFolder) {
  InstallScript s;
  std::string error;
  ASSERT_TRUE(ParseInstallScript("Program=a.exe\nFolder=Kolvar", s, error));
  EXPECT_EQ(s.product, L"Kolvar");
  EXPECT_TRUE(s.languages.empty());
}

// What the update agent makes in the folder is removed with the rest; a
// script without an agent has none.
TEST(InstallScript, TheAgentsWorkFilesGoWithTheInstallation) {
  InstallScript s;
  std::string error;
  ASSERT_TRUE(ParseInstallScript("Program=a.exe\nFolder=K\nAgent=app-update.exe\n"
                                 "AgentSettings=app.original\nAgentStartup=App updates\n"
                                 "AgentCheck=Check App\nAgentData=app.info\nAgentData=app.inform\n",
                                 s, error))
      << error;
  EXPECT_EQ(s.agentSettings, L"app.original");
  EXPECT_EQ(s.agentStartup, L"App updates");
  EXPECT_EQ(s.agentCheck, L"Check App");
  EXPECT_EQ(AgentWorkFiles(s), (std::vector<std::wstring>{L"X_app-update.exe",
                                                          L"X_app-update.log", L"app.info",
                                                          L"app.inform"}));
  ASSERT_TRUE(ParseInstallScript("Program=a.exe\nFolder=K\n", s, error));
  EXPECT_TRUE(AgentWorkFiles(s).empty());
}

TEST(InstallScript, InstallsEverythingButEngineScriptAndUninstallFiles) {
  auto files = FilesToInstall({L"ENGINE.EXE", L"kolvar.exe", L"Install.Script", L"help.chm",
                               L"Uninstall.exe", L"UNINSTALL.DAT", L"example.ini", L" help.chm",
                               L"Install.Log", L"install.journal"},
                              L"Engine.exe");
  EXPECT_EQ(files, (std::vector<std::wstring>{L"kolvar.exe", L"help.chm", L"example.ini"}));
}

TEST(PlainName, AcceptsFileNamesOnly) {
  struct Case {
    const wchar_t* name;
    bool plain;
  } cases[] = {
      {L"kolvar.exe", true}, {L"\u041a\u043e\u043b\u044c\u0432\u0430\u0440", true},
      {L"a b.txt", true},    {L"console.exe", true},
      {L"", false},          {L".", false},
      {L"..", false},        {L"a\\b", false},
      {L"a/b", false},       {L"C:x", false},
      {L"a?", false},        {L"name.", false},
      {L"name ", false},     {L"con", false},
      {L"Com1.txt", false},  {L"LPT9", false},
      {L"a\tb", false},     {L"  er=x.dat", false},
      {L"NUL.tar.gz", false}, {L"aux.", false},
      {L"com0", false},      {L"lpt10", true},
      {L"CONIN$", false},    {L"clock$.txt", false},
      {L"co.m1", true},      {L"auxiliary", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlainName(c.name), c.plain) << (int)c.name[0];
}

TEST(EngineArgs, ReadsEveryCaller) {
  // What CommandLineToArgvW makes of the stub's
  //   "C:\T\SETUP_1\Engine.exe" /hide /TH_ID=_42 /OriginExe="C:\a b\setup.exe" /AutoUpdateProg
  auto a = ParseEngineArgs({L"/hide", L"/TH_ID=_42", L"/OriginExe=C:\\a b\\setup.exe",
                            L"/AutoUpdateProg", L"/dir=D:\\Apps\\K", L"/unknown"});
  EXPECT_EQ(a.token, L"_42");
  EXPECT_EQ(a.originExe, L"C:\\a b\\setup.exe");
  EXPECT_EQ(a.dir, L"D:\\Apps\\K");
  EXPECT_TRUE(a.hide);
  EXPECT_TRUE(a.update);
  EXPECT_FALSE(a.uninstall);

  // The list of installed programs' quiet uninstall string.
  auto q = ParseEngineArgs({L"/uninstall", L"/QUIET", L"/RemoveSettings"});
  EXPECT_TRUE(q.uninstall);
  EXPECT_TRUE(q.hide);
  EXPECT_TRUE(q.removeSettings);

  // The update agent's start: only the recovery of a cut run, nothing removed.
  auto r = ParseEngineArgs({L"/Recover", L"/DIR=C:\\K"});
  EXPECT_TRUE(r.recover);
  EXPECT_FALSE(r.uninstall);
  EXPECT_EQ(r.dir, L"C:\\K");

  auto none = ParseEngineArgs({});
  EXPECT_EQ(none.token, L"");
  EXPECT_FALSE(none.hide || none.update || none.uninstall || none.removeSettings ||
               none.recover);
}

// The system's splitting rules, which every caller's command line relies on.
TEST(EngineArgs, SplitsTheCommandLineAsTheSystemDoes) {
  using Args = std::vector<std::wstring>;
  const struct {
    const wchar_t* line;
    Args args;
  } cases[] = {
      // The stub's start of the engine.
      {L"\"C:\\T\\SETUP_1\\Engine.exe\" /hide /TH_ID=_42 /OriginExe=\"C:\\a b\\setup.exe\"",
       {L"C:\\T\\SETUP_1\\Engine.exe", L"/hide", L"/TH_ID=_42", L"/OriginExe=C:\\a b\\setup.exe"}},
      // The list of installed programs' string; blanks and tabs part arguments.
      {L"\"C:\\a b\\uninstall.exe\"  /uninstall\t/quiet ",
       {L"C:\\a b\\uninstall.exe", L"/uninstall", L"/quiet"}},
      // The name is taken as it is, backslashes and all; no arguments.
      {L"C:\\K\\uninstall.exe", {L"C:\\K\\uninstall.exe"}},
      // Backslashes count only before a quote.
      {L"e \"abc\" d e", {L"e", L"abc", L"d", L"e"}},
      {L"e a\\\\b d\"e f\"g h", {L"e", L"a\\\\b", L"de fg", L"h"}},
      {L"e a\\\\\\\"b c d", {L"e", L"a\\\"b", L"c", L"d"}},
      {L"e a\\\\\\\\\"b c\" d e", {L"e", L"a\\\\b c", L"d", L"e"}},
      {L"e /DIR=\"C:\\a b\\\\\" x", {L"e", L"/DIR=C:\\a b\\", L"x"}},
      // Quotes inside quotes: "" gives one.
      {L"e \"a\"\"b\"", {L"e", L"a\"b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The calculator's own script: it must parse (a refused script fails the
// whole setup), and its Russian entry must hold every text, so no English
// text shows up in a Russian setup.
TEST(InstallScript, TheCalculatorsScriptSpeaksRussianThroughout) {
  std::ifstream f(KV_INSTALL_SCRIPT, std::ios::binary);
  ASSERT_TRUE(f) << KV_INSTALL_SCRIPT;
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  InstallScript s;
  std::string error;
  ASSERT_TRUE(ParseInstallScript(text, s, error)) << error;
  EXPECT_EQ(s.keep, (std::vector<std::wstring>{L"example.ini"}));
  // Its update agent: the names the setup's package and the agent agree on.
  EXPECT_EQ(s.agent, L"kolvar-update.exe");
  EXPECT_EQ(s.agentSettings, L"kolvar.original");
  ASSERT_EQ(s.languages.size(), 1u);
  for (const auto& k : EngineTextKeys())
    EXPECT_EQ(s.languages[0].values.count(Lower(k.key)), 1u) << ToUtf8(k.key);
  TTexts texts(s.languages, L"ENGLISH");
  texts.product = s.product;
  EXPECT_EQ(texts.Get(L"InstallInto"),
            L"\u0423\u0441\u0442\u0430\u043d\u043e\u0432\u0438\u0442\u044c "
            L"\u041a\u043e\u043b\u044c\u0432\u0430\u0440 \u0432 \u043f\u0430\u043f\u043a\u0443:");
  EXPECT_EQ(texts.Get(L"Browse"), L"\u041e\u0431\u0437\u043e\u0440...");
  EXPECT_EQ(texts.Charset(), 204);
}

}  // namespace
}  // namespace engine
