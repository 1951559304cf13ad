/*
 * Tests the uninstall record through its public calls. A record made from a sample script must
 * survive the trip through its text. Damaged or foreign texts must be refused whole. An update
 * must keep listing earlier files of the same product only. Kept files must be deleted only on
 * request.
 */
#include "InstallRecord.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The sample script lists example.ini as kept and names update.exe as the agent, whose work files
// appear in every expected file list below.
InstallScript Script() {
  InstallScript s;
  s.product = L"\u041a\u043e\u043b\u044c\u0432\u0430\u0440";
  s.program = L"kolvar.exe";
  s.folder = L"Kolvar";
  s.registryKey = L"Software\\Kolvar";
  s.agent = L"update.exe";
  s.keep = {L"example.ini"};
  s.languages = {{L"Russian", {{L"install", L"\u0423"}, {L"charset", L"204"}}}};
  return s;
}

TEST(InstallRecord, RoundTripsThroughItsText) {
  // The uninstaller name among the installed files is dropped by MakeRecord, and example.ini goes
  // to keep, not files.
  InstallRecord r = MakeRecord(Script(), {L"kolvar.exe", L"help.chm", L"uninstall.exe"},
                               {L"example.ini"}, {L"C:\\Start Menu\\\u041a.lnk"}, nullptr);
  InstallRecord back;
  std::string error;
  ASSERT_TRUE(ParseRecord(RecordText(r), back, error)) << error;
  EXPECT_EQ(back.id, L"Kolvar");
  EXPECT_EQ(back.product, Script().product);
  EXPECT_EQ(back.program, L"kolvar.exe");
  EXPECT_EQ(back.agent, L"update.exe");
  EXPECT_EQ(back.registryKey, L"Software\\Kolvar");
  // The agent's transient copy and its log go with the installation.
  EXPECT_EQ(back.files, (std::vector<std::wstring>{L"kolvar.exe", L"help.chm", L"X_update.exe",
                                                   L"X_update.log"}));
  EXPECT_EQ(back.keep, (std::vector<std::wstring>{L"example.ini"}));
  EXPECT_EQ(back.shortcuts, (std::vector<std::wstring>{L"C:\\Start Menu\\\u041a.lnk"}));
  ASSERT_EQ(back.languages.size(), 1u);
  EXPECT_EQ(back.languages[0].name, L"Russian");
  EXPECT_EQ(back.languages[0].values, Script().languages[0].values);
}

TEST(InstallRecord, ADamagedOrForeignRecordIsRefusedWhole) {
  // Each text breaks a single rule: a missing or non-plain id, a path in File, Keep, Program or
  // Agent, an unknown key, a file under a language section, or bytes that are not UTF-8.
  const char* bad[] = {
      "Product=K\nFile=a.exe\n",              // no id
      "Id=..\nFile=a.exe\n",                  // id that is not a name
      "Id=K\nFile=..\\..\\Windows\\a.exe\n",  // a file outside the folder
      "Id=K\nFile=C:\\boot.ini\n",
      "Id=K\nKeep=\\\\server\\share\\x\n",
      "Id=K\nProgram=..\\cmd.exe\n",
      "Id=K\nAgent=C:\\x.exe\n",
      "Id=K\nDelete=everything\n",            // unknown entry
      "Id=K\n[Russian]\nFile=a.exe\n",        // files only in the main part
      "Id=K\nFile=\xFF\n",                    // not UTF-8
  };
  for (const char* text : bad) {
    InstallRecord r;
    std::string error;
    EXPECT_FALSE(ParseRecord(text, r, error)) << text;
  }
}

TEST(InstallRecord, AnUpdateKeepsListingWhatEarlierReleasesInstalled) {
  InstallRecord old = MakeRecord(Script(), {L"kolvar.exe", L"old.dll"}, {L"example.ini"},
                                 {L"C:\\a.lnk"}, nullptr);
  // Order of the result: this run's files first, then the agent's, then old.dll from the old
  // record. Its kolvar.exe matches KOLVAR.EXE without case and adds nothing. The kept example.ini
  // also carries over from the old record, though this run kept nothing.
  InstallRecord now =
      MakeRecord(Script(), {L"KOLVAR.EXE", L"new.dll"}, {}, {L"C:\\A.LNK"}, &old);
  EXPECT_EQ(now.files, (std::vector<std::wstring>{L"KOLVAR.EXE", L"new.dll", L"X_update.exe",
                                                  L"X_update.log", L"old.dll"}));
  EXPECT_EQ(now.keep, (std::vector<std::wstring>{L"example.ini"}));
  EXPECT_EQ(now.shortcuts, (std::vector<std::wstring>{L"C:\\A.LNK"}));

  // Another product's record in the folder adds nothing.
  InstallScript other = Script();
  other.folder = L"Other";
  InstallRecord foreign = MakeRecord(other, {L"theirs.exe"}, {}, {L"C:\\b.lnk"}, nullptr);
  // The foreign record has another id, so its files and shortcuts are not merged.
  InstallRecord mine = MakeRecord(Script(), {L"kolvar.exe"}, {}, {}, &foreign);
  EXPECT_EQ(mine.files,
            (std::vector<std::wstring>{L"kolvar.exe", L"X_update.exe", L"X_update.log"}));
  EXPECT_TRUE(mine.shortcuts.empty());
}

TEST(InstallRecord, RemovesTheUsersFilesOnlyWhenAsked) {
  InstallRecord r;
  r.id = L"K";
  r.files = {L"kolvar.exe", L"Example.ini", L"help.chm", L"uninstall.exe", L"uninstall.dat"};
  r.keep = {L"example.ini"};
  // Example.ini is excluded because keep lists it under another case, and the fixed names never
  // appear. With removeSettings the kept file comes last.
  EXPECT_EQ(FilesToRemove(r, false), (std::vector<std::wstring>{L"kolvar.exe", L"help.chm"}));
  EXPECT_EQ(FilesToRemove(r, true),
            (std::vector<std::wstring>{L"kolvar.exe", L"help.chm", L"example.ini"}));
}

}  // namespace
}  // namespace engine
