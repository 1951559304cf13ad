// The package format: the bytes that the builder appends to a copy of the
// stub and that the stub, its downloaded setups and its update-agent copies
// read back. Everything here is portable and works on a byte source, so the
// same code serves the stub (over a file), the builder and the tests (over
// memory). No function here trusts a length read from the package: every read
// is bounded by the source's size and a short read gives zeros or a failure.
//
// Layout (all integers little-endian):
//   [stub image] [records from FirstRecordOffset] [trailer] [ignored tail]
// A record is a signed 32-bit length L and |L| bytes: one zlib stream when
// L > 0, stored bytes when L < 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ByteSource.h"

namespace stub {

// ------------------------------------------------------------------ constants
constexpr uint32_t kPackageMagic = 0x4A3B2C1D;
// A Checksum of this value (stored or computed) disables the comparison.
constexpr uint32_t kNoChecksum = 1234;
// Files larger than this are not summed at all (the result is kNoChecksum).
constexpr uint64_t kChecksumSizeLimit = 52428800;
constexpr uint32_t kTrailerSize = 74;
// Offsets in a stub executable's DOS header.
constexpr uint32_t kPackageEndHighOffset = 248;
constexpr uint32_t kPackageEndLowOffset = 252;
constexpr uint32_t kPeHeaderOffset = 256;
// The record sequence ends where fewer than this many bytes remain.
constexpr uint64_t kMinRecordRoom = 75;

// Options bits (trailer byte 65).
enum : uint8_t {
  kOptShowTempDriveNote = 1 << 0,
  kOptMultiPart = 1 << 1,
  kOptSpanCd = 1 << 2,
  kOptShowActivityBar = 1 << 3,
  kOptAgentLog = 1 << 4,
};

// Delimiters of the header texts.
constexpr char kLanguageBlockDelimiter = '\x02';
constexpr char kLanguageEntryDelimiter = '\x01';

// ------------------------------------------------------------------ trailer
// The 74-byte trailer record, field by field (offsets in comments).
struct TTrailer {
  uint8_t TrailerTag = 0;         // 0: written as 1, not read
  uint8_t HeaderCount = 0;        // 1: 0 is read as 2
  uint16_t Reserved2 = 0;         // 2
  uint32_t FirstRecordOffset = 0; // 4
  uint32_t FilesCount = 0;        // 8
  uint32_t Magic = 0;             // 12
  uint32_t Checksum = 0;          // 16
  uint8_t Reserved20[8] = {};     // 20
  uint32_t SpaceNeeded[9] = {};   // 28: exact total, then rounded to 512..65536
  uint8_t Reserved64 = 0;         // 64
  uint8_t Options = 0;            // 65
  uint8_t WebInstall = 0;         // 66
  uint8_t ConfirmDownload = 0;    // 67
  uint8_t CreateAgent = 0;        // 68
  uint8_t ThisIs_AutoUpdateProg = 0; // 69
  uint32_t TrailerLength = 0;     // 70
};

// The record as 74 bytes.
void EncodeTrailer(const TTrailer& t, uint8_t out[kTrailerSize]);
// Fields from the first `n` bytes (n <= 74); fields beyond them read as 0.
// HeaderCount and TrailerLength are taken as stored (no adjustment).
TTrailer DecodeTrailer(const uint8_t* bytes, size_t n);

// ------------------------------------------------------------------ layout
// "MZ" at 0 and "PE" at 256.
bool IsStubExecutable(const TByteSource& f);
// The 64-bit package end field of the DOS header: low half at 252, high half
// at 248. 0 when the file is too short. Meaningful only for stub executables.
uint64_t PackageEnd(const TByteSource& f);
// Where the package ends: PackageEnd for a stub executable when it is > 0
// (never beyond the file's size), otherwise the size of the file.
uint64_t EffectivePackageEnd(const TByteSource& f);
// Reads the trailer into `t`: TrailerLength L from the last four bytes of the
// package, min(74, L) - 4 bytes from L bytes before the package end into a
// zeroed record, TrailerLength = min(74, L), HeaderCount 0 read as 2. A
// trailer that does not fit in the file leaves the record zeroed (apart from
// those two rules). Returns false when nothing could be read.
bool ReadTrailer(const TByteSource& f, TTrailer& t);

// The package checksum of a file, leaving out `trailerLength` bytes before
// the package end. Files over kChecksumSizeLimit give kNoChecksum unread; a
// file that cannot be opened gives 0.
uint32_t PackageChecksum(const std::string& path, uint32_t trailerLength);
uint32_t PackageChecksum(const TByteSource& f, uint32_t trailerLength);
// Whether a computed checksum accepts a stored one (equal, or either is 1234).
bool ChecksumAccepted(uint32_t computed, uint32_t stored);

// ------------------------------------------------------------------ records
struct TRecord {
  bool Compressed = false;  // L > 0
  std::string Bytes;        // the |L| bytes
};
// Reads the record at `pos` if at least kMinRecordRoom bytes remain before
// `end`, and moves `pos` past it. False at the end of the sequence, or when
// the record's bytes run past `end` or past the bytes of `f` (a damaged
// package).
bool ReadRecord(const TByteSource& f, uint64_t& pos, uint64_t end, TRecord& rec);
// Appends a record (length, bytes) to `out`. A stored record has a negative
// length.
void AppendRecord(std::string& out, const std::string& bytes, bool compressed);

// A file record's payload split at its first NUL: header before, content
// after. False when there is no NUL.
bool SplitFilePayload(const std::string& payload, std::string& header, std::string& content);

// A file header "|name|date|" taken apart.
struct TFileHeader {
  std::string Name;         // the name to write under (before any "*")
  std::string NameItem;     // item 0 as stored, "*" and extra text included
  bool Start = false;       // the item holds "*": the file started afterwards
  std::string ExtraArgs;    // text after the "*", trimmed
  uint32_t DosDate = 0;     // item 1; 0 when not a number
};
bool ParseFileHeader(const std::string& header, TFileHeader& out);
// A record name that extraction may write, and pack may store: relative, no drive or colon, no empty,
// "." or ".." component, and no component that is a reserved name
// (IsReservedName of ReservedNames.h: a device, or a name ending in a dot or
// blank).
bool IsSafeRecordName(const std::string& name);
// The header for a file: "|" name ["*" args] "|" date "|".
std::string MakeFileHeader(const std::string& name, bool start, const std::string& args,
                           uint32_t dosDate);

// ------------------------------------------------------------------ tokens
// The per-character offset of the token text: each hexadecimal digit
// character is moved by it, so stored tokens do not read as plain hex.
constexpr uint8_t kTokenCharOffset = 0x11;

// Decodes a scrambled token. A text that cannot be decoded gives a minus sign
// followed by a random decimal number, different on every call; the builder
// refuses tokens of that form, so the result matches no real token.
std::string DecodeToken(const std::string& text);
// The builder's side: scrambles `token` with filler bytes derived from
// `seed`, so the same token and seed give the same text.
std::string EncodeToken(const std::string& token, uint32_t seed);
// True for texts DecodeToken gives on failure ("-" and decimal digits); such
// tokens cannot be stored.
bool IsReservedTokenForm(const std::string& token);

// The token of an inform text: unscrambled when it carries the scrambling
// mark, then field 1 (between the first and the second "|") decoded; the
// text after the fourth "|" goes to `rest`. Missing "|" gives empty fields
// (and the undecodable-token result for the token).
std::string ReadTokenHeader(const std::string& text, std::string* rest);

// ------------------------------------------------------------------ little-endian helpers
inline uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

}  // namespace stub
