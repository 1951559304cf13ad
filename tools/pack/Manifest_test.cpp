/*
 * Drives ParseManifest over in-memory text and ReadManifest over files in a temporary folder, and
 * checks what each key puts into TManifest and how includes, ${NAME} definitions and expand = 1
 * behave. It also checks that faults are reported with their file and line, and that
 * CheckTargetName accepts or refuses target names. TempDir gives the file-based tests a fresh
 * folder; the files written through it are removed when it goes out of scope. The last test reads
 * the manifest kept in the repository with -D values, so that manifest must stay readable.
 */
#include "Manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "PackBuild.h"
#include "PackFormat.h"
#include "UnPack.h"

// The package format and the helpers pack shares with the stub.
using namespace stub;

namespace {

// No -D definitions: any ${NAME} other than ${MANIFEST_DIR} is then undefined, and the manifest
// fails (the second ReadManifest in the expand test relies on this).
const std::map<std::string, std::string> kNoVars;

// Gives every key of every section once. Relative paths such as stub, source and public-key are
// joined to the manifest's folder "/src/packaging", while absolute ones such as output and setup
// are kept as written.
TEST(Manifest, EveryKey) {
  // Both "\r\n" and "\n" line ends appear, so both must be accepted.
  const std::string text =
      "# a setup\r\n"
      "[package]\r\n"
      "stub = bin/stub.exe\n"
      "output = /abs/out/setup.exe\n"
      "record-size = 65536\n"
      "compression = 6\n"
      "file-date = 2026-12-16 10:20:30\n"
      "part-size = 1457664\n"
      "first-part = 001\n"
      "show-temp-drive-note = 1\n"
      "span-cd = 1\n"
      "show-activity-bar = 1\n"
      "agent-log = 1\n"
      "web-install = 0\n"
      "confirm-download = 1\n"
      "create-agent = 1\n"
      "update-agent = 0\n"
      "reserved-20 = 0102030405060708\n"
      "reserved-64 = fe\n"
      "[settings]\n"
      "update-url = http://updates.example/kolvar\n"
      "info-file = kolvar.info\n"
      "agent-file = KolvarAgent.exe\n"
      "package-token = kolvar-2026\n"
      "hidden-setup = 1\n"
      "public-key = keys/publisher.pub\n"
      "[web]\n"
      "url = http://dl.example/setup.exe\n"
      "setup = /abs/out/setup-full.exe\n"
      "file-name = setup.exe\n"
      "always-download = 1\n"
      "token = web-1\n"
      "file-size = 2028783\n"
      "[language English]\n"
      "s0 = \"  Setup  \"\n"
      "s1 =\n"
      "[file]\n"
      "source = files/kolvar.exe\n"
      "[file]\n"
      "source = files/Engine.exe\n"
      "name = bin/Engine.exe\n"
      "start = 1\n"
      "args = /LANG=ru\n"
      "date = 2020-02-29 23:59:58\n";
  TManifest m;
  std::string error;
  // The path names the text in messages and gives the folder that relative paths start from.
  ASSERT_TRUE(ParseManifest(text, "/src/packaging/setup.manifest", kNoVars, m, error)) << error;
  EXPECT_EQ(m.Stub, "/src/packaging/bin/stub.exe");
  EXPECT_EQ(m.Output, "/abs/out/setup.exe");
  EXPECT_EQ(m.RecordSize, 65536u);
  EXPECT_EQ(m.Compression, 6);
  EXPECT_EQ(m.FileDate, "2026-12-16 10:20:30");
  EXPECT_EQ(m.PartSize, 1457664u);
  EXPECT_TRUE(m.FirstPartNumbered);
  // The four option keys set to 1 are combined into the one bit mask Options. web-install and the
  // other flags set their own bools instead.
  EXPECT_EQ(m.Options, kOptShowTempDriveNote | kOptSpanCd | kOptShowActivityBar | kOptAgentLog);
  EXPECT_FALSE(m.WebInstall);
  EXPECT_TRUE(m.ConfirmDownload);
  EXPECT_TRUE(m.CreateAgent);
  EXPECT_FALSE(m.UpdateAgent);
  // reserved-20 is eight bytes in hex, read in order: "0102030405060708" gives Reserved20[0] = 1
  // and Reserved20[7] = 8.
  EXPECT_EQ(m.Reserved20[0], 1);
  EXPECT_EQ(m.Reserved20[7], 8);
  EXPECT_EQ(m.Reserved64, 0xFE);
  EXPECT_EQ(m.UpdateURL, "http://updates.example/kolvar");
  EXPECT_EQ(m.InfoFile, "kolvar.info");
  EXPECT_EQ(m.AgentFile, "KolvarAgent.exe");
  EXPECT_EQ(m.PackageToken, "kolvar-2026");
  EXPECT_EQ(m.HiddenSetup, "1");
  EXPECT_EQ(m.PublicKey, "/src/packaging/keys/publisher.pub");
  EXPECT_EQ(m.WebSetup, "/abs/out/setup-full.exe");
  EXPECT_TRUE(m.HasWeb);
  EXPECT_EQ(m.WebURL, "http://dl.example/setup.exe");
  EXPECT_EQ(m.WebFileName, "setup.exe");
  EXPECT_EQ(m.AlwaysDownload, "1");
  EXPECT_EQ(m.WebToken, "web-1");
  EXPECT_EQ(m.WebFileSize, "2028783");
  ASSERT_EQ(m.Languages.size(), 1u);
  EXPECT_EQ(m.Languages[0].Name, "English");
  // A quoted value keeps its inner spaces, so "  Setup  " keeps two on each side; an empty value
  // still makes an item, "s1=".
  EXPECT_EQ(m.Languages[0].Items, (std::vector<std::string>{"s0=  Setup  ", "s1="}));
  ASSERT_EQ(m.Files.size(), 2u);
  EXPECT_EQ(m.Files[0].Source, "/src/packaging/files/kolvar.exe");
  // A [file] without a name takes the file name of its source.
  EXPECT_EQ(m.Files[0].Name, "kolvar.exe");
  EXPECT_FALSE(m.Files[0].Start);
  // "/" in a target name becomes "\", the separator kept in the package.
  EXPECT_EQ(m.Files[1].Name, "bin\\Engine.exe");
  EXPECT_TRUE(m.Files[1].Start);
  EXPECT_EQ(m.Files[1].Args, "/LANG=ru");
  EXPECT_EQ(m.Files[1].Date, "2020-02-29 23:59:58");
}

// Sets one flag at a time, so a key that wrongly set another field's flag would show up.
TEST(Manifest, EachFlagAlone) {
  struct Case {
    const char* key;
    bool TManifest::*field;
  } cases[] = {{"web-install", &TManifest::WebInstall},
               {"confirm-download", &TManifest::ConfirmDownload},
               {"create-agent", &TManifest::CreateAgent},
               {"update-agent", &TManifest::UpdateAgent}};
  for (const Case& c : cases) {
    TManifest m;
    std::string error;
    ASSERT_TRUE(ParseManifest(std::string("[package]\n") + c.key + " = 1\n", "m", kNoVars, m,
                              error))
        << error;
    // &other == &c holds only for the case just parsed: that flag must be true and the other three
    // false.
    for (const Case& other : cases) EXPECT_EQ(m.*(other.field), &other == &c) << c.key;
  }
}

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/kv_manifest_XXXXXX";
    // mkdtemp rewrites the X's of tmpl in place, so path_ copies the created name. If it fails,
    // the test files go straight into "/tmp".
    path_ = mkdtemp(tmpl) ? tmpl : "/tmp";
  }
  ~TempDir() {
    for (const std::string& f : files_) std::remove(f.c_str());
    // The folder goes last, because std::remove deletes a folder only once it is empty.
    std::remove(path_.c_str());
  }
  // Returns the full path, so the result can be passed to ReadManifest or used as an include
  // target.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string p = path_ + "/" + name;
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    files_.push_back(p);
    return p;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

// The fragment uses CRLF line ends and code page 1251 bytes. Its items must come back byte for
// byte, with only the spaces around "=" dropped ("Charset = 204" becomes "Charset=204").
TEST(Manifest, IncludedFragmentKeepsItsBytes) {
  TempDir dir;
  // "Установка" in code page 1251.
  const std::string cp1251 = "\xD3\xF1\xF2\xE0\xED\xEE\xE2\xEA\xE0";
  dir.Write("russian.lang", "[language Russian]\r\nCharset = 204\r\ns0 = " + cp1251 +
                                "\r\nBtnText = |&OK|&Cancel|\r\n");
  // The include sits inside [package], and the fragment opens its own language section.
  // ${MANIFEST_DIR} expands to the temporary folder, which explains the expected source path.
  std::string main = dir.Write("setup.manifest",
                               "[package]\nstub = ${BIN}/stub.exe\ninclude = russian.lang\n"
                               "[file]\nsource = ${MANIFEST_DIR}/x.txt\n");
  TManifest m;
  std::string error;
  ASSERT_TRUE(ReadManifest(main, {{"BIN", "/build/bin"}}, m, error)) << error;
  EXPECT_EQ(m.Stub, "/build/bin/stub.exe");
  ASSERT_EQ(m.Languages.size(), 1u);
  EXPECT_EQ(m.Languages[0].Items,
            (std::vector<std::string>{"Charset=204", "s0=" + cp1251, "BtnText=|&OK|&Cancel|"}));
  ASSERT_EQ(m.Files.size(), 1u);
  EXPECT_EQ(m.Files[0].Source, dir.path() + "/x.txt");
  EXPECT_EQ(m.Files[0].Name, "x.txt");
}

// A build setting reaches a file's content: the agent's settings file names
// the release it installs.
TEST(Manifest, ExpandedFileGetsTheDefinitionsAndKeepsItsOtherBytes) {
  TempDir dir;
  const std::string cp1251 = "\xCA\xEE\xEB\xFC\xE2\xE0\xF0";
  dir.Write("app.original", "[OriginalSetup]\r\nVersionOriginal=${RELEASE}\r\nProgramName=" +
                                cp1251 + "\r\n");
  dir.Write("plain.txt", "${RELEASE} stays");
  std::string main = dir.Write("m.manifest",
                               "[file]\nsource = app.original\nexpand = 1\n"
                               "[file]\nsource = plain.txt\n");
  TManifest m;
  std::string error;
  // With RELEASE = 7, only the file marked expand = 1 has its ${RELEASE} replaced. Its Content is
  // filled while the manifest is read, and its code page 1251 bytes are left as they are.
  ASSERT_TRUE(ReadManifest(main, {{"RELEASE", "7"}}, m, error)) << error;
  ASSERT_EQ(m.Files.size(), 2u);
  EXPECT_TRUE(m.Files[0].Expand);
  EXPECT_EQ(m.Files[0].Content,
            "[OriginalSetup]\r\nVersionOriginal=7\r\nProgramName=" + cp1251 + "\r\n");
  TSourceFile src;
  // Loading the expanded file yields the expanded Content. The plain file yields its disk bytes,
  // with ${RELEASE} still in them.
  ASSERT_TRUE(LoadSourceFromDisk(m.Files[0], "2026-01-02 03:04:06", src, error)) << error;
  EXPECT_EQ(src.Content, m.Files[0].Content);
  ASSERT_TRUE(LoadSourceFromDisk(m.Files[1], "2026-01-02 03:04:06", src, error)) << error;
  EXPECT_EQ(src.Content, "${RELEASE} stays");

  // The same manifest without RELEASE fails. An expanded file is expanded while the manifest is
  // read, so an undefined name inside it refuses the whole manifest.
  EXPECT_FALSE(ReadManifest(main, kNoVars, m, error));
  EXPECT_NE(error.find("${RELEASE} is not defined"), std::string::npos) << error;
}

// Each text is parsed under the path "m", so messages read "m:LINE: ...". Only the first case pins
// the line ("m:2:"); the others match part of the message.
TEST(Manifest, FaultsAreReportedWithTheirLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"unknown key", "[package]\ncompresion = 9\n", "m:2: unknown key"},
      {"unknown section", "[packages]\n", "unknown section"},
      {"key before any section", "stub = x\n", "outside any section"},
      {"not key = value", "[package]\nstub\n", "expected key = value"},
      {"bad boolean", "[package]\nagent-log = yes\n", "expected 0 or 1"},
      {"record size too small", "[package]\nrecord-size = 100\n", "record-size"},
      {"record size too large", "[package]\nrecord-size = 16777217\n", "record-size"},
      {"compression level", "[package]\ncompression = 10\n", "compression"},
      {"bad date", "[package]\nfile-date = 2026-13-01 00:00:00\n", "a date is"},
      {"bad first part", "[package]\nfirst-part = 002\n", "first-part"},
      {"bar in a settings item", "[settings]\nupdate-url = a|b\n", "may not hold"},
      {"reserved token form", "[settings]\npackage-token = -123\n", "undecodable"},
      {"language twice", "[language Russian]\n[language russian]\n", "given twice"},
      {"entry delimiter in a text", "[language Russian]\ns0 = a\x01z\n", "may not hold"},
      {"undefined variable", "[package]\nstub = ${NOPE}/stub.exe\n", "${NOPE} is not defined"},
      {"file without source", "[file]\nname = a.txt\n", "without source"},
      {"args without start", "[file]\nsource = a\nargs = /x\n", "args needs start"},
      {"two files started", "[file]\nsource = a\nstart = 1\n[file]\nsource = b\nstart = 1\n",
       "more than one"},
      {"web install with files", "[package]\nweb-install = 1\n[file]\nsource = a\n",
       "hold no files"},
      {"update agent with files", "[package]\nupdate-agent = 1\n[file]\nsource = a\n",
       "hold no files"},
      {"refused target name", "[file]\nsource = a\nname = ../a\n", "refused name"},
      {"missing include", "include = nowhere.lang\n", "cannot read"},
      {"expanded file missing", "[file]\nsource = nowhere.txt\nexpand = 1\n", "cannot read"},
  };
  // Each case must fail, and its error must contain the expected fragment. The case name is
  // printed so a failure shows which text broke.
  for (const Case& c : cases) {
    TManifest m;
    std::string error;
    EXPECT_FALSE(ParseManifest(c.text, "m", kNoVars, m, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

// Although [package] opens before the include, the include's end leaves the lines that follow in
// no section. So record-size, after frag.lang, is refused as outside any section.
TEST(Manifest, IncludeEndsTheIncludingSection) {
  TempDir dir;
  dir.Write("frag.lang", "[language German]\ns0 = x\n");
  std::string main =
      dir.Write("m.manifest", "[package]\ninclude = frag.lang\nrecord-size = 8192\n");
  TManifest m;
  std::string error;
  EXPECT_FALSE(ReadManifest(main, kNoVars, m, error));
  EXPECT_NE(error.find("outside any section"), std::string::npos) << error;
}

// Includes are told apart by the path as written, so a file can include
// itself through a link under a path that doubles at each level: the host
// refuses a path past its length limit before the nesting limit is reached,
// and the manifest fails with an error, not a runaway of memory.
TEST(Manifest, SelfIncludeThroughALinkEndsWithAnError) {
  TempDir dir;
  const std::string link = dir.path() + "/root";
  ASSERT_EQ(symlink("/", link.c_str()), 0);
  const std::string main =
      dir.Write("m.manifest", "[package]\ninclude = root/${MANIFEST_DIR}/m.manifest\n");
  TManifest m;
  std::string error;
  EXPECT_FALSE(ReadManifest(main, kNoVars, m, error));
  // Either the host refuses the grown path ("cannot read") or the nesting limit stops it first,
  // depending on the host's path length limit.
  EXPECT_TRUE(error.find("cannot read") != std::string::npos ||
              error.find("nested too deep") != std::string::npos)
      << error.substr(0, 200);
  // Bounds the error text, so the failure cannot grow with the depth of the nesting.
  EXPECT_LT(error.size(), 20000u);
  // TempDir removes only the files made through Write. Without this line the folder would not be
  // empty, and the link to "/" would be left behind.
  std::remove(link.c_str());
}

// The accepted names include look-alikes that must pass: "..hidden" is not "." or "..", and
// "console.d", "com10.txt" and "conout.log" only begin like device names. The refused list covers
// each rule of CheckTargetName. It includes drive-relative "C:x.exe", a trailing dot in "a.", a
// component ending in a space in "dir /x", a device name with an extension or trailing spaces in
// "nul.txt" and "con .txt", and one in a later folder in "d/Nul  .x/y".
TEST(TargetNames, AcceptedAndRefused) {
  struct Ok {
    const char* name;
    const char* normalised;
  } ok[] = {{"kolvar.exe", "kolvar.exe"},
            {"help/help.chm", "help\\help.chm"},
            {"a\\b\\c.txt", "a\\b\\c.txt"},
            {"00001#example.ini", "00001#example.ini"},
            {"..hidden", "..hidden"},
            {"console.d", "console.d"},
            {"com10.txt", "com10.txt"},
            {"conout.log", "conout.log"}};
  for (const Ok& c : ok) {
    std::string n, why;
    EXPECT_TRUE(CheckTargetName(c.name, n, why)) << c.name << ": " << why;
    EXPECT_EQ(n, c.normalised);
    // What pack accepts, the setup writes.
    EXPECT_TRUE(IsSafeRecordName(n)) << c.name;
  }
  const char* refused[] = {"",        "/etc/passwd", "\\Windows\\x.dll", "C:\\x.exe", "C:x.exe",
                           "..",      "../x",        "a/../../x",        "a\\..\\b", ".",
                           "./a",     "a//b",        "a/",               "a.",       "dir /x",
                           "... /x",  "CON",         "nul.txt",          "COM1",     "lpt9.log",
                           "a|b",     "a*b",         "a?b",              "a<b",      "a\tb",
                           "file:ads", "CONOUT$",    "conin$.log",       "con .txt", " aux.dat",
                           "d/Nul  .x/y"};
  for (const char* name : refused) {
    // n starts as "stale" so the test can see that a refusal clears the output.
    std::string n = "stale", why;
    EXPECT_FALSE(CheckTargetName(name, n, why)) << name;
    EXPECT_FALSE(why.empty()) << name;
    EXPECT_EQ(n, "") << name;
  }
}

}  // namespace

namespace {

// The calculator's setup as kept in the repository: it must stay readable,
// with its Russian entry and the engine marked to start.
TEST(Manifest, CalculatorSetupInTheRepository) {
  TManifest m;
  std::string error;
  // Four -D values are given: BIN, UPDATE_URL, RELEASE and PUBLIC_KEY. The checks below show where
  // each one lands: stub and output, the update URL, the expanded settings file, and the public
  // key.
  ASSERT_TRUE(ReadManifest(std::string(KV_SOURCE_DIR) + "/packaging/kolvar.manifest",
                           {{"BIN", "/bin-dir"}, {"UPDATE_URL", "http://127.0.0.1:8080/kolvar"},
                            {"RELEASE", "4"}, {"PUBLIC_KEY", "/keys/publisher.pub"}},
                           m, error))
      << error;
  EXPECT_EQ(m.Stub, "/bin-dir/stub.exe");
  EXPECT_EQ(m.Output, "/bin-dir/setup-kolvar.exe");
  ASSERT_EQ(m.Languages.size(), 1u);
  EXPECT_EQ(m.Languages[0].Name, "Russian");
  const std::vector<std::string>& items = m.Languages[0].Items;
  EXPECT_NE(std::find(items.begin(), items.end(), "Charset=204"), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), "FontName=Tahoma"), items.end());
  std::vector<std::string> names;
  std::string started;
  for (const TManifestFile& f : m.Files) {
    names.push_back(f.Name);
    if (f.Start) started = f.Name;
  }
  // The order of files follows the manifest's [file] sections. Engine.exe, the last file, is the
  // one marked to start.
  EXPECT_EQ(names, (std::vector<std::string>{"kolvar.exe", "example.ini", "help.chm",
                                             "kolvar.original", "install.script", "Engine.exe"}));
  EXPECT_EQ(started, "Engine.exe");
  EXPECT_FALSE(m.PackageToken.empty());
  // The setup makes its update agent, pointed at the update location given
  // to the build, and its settings file names the release.
  EXPECT_TRUE(m.CreateAgent);
  EXPECT_EQ(m.UpdateURL, "http://127.0.0.1:8080/kolvar");
  EXPECT_EQ(m.AgentFile, "kolvar-update.exe");
  EXPECT_EQ(m.InfoFile, "kolvar.info");
  // Files[3] is kolvar.original by the order checked above. It is expanded, so RELEASE = 4 appears
  // in its settings line.
  EXPECT_NE(m.Files[3].Content.find("\r\nVersionOriginal=4\r\n"), std::string::npos);
  // Its agent takes only releases signed with the publisher key given.
  EXPECT_EQ(m.PublicKey, "/keys/publisher.pub");
}

}  // namespace
