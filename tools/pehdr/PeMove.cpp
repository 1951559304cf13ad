/*
 * Relocates a PE image's header block to file offset 256 inside a byte string. MovePeHeaderTo256
 * reads and checks the MZ and PE headers, measures the block (signature, file header, optional
 * header, section table) and the room behind it, and makes every refusal before it changes a byte,
 * so a failed call leaves the image as it was. Only then does it grow the header area if needed,
 * shift section file offsets, move the block, clear the bytes it left, point e_lfanew at 256 and
 * refresh a nonzero checksum with PeChecksum.
 */
#include "PeMove.h"

#include <cstdint>
#include <cstring>

namespace {

// Little-endian reads and writes with no bounds checks; callers make sure the bytes lie inside the
// string.
uint32_t Get32(const std::string& s, size_t off) {
  return uint32_t(uint8_t(s[off])) | uint32_t(uint8_t(s[off + 1])) << 8 |
         uint32_t(uint8_t(s[off + 2])) << 16 | uint32_t(uint8_t(s[off + 3])) << 24;
}
uint16_t Get16(const std::string& s, size_t off) {
  return uint16_t(uint8_t(s[off]) | uint8_t(s[off + 1]) << 8);
}
void Put32(std::string& s, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[off + i] = char(v >> (8 * i));
}

const size_t kTarget = 256;

}  // namespace

unsigned PeChecksum(const std::string& image, size_t checksumOffset) {
  uint64_t sum = 0;
  // Sums 16-bit little-endian words with end-around carry, skipping both words of the 4-byte
  // checksum field; an odd trailing byte counts as a low byte, and the file length is added last.
  for (size_t i = 0; i < image.size(); i += 2) {
    if (i == checksumOffset || i == checksumOffset + 2) continue;
    uint32_t word = uint8_t(image[i]);
    if (i + 1 < image.size()) word |= uint32_t(uint8_t(image[i + 1])) << 8;
    sum += word;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return unsigned(sum + image.size());
}

bool MovePeHeaderTo256(std::string& image, std::string& error) {
  if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z') {
    error = "not an executable (no MZ)";
    return false;
  }
  // at + 24 covers the 4-byte signature and the 20-byte file header read next.
  size_t at = Get32(image, 0x3C);
  if (at + 24 > image.size() || std::memcmp(&image[at], "PE\0\0", 4) != 0) {
    error = "no PE header at e_lfanew";
    return false;
  }
  uint16_t sections = Get16(image, at + 6);
  uint16_t optSize = Get16(image, at + 20);
  size_t opt = at + 24;
  // At least 64 bytes, so that SizeOfHeaders at offset 60 of the optional header lies inside it.
  if (optSize < 64 || opt + optSize > image.size()) {
    error = "optional header truncated";
    return false;
  }
  // For 10 sections and a 224-byte optional header: 24 + 224 + 400 = 648 bytes.
  size_t length = 24 + size_t(optSize) + size_t(sections) * 40;
  if (at + length > image.size()) {
    error = "section table truncated";
    return false;
  }
  // Already in place: nothing changes, so a second run does nothing.
  if (at == kTarget) return true;
  if (at > kTarget) {
    error = "PE header lies beyond 256 already";
    return false;
  }
  if (at < 0x40) {
    error = "PE header overlaps the DOS header";
    return false;
  }
  uint32_t sizeOfHeaders = Get32(image, opt + 60);
  // limit becomes the lowest file offset of any section with raw data, capped at SizeOfHeaders;
  // firstRva is the lowest section address in memory.
  size_t limit = sizeOfHeaders;
  uint32_t firstRva = UINT32_MAX;
  for (uint16_t i = 0; i < sections; ++i) {
    size_t sec = opt + optSize + size_t(i) * 40;
    uint32_t rva = Get32(image, sec + 12);
    uint32_t rawSize = Get32(image, sec + 16), rawPtr = Get32(image, sec + 20);
    if (rawSize && rawPtr && rawPtr < limit) limit = rawPtr;
    if (rva < firstRva) firstRva = rva;
  }
  // Whatever lies behind the old header inside the header area must be zero
  // padding, or the move would overwrite something.
  for (size_t i = at + length; i < kTarget + length && i < limit; ++i) {
    if (image[i] != 0) {
      error = "header area after the section table is not empty";
      return false;
    }
  }
  if (kTarget + length > limit) {
    // No spare room: grow the header area by whole file-alignment units and
    // move every section's data up by as much. The sections keep their
    // addresses in memory; only their places in the file change.
    uint32_t align = Get32(image, opt + 36);
    if (limit != sizeOfHeaders || align == 0 || align > 0x10000) {
      error = "no room to move the header, and the header area cannot grow";
      return false;
    }
    // Rounds the shortfall up to the file alignment: an end at 1064 against 1024 with alignment
    // 0x200 gives (40 + 511) / 512 × 512 = 512.
    size_t grow = (kTarget + length - limit + align - 1) / align * align;
    // The grown headers are mapped below the first section, so they must end by its address.
    if (sizeOfHeaders + grow > firstRva) {
      error = "no room to move the header: it would end at " +
              std::to_string(kTarget + length) + ", the headers must end by " +
              std::to_string(firstRva);
      return false;
    }
    // A signature or a symbol table points at file offsets we would move.
    size_t dirs = opt + (Get16(image, opt) == 0x20B ? 112 : 96);
    uint32_t dirCount = Get32(image, dirs - 4);
    if ((dirCount > 4 && dirs + 8 * 5 <= opt + optSize && Get32(image, dirs + 8 * 4 + 4) != 0) ||
        Get32(image, at + 12) != 0) {
      error = "no room to move the header of a signed or unstripped image";
      return false;
    }
    // Entry 6, the debug directory, also blocks growth.
    if (dirCount > 6 && dirs + 8 * 7 <= opt + optSize && Get32(image, dirs + 8 * 6 + 4) != 0) {
      error = "no room to move the header of an image with a debug directory";
      return false;
    }
    for (uint16_t i = 0; i < sections; ++i) {
      size_t sec = opt + optSize + size_t(i) * 40;
      uint32_t rawPtr = Get32(image, sec + 20);
      // A zero pointer means the section has no data in the file, so it stays zero.
      if (rawPtr) Put32(image, sec + 20, uint32_t(rawPtr + grow));
    }
    Put32(image, opt + 60, uint32_t(sizeOfHeaders + grow));
    // limit equals SizeOfHeaders here, so the zeros go in exactly where the first section's data
    // began.
    image.insert(sizeOfHeaders, grow, '\0');
  }
  // Source and target overlap, hence memmove; the bytes from the old offset up to 256 are then
  // zeroed, and the rest of the old block is covered by the moved copy.
  std::memmove(&image[kTarget], &image[at], length);
  std::memset(&image[at], 0, kTarget - at);
  Put32(image, 0x3C, uint32_t(kTarget));
  // The checksum lies 64 bytes into the optional header in both PE32 and PE32+; a zero checksum is
  // left zero.
  size_t checksumAt = kTarget + 24 + 64;
  if (Get32(image, checksumAt) != 0) Put32(image, checksumAt, PeChecksum(image, checksumAt));
  return true;
}
