#include "PackFormat.h"

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "Numbers.h"
#include "ReservedNames.h"
#include "Scramble.h"
#include "Text.h"
#include "ZSub.h"

namespace stub {

// ------------------------------------------------------------------ trailer
void EncodeTrailer(const TTrailer& t, uint8_t out[kTrailerSize]) {
  std::memset(out, 0, kTrailerSize);
  out[0] = t.TrailerTag;
  out[1] = t.HeaderCount;
  out[2] = uint8_t(t.Reserved2);
  out[3] = uint8_t(t.Reserved2 >> 8);
  PutU32(out + 4, t.FirstRecordOffset);
  PutU32(out + 8, t.FilesCount);
  PutU32(out + 12, t.Magic);
  PutU32(out + 16, t.Checksum);
  std::memcpy(out + 20, t.Reserved20, 8);
  for (int i = 0; i < 9; ++i) PutU32(out + 28 + 4 * i, t.SpaceNeeded[i]);
  out[64] = t.Reserved64;
  out[65] = t.Options;
  out[66] = t.WebInstall;
  out[67] = t.ConfirmDownload;
  out[68] = t.CreateAgent;
  out[69] = t.ThisIs_AutoUpdateProg;
  PutU32(out + 70, t.TrailerLength);
}

TTrailer DecodeTrailer(const uint8_t* bytes, size_t n) {
  uint8_t b[kTrailerSize] = {};
  if (n > kTrailerSize) n = kTrailerSize;
  if (n) std::memcpy(b, bytes, n);
  TTrailer t;
  t.TrailerTag = b[0];
  t.HeaderCount = b[1];
  t.Reserved2 = uint16_t(b[2] | b[3] << 8);
  t.FirstRecordOffset = GetU32(b + 4);
  t.FilesCount = GetU32(b + 8);
  t.Magic = GetU32(b + 12);
  t.Checksum = GetU32(b + 16);
  std::memcpy(t.Reserved20, b + 20, 8);
  for (int i = 0; i < 9; ++i) t.SpaceNeeded[i] = GetU32(b + 28 + 4 * i);
  t.Reserved64 = b[64];
  t.Options = b[65];
  t.WebInstall = b[66];
  t.ConfirmDownload = b[67];
  t.CreateAgent = b[68];
  t.ThisIs_AutoUpdateProg = b[69];
  t.TrailerLength = GetU32(b + 70);
  return t;
}

// ------------------------------------------------------------------ layout
bool IsStubExecutable(const TByteSource& f) {
  uint8_t mz[2], pe[2];
  return f.ReadAt(0, mz, 2) == 2 && mz[0] == 'M' && mz[1] == 'Z' &&
         f.ReadAt(kPeHeaderOffset, pe, 2) == 2 && pe[0] == 'P' && pe[1] == 'E';
}

uint64_t PackageEnd(const TByteSource& f) {
  uint8_t b[8];
  if (f.ReadAt(kPackageEndHighOffset, b, 8) != 8) return 0;
  return uint64_t(GetU32(b)) << 32 | GetU32(b + 4);
}

uint64_t EffectivePackageEnd(const TByteSource& f) {
  const uint64_t size = f.Size();
  if (IsStubExecutable(f)) {
    // An end beyond the file is damage: nothing past the file can be read,
    // and a reader must not make room for what it claims.
    const uint64_t e = PackageEnd(f);
    if (e > 0) return e < size ? e : size;
  }
  return size;
}

bool ReadTrailer(const TByteSource& f, TTrailer& t) {
  t = TTrailer();
  uint64_t end = EffectivePackageEnd(f);
  uint8_t lb[4];
  bool ok = end >= 4 && f.ReadAt(end - 4, lb, 4) == 4;
  uint32_t len = ok ? GetU32(lb) : 0;
  uint32_t keep = len < kTrailerSize ? len : kTrailerSize;
  if (ok && keep > 4 && len <= end) {
    // Only the leading min(74, L) - 4 bytes: a shorter stored trailer leaves
    // the later fields zero, a longer one keeps its tail unread.
    uint8_t b[kTrailerSize] = {};
    size_t got = f.ReadAt(end - len, b, keep - 4);
    t = DecodeTrailer(b, got);
  }
  t.TrailerLength = keep;
  if (t.HeaderCount == 0) t.HeaderCount = 2;
  return ok;
}

uint32_t PackageChecksum(const std::string& path, uint32_t trailerLength) {
  TFileSource f;
  if (!f.Open(path)) return 0;
  return PackageChecksum(f, trailerLength);
}

uint32_t PackageChecksum(const TByteSource& f, uint32_t trailerLength) {
  if (f.Size() > kChecksumSizeLimit) return kNoChecksum;
  // Only the low half of the package end counts here; files this small never
  // need the high half.
  uint64_t end = f.Size();
  bool stub = false;
  if (IsStubExecutable(f)) {
    uint8_t b[4];
    uint32_t low = f.ReadAt(kPackageEndLowOffset, b, 4) == 4 ? GetU32(b) : 0;
    if (low > 0) {
      end = low;
      stub = true;
    }
  }
  int64_t remaining = int64_t(end) - int64_t(trailerLength);
  uint64_t pos = 0;
  if (stub) {
    remaining -= 512;
    pos = 512;
  }
  uint32_t sum = 0;
  // The sum goes in steps of 4 KiB (each adds kNoChecksum while more than a
  // word remains, the last one at the first short step), read in large
  // blocks: a package of tens of megabytes in 4 KiB reads spent more time in
  // the calls than in the sum.
  const size_t kStep = 4096, kBlock = 16 * kStep;
  std::vector<uint8_t> buffer(kBlock);
  for (bool ended = false; !ended;) {
    const size_t got = f.ReadAt(pos, buffer.data(), kBlock);
    pos += got;
    for (size_t off = 0;; off += kStep) {
      const size_t n = got - off < kStep ? got - off : kStep;
      const uint8_t* step = buffer.data() + off;
      for (size_t i = 0; i + 4 <= n; i += 4) {
        remaining -= 4;
        if (remaining > 4) sum += GetU32(step + i);
      }
      if (remaining > 4) sum += kNoChecksum;
      if (n < kStep) {
        ended = true;
        break;
      }
      if (off + kStep == got) break;  // the next step starts the next block
    }
  }
  return sum;
}

bool ChecksumAccepted(uint32_t computed, uint32_t stored) {
  return computed == stored || computed == kNoChecksum || stored == kNoChecksum;
}

// ------------------------------------------------------------------ records
bool ReadRecord(const TByteSource& f, uint64_t& pos, uint64_t end, TRecord& rec) {
  rec = TRecord();
  if (pos >= end || end - pos < kMinRecordRoom) return false;
  uint8_t lb[4];
  if (f.ReadAt(pos, lb, 4) != 4) return false;
  int32_t len = int32_t(GetU32(lb));
  uint64_t n = len < 0 ? uint64_t(-int64_t(len)) : uint64_t(len);
  if (n > end - pos - 4) return false;  // runs past the package: damaged
  // `end` comes from the file's own header and may lie far past its bytes: a
  // length is held against the bytes that are there before room is made for
  // it (a damaged header must not cost gigabytes of memory).
  if (n > f.Size() - (pos + 4)) return false;  // the 4 bytes at pos were read
  rec.Compressed = len > 0;
  rec.Bytes.resize(size_t(n));
  if (n && f.ReadAt(pos + 4, &rec.Bytes[0], size_t(n)) != n) return false;
  pos += 4 + n;
  return true;
}

void AppendRecord(std::string& out, const std::string& bytes, bool compressed) {
  uint8_t lb[4];
  int32_t len = int32_t(bytes.size());
  PutU32(lb, uint32_t(compressed ? len : -len));
  out.append(reinterpret_cast<const char*>(lb), 4);
  out.append(bytes);
}

bool SplitFilePayload(const std::string& payload, std::string& header, std::string& content) {
  size_t nul = payload.find('\0');
  if (nul == std::string::npos) {
    header.clear();
    content.clear();
    return false;
  }
  header = payload.substr(0, nul);
  content = payload.substr(nul + 1);
  return true;
}

bool ParseFileHeader(const std::string& header, TFileHeader& out) {
  out = TFileHeader();
  if (header.empty()) return false;
  out.NameItem = SUB::Item(header, 0);
  out.Name = out.NameItem;
  size_t star = out.NameItem.find('*');
  if (star != std::string::npos) {
    out.Start = true;
    out.Name = out.NameItem.substr(0, star);
    out.ExtraArgs = Trim(out.NameItem.substr(star + 1));
  } else if (header.find('*') != std::string::npos) {
    out.Start = true;  // the marker may sit outside the name item
  }
  int64_t date = 0;
  if (ParseInt64(SUB::Item(header, 1), date) && date >= INT32_MIN && date <= UINT32_MAX)
    out.DosDate = uint32_t(date);
  return !out.Name.empty();
}

std::string MakeFileHeader(const std::string& name, bool start, const std::string& args,
                           uint32_t dosDate) {
  std::string h = "|" + name;
  if (start) h += "*" + args;
  h += "|" + std::to_string(dosDate) + "|";
  return h;
}

// ------------------------------------------------------------------ tokens
namespace {

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A fresh generator per call, seeded from the clock and a call counter, so
// two undecodable tokens in one process never compare equal either.
std::string UndecodableTokenText() {
  static uint32_t calls = 0;
  static uint32_t last = 0;
  ++calls;
  uint64_t now = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  std::mt19937 gen(uint32_t(now) ^ uint32_t(now >> 32) ^ (calls * 0x9E3779B9u));
  uint32_t v;
  do {
    v = gen() % 2147483647u + 1;
  } while (v == last);
  last = v;
  return "-" + std::to_string(v);
}

// The text unscrambled when it begins with the scrambling mark, plainly or in
// its hexadecimal form; unchanged otherwise.
std::string Unscrambled(const std::string& text) {
  static const std::string kMark = SCRAMBLE_PREFIX;
  if (text.compare(0, kMark.size(), kMark) == 0) return Scramble(text, false, false);
  static const std::string kHexMark = HexDump(kMark);
  if (text.size() >= kHexMark.size() && UpperText(text.substr(0, kHexMark.size())) == kHexMark)
    return Scramble(text, false, true);
  return text;
}

}  // namespace

bool IsReservedTokenForm(const std::string& token) {
  if (token.size() < 2 || token[0] != '-') return false;
  for (size_t i = 1; i < token.size(); ++i)
    if (token[i] < '0' || token[i] > '9') return false;
  return true;
}

std::string DecodeToken(const std::string& text) {
  if (text.size() % 2 != 0) return UndecodableTokenText();
  size_t n = text.size() / 2;
  if (n <= 4) return UndecodableTokenText();
  std::string b(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    int hi = HexValue(uint8_t(text[2 * i] - kTokenCharOffset));
    int lo = HexValue(uint8_t(text[2 * i + 1] - kTokenCharOffset));
    if (hi < 0 || lo < 0) return UndecodableTokenText();
    b[i] = char(hi << 4 | lo);
  }
  uint8_t sum = 0;
  for (size_t i = 0; i < n; ++i)
    if (i != n - 2) sum = uint8_t(sum + uint8_t(b[i]));
  if (sum != uint8_t(b[n - 2])) return UndecodableTokenText();
  uint8_t key = uint8_t(b[0]) ^ uint8_t(b[n - 1]);
  for (size_t i = 1; i + 1 < n; ++i) b[i] = char(uint8_t(b[i]) ^ key);
  // Token from 1-based position b2 + 4, of length n - b2 - b3 - 4.
  int64_t start = int64_t(uint8_t(b[1])) + 3;
  int64_t len = int64_t(n) - uint8_t(b[1]) - uint8_t(b[2]) - 4;
  if (len < 0 || start + len > int64_t(n)) return UndecodableTokenText();
  return b.substr(size_t(start), size_t(len));
}

std::string EncodeToken(const std::string& token, uint32_t seed) {
  // Small deterministic generator: the builder's output must not change
  // from one run to the next.
  uint32_t s = seed * 2654435761u + 0x6D2B79F5u;
  auto next = [&s]() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return uint8_t(s >> 8);
  };
  size_t pre = 1 + next() % 7, post = 1 + next() % 7;
  // b1, b2 (filler before), b3 (bytes after the token before the last key
  // byte: the filler and the check byte), filler, token, filler, check, bn.
  std::string plain;
  plain += char(next());
  plain += char(pre);
  plain += char(post + 1);
  for (size_t i = 0; i < pre; ++i) plain += char(next());
  plain += token;
  for (size_t i = 0; i < post; ++i) plain += char(next());
  uint8_t bn = next();
  uint8_t key = uint8_t(plain[0]) ^ bn;
  std::string raw = plain;
  for (size_t i = 1; i < raw.size(); ++i) raw[i] = char(uint8_t(raw[i]) ^ key);
  uint8_t sum = bn;
  for (char c : raw) sum = uint8_t(sum + uint8_t(c));
  raw += char(sum);
  raw += char(bn);
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (char c : raw) {
    text += char(kHex[uint8_t(c) >> 4] + kTokenCharOffset);
    text += char(kHex[uint8_t(c) & 15] + kTokenCharOffset);
  }
  return text;
}

std::string ReadTokenHeader(const std::string& text, std::string* rest) {
  std::string plain = Unscrambled(text);
  // Fields by position of "|": 1 is the token, 2 and 3 are skipped, the rest
  // follows the fourth.
  size_t bar[4];
  size_t found = 0;
  for (size_t p = plain.find('|'); p != std::string::npos && found < 4; p = plain.find('|', p + 1))
    bar[found++] = p;
  std::string field = found >= 2 ? plain.substr(bar[0] + 1, bar[1] - bar[0] - 1) : std::string();
  if (rest) *rest = found >= 4 ? plain.substr(bar[3] + 1) : std::string();
  return DecodeToken(field);
}

bool IsSafeRecordName(const std::string& name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
  if (name.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    // A name ending in a dot or blank is stored under another name (".. " is
    // ".."), a device name opens the device.
    if (part.empty() || part == "." || part == ".." || IsReservedName(part)) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace stub
