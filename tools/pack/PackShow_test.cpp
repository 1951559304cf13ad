/*
 * Builds a package of at least two parts from a manifest holding one pseudo-random file, writes
 * the parts side by side and checks what DescribePackage reports: checksums, SHA-256 of the later
 * parts, file records, the start flag and header texts. It then puts the second part of another
 * build in place of .002, damages one byte of the real .002 and finally deletes it, expecting
 * false and a reason each time. Every file lives in a fresh temporary directory that the test
 * removes at the end.
 */
#include "PackShow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "PackBuild.h"

// The package format and the helpers pack shares with the stub.
using namespace stub;

namespace {

TEST(PackShow, ReportsASetAndFindsDamage) {
  char tmpl[] = "/tmp/kv_show_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  // A minimal stub image: zero bytes with MZ at offset 0 and PE at 256, as in a stub executable
  // whose header sits at 256.
  std::string stub(1024, '\0');
  stub[0] = 'M';
  stub[1] = 'Z';
  stub[256] = 'P';
  stub[257] = 'E';
  std::string noise;
  uint32_t seed = 99;
  // A fixed-seed linear congruential sequence gives the same 20000 bytes on every run.
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245 + 12345;
    noise += char(seed >> 16);
  }
  std::FILE* f = std::fopen((dir + "/a.bin").c_str(), "wb");
  std::fwrite(noise.data(), 1, noise.size(), f);
  std::fclose(f);

  TManifest m;
  // With 4096-byte records the 20000-byte file takes 5 records (4 × 4096 = 16384 < 20000 ≤ 20480);
  // the assertion below checks that 9000-byte parts give at least two parts.
  m.RecordSize = 4096;
  m.PartSize = 9000;
  m.FileDate = "2020-01-01 00:00:00";
  m.PackageToken = "show";
  TManifestFile file;
  file.Source = dir + "/a.bin";
  file.Name = "Engine.exe";
  file.Start = true;
  m.Files.push_back(file);
  std::vector<TPart> parts;
  TBuildReport report;
  std::string error;
  ASSERT_TRUE(BuildPackage(m, stub, parts, report, error)) << error;
  ASSERT_GE(parts.size(), 2u);
  std::string out = dir + "/setup.exe";
  ASSERT_TRUE(WriteParts(out, parts, error)) << error;

  std::string text;
  EXPECT_TRUE(DescribePackage(out, text)) << text;
  EXPECT_NE(text.find("computed"), std::string::npos) << text;
  EXPECT_NE(text.find(": matches"), std::string::npos) << text;
  EXPECT_NE(text.find(".002: checksum matches"), std::string::npos) << text;
  EXPECT_NE(text.find("file Engine.exe: 20000 bytes in 5 record(s)"), std::string::npos) << text;
  EXPECT_NE(text.find("started after extraction: Engine.exe*"), std::string::npos) << text;
  EXPECT_NE(text.find("PackageToken=show"), std::string::npos) << text;

  EXPECT_NE(text.find(".002: checksum matches, SHA-256 matches"), std::string::npos) << text;

  // Part 2 of another build of the same shape: its own checksum holds, only
  // the first part's digest tells it is not this set's.
  for (char& c : noise) c = char(c ^ 0x55);
  f = std::fopen((dir + "/a.bin").c_str(), "wb");
  std::fwrite(noise.data(), 1, noise.size(), f);
  std::fclose(f);
  std::vector<TPart> other;
  ASSERT_TRUE(BuildPackage(m, stub, other, report, error)) << error;
  // The same manifest and file size give the same number of parts, so other[1] takes the place of
  // .002 with a part of the same shape.
  ASSERT_EQ(other.size(), parts.size());
  std::string p2 = out + ".002";
  f = std::fopen(p2.c_str(), "wb");
  std::fwrite(other[1].Bytes.data(), 1, other[1].Bytes.size(), f);
  std::fclose(f);
  EXPECT_FALSE(DescribePackage(out, text));
  EXPECT_NE(text.find(".002: checksum matches, SHA-256 DIFFERS"), std::string::npos) << text;
  f = std::fopen(p2.c_str(), "wb");
  std::fwrite(parts[1].Bytes.data(), 1, parts[1].Bytes.size(), f);
  std::fclose(f);
  EXPECT_TRUE(DescribePackage(out, text)) << text;

  // Damage inside part 2: the report says so and the answer is false.
  f = std::fopen(p2.c_str(), "r+b");
  std::fseek(f, 10, SEEK_SET);
  // XOR with the nonzero 0x5A always changes the byte, so offset 10 of .002 no longer matches the
  // built part.
  std::fputc(0x5A ^ parts[1].Bytes[10], f);
  std::fclose(f);
  EXPECT_FALSE(DescribePackage(out, text));
  EXPECT_NE(text.find("DAMAGED"), std::string::npos) << text;
  // A missing part.
  std::remove(p2.c_str());
  EXPECT_FALSE(DescribePackage(out, text));
  EXPECT_NE(text.find("missing"), std::string::npos) << text;

  // Removes each part by its suffix; .002 is already gone here, so that remove fails and the
  // failure is ignored.
  for (size_t i = 0; i < parts.size(); ++i) std::remove((out + parts[i].Suffix).c_str());
  std::remove((dir + "/a.bin").c_str());
  rmdir(dir.c_str());
}

}  // namespace
