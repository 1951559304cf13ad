// The built stub as a package carrier, and the Windows build of pack, under
// Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "Driver.h"
#include "GFileInfo.h"
#include "PackFormat.h"
#include "Signature.h"
#include "ZLibOpen.h"

namespace stub {

namespace {

using kv::Narrow;

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

TEST(StubImage, HeaderMovedAndStillRuns) {
  std::string stub = Narrow(kv::BinPath(L"stub.exe"));
  TFileSource f;
  ASSERT_TRUE(f.Open(stub)) << stub;
  EXPECT_TRUE(IsStubExecutable(f));
  EXPECT_EQ(PackageEnd(f), 0u);  // free until pack writes the package end

  // The loader still takes it: a header it cannot map fails the start or
  // ends the process at once with an error status. A stub that is still
  // running after a few seconds (a window of its own) is stopped.
  kv::Process p;
  ASSERT_TRUE(p.Start(kv::BinPath(L"stub.exe"))) << "the loader refused the moved header";
  DWORD code = 0;
  if (p.WaitExit(5000, &code))
    EXPECT_LT(code, 0xC0000000u) << "ended with an exception status";
  else
    p.Kill();
}

TEST(StubImage, PackOnWindowsBuildsAReadableSetup) {
  std::wstring dir = kv::ScratchDir(L"pack-win");
  std::string d = Narrow(dir);
  ASSERT_TRUE(WriteBytes(d + "\\example.ini", "[Options]\r\nSugar=1.1\r\n"));
  ASSERT_TRUE(WriteBytes(d + "\\Engine.exe", std::string(100000, 'E')));
  ASSERT_TRUE(WriteBytes(d + "\\ru.lang", "[language Russian]\r\nCharset = 204\r\n"
                                          "s0 = \xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0\r\n"));
  ASSERT_TRUE(WriteBytes(d + "\\setup.manifest",
                         "[package]\r\n"
                         "stub = ${BIN}\\stub.exe\r\n"
                         "output = setup.exe\r\n"
                         "file-date = 2026-12-16 12:00:00\r\n"
                         "include = ru.lang\r\n"
                         "[settings]\r\npackage-token = win-token\r\n"
                         "[file]\r\nsource = example.ini\r\n"
                         "[file]\r\nsource = Engine.exe\r\nstart = 1\r\n"));
  kv::Process p;
  std::wstring args = L"-D \"BIN=" + kv::BinDir() + L"\" \"" + dir + L"\\setup.manifest\"";
  ASSERT_TRUE(p.Start(kv::BinPath(L"pack.exe"), args, dir));
  DWORD code = 99;
  ASSERT_TRUE(p.WaitExit(60000, &code));
  ASSERT_EQ(code, 0u);

  std::string setup = d + "\\setup.exe";
  TFileSource f;
  ASSERT_TRUE(f.Open(setup));
  EXPECT_TRUE(IsStubExecutable(f));
  EXPECT_EQ(PackageEnd(f), f.Size());
  TTrailer t;
  ASSERT_TRUE(ReadTrailer(f, t));
  EXPECT_EQ(t.FilesCount, 2u);
  EXPECT_EQ(PackageChecksum(setup, t.TrailerLength), t.Checksum);
  ResetChosenLanguage();
  TGFileInfo info(setup);
  EXPECT_TRUE(info.Valid());
  EXPECT_EQ(info.PackageToken(true), "win-token");
  EXPECT_EQ(info.Charset(), 204);
  EXPECT_EQ(info.LangText("s0", ""), "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0");
  ResetChosenLanguage();
}

// The calculator's setup, built by pack.exe from the manifest kept in the
// repository, read back the way the stub reads it.
TEST(StubImage, CalculatorSetupFromTheRepositoryManifest) {
  std::wstring dir = kv::ScratchDir(L"pack-kolvar");
  std::wstring setupW = dir + L"\\setup-kolvar.exe";
  // The tree's test publisher key (packaging/CMakeLists.txt).
  const std::wstring publicKey = kv::BinDir() + L"\\..\\keys\\publisher.pub";
  kv::Process p;
  std::wstring args = L"-D \"BIN=" + kv::BinDir() +
                      L"\" -D UPDATE_URL=http://127.0.0.1/kolvar -D RELEASE=1 -D \"PUBLIC_KEY=" + publicKey +
                      L"\" -o \"" + setupW +
                      L"\" \"" + kv::SourcePath(L"packaging/kolvar.manifest") + L"\"";
  ASSERT_TRUE(p.Start(kv::BinPath(L"pack.exe"), args, dir));
  DWORD code = 99;
  ASSERT_TRUE(p.WaitExit(60000, &code));
  ASSERT_EQ(code, 0u);

  std::string setup = Narrow(setupW);
  TFileSource f;
  ASSERT_TRUE(f.Open(setup));
  TTrailer t;
  ASSERT_TRUE(ReadTrailer(f, t));
  EXPECT_EQ(t.HeaderCount, 2);
  EXPECT_EQ(t.FilesCount, 6u);
  EXPECT_EQ(PackageChecksum(setup, t.TrailerLength), t.Checksum);
  ResetChosenLanguage();
  TGFileInfo info(setup);
  ASSERT_TRUE(info.Valid());
  // "Программа установки Zorvan" in code page 1251, chosen on an English
  // system because it is the only entry.
  EXPECT_EQ(info.LangText("s0", "Zorvan Installation Suite"),
            "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0 \xF3\xF1\xF2\xE0\xED\xEE\xE2\xEA\xE8 Zorvan");
  EXPECT_EQ(info.Charset(), 204);
  EXPECT_EQ(info.FontName(), "Tahoma");
  EXPECT_FALSE(info.HiddenSetup());
  EXPECT_TRUE(info.CreateAgent());
  EXPECT_EQ(info.AgentFileName(), "kolvar-update.exe");
  EXPECT_EQ(info.UpdateURL(), "http://127.0.0.1/kolvar");
  TPublicKey key;
  EXPECT_TRUE(ParsePublicKey(PublisherKeyText(info), key)) << "no publisher key in the setup";
  ResetChosenLanguage();

  // The files, as extraction would write them.
  std::string kolvar;
  ASSERT_TRUE(ReadWholeFile(Narrow(kv::BinPath(L"kolvar.exe")), kolvar));
  std::vector<std::string> names;
  std::string engine, kolvarContent, original;
  uint64_t pos = t.FirstRecordOffset, end = EffectivePackageEnd(f);
  TRecord r;
  for (int counter = 1; ReadRecord(f, pos, end, r); ++counter) {
    if (counter <= t.HeaderCount) continue;
    std::string payload = r.Bytes, header, content;
    if (r.Compressed) {
      const TResult inflated = InflateBuffer(r.Bytes, payload);
      ASSERT_TRUE(inflated) << inflated.Reason();
    }
    ASSERT_TRUE(SplitFilePayload(payload, header, content));
    TFileHeader h;
    ASSERT_TRUE(ParseFileHeader(header, h));
    if (names.empty() || names.back() != h.Name) names.push_back(h.Name);
    if (h.Start) engine = h.NameItem;
    if (h.Name == "kolvar.exe") kolvarContent += content;
    if (h.Name == "kolvar.original") original += content;
  }
  EXPECT_EQ(pos, end - t.TrailerLength);
  EXPECT_EQ(names, (std::vector<std::string>{"kolvar.exe", "example.ini", "help.chm",
                                             "kolvar.original", "install.script", "Engine.exe"}));
  EXPECT_EQ(engine, "Engine.exe*");
  EXPECT_TRUE(kolvarContent == kolvar);

  // The agent's texts as the system's profile reader hands them to it: it
  // drops the blanks around a value, so a text that starts with one keeps it
  // only in quotes ("...PROG_NAME" + " (...)" + "?").
  const std::wstring originalW = dir + L"\\kolvar.original";
  ASSERT_TRUE(kv::WriteFileText(originalW, original));
  char s23[256] = "";
  GetPrivateProfileStringA("AutoUpdate", "s23", "", s23, sizeof s23, Narrow(originalW).c_str());
  EXPECT_EQ(std::string(s23).substr(0, 2), " (") << s23;
}

TEST(SpaceNeeded, ClusterOfThePathsDrive) {
  TTrailer t;
  t.Magic = kPackageMagic;
  for (int i = 0; i < 9; ++i) t.SpaceNeeded[i] = 1000 + i;
  t.TrailerLength = kTrailerSize;
  uint8_t b[kTrailerSize];
  EncodeTrailer(t, b);
  std::string pkg = std::string(8, '\0') + std::string(reinterpret_cast<char*>(b), kTrailerSize);
  TGFileInfo info{TMemorySource(pkg)};

  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  DWORD spc = 0, bps = 0, fc = 0, tc = 0;
  ASSERT_TRUE(GetDiskFreeSpaceA(std::string(windows, 3).c_str(), &spc, &bps, &fc, &tc));
  EXPECT_EQ(info.SpaceNeeded(std::string(windows) + "\\system32"),
            info.SpaceNeededForCluster(spc * bps));
  EXPECT_GT(info.SpaceNeeded(windows), 1000.0);  // a real drive has clusters >= 512
  // No drive the system can tell about: the exact total.
  EXPECT_EQ(info.SpaceNeeded(""), 1000.0);
  EXPECT_EQ(info.SpaceNeeded("Q:\\nowhere"), 1000.0);
}

}  // namespace

}  // namespace stub
