// Keys and signatures made on the publisher's machine: key files, the
// DER-to-r||s conversion, signing information files, public key files.
#include "PackOpenSsl.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "PackKeyFixtures.h"
#include "PackSigning.h"

// The package format and the helpers pack shares with the stub.
using namespace stub;

namespace {

class PackKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kv_keys_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    for (const char* n : {"a.key", "a.pub", "b.key", "b.pub", "info", "info.sig", "other"})
      std::remove((dir + "/" + n).c_str());
    rmdir(dir.c_str());
  }
  std::string Path(const char* name) const { return dir + "/" + name; }
  void Write(const char* name, const std::string& text) {
    std::FILE* f = std::fopen(Path(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  std::string Read(const char* name) {
    std::string text;
    ReadWholeFile(Path(name), text);
    return text;
  }
  std::string dir, error;
};

TPassphrase Given(const std::string& v) {
  TPassphrase p;
  p.Kind = TPassphrase::Given;
  p.Value = v;
  return p;
}

TPassphrase NoneGiven() {
  TPassphrase p;
  p.Kind = TPassphrase::None;
  return p;
}

TEST_F(PackKeys, EncryptedKeyPairRoundTrip) {
  TSigningKey key;
  ASSERT_TRUE(key.Generate(error)) << error;
  ASSERT_TRUE(key.Save(Path("a.key"), Path("a.pub"), Given("correct horse"), error)) << error;
  struct stat st;
  ASSERT_EQ(stat(Path("a.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(Read("a.key").find("BEGIN ENCRYPTED PRIVATE KEY"), std::string::npos);

  TPublicKey want, fromFile, loadedPub;
  ASSERT_TRUE(key.PublicKey(want, error)) << error;
  ASSERT_TRUE(PublicKeyFromPem(Read("a.pub"), fromFile, error)) << error;
  EXPECT_EQ(fromFile, want);

  // Without its passphrase, or with a wrong one, the key does not load (and
  // nothing prompts: the test has no terminal to answer).
  TSigningKey loaded;
  EXPECT_FALSE(loaded.Load(Path("a.key"), NoneGiven(), error));
  EXPECT_NE(error.find("give its passphrase"), std::string::npos) << error;
  EXPECT_FALSE(loaded.Load(Path("a.key"), Given("wrong horse"), error));
  ASSERT_TRUE(loaded.Load(Path("a.key"), Given("correct horse"), error)) << error;
  ASSERT_TRUE(loaded.PublicKey(loadedPub, error)) << error;
  EXPECT_EQ(loadedPub, want);

  // A key that signed releases is never overwritten, by either file.
  const std::string before = Read("a.key");
  TSigningKey second;
  ASSERT_TRUE(second.Generate(error));
  EXPECT_FALSE(second.Save(Path("a.key"), Path("b.pub"), NoneGiven(), error));
  EXPECT_NE(error.find("never overwritten"), std::string::npos) << error;
  EXPECT_FALSE(second.Save(Path("b.key"), Path("a.pub"), NoneGiven(), error));
  EXPECT_EQ(Read("a.key"), before);
  EXPECT_EQ(access(Path("b.key").c_str(), F_OK), -1);
  EXPECT_EQ(access(Path("b.pub").c_str(), F_OK), -1);
  EXPECT_FALSE(second.Save(Path("b.key"), Path("b.pub"), Given(""), error));

  ASSERT_TRUE(second.Save(Path("b.key"), Path("b.pub"), NoneGiven(), error)) << error;
  EXPECT_NE(Read("b.key").find("BEGIN PRIVATE KEY"), std::string::npos);
  ASSERT_TRUE(loaded.Load(Path("b.key"), NoneGiven(), error)) << error;
}

TEST_F(PackKeys, PublicKeyFilesThatAreRefused) {
  TSigningKey key;
  ASSERT_TRUE(key.Generate(error));
  ASSERT_TRUE(key.Save(Path("a.key"), Path("a.pub"), NoneGiven(), error)) << error;
  TPublicKey k;
  EXPECT_FALSE(PublicKeyFromPem(Read("a.key"), k, error));
  EXPECT_NE(error.find("private key"), std::string::npos) << error;

  // Another curve: a valid key, but not one the stub can check with, nor
  // one pack signs with.
  const packfix::TKeyTexts p384 = packfix::NewKeyTexts("P-384");
  ASSERT_NE(p384.PublicPem, "");
  const std::string &pub384 = p384.PublicPem, &priv384 = p384.PrivatePem;
  EXPECT_FALSE(PublicKeyFromPem(pub384, k, error));
  EXPECT_NE(error.find("P-256"), std::string::npos) << error;
  Write("other", priv384);
  TSigningKey other;
  EXPECT_FALSE(other.Load(Path("other"), NoneGiven(), error));
  EXPECT_NE(error.find("P-256"), std::string::npos) << error;

  EXPECT_FALSE(PublicKeyFromPem("-----BEGIN PUBLIC KEY-----\n!!\n-----END PUBLIC KEY-----\n", k,
                                error));
  EXPECT_FALSE(PublicKeyFromPem("", k, error));
}

TEST(PackSignatures, EverySignatureSurvivesTheConversion) {
  // r and s are shorter than 32 bytes about once in 128 signatures each; the
  // conversion must pad them, or CNG would refuse a good release now and
  // then. Sign until several short ones were seen.
  TSigningKey key;
  std::string error;
  ASSERT_TRUE(key.Generate(error));
  TPublicKey pub;
  ASSERT_TRUE(key.PublicKey(pub, error));
  int shortValues = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string data = "release " + std::to_string(i);
    TSignatureValue sig;
    ASSERT_TRUE(key.Sign(data, sig, error)) << error;
    if (sig[0] == 0 || sig[32] == 0) ++shortValues;
    const TResultOf<TDigest> hash = OpenSslCrypto().Sha256(TMemorySource(data));
    ASSERT_TRUE(hash) << hash.Reason();
    const TDigest digest = hash.Value();
    const TResultOf<TSignatureFit> fit = OpenSslCrypto().VerifyP256(pub, digest, sig);
    ASSERT_TRUE(fit) << i << ": " << fit.Reason();
    ASSERT_TRUE(fit.Value().Fits) << i << ": " << fit.Value().Detail;
  }
  EXPECT_GE(shortValues, 5);
}

TEST(PackSignatures, DerFormsThatAreRefused) {
  TSignatureValue out;
  // SEQUENCE { INTEGER 1, INTEGER 2 } is fine; a trailing byte, garbage and a
  // 33-byte value (no leading zero) are not.
  EXPECT_TRUE(DerSignatureToRaw(std::string("\x30\x06\x02\x01\x01\x02\x01\x02", 8), out));
  EXPECT_EQ(out[31], 1);
  EXPECT_EQ(out[63], 2);
  EXPECT_EQ(out[0], 0);
  EXPECT_FALSE(DerSignatureToRaw(std::string("\x30\x06\x02\x01\x01\x02\x01\x02\x00", 9), out));
  EXPECT_FALSE(DerSignatureToRaw("not a signature", out));
  std::string big("\x30\x26\x02\x21\x7f", 5);
  big += std::string(32, '\x11');
  big += std::string("\x02\x01\x01", 3);
  EXPECT_FALSE(DerSignatureToRaw(big, out));
}

TEST_F(PackKeys, SignFileWritesADetachedSignature) {
  TSigningKey key;
  ASSERT_TRUE(key.Generate(error));
  TPublicKey pub;
  ASSERT_TRUE(key.PublicKey(pub, error));
  const std::string info =
      "[NewSetup]\r\nNameOfUpdateFile=setup.exe\r\nSizeOfUpdateFile=5\r\nSHA256OfUpdateFile=" +
      std::string(64, 'a') + "\r\nVersionNew=2\r\n";
  Write("info", info);
  ASSERT_TRUE(SignFile(key, Path("info"), error)) << error;
  std::string sig = Read("info.sig");
  EXPECT_EQ(sig.size(), 130u);
  EXPECT_TRUE(CheckSignature(OpenSslCrypto(), HexText(pub), info, &sig).Ok());

  // Signing again replaces the signature (ECDSA signatures differ each time).
  ASSERT_TRUE(SignFile(key, Path("info"), error)) << error;
  std::string again = Read("info.sig");
  EXPECT_NE(again, sig);
  EXPECT_TRUE(CheckSignature(OpenSslCrypto(), HexText(pub), info, &again).Ok());

  // An information file that names a setup without its SHA-256 is not
  // signed: every agent would refuse that setup.
  std::remove(Path("info.sig").c_str());
  Write("info", "[NewSetup]\r\nNameOfUpdateFile=setup.exe\r\nSizeOfUpdateFile=5\r\n");
  EXPECT_FALSE(SignFile(key, Path("info"), error));
  EXPECT_NE(error.find("SHA256OfUpdateFile"), std::string::npos) << error;
  EXPECT_EQ(access(Path("info.sig").c_str(), F_OK), -1);
}

TEST(PackSignatures, InformationEntryProblems) {
  const std::string d(64, 'b');
  struct Case {
    std::string text;
    const char* mentions;  // nullptr: no problem
  } cases[] = {
      {"[NewSetup]\nVersionNew=2\n", nullptr},  // names no file
      {"[NewSetup]\nNameOfUpdateFile=s.exe\nSizeOfUpdateFile=1\nSHA256OfUpdateFile=" + d + "\n",
       nullptr},
      {"[NewSetup]\nNameOfUpdateFile=s.exe\nSHA256OfUpdateFile=" + d + "\n", "SizeOfUpdateFile"},
      {"[NewSetup]\nNameOfUpdateFile=s.exe\nSizeOfUpdateFile=1\nSHA256OfUpdateFile=xyz\n",
       "SHA256OfUpdateFile"},
      {"[AutoInform]\nNameOfInformFile=n.txt\nSizeOfInformFile=1\n", "SHA256OfInformFile"},
      // The keys must be in the sections the agent reads them from.
      {"[NewSetup]\nNameOfUpdateFile=s.exe\n[Other]\nSizeOfUpdateFile=1\nSHA256OfUpdateFile=" +
           d + "\n",
       "SizeOfUpdateFile"},
  };
  for (const Case& c : cases) {
    std::string p = InformationEntryProblem(c.text);
    if (!c.mentions) {
      EXPECT_EQ(p, "") << c.text;
    } else {
      EXPECT_NE(p.find(c.mentions), std::string::npos) << c.text << " -> " << p;
    }
  }
}

}  // namespace
