/*
 * Tests for TGFileInfo that build packages in memory (a prefix, the header texts, then an encoded
 * trailer) and read them back. They cover the language choice, key lookups, the settings and web
 * lists, the trailer flags, the space table, damaged lengths and token comparisons. The fixture
 * injects a fake user language and clears the process-wide choice around each test, because the
 * first LangText lookup on any reader fixes the entry for every later one.
 */
#include "GFileInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "MemoryFiles.h"
#include "Scramble.h"

namespace stub {

namespace {

// The name FakeUserLanguage hands out. A test may change it between reading and the first lookup,
// since the language is chosen lazily, but not after a choice is made.
std::string g_userLanguage;
std::string FakeUserLanguage() { return g_userLanguage; }

class GFileInfoTest : public ::testing::Test {
 protected:
  // Clears the choice before injecting the source, so the first lookup of each test chooses again
  // with "ENGLISH" as the user's language.
  void SetUp() override {
    ResetChosenLanguage();
    g_userLanguage = "ENGLISH";
    SetUserLanguageSource(FakeUserLanguage);
  }
  // Restores the system source (null) and clears the choice, so nothing chosen here reaches later
  // tests in the same process.
  void TearDown() override {
    SetUserLanguageSource(nullptr);
    ResetChosenLanguage();
  }
};

// An entry: \1 name \1 k=v \1 ... \1
std::string Entry(const std::string& name, std::initializer_list<const char*> items) {
  // Its first character is the delimiter SUB splits on. For example, Entry("German", {"a=1"})
  // gives "\x01German\x01a=1\x01", so item 0 is the name that ChooseLanguageEntry compares.
  std::string e = "\x01" + name + "\x01";
  for (const char* i : items) e += std::string(i) + "\x01";
  return e;
}
std::string Block(std::initializer_list<std::string> entries) {
  // A leading "\x02" makes "\x02" the entry delimiter: ChooseLanguageEntry splits on block[0].
  std::string b = "\x02";
  for (const std::string& e : entries) b += e + "\x02";
  return b;
}

// A package of header texts only, after `prefix` bytes of something else.
std::string Package(const std::vector<std::string>& headers, TTrailer t,
                    size_t prefix = 100) {
  // The prefix moves the first record away from offset 0, so a reader that ignored
  // FirstRecordOffset would fail.
  std::string pkg(prefix, 'S');
  for (const std::string& h : headers) AppendRecord(pkg, h, false);
  t.FirstRecordOffset = uint32_t(prefix);
  // Header texts are stored with a positive length.
  size_t pos = prefix;
  for (const std::string& h : headers) {
    // Walks the records as ReadHeaderText does, four length bytes and then the text, to overwrite
    // each length in place.
    PutU32(reinterpret_cast<uint8_t*>(&pkg[pos]), uint32_t(h.size()));
    pos += 4 + h.size();
  }
  // The trailer goes last and carries the encoded size; Read takes FirstRecordOffset, HeaderCount
  // and Magic from it.
  t.TrailerLength = kTrailerSize;
  uint8_t b[kTrailerSize];
  EncodeTrailer(t, b);
  pkg.append(reinterpret_cast<char*>(b), kTrailerSize);
  return pkg;
}

// With the magic set, Read goes on to the header texts. HeaderCount 2 reads the language block and
// settings; 3 also reads the web list.
TTrailer ValidTrailer(uint8_t headerCount = 2) {
  TTrailer t;
  t.TrailerTag = 1;
  t.HeaderCount = headerCount;
  t.Magic = kPackageMagic;
  return t;
}

TEST_F(GFileInfoTest, LanguageChoice) {
  std::string ru = Entry("Russian", {"s0=Установка"});
  std::string en = Entry("English", {"s0=Setup"});
  std::string de = Entry("German", {"s0=Installation"});
  std::string fr = Entry("French", {"s0=Installation FR"});
  struct Case {
    const char* what;
    std::string block, user, want;
  } cases[] = {
      {"single entry used on an English system", Block({ru}), "ENGLISH", "Установка"},
      {"single entry used whatever the language", Block({ru}), "GERMAN", "Установка"},
      {"user's language first", Block({en, ru}), "RUSSIAN", "Установка"},
      {"English when the user's is missing", Block({de, en}), "RUSSIAN", "Setup"},
      {"no match and no English: default", Block({de, fr}), "RUSSIAN", "default"},
      {"names trimmed and compared ignoring case",
       Block({Entry("  russian ", {"s0=ru"}), en}), "RUSSIAN", "ru"},
      {"empty block: default", "", "RUSSIAN", "default"},
      // Found while fuzzing: each entry was looked up from the start of the
      // block, so a damaged header of delimiters took minutes.
      {"English after 300,000 empty entries", "\x02" + std::string(300000, '\x02') + en + "\x02",
       "RUSSIAN", "Setup"},
  };
  // Without the reset, the entry chosen for the first case would answer every later case.
  for (const Case& c : cases) {
    ResetChosenLanguage();
    g_userLanguage = c.user;
    // The temporary source is used only in the constructor, which copies the texts it reads.
    TGFileInfo info(TMemorySource(Package({c.block, "|||||"}, ValidTrailer())));
    EXPECT_EQ(info.LangText("s0", "default"), c.want) << c.what;
  }
}

TEST_F(GFileInfoTest, KeysValuesAndFonts) {
  std::string block = Block({Entry(
      "Russian", {"Charset=204", "FontSize=abc", "s1=", " s2 =value with blanks ", "s3== x"})});
  TGFileInfo info(TMemorySource(Package({block, "|||||"}, ValidTrailer())));
  // A key with an empty value gives "", not the default. Keys match ignoring case and surrounding
  // blanks, and "s2=" finds s2. The value starts after the first '=', so "s3== x" gives "= x".
  EXPECT_EQ(info.LangText("s1", "default"), "");  // present but empty
  EXPECT_EQ(info.LangText("s7", "Bad CRC!"), "Bad CRC!");  // absent
  EXPECT_EQ(info.LangText("S2", "d"), "value with blanks ");
  EXPECT_EQ(info.LangText("s2=", "d"), "value with blanks ");
  EXPECT_EQ(info.LangText("s3", "d"), "= x");
  EXPECT_EQ(info.Charset(), 204);
  EXPECT_EQ(info.FontSize(), 8);  // "abc"
  EXPECT_EQ(info.FontName(), "Tahoma");  // absent: default
}

TEST_F(GFileInfoTest, FontDefaultsWithoutAnyEntry) {
  TGFileInfo info(TMemorySource(
      Package({Block({Entry("German", {"Charset=abc", "FontSize=12", "FontName=Arial"})}),
               "|||||"},
              ValidTrailer())));
  // This still counts because no lookup has happened yet. The block's only entry is taken whatever
  // the user's language is.
  g_userLanguage = "RUSSIAN";
  // The only entry is taken even so; its non-number Charset gives 0.
  EXPECT_EQ(info.Charset(), 0);
  EXPECT_EQ(info.FontSize(), 12);
  EXPECT_EQ(info.FontName(), "Arial");
  // Without this reset, the German entry chosen above would answer for the second reader too.
  ResetChosenLanguage();
  TGFileInfo none(TMemorySource(
      Package({Block({Entry("German", {}), Entry("French", {})}), "|||||"}, ValidTrailer())));
  EXPECT_EQ(none.Charset(), 0);
  EXPECT_EQ(none.FontSize(), 8);
  EXPECT_EQ(none.FontName(), "Tahoma");
  // Both entries miss RUSSIAN and English, and with two entries there is no single-entry fallback,
  // so "*" is stored and every lookup returns its default.
  EXPECT_EQ(ChosenLanguage(), "*");
}

TEST_F(GFileInfoTest, ChosenLanguageIsProcessWide) {
  TGFileInfo own(TMemorySource(
      Package({Block({Entry("Russian", {"s0=own"})}), "|||||"}, ValidTrailer())));
  TGFileInfo other(TMemorySource(
      Package({Block({Entry("English", {"s0=other"})}), "|||||"}, ValidTrailer())));
  // The user is "ENGLISH", but own's block has one entry, so this first lookup fixes the Russian
  // entry for the process.
  EXPECT_EQ(own.LangText("s0", "d"), "own");
  // The other package's own entries no longer matter.
  EXPECT_EQ(other.LangText("s0", "d"), "own");
  ResetChosenLanguage();
  EXPECT_EQ(other.LangText("s0", "d"), "other");
}

TEST_F(GFileInfoTest, SettingsAndWebLists) {
  TTrailer t = ValidTrailer(3);
  // Items after the leading '|' are, by index: 0 update URL, 1 info file, 2 agent name, 3 package
  // token, 4 hidden flag.
  std::string settings = "|http://updates.example/kolvar|http://updates.example/kolvar.info.ini|"
                         "KolvarAgent.exe|" + EncodeToken("pkg-token", 1) + "|1|";
  std::string web = "|http://dl.example/setup.exe|setup-kolvar.exe|1|" +
                    EncodeToken("web-token", 2) + "|2028783|";
  TGFileInfo info(TMemorySource(Package({Block({}), settings, web}, t)));
  EXPECT_TRUE(info.Valid());
  EXPECT_EQ(info.UpdateURL(), "http://updates.example/kolvar");
  EXPECT_EQ(info.InfoFileName(), "kolvar.info.ini");
  // The name is cut at its first dot: "kolvar.info.ini" becomes "kolvar" plus ".original".
  EXPECT_EQ(info.OriginalFileName(), "kolvar.original");
  EXPECT_EQ(info.AgentFileName(), "KolvarAgent.exe");
  EXPECT_EQ(info.PackageToken(true), "pkg-token");
  EXPECT_EQ(info.PackageToken(false), EncodeToken("pkg-token", 1));
  EXPECT_TRUE(info.HiddenSetup());
  EXPECT_EQ(info.WebURL(), "http://dl.example/setup.exe");
  EXPECT_EQ(info.WebFileName(), "setup-kolvar.exe");
  EXPECT_TRUE(info.AlwaysDownload());
  EXPECT_EQ(info.WebToken(true), "web-token");
  EXPECT_EQ(info.WebFileSize(), "2028783");

  // The same texts with HeaderCount 2: no web list is read.
  TGFileInfo two(TMemorySource(Package({Block({}), settings, web}, ValidTrailer(2))));
  EXPECT_EQ(two.WebURL(), "");
  EXPECT_EQ(two.AgentFileName(), "KolvarAgent.exe");

  // "Only exactly 1 is true"; placeholders read as they stand.
  TGFileInfo odd(TMemorySource(Package({Block({}), "|http://|.ini|.exe||01|"}, t)));
  EXPECT_FALSE(odd.HiddenSetup());
  EXPECT_FALSE(odd.AlwaysDownload());
  EXPECT_EQ(odd.InfoFileName(), ".ini");
  EXPECT_EQ(odd.OriginalFileName(), ".original");
  EXPECT_TRUE(IsReservedTokenForm(odd.PackageToken(true)));
}

TEST_F(GFileInfoTest, MissingFileOrWrongMagic) {
  TGFileInfo missing("/no/such/dir/setup.exe");
  EXPECT_FALSE(missing.Valid());
  EXPECT_EQ(missing.SettingsList(), "");
  EXPECT_EQ(missing.UpdateURL(), "");
  // The missing file leaves the language block empty, so no entry is found and the default comes
  // back.
  EXPECT_EQ(missing.LangText("s0", "Zorvan Installation Suite"), "Zorvan Installation Suite");

  // The lookup above stored "*", which would otherwise hide the Russian entry below.
  ResetChosenLanguage();
  TTrailer t = ValidTrailer();
  t.Magic = 0x12345678;
  t.Options = kOptMultiPart | kOptAgentLog;
  t.ThisIs_AutoUpdateProg = 1;
  TGFileInfo wrong(TMemorySource(
      Package({Block({Entry("Russian", {"s0=x"})}), "|u|i|a|t|1|"}, t)));
  // Read returns right after the trailer when the magic is wrong, so every header text stays
  // empty.
  EXPECT_FALSE(wrong.Valid());
  EXPECT_EQ(wrong.LanguageBlock(), "");
  EXPECT_EQ(wrong.UpdateURL(), "");
  EXPECT_EQ(wrong.LangText("s0", "d"), "d");
  // The trailer questions still answer.
  EXPECT_TRUE(wrong.MultiPart());
  EXPECT_TRUE(wrong.AgentLog());
  EXPECT_FALSE(wrong.SpanCd());
  EXPECT_TRUE(wrong.IsUpdateAgent());
}

TEST_F(GFileInfoTest, OptionBitsAndFlags) {
  struct Case {
    uint8_t options, web, confirm, agent, self;
  } cases[] = {{0x01, 0, 0, 0, 0}, {0x02, 1, 0, 0, 0}, {0x04, 0, 1, 0, 0},
               {0x08, 0, 0, 1, 0}, {0x10, 0, 0, 0, 7}, {0xFF, 2, 2, 2, 2}};
  for (const Case& c : cases) {
    TTrailer t = ValidTrailer();
    t.Options = c.options;
    t.WebInstall = c.web;
    t.ConfirmDownload = c.confirm;
    t.CreateAgent = c.agent;
    t.ThisIs_AutoUpdateProg = c.self;
    TGFileInfo i(TMemorySource(Package({"", ""}, t)));
    EXPECT_EQ(i.ShowTempDriveNote(), bool(c.options & 1));
    EXPECT_EQ(i.MultiPart(), bool(c.options & 2));
    EXPECT_EQ(i.SpanCd(), bool(c.options & 4));
    EXPECT_EQ(i.ShowActivityBar(), bool(c.options & 8));
    EXPECT_EQ(i.AgentLog(), bool(c.options & 16));
    EXPECT_EQ(i.WebInstall(), c.web != 0);
    EXPECT_EQ(i.ConfirmDownload(), c.confirm != 0);
    EXPECT_EQ(i.CreateAgent(), c.agent != 0);
    EXPECT_EQ(i.IsUpdateAgent(), c.self != 0);
  }
}

TEST_F(GFileInfoTest, SpaceNeededByClusterSize) {
  TTrailer t = ValidTrailer();
  // Element i holds 100 + i, so each result names the index chosen. For 3000 the largest 256 << i
  // not above it is 2048 (i = 3), giving 103; 511 is below 512 and falls to element 0; 1 << 20
  // stops at i = 8, giving 108.
  for (int i = 0; i < 9; ++i) t.SpaceNeeded[i] = 100 + i;
  TGFileInfo info(TMemorySource(Package({"", ""}, t)));
  struct {
    uint32_t cluster;
    double want;
  } cases[] = {{0, 100}, {511, 100}, {512, 101}, {1024, 102}, {3000, 103}, {4096, 104},
               {32768, 107}, {65536, 108}, {1u << 20, 108}};
  for (auto& c : cases) EXPECT_EQ(info.SpaceNeededForCluster(c.cluster), c.want) << c.cluster;
}

TEST_F(GFileInfoTest, HeaderLengthsBeyondTheFileGiveShortTexts) {
  std::string pkg = Package({"\x02\x01Russian\x01s0=x\x01\x02", "|a|"}, ValidTrailer());
  // Claim a 2 GiB language block: the reader takes what is there.
  PutU32(reinterpret_cast<uint8_t*>(&pkg[100]), 0x7FFFFFF0u);
  TGFileInfo info(TMemorySource{pkg});
  EXPECT_TRUE(info.Valid());
  EXPECT_LT(info.LanguageBlock().size(), pkg.size());
  EXPECT_EQ(info.SettingsList(), "");
}

class TempFile {
 public:
  // If fopen fails, the file is silently absent and the reads below fail their ASSERT.
  TempFile(const std::string& name, const std::string& bytes) : path_(Dir() + name) {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  static std::string Dir() {
    const char* d = std::getenv("TMPDIR");
    return std::string(d ? d : "/tmp") + "/";
  }
  std::string path_;
};

TEST_F(GFileInfoTest, TokenQuestions) {
  // Puts the package token at settings index 3 and the web token at web index 3.
  auto withTokens = [](const std::string& pkgToken, const std::string& webToken) {
    return Package({Block({}), "|u|i|a|" + pkgToken + "|0|", "|w|f|0|" + webToken + "|1|"},
                   ValidTrailer(3));
  };
  // The tokens are encoded with different second arguments than in same, yet they match: every
  // comparison uses decoded tokens.
  TGFileInfo mine(TMemorySource(withTokens(EncodeToken("P", 1), EncodeToken("W", 2))));
  TempFile same("kv_pack_same.exe", withTokens(EncodeToken("P", 3), EncodeToken("W", 4)));
  TempFile other("kv_pack_other.exe", withTokens(EncodeToken("Q", 3), EncodeToken("W", 4)));
  TempFile broken("kv_pack_broken.exe", withTokens("GARBAGE", "GARBAGE"));
  TempFile inform("kv_inform_ok.txt",
                  Scramble("x|" + EncodeToken("P", 7) + "|a|b|News", true, false));
  TempFile informOther("kv_inform_other.txt", "x|" + EncodeToken("R", 7) + "|a|b|News");

  // The files are read through the files role.
  TMemoryFileSystem files;
  // TokenMatches reads through the file system it is given, so the bytes are copied in under their
  // real paths. TGFileInfo(path) below reads the disk directly.
  for (const TempFile* f : {&same, &other, &broken, &inform, &informOther})
    ASSERT_TRUE(ReadWholeFile(f->path(), files.files[f->path()]));
  EXPECT_TRUE(mine.TokenMatches(files, same.path(), 2));
  EXPECT_FALSE(mine.TokenMatches(files, other.path(), 2));
  EXPECT_FALSE(mine.TokenMatches(files, broken.path(), 2));
  // For kind 2, a missing file reads as an empty package whose empty token differs from "P".
  EXPECT_FALSE(mine.TokenMatches(files, "/no/such/file.exe", 2));
  EXPECT_TRUE(mine.TokenMatches(files, inform.path(), 3));
  EXPECT_FALSE(mine.TokenMatches(files, informOther.path(), 3));
  EXPECT_FALSE(mine.TokenMatches(files, "/no/such/inform.txt", 3));
  // Only kinds 2 and 3 are checked; any other kind is false, even for a matching file.
  EXPECT_FALSE(mine.TokenMatches(files, same.path(), 1));
  EXPECT_FALSE(mine.TokenMatches(files, inform.path(), 4));

  EXPECT_TRUE(mine.SameWebToken(TGFileInfo(same.path())));
  EXPECT_TRUE(TGFileInfo(same.path()).SameWebToken(TGFileInfo(other.path())));
  // Two undecodable tokens never match each other.
  TGFileInfo b1(broken.path()), b2(broken.path());
  EXPECT_FALSE(b1.SameWebToken(b2));
  EXPECT_FALSE(TGFileInfo(broken.path()).TokenMatches(files, broken.path(), 2));
}

}  // namespace

}  // namespace stub
