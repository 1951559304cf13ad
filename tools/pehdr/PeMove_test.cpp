/*
 * Checks MovePeHeaderTo256 on synthetic images built by Image: a plain move with room to spare for
 * PE32 and PE32+ optional headers, a move that must grow the header area, checksum handling, and
 * images it must refuse without changing them. The local helpers read and write little-endian
 * values.
 */
#include "PeMove.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

void Put32(std::string& s, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[off + i] = char(v >> (8 * i));
}
void Put16(std::string& s, size_t off, uint16_t v) {
  s[off] = char(v);
  s[off + 1] = char(v >> 8);
}
uint32_t Get32(const std::string& s, size_t off) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(s[off + i]);
  return v;
}

// An image as GNU ld lays it out: DOS stub, PE header at 128, sections whose
// data starts at SizeOfHeaders.
std::string Image(uint16_t sections, uint16_t optSize, uint32_t sizeOfHeaders,
                  uint32_t checksum = 0) {
  std::string s(sizeOfHeaders + 4096, '\0');
  s[0] = 'M';
  s[1] = 'Z';
  std::memcpy(&s[0x40], "\x0e\x1f\xba\x0e\x00\xb4\x09\xcd\x21This program...", 25);
  Put32(s, 0x3C, 128);
  std::memcpy(&s[128], "PE\0\0", 4);
  Put16(s, 128 + 4, 0x14C);
  Put16(s, 128 + 6, sections);
  Put16(s, 128 + 20, optSize);
  size_t opt = 128 + 24;
  // A 224-byte optional header is made PE32 (0x10B), any other size PE32+ (0x20B), which decides
  // where MovePeHeaderTo256 looks for the data directories.
  Put16(s, opt, optSize == 224 ? 0x10B : 0x20B);
  // A nonzero pattern fills the optional header so that a moved copy can be told from zeros; the
  // fields set below overwrite parts of it.
  for (size_t i = 2; i < optSize; ++i) s[opt + i] = char(0x40 + i % 50);
  Put32(s, opt + 60, sizeOfHeaders);
  Put32(s, opt + 64, checksum);
  Put32(s, opt + 36, 0x200);  // FileAlignment
  size_t dirs = opt + (optSize == 224 ? 96 : 112);
  Put32(s, dirs - 4, 16);  // NumberOfRvaAndSizes, all directories empty
  // 128 bytes clear all 16 eight-byte directory entries, so the certificate and debug entries are
  // empty.
  std::memset(&s[dirs], 0, 128);
  for (uint16_t i = 0; i < sections; ++i) {
    size_t sec = opt + optSize + i * 40u;
    std::memcpy(&s[sec], ".sect\0\0\0", 8);
    Put32(s, sec + 12, 0x1000 + i * 0x1000u);  // VirtualAddress
    Put32(s, sec + 16, 512);
    // Section i gets 512 bytes of raw data at SizeOfHeaders + i × 512 and the address 0x1000 + i ×
    // 0x1000.
    Put32(s, sec + 20, sizeOfHeaders + i * 512u);
  }
  // Section data gets a byte pattern so the tests can see whether and where it moved.
  for (size_t i = sizeOfHeaders; i < s.size(); ++i) s[i] = char(i * 13);
  return s;
}

TEST(MovePeHeader, MovesAndFreesTheBytesBefore256) {
  for (uint16_t optSize : {uint16_t(224), uint16_t(240)}) {
    std::string before = Image(10, optSize, 0x400);
    std::string image = before, error;
    ASSERT_TRUE(MovePeHeaderTo256(image, error)) << error;
    // The moved block ends at 256 + 648 = 904 (PE32) or 256 + 664 = 920 (PE32+), within
    // SizeOfHeaders 0x400, so the image keeps its size.
    size_t length = 24 + optSize + 10 * 40;
    EXPECT_EQ(image.size(), before.size());
    EXPECT_EQ(Get32(image, 0x3C), 256u);
    // Everything before e_lfanew at 0x3C stays the same.
    EXPECT_EQ(image.substr(0, 0x3C), before.substr(0, 0x3C));
    EXPECT_EQ(image.substr(0x40, 64), before.substr(0x40, 64));  // DOS stub kept
    EXPECT_EQ(image.substr(128, 128), std::string(128, '\0'));
    EXPECT_EQ(image.substr(256, length), before.substr(128, length));
    EXPECT_EQ(image.substr(0x400), before.substr(0x400));  // sections untouched
    // Applying it again changes nothing.
    std::string again = image;
    ASSERT_TRUE(MovePeHeaderTo256(again, error)) << error;
    EXPECT_TRUE(again == image);
  }
}

TEST(MovePeHeader, GrowsTheHeaderAreaWhenItIsFull) {
  // 14 sections: the header (808 bytes) fits at 128 but would end at 1064 at
  // 256, past SizeOfHeaders 0x400. The area grows by one file-alignment unit
  // (0x200) and the section data moves up by as much.
  std::string before = Image(14, 224, 0x400);
  std::string image = before, error;
  ASSERT_TRUE(MovePeHeaderTo256(image, error)) << error;
  const size_t grow = 0x200, length = 24 + 224 + 14 * 40;
  size_t opt = 256 + 24;
  EXPECT_EQ(image.size(), before.size() + grow);
  EXPECT_EQ(Get32(image, 0x3C), 256u);
  EXPECT_EQ(Get32(image, opt + 60), 0x400 + grow);
  for (int i = 0; i < 14; ++i) {
    size_t sec = opt + 224 + i * 40u, old = 128 + 24 + 224 + i * 40u;
    EXPECT_EQ(Get32(image, sec + 20), Get32(before, old + 20) + grow) << i;
    EXPECT_EQ(Get32(image, sec + 12), Get32(before, old + 12)) << i;  // address kept
  }
  EXPECT_EQ(image.substr(0x400 + grow), before.substr(0x400));  // section data, moved
  // Between the end of the moved header, 256 + 808 = 1064, and the grown SizeOfHeaders, 1536, only
  // zeros remain.
  EXPECT_EQ(image.substr(256 + length, 0x400 + grow - 256 - length),
            std::string(0x400 + grow - 256 - length, '\0'));
}

TEST(MovePeHeader, RecomputesAChecksumThatWasSet) {
  std::string image = Image(4, 224, 0x400, 0x12345), error;
  ASSERT_TRUE(MovePeHeaderTo256(image, error)) << error;
  size_t at = 256 + 24 + 64;
  // A checksum that was set is replaced by the recomputed one; a zero checksum stays zero.
  EXPECT_NE(Get32(image, at), 0x12345u);
  EXPECT_EQ(Get32(image, at), PeChecksum(image, at));
  std::string zero = Image(4, 224, 0x400, 0);
  ASSERT_TRUE(MovePeHeaderTo256(zero, error));
  EXPECT_EQ(Get32(zero, at), 0u);
}

TEST(MovePeHeader, RefusesWhatItCannotMove) {
  // 14 sections and the first section mapped right after the headers: the
  // header area cannot grow.
  std::string noRoom = Image(14, 224, 0x400);
  // Each section's address becomes 0x400 + i × 0x1000, putting the first section right at
  // SizeOfHeaders, so growing by 0x200 would cross it.
  for (int i = 0; i < 14; ++i) Put32(noRoom, 128 + 24 + 224 + i * 40u + 12, 0x400 + i * 0x1000u);
  std::string signedImage = Image(14, 224, 0x400);
  // Offset 96 + 8 × 4 + 4 is the size of directory entry 4 in this PE32 header; 14 sections make
  // growth necessary, so this check is reached.
  Put32(signedImage, 128 + 24 + 96 + 8 * 4 + 4, 0x800);  // certificate table
  std::string junk = Image(2, 224, 0x400);
  // With 2 sections the table ends at 128 + 328 = 456; offset 466 lies in the range the moved
  // block would cover, up to 256 + 328 = 584.
  junk[128 + 24 + 224 + 80 + 10] = 'x';  // data behind the section table
  std::string notMz = Image(2, 224, 0x400);
  notMz[0] = 'X';
  std::string noPe = Image(2, 224, 0x400);
  noPe[129] = 'X';
  std::string beyond = Image(2, 224, 0x400);
  // The block is copied to 300 and the old signature cleared, so e_lfanew 300 points at a valid
  // header past 256.
  std::memmove(&beyond[300], &beyond[128], 24 + 224 + 80);
  std::memcpy(&beyond[128], "\0\0\0\0", 4);
  Put32(beyond, 0x3C, 300);
  // The 200-byte truncated image passes the PE check (128 + 24 ≤ 200) but fails on its 224-byte
  // optional header.
  struct Case {
    const char* what;
    std::string image;
    const char* error;
  } cases[] = {{"no room", noRoom, "no room"},
               {"signed", signedImage, "signed"},
               {"data after the table", junk, "not empty"},
               {"not MZ", notMz, "MZ"},
               {"no PE", noPe, "no PE"},
               {"beyond 256", beyond, "beyond"},
               {"truncated", Image(2, 224, 0x400).substr(0, 200), "truncated"}};
  for (const Case& c : cases) {
    std::string image = c.image, error;
    EXPECT_FALSE(MovePeHeaderTo256(image, error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    // Every refusal must leave the input unchanged byte for byte.
    EXPECT_TRUE(image == c.image) << c.what << ": changed although refused";
  }
}

}  // namespace
