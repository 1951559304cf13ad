// Private temporary files over files in memory: exclusive creation, the one
// name form that is ever deleted by its form, and clean-up.
#include "PrivateFiles.h"

#include <gtest/gtest.h>

#include "MemoryFiles.h"

namespace stub {

namespace {

TEST(PrivateFiles, NameForm) {
  const struct {
    const char* name;
    bool ours;
  } cases[] = {
      {"~kvdl0123ABCD.tmp", true},       {"~KVDL0123abcd.TMP", true},
      {"~kvdl0123ABCD.tmp.5000", true},  {"~kvdl0123ABCD.tmp.4294967295", true},
      {"~kvdl0123ABCD.tmp.", false},     {"~kvdl0123ABCD.tmp.12345678901", false},
      {"~kvdl0123ABCD.tmp.old", false},  {"~kvdl0123ABC.tmp", false},
      {"~kvdl0123ABCDE.tmp", false},     {"~kvdl0123ABCG.tmp", false},
      {"~kvdl0123ABCD.exe", false},      {"kvdl0123ABCD.tmp", false},
      {"kolvar.exe", false},             {"kolvar.original", false},
      {"~kvdl0123ABCD.tmp.exe", false},  {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPrivateFileName(c.name), c.ours) << c.name;
}

// A file nobody made before, in the folder asked for, empty; taken names
// are passed over, and a folder where nothing can be made gives up.
TEST(PrivateFiles, CreatedExclusively) {
  TMemoryFileSystem files;
  std::string a, b;
  ASSERT_TRUE(CreatePrivateFile(files, "C:\\Agent\\", a));
  ASSERT_TRUE(CreatePrivateFile(files, "C:\\Agent", b));
  EXPECT_NE(a, b);
  for (const std::string& p : {a, b}) {
    EXPECT_EQ(p.rfind("C:\\Agent\\", 0), 0u) << p;
    EXPECT_TRUE(IsPrivateFileName(p.substr(9))) << p;
    EXPECT_EQ(files.Text(p), "");
    EXPECT_TRUE(files.FileExists(p));
  }

  struct Full : TMemoryFileSystem {
    int tries = 0;
    bool CreateNew(const std::string&) override {
      ++tries;
      return false;
    }
  } full;
  std::string c = "stale";
  EXPECT_FALSE(CreatePrivateFile(full, "C:\\Agent", c));
  EXPECT_EQ(c, "");
  EXPECT_GT(full.tries, 1);
  EXPECT_LT(full.tries, 100);
}

// Clean-up takes private files and their client temporaries, in that folder
// only, and nothing of another form.
TEST(PrivateFiles, CleanUpTakesOnlyPrivateFiles) {
  TMemoryFileSystem files;
  const char* const kept[] = {"C:\\Agent\\kolvar.exe",        "C:\\Agent\\kolvar.original",
                              "C:\\Agent\\setup.exe.5000",    "C:\\Agent\\~kvdl0123ABCD.exe",
                              "C:\\Agent\\sub\\~kvdl00000000.tmp", "C:\\Other\\~kvdl00000000.tmp"};
  for (const char* k : kept) files.files[k] = "keep";
  files.files["C:\\Agent\\~kvdl00000000.tmp"] = "";
  files.files["C:\\Agent\\~kvdl00000000.tmp.77"] = "partial";
  files.files["C:\\Agent\\~KVDL1111AAAA.TMP"] = "";

  RemovePrivateFile(files, "C:\\Agent\\~kvdl00000000.tmp");
  EXPECT_FALSE(files.FileExists("C:\\Agent\\~kvdl00000000.tmp"));
  EXPECT_FALSE(files.FileExists("C:\\Agent\\~kvdl00000000.tmp.77"));
  EXPECT_TRUE(files.FileExists("C:\\Agent\\~KVDL1111AAAA.TMP"));
  // A path of another form is not removed through this door.
  RemovePrivateFile(files, "C:\\Agent\\kolvar.exe");

  RemovePrivateFiles(files, "C:\\Agent");
  EXPECT_FALSE(files.FileExists("C:\\Agent\\~KVDL1111AAAA.TMP"));
  for (const char* k : kept) EXPECT_EQ(files.Text(k), "keep") << k;
}

}  // namespace

}  // namespace stub
