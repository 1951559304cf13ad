// The signature checks over OpenSSL (the Wine test runs the same table over
// the system's CNG): the table of cases, the text forms and the information
// file's entries.
#include "Signature.h"

#include <gtest/gtest.h>

#include <utility>

#include "GFileInfo.h"
#include "PackOpenSsl.h"
#include "SignatureCases.h"

namespace stub {

namespace {

// Reads a file from the source tree's fixtures folder. A failed read counts as a test failure, but
// the test goes on with whatever `text` holds, so later checks report on that instead of stopping
// here.
std::string Fixture(const std::string& name) {
  std::string text;
  EXPECT_TRUE(ReadWholeFile(std::string(KV_SOURCE_DIR) + "/stub/package/fixtures/" + name, text))
      << name;
  return text;
}

// The fixture signed by a fresh publisher key, as the build signs it for the
// Windows tests.
TSignatureFixture SignedFixture() {
  // Keys are generated on each run, so the table never depends on a stored key pair. `Installed`
  // keeps its default of 1 against the fixture's VersionNew of 2.
  TSignatureFixture f;
  TSigningKey publisher, other;
  TPublicKey pub;
  TSignatureValue sig;
  std::string error;
  // `&&` stops at the first key that fails, so `error` holds that key's reason.
  EXPECT_TRUE(publisher.Generate(error) && other.Generate(error)) << error;
  EXPECT_TRUE(publisher.PublicKey(pub, error)) << error;
  f.PublisherKey = HexText(pub);
  // `pub` is reused for the other key once the publisher's hex text has been taken.
  EXPECT_TRUE(other.PublicKey(pub, error)) << error;
  f.OtherKey = HexText(pub);
  f.Info = Fixture("release-2.info");
  f.Setup = Fixture("release-2.bin");
  // The signature covers the information text byte for byte as read. Any case that edits `f.Info`
  // afterwards must therefore end in BadSignature.
  EXPECT_TRUE(publisher.Sign(f.Info, sig, error)) << error;
  f.Signature = SignatureFileText(sig);
  return f;
}

// RunSignatureCase copies the fixture before applying a case's change, so one case's edit never
// leaks into the next.
TEST(SignatureCases, EachCaseGivesItsVerdict) {
  const TSignatureFixture f = SignedFixture();
  for (size_t i = 0; i < kSignatureCaseCount; ++i) {
    const TSignatureCase& c = kSignatureCases[i];
    TTrustResult r = RunSignatureCase(OpenSslCrypto(), f, c);
    EXPECT_EQ(r.Check, c.Expected) << c.Name << ": " << r.Text();
  }
}

// A crypto library that fails, and one that must not be asked.
class TFailingCrypto : public TSignatureCrypto {
 public:
  // Counts calls to both methods, so a test can prove that neither was asked.
  int calls = 0;
  TResultOf<TDigest> Sha256(const TByteSource&) override {
    ++calls;
    return TResult::Fail("disk on fire");
  }
  TResultOf<TSignatureFit> VerifyP256(const TPublicKey&, const TDigest&,
                                      const TSignatureValue&) override {
    ++calls;
    return TResult::Fail("no provider");
  }
};

// Hashes for real and gives the verdict it is told.
class TScriptedVerdict : public TSignatureCrypto {
 public:
  // Hashing is real, so CheckSignature reaches VerifyP256 with a true digest. Every VerifyP256
  // call then returns the same scripted answer.
  explicit TScriptedVerdict(TResultOf<TSignatureFit> verdict) : verdict_(std::move(verdict)) {}
  TResultOf<TDigest> Sha256(const TByteSource& data) override {
    return OpenSslCrypto().Sha256(data);
  }
  TResultOf<TSignatureFit> VerifyP256(const TPublicKey&, const TDigest&,
                                      const TSignatureValue&) override {
    return verdict_;
  }

 private:
  TResultOf<TSignatureFit> verdict_;
};

TSignatureFit Fit(bool fits, const char* detail) {
  TSignatureFit fit;
  fit.Fits = fits;
  fit.Detail = detail;
  return fit;
}

// What the library answers decides the check and its text: a library that
// cannot tell is never a bad signature (nor a good one), and what it said of
// a signature it would not take stays in the text.
TEST(SignatureChecks, TheLibrarysAnswerMakesTheVerdict) {
  const TSignatureFixture f = SignedFixture();
  const struct {
    TResultOf<TSignatureFit> verdict;
    TTrustCheck check;
    const char* text;
  } cases[] = {
      {Fit(true, ""), TTrustCheck::Ok, "OK"},
      {Fit(false, ""), TTrustCheck::BadSignature,
       "the signature does not match the publisher key"},
      {Fit(false, "r out of range"), TTrustCheck::BadSignature,
       "the signature does not match the publisher key: r out of range"},
      {TResult::Fail("no provider"), TTrustCheck::CheckFailed,
       "the file could not be checked: no provider"},
  };
  // The expected text is TrustCheckText followed by ": detail" only when the detail is non-empty.
  // For example, Fit(false, "r out of range") becomes "the signature does not match the publisher
  // key: r out of range".
  for (const auto& c : cases) {
    TScriptedVerdict crypto(c.verdict);
    const TTrustResult r = CheckSignature(crypto, f.PublisherKey, f.Info, &f.Signature);
    EXPECT_EQ(r.Check, c.check) << c.text;
    EXPECT_EQ(r.Text(), c.text);
  }
}

TEST(SignatureChecks, LibraryFailuresAreNeverSuccess) {
  TSignatureFixture f = SignedFixture();
  TFailingCrypto failing;
  // Both methods fail here, and the text carries the Sha256 failure's reason ("disk on fire"), not
  // VerifyP256's.
  TTrustResult r = CheckSignature(failing, f.PublisherKey, f.Info, &f.Signature);
  EXPECT_EQ(r.Check, TTrustCheck::CheckFailed);
  EXPECT_EQ(r.Text(), "the file could not be checked: disk on fire");

  // This is parsed without any signature check; only the Update entry is needed to drive
  // CheckFileAgainstEntry.
  TSignedInformation info = ParseSignedInformation(f.Info);
  r = CheckFileAgainstEntry(failing, info.Update, TMemorySource(f.Setup));
  EXPECT_EQ(r.Check, TTrustCheck::CheckFailed);
  // The detail names the file being hashed (the entry's Name), not just the library's reason.
  EXPECT_NE(r.Detail.find("release-2.bin"), std::string::npos) << r.Detail;
  // A file of the wrong size, or one the information gives no digest for, is
  // refused without being read.
  failing.calls = 0;
  // One byte more than the signed size is refused before any hashing, so `calls` stays at 0.
  EXPECT_EQ(CheckFileAgainstEntry(failing, info.Update, TMemorySource(f.Setup + "x")).Check,
            TTrustCheck::SizeMismatch);
  // With the size right but no signed digest, the file is refused as NoDigest, again without
  // reading it.
  info.Update.HasDigest = false;
  EXPECT_EQ(CheckFileAgainstEntry(failing, info.Update, TMemorySource(f.Setup)).Check,
            TTrustCheck::NoDigest);
  EXPECT_EQ(failing.calls, 0);
}

TEST(SignatureText, Forms) {
  // 128 'a' digits read as 64 bytes of 0xAA, the exact length of r and s together.
  const std::string digits(128, 'a');
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {digits, true},
      {digits + "\r\n", true},
      {"  \t" + digits + " \n\n", true},
      {std::string(64, 'F') + std::string(64, '0'), true},
      {digits.substr(1), false},             // 127 digits
      {digits + "0", false},                 // 129
      {digits.substr(0, 64) + " " + digits.substr(64), false},
      {digits.substr(1) + "g", false},
      {"", false},
      {std::string(digits).replace(5, 1, 1, '\0'), false},
  };
  // The last case puts a NUL at index 5, which must count as a non-digit rather than end the text
  // early.
  for (const Case& c : cases) {
    TSignatureValue v;
    EXPECT_EQ(ParseSignatureText(c.text, v), c.ok) << c.text;
  }
  TSignatureValue v;
  for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i * 7);
  TSignatureValue back;
  ASSERT_TRUE(ParseSignatureText(SignatureFileText(v), back));
  EXPECT_EQ(back, v);
  // 128 digits plus CR LF makes 130 bytes.
  EXPECT_EQ(SignatureFileText(v).size(), 130u);
}

TEST(SignatureText, PartDigests) {
  const std::string a(64, 'a'), b(64, '0');
  struct Case {
    std::string text;
    bool ok;
    size_t count;
  } cases[] = {
      {"", true, 0},           {a, true, 1},         {a + "," + b, true, 2},
      {a + ",", false, 0},     {"," + a, false, 0},  {a + ";" + b, false, 0},
      {a + ", " + b, false, 0}, {a.substr(2), false, 0},
  };
  for (const Case& c : cases) {
    // `d` starts with three entries. The count check therefore proves that the output is replaced
    // on success and left empty on refusal, as "" gives 0 and a trailing comma gives 0.
    std::vector<TDigest> d(3);
    EXPECT_EQ(ParsePartDigests(c.text, d), c.ok) << c.text;
    EXPECT_EQ(d.size(), c.count) << c.text;
  }
  std::vector<TDigest> d;
  ASSERT_TRUE(ParsePartDigests(a + "," + b, d));
  // Lower-case input digits come back upper-case; the all-zero digest reads back unchanged.
  EXPECT_EQ(PartDigestsText(d), std::string(64, 'A') + "," + b);
}

TEST(SignedInformation, ReadAsTheProfileFunctionsRead) {
  struct Case {
    const char* what;
    std::string text;
    const char* section;
    const char* key;
    bool found;
    std::string value;
  } cases[] = {
      {"plain", "[NewSetup]\r\nVersionNew=3\r\n", "NewSetup", "VersionNew", true, "3"},
      {"case and blanks", "[ newsetup ]\nVERSIONNEW  =  3  \n", "NewSetup", "VersionNew", true,
       "3"},
      {"quotes", "[A]\nk=\"a b\"\n", "A", "k", true, "a b"},
      {"single quotes", "[A]\nk='x'\n", "A", "k", true, "x"},
      {"unmatched quote kept", "[A]\nk=\"x\n", "A", "k", true, "\"x"},
      {"byte order mark", "\xEF\xBB\xBFk0=1\n[A]\nk=v\n", "A", "k", true, "v"},
      {"empty value", "[A]\nk=\n", "A", "k", true, ""},
      {"first key wins", "[A]\nk=1\nk=2\n", "A", "k", true, "1"},
      {"other section", "[B]\nk=1\n[A]\nj=2\n", "A", "k", false, ""},
      {"only the first section of a name", "[A]\nj=1\n[B]\n[A]\nk=2\n", "A", "k", false, ""},
      {"comment", "[A]\n;k=1\nk=2\n", "A", "k", true, "2"},
      {"no section", "k=1\n", "A", "k", false, ""},
      {"unclosed section line", "[A]\n[B\nk=1\n", "A", "k", true, "1"},
  };
  for (const Case& c : cases) {
    // The sentinel shows that IniTextValue leaves `value` untouched when the key is absent.
    std::string v = "unchanged";
    EXPECT_EQ(IniTextValue(c.text, c.section, c.key, v), c.found) << c.what;
    EXPECT_EQ(v, c.found ? c.value : "unchanged") << c.what;
  }

  const std::string digest(64, 'c');
  // 4294967298 is 2^32 + 2, so its low 32 bits give 2. A size of -1 is not a number of 0 or more,
  // so HasSize stays false. The inform digest has 63 digits, so HasDigest stays false.
  TSignedInformation info = ParseSignedInformation(
      "[NewSetup]\nVersionNew=4294967298\nNameOfUpdateFile=setup.exe\nSizeOfUpdateFile=-1\n"
      "SHA256OfUpdateFile=" + digest + "\n"
      "[AutoInform]\nNameOfInformFile=news.txt\nSizeOfInformFile=12\n"
      "SHA256OfInformFile=" + digest.substr(1) + "\n");
  EXPECT_EQ(info.VersionNew, 2);  // the low 32 bits, as the agent reads it
  EXPECT_EQ(info.Update.Name, "setup.exe");
  EXPECT_FALSE(info.Update.HasSize);
  EXPECT_TRUE(info.Update.HasDigest);
  EXPECT_EQ(HexText(info.Update.Digest), std::string(64, 'C'));
  EXPECT_EQ(info.Inform.Name, "news.txt");
  EXPECT_TRUE(info.Inform.HasSize);
  EXPECT_EQ(info.Inform.Size, 12u);
  EXPECT_FALSE(info.Inform.HasDigest);
}

TEST(SignatureChecks, VersionsOnlyGoUp) {
  struct Case {
    int32_t newer, installed;
    bool ok;
  } cases[] = {{2, 1, true}, {2, 2, false}, {1, 2, false}, {-5, 1, false},
               {INT32_MAX, INT32_MAX - 1, true}, {INT32_MIN, INT32_MAX, false}};
  for (const Case& c : cases)
    EXPECT_EQ(CheckVersionGoesUp(c.newer, c.installed).Ok(), c.ok) << c.newer << " " << c.installed;
  // A NotNewer result's detail gives both numbers, the signed one first.
  EXPECT_EQ(CheckVersionGoesUp(2, 3).Text(),
            "the signed release is not newer than the installed version: VersionNew 2, installed 3");
}

}  // namespace

}  // namespace stub
