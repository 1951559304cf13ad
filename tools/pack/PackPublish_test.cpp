// pack publish: a release's files agree with each other and with the setup,
// are signed as the agent checks them, and a release the agents would refuse
// or misread is refused before anything is written.
#include "PackPublish.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "GFileInfo.h"
#include "PackFixtures.h"
#include "PackKeyFixtures.h"
#include "PackOpenSsl.h"
#include "PackSigning.h"

// The package format and the helpers pack shares with the stub.
using namespace stub;

namespace {

const std::map<std::string, std::string> kNoVars;

// Each test gets a fresh temporary folder and a new key pair; `signer` is the public half and
// `sign` signs with the private half, so every signature `sign` makes checks against `signer`.
class PackPublish : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place, so afterwards `tmpl` holds the name of the folder it
    // made.
    char tmpl[] = "/tmp/kv_publish_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    keys = packfix::NewKeyTexts();
    ASSERT_TRUE(PublicKeyFromPem(keys.PublicPem, signer, error)) << error;
    // The private key goes through a file because TSigningKey::Load takes a path; the file is
    // removed once loaded, so TearDown only has to clear the output folder.
    const std::string keyFile = dir + "/publisher.key";
    std::FILE* f = std::fopen(keyFile.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(keys.PrivatePem.data(), 1, keys.PrivatePem.size(), f);
    std::fclose(f);
    TPassphrase none;
    none.Kind = TPassphrase::None;
    ASSERT_TRUE(key.Load(keyFile, none, error)) << error;
    std::remove(keyFile.c_str());
    // Captures `this`, so the function signs with the fixture's key; MakePublication hands it the
    // bytes of the information file.
    sign = [this](const std::string& data, TSignatureValue& out, std::string& e) {
      return key.Sign(data, out, e);
    };
  }
  // Removes only the names a test can write into out/, then the two folders; rmdir leaves a folder
  // that still holds anything else.
  void TearDown() override {
    const char* names[] = {"setup-kolvar-2.exe", "kolvar.info", "kolvar.info.sig", "kolvar.inform",
                           "out"};
    for (const char* n : names) std::remove((dir + "/out/" + n).c_str());
    rmdir((dir + "/out").c_str());
    rmdir(dir.c_str());
  }

  // The product's setup: a package with the product token, the information
  // file's name, the update location and (unless told otherwise) the key.
  std::string SetupBytes(const std::string& infoFile = "kolvar.info", bool withKey = true,
                         bool agent = false) {
    // BuildPackage is given packfix::LoadFromMap, so the files the manifest names are taken from
    // packfix::Sources(), here the program and the publisher's public key text.
    packfix::Sources()["kolvar.exe"] = "release 2";
    packfix::Sources()["publisher.pub"] = keys.PublicPem;
    TManifest m;
    m.FileDate = "2026-12-16 10:00:00";
    // The setup's own update location; a release without `url` must publish this as
    // DownloadURL_UPDATE.
    m.UpdateURL = "http://127.0.0.1:8080/kolvar";
    m.InfoFile = infoFile;
    m.AgentFile = "kolvar-update.exe";
    m.PackageToken = "kolvar";
    // With agent=true the package is an update agent with no payload files, the kind
    // MakePublication must refuse.
    m.UpdateAgent = agent;
    if (withKey) m.PublicKey = "publisher.pub";
    if (!agent) m.Files.push_back({"kolvar.exe", "kolvar.exe", false, "", "", "test", false, ""});
    std::vector<TPart> parts;
    TBuildReport report;
    std::string e;
    // On a failed build the error text is returned in place of setup bytes, so the test fails
    // later on a setup that is not a package.
    if (!BuildPackage(m, packfix::Stub(), parts, report, e, packfix::LoadFromMap)) return e;
    return parts[0].Bytes;
  }

  // Parsed as if read from dir/kolvar-2.release, so relative names in it resolve against dir; the
  // announcement test writes news.txt there for this reason.
  TRelease Release(const std::string& text) {
    TRelease r;
    EXPECT_TRUE(ParseRelease(text, dir + "/kolvar-2.release", kNoVars, r, error)) << error;
    return r;
  }

  // Null when the publication has no file of that name.
  const TPublishedFile* File(const TPublication& p, const std::string& name) {
    for (const auto& f : p.Files)
      if (f.Name == name) return &f;
    return nullptr;
  }

  std::string dir, error;
  packfix::TKeyTexts keys;
  TPublicKey signer;
  TSigningKey key;
  TSignFn sign;
};

// The shared release: `shut-down = close` must reach the agent as "Using WM_CLOSE"; with no
// setup-name and no url, both come from the setup and the version.
const char kRelease[] =
    "[release]\n"
    "setup = setup-kolvar.exe\n"
    "version = 2\n"
    "program-name = Kolvar\n"
    "running-process = <InstallDir>\\kolvar.exe\n"
    "shut-down = close\n"
    "confirm-install = 1\n"
    "restart = 1\n"
    "valid-versions = 1,2\n";

TEST_F(PackPublish, TheFilesAgreeAndTheInformationIsSigned) {
  const std::string setup = SetupBytes();
  TPublication pub;
  ASSERT_TRUE(MakePublication(Release(kRelease), setup, OpenSslCrypto(), signer, sign, pub, error))
      << error;
  std::vector<std::string> names;
  for (const auto& f : pub.Files) names.push_back(f.Name);
  // No [inform] section, so no inform file: the setup first, then the signature, the information
  // file last.
  EXPECT_EQ(names,
            (std::vector<std::string>{"setup-kolvar-2.exe", "kolvar.info.sig", "kolvar.info"}));
  // The setup is published unchanged under a derived name: setup-kolvar.exe with version 2 gives
  // setup-kolvar-2.exe, the version going before the extension.
  EXPECT_EQ(File(pub, "setup-kolvar-2.exe")->Bytes, setup);
  const std::string info = File(pub, "kolvar.info")->Bytes;

  // What the agent reads, key by key.
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"NewSetup", "VersionNew", "2"},
      {"NewSetup", "Stamp", "2"},
      {"NewSetup", "ValidVersions", "1,2"},
      {"NewSetup", "ProgramName", "Kolvar"},
      {"NewSetup", "DownloadURL_UPDATE", "http://127.0.0.1:8080/kolvar"},
      {"NewSetup", "NameOfUpdateFile", "setup-kolvar-2.exe"},
      {"NewSetup", "RunningProcess", "<InstallDir>\\kolvar.exe"},
      {"NewSetup", "ShutDownMethod", "Using WM_CLOSE"},
      {"NewSetup", "RequestConfirmationBeforeDownload", "0"},
      {"NewSetup", "RequestConfirmationBeforeInstall", "1"},
      {"NewSetup", "BackgroundUpdate", "0"},
      {"NewSetup", "RestartProcess", "1"},
      {"General", "AutoInform", "0"},
  };
  // Stamp falls back to the version (2), the download location comes from the setup, and questions
  // that are not asked read 0.
  for (const auto& c : cases) {
    std::string v;
    EXPECT_TRUE(IniTextValue(info, c.section, c.key, v)) << c.key;
    EXPECT_EQ(v, c.value) << c.key;
  }
  TSignedInformation signed_ = ParseSignedInformation(info);
  const TResultOf<TDigest> hash = OpenSslCrypto().Sha256(TMemorySource(setup));
  ASSERT_TRUE(hash) << hash.Reason();
  const TDigest digest = hash.Value();
  // The update entry must match the setup's size and a SHA-256 computed here independently of
  // MakePublication.
  EXPECT_TRUE(CheckAgainstEntry(signed_.Update, setup.size(), digest).Ok());
  // An empty text means the information file's entries raise no problem.
  EXPECT_EQ(InformationEntryProblem(info), "");
  const std::string sig = File(pub, "kolvar.info.sig")->Bytes;
  EXPECT_TRUE(CheckSignature(OpenSslCrypto(), HexText(signer), info, &sig).Ok());
  // One appended byte breaks the check, so the signature covers the information file's exact
  // bytes.
  EXPECT_FALSE(CheckSignature(OpenSslCrypto(), HexText(signer), info + " ", &sig).Ok());
  EXPECT_TRUE(pub.Notes.empty());

  // Written into one folder, nothing half-written left beside.
  ASSERT_TRUE(WritePublication(dir + "/out", pub, error)) << error;
  // Each file reads back whole and no temporary ".part" file is left beside it.
  for (const auto& f : pub.Files) {
    std::string back;
    EXPECT_TRUE(ReadWholeFile(dir + "/out/" + f.Name, back)) << f.Name;
    EXPECT_EQ(back, f.Bytes) << f.Name;
    struct stat st;
    EXPECT_NE(stat((dir + "/out/" + f.Name + ".part").c_str(), &st), 0) << f.Name;
  }
}

// An announcement adds the inform file and the [AutoInform] entries that point the agent at it.
TEST_F(PackPublish, AnAnnouncementCarriesTheProductTokenAndItsText) {
  const std::string text = "Release 2 is out.\r\nGet it from our site.";
  {
    std::FILE* f = std::fopen((dir + "/news.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  TRelease r = Release(std::string(kRelease) +
                       "[inform]\ntext = news.txt\nweb = https://kolvar.example/get\n"
                       "width = 500\n");
  // The text file is gone before MakePublication runs, so its bytes must already be in the
  // TRelease that ParseRelease filled.
  std::remove((dir + "/news.txt").c_str());
  TPublication pub;
  ASSERT_TRUE(MakePublication(r, SetupBytes(), OpenSslCrypto(), signer, sign, pub, error)) << error;
  const TPublishedFile* inform = File(pub, "kolvar.inform");
  ASSERT_NE(inform, nullptr);
  std::string rest;
  // The inform file is a token header with the setup's PackageToken, followed by the text
  // unchanged, CRLF included.
  EXPECT_EQ(ReadTokenHeader(inform->Bytes, &rest), "kolvar");
  EXPECT_EQ(rest, text);
  const std::string info = File(pub, "kolvar.info")->Bytes;
  const struct {
    const char* section;
    const char* key;
    std::string value;
  } cases[] = {
      {"General", "AutoInform", "1"},
      {"AutoInform", "DownloadURL_INFORM", "https://kolvar.example/get"},
      {"AutoInform", "NameOfInformFile", "kolvar.inform"},
      {"AutoInform", "SizeOfInformFile", std::to_string(inform->Bytes.size())},
      {"AutoInform", "AutoInformW", "500"},
      {"AutoInform", "AutoInformH", "360"},
  };
  // Only width was given, so the height keeps its 360 default; the size is that of the whole
  // inform file, header included.
  for (const auto& c : cases) {
    std::string v;
    EXPECT_TRUE(IniTextValue(info, c.section, c.key, v)) << c.key;
    EXPECT_EQ(v, c.value) << c.key;
  }
  // The inform entry is checked against size and digest the same way as the update entry.
  const TResultOf<TDigest> hash = OpenSslCrypto().Sha256(TMemorySource(inform->Bytes));
  ASSERT_TRUE(hash) << hash.Reason();
  const TDigest digest = hash.Value();
  EXPECT_TRUE(
      CheckAgainstEntry(ParseSignedInformation(info).Inform, inform->Bytes.size(), digest).Ok());
}

// Each bad release is refused by ParseRelease alone, with an error containing the given fragment.
// 2147483648 is one above the int32 maximum, and the agent's own text "Using WM_CLOSE" is not
// accepted as a shut-down value.
TEST_F(PackPublish, ReleasesTheAgentsWouldMisreadAreRefused) {
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"no setup", "[release]\nversion = 2\n", "needs setup"},
      {"no version", "[release]\nsetup = s.exe\n", "needs version"},
      {"version 0", "[release]\nsetup = s.exe\nversion = 0\n", "version is"},
      {"version too large", "[release]\nsetup = s.exe\nversion = 2147483648\n", "version is"},
      {"unknown shut-down", "[release]\nsetup = s.exe\nversion = 2\nshut-down = Using WM_CLOSE\n",
       "shut-down is"},
      {"shut-down without program", "[release]\nsetup = s.exe\nversion = 2\nshut-down = close\n",
       "needs running-process"},
      {"forced question that is never asked",
       "[release]\nsetup = s.exe\nversion = 2\nconfirm-install-force = 1\n",
       "needs confirm-install"},
      {"blank in valid-versions", "[release]\nsetup = s.exe\nversion = 2\nvalid-versions = 1, 2\n",
       "no blanks"},
      {"setup name with a folder", "[release]\nsetup = s.exe\nversion = 2\nsetup-name = a/b.exe\n",
       "is a path"},
      {"empty announcement", "[release]\nsetup = s.exe\nversion = 2\n[inform]\nwidth = 400\n",
       "needs text or web"},
      {"unknown key", "[release]\nsetup = s.exe\nversion = 2\nrestart-program = 1\n",
       "unknown key"},
      {"unknown section", "[newsetup]\n", "unknown section"},
  };
  for (const auto& c : cases) {
    TRelease r;
    EXPECT_FALSE(ParseRelease(c.text, "r", kNoVars, r, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

TEST_F(PackPublish, SetupsNoAgentCouldUseAreRefused) {
  std::string damaged = SetupBytes();
  // XOR with 0x5A changes one byte halfway through, so the package no longer checks as whole.
  damaged[damaged.size() / 2] ^= 0x5A;
  TSigningKey other;
  ASSERT_TRUE(other.Generate(error)) << error;
  TPublicKey otherKey;
  ASSERT_TRUE(other.PublicKey(otherKey, error)) << error;
  const struct {
    const char* what;
    std::string setup;
    std::string release;
    const TPublicKey* signer;
    const char* message;
  } cases[] = {
      {"damaged setup", damaged, kRelease, &signer, "not a whole setup"},
      {"an update agent", SetupBytes("kolvar.info", true, true), kRelease, &signer,
       "an update agent"},
      {"no information file", SetupBytes(".ini"), kRelease, &signer, "names no information file"},
      {"another publisher's key", SetupBytes(), kRelease, &otherKey, "another publisher key"},
      {"two files of one name", SetupBytes(), std::string(kRelease) + "setup-name = kolvar.info\n",
       &signer, "would be named"},
  };
  // The cases cover a damaged setup, an agent, a setup whose information file name is ".ini", a
  // key other than `signer`, and a setup-name equal to the information file's.
  for (const auto& c : cases) {
    TPublication pub;
    TRelease r = Release(c.release);
    EXPECT_FALSE(MakePublication(r, c.setup, OpenSslCrypto(), *c.signer, sign, pub, error))
        << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    // A refused publication holds no files, so nothing could be written.
    EXPECT_TRUE(pub.Files.empty()) << c.what;
  }
  // Without a key in the setup the release is published, with a note.
  TPublication pub;
  // A setup that carries no publisher key is still published, with exactly one note saying so.
  ASSERT_TRUE(MakePublication(Release(kRelease), SetupBytes("kolvar.info", false), OpenSslCrypto(),
                              signer, sign, pub, error))
      << error;
  ASSERT_EQ(pub.Notes.size(), 1u);
  EXPECT_NE(pub.Notes[0].find("no publisher key"), std::string::npos);
}

}  // namespace
