// The signature checks through the system's CNG under Wine: the same table
// of cases the native test runs over OpenSSL, on a fixture that the host's
// pack signed at build time; hashing of files read in pieces; and the probe
// program of this tree (the i686 smoke set starts the i686 one).
#include "Signature.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "Driver.h"
#include "SignatureCases.h"

namespace stub {

namespace {

// Made by the build in the test's working folder (Signature.cmake).
const char kFixtureDir[] = "signature-fixtures";

TEST(SignatureCng, EachCaseGivesItsVerdict) {
  const TResultOf<TSignatureFixture> loaded = LoadSignatureFixture(kFixtureDir);
  ASSERT_TRUE(loaded) << loaded.Reason();
  const TSignatureFixture& f = loaded.Value();
  for (size_t i = 0; i < kSignatureCaseCount; ++i) {
    const TSignatureCase& c = kSignatureCases[i];
    TTrustResult r = RunSignatureCase(SystemSignatureCrypto(), f, c);
    EXPECT_EQ(r.Check, c.Expected) << c.Name << ": " << r.Text();
  }
}

TEST(SignatureCng, Sha256OfTextsAndFiles) {
  struct Case {
    std::string bytes;
    const char* digest;
  } cases[] = {
      {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
      {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
      {std::string(), "8F9D1BF454D63CD9FC6EDBE8F3F2331CC1F9B195C7EC90533717BF243AE966C7"},
  };
  // Longer than one piece of the hash loop.
  for (int i = 0; i < 200000; ++i) cases[2].bytes += char((i * 31 + 7) & 0xFF);
  const std::wstring dir = kv::ScratchDir(L"sha256");
  for (const Case& c : cases) {
    const TResultOf<TDigest> d = SystemSignatureCrypto().Sha256(TMemorySource(c.bytes));
    ASSERT_TRUE(d) << d.Reason();
    EXPECT_EQ(HexText(d.Value()), c.digest) << c.bytes.size();
    // The same through a file, as a downloaded setup is checked.
    const std::wstring path = dir + L"\\f.bin";
    ASSERT_TRUE(kv::WriteFileText(path, c.bytes));
    TFileSource file;
    ASSERT_TRUE(file.Open(kv::Narrow(path)));
    const TResultOf<TDigest> fromFile = SystemSignatureCrypto().Sha256(file);
    ASSERT_TRUE(fromFile) << fromFile.Reason();
    EXPECT_EQ(HexText(fromFile.Value()), c.digest) << c.bytes.size();
  }
}

TEST(SignatureCng, PointsOffTheCurveAreNoKey) {
  const TResultOf<TSignatureFixture> loaded = LoadSignatureFixture(kFixtureDir);
  ASSERT_TRUE(loaded) << loaded.Reason();
  const TSignatureFixture& f = loaded.Value();
  // X and Y all ones: not a point of P-256, so the system refuses the key;
  // the check says it could not be made, it never says yes.
  TTrustResult r = CheckSignature(SystemSignatureCrypto(), std::string(128, 'F'), f.Info,
                                  &f.Signature);
  EXPECT_FALSE(r.Ok()) << r.Text();
}

// The probe of the tree under test (KV_BIN): in the x86_64 tree the one built
// beside this test, in the i686 smoke set the i686 one.
TEST(SignatureProbe, RunsTheTableThroughThisBuildsCng) {
  wchar_t fixture[MAX_PATH];
  ASSERT_NE(GetFullPathNameW(L"signature-fixtures", MAX_PATH, fixture, nullptr), 0u);
  const std::wstring result = kv::ScratchDir(L"signature-probe") + L"\\result.txt";
  kv::Process probe;
  ASSERT_TRUE(probe.Start(kv::BinPath(L"signature_probe.exe"),
                          L"\"" + std::wstring(fixture) + L"\" \"" + result + L"\""));
  DWORD code = 1000;
  ASSERT_TRUE(probe.WaitExit(60000, &code));
  const std::string text = kv::ReadFileText(result);
  EXPECT_EQ(code, 0u) << text;
  for (size_t i = 0; i < kSignatureCaseCount; ++i)
    EXPECT_NE(text.find(std::string(kSignatureCases[i].Name) + ": "), std::string::npos) << text;
  EXPECT_NE(text.find("good: OK -> OK"), std::string::npos) << text;
  EXPECT_NE(text.find("tampered signature: the signature does not match the publisher key -> "
                      "the signature does not match the publisher key"),
            std::string::npos)
      << text;
}

}  // namespace

}  // namespace stub
