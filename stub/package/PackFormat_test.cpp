#include "PackFormat.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <set>

#include "Scramble.h"

namespace stub {

namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += char(c);
  return s;
}

void PutAt(std::string& s, size_t off, uint32_t v) {
  uint8_t b[4];
  PutU32(b, v);
  std::memcpy(&s[off], b, 4);
}

// A minimal stub executable image: "MZ", "PE" at 256, padded to `size`.
std::string StubImage(size_t size) {
  std::string s(size, '\x90');
  s[0] = 'M';
  s[1] = 'Z';
  s[256] = 'P';
  s[257] = 'E';
  std::memset(&s[248], 0, 8);
  return s;
}

TTrailer SampleTrailer() {
  TTrailer t;
  t.TrailerTag = 1;
  t.HeaderCount = 3;
  t.Reserved2 = 0x0201;
  t.FirstRecordOffset = 0x11223344;
  t.FilesCount = 12;
  t.Magic = kPackageMagic;
  t.Checksum = 0xEB3505EC;
  for (int i = 0; i < 8; ++i) t.Reserved20[i] = uint8_t(0xA0 + i);
  for (int i = 0; i < 9; ++i) t.SpaceNeeded[i] = 1000u * (i + 1) + 7;
  t.Reserved64 = 0x5A;
  t.Options = kOptShowTempDriveNote | kOptSpanCd | kOptAgentLog;
  t.WebInstall = 1;
  t.ConfirmDownload = 2;
  t.CreateAgent = 3;
  t.ThisIs_AutoUpdateProg = 4;
  t.TrailerLength = kTrailerSize;
  return t;
}

void ExpectSameTrailer(const TTrailer& a, const TTrailer& b) {
  uint8_t ea[kTrailerSize], eb[kTrailerSize];
  EncodeTrailer(a, ea);
  EncodeTrailer(b, eb);
  EXPECT_EQ(0, std::memcmp(ea, eb, kTrailerSize));
}

std::string TrailerBytes(const TTrailer& t) {
  uint8_t b[kTrailerSize];
  EncodeTrailer(t, b);
  return std::string(reinterpret_cast<char*>(b), kTrailerSize);
}

TEST(Trailer, FieldsSitAtTheirOffsets) {
  std::string b = TrailerBytes(SampleTrailer());
  ASSERT_EQ(b.size(), 74u);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 3);
  EXPECT_EQ(b.substr(2, 2), Bytes({0x01, 0x02}));
  EXPECT_EQ(b.substr(4, 4), Bytes({0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ(b.substr(12, 4), Bytes({0x1D, 0x2C, 0x3B, 0x4A}));
  EXPECT_EQ(b.substr(16, 4), Bytes({0xEC, 0x05, 0x35, 0xEB}));
  EXPECT_EQ(uint8_t(b[20]), 0xA0);
  EXPECT_EQ(uint8_t(b[27]), 0xA7);
  EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t*>(&b[28])), 1007u);
  EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t*>(&b[60])), 9007u);
  EXPECT_EQ(b[64], 0x5A);
  EXPECT_EQ(b[65], 0x15);
  EXPECT_EQ(b.substr(66, 4), Bytes({1, 2, 3, 4}));
  EXPECT_EQ(b.substr(70, 4), Bytes({74, 0, 0, 0}));
  ExpectSameTrailer(DecodeTrailer(reinterpret_cast<const uint8_t*>(b.data()), b.size()),
                    SampleTrailer());
}

TEST(Trailer, ReadFromPlainFileAndFromStubWithTail) {
  TTrailer t = SampleTrailer();
  std::string plain = "records..." + TrailerBytes(t);
  TTrailer got;
  ASSERT_TRUE(ReadTrailer(TMemorySource(plain), got));
  ExpectSameTrailer(got, t);

  // A stub executable whose package ends before a signature-like tail.
  std::string exe = StubImage(600) + "records" + TrailerBytes(t);
  uint64_t end = exe.size();
  PutAt(exe, 252, uint32_t(end));
  exe += std::string(300, 'S');
  TMemorySource src(exe);
  EXPECT_TRUE(IsStubExecutable(src));
  EXPECT_EQ(PackageEnd(src), end);
  EXPECT_EQ(EffectivePackageEnd(src), end);
  ASSERT_TRUE(ReadTrailer(src, got));
  ExpectSameTrailer(got, t);
}

TEST(Trailer, PackageEndUsesBothHalves) {
  std::string exe = StubImage(512);
  PutAt(exe, 252, 0x89ABCDEF);
  PutAt(exe, 248, 0x00000001);
  EXPECT_EQ(PackageEnd(TMemorySource(exe)), 0x189ABCDEFull);
  // Not a stub executable: the field is not the package end.
  // An end beyond the file (here about 6 GiB) is clamped to the file, so no
  // reader makes room for bytes that are not there.
  EXPECT_EQ(EffectivePackageEnd(TMemorySource(exe)), exe.size());
  PutAt(exe, 248, 0x00000000);
  PutAt(exe, 252, 0x7FFFFFF0);
  EXPECT_EQ(EffectivePackageEnd(TMemorySource(exe)), exe.size());
  PutAt(exe, 252, 300);
  EXPECT_EQ(EffectivePackageEnd(TMemorySource(exe)), 300u);
  exe[257] = 'X';
  EXPECT_FALSE(IsStubExecutable(TMemorySource(exe)));
  EXPECT_EQ(EffectivePackageEnd(TMemorySource(exe)), exe.size());
}

TEST(Trailer, ShorterStoredTrailerReadsLaterFieldsAsZero) {
  TTrailer t = SampleTrailer();
  t.TrailerLength = 70;
  // A 70-byte trailer: the first 66 bytes of the record, then the length.
  std::string b = TrailerBytes(t).substr(0, 66) + Bytes({70, 0, 0, 0});
  std::string file = std::string(100, 'r') + b;
  TTrailer got;
  ASSERT_TRUE(ReadTrailer(TMemorySource(file), got));
  EXPECT_EQ(got.TrailerLength, 70u);
  EXPECT_EQ(got.Options, t.Options);
  EXPECT_EQ(got.SpaceNeeded[8], t.SpaceNeeded[8]);
  EXPECT_EQ(got.WebInstall, 0);
  EXPECT_EQ(got.ConfirmDownload, 0);
  EXPECT_EQ(got.CreateAgent, 0);
  EXPECT_EQ(got.ThisIs_AutoUpdateProg, 0);
}

TEST(Trailer, LongerStoredTrailerKeepsTheFirst74Bytes) {
  TTrailer t = SampleTrailer();
  std::string b = TrailerBytes(t).substr(0, 70) + std::string(10, '\xEE') + Bytes({84, 0, 0, 0});
  TTrailer got;
  ASSERT_TRUE(ReadTrailer(TMemorySource("xx" + b), got));
  EXPECT_EQ(got.TrailerLength, 74u);
  EXPECT_EQ(got.ThisIs_AutoUpdateProg, 4);
  EXPECT_EQ(got.Checksum, t.Checksum);
}

TEST(Trailer, HeaderCountZeroReadsAsTwo) {
  TTrailer t = SampleTrailer();
  t.HeaderCount = 0;
  TTrailer got;
  ASSERT_TRUE(ReadTrailer(TMemorySource("x" + TrailerBytes(t)), got));
  EXPECT_EQ(got.HeaderCount, 2);
}

TEST(Trailer, DamagedLengthsGiveAZeroRecord) {
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"empty file", ""},
      {"shorter than a length", "ab"},
      {"length larger than the file", std::string(10, 'x') + Bytes({0xFF, 0xFF, 0, 0})},
      {"length of 2", std::string(10, 'x') + Bytes({2, 0, 0, 0})},
      {"length of 0xFFFFFFFF", std::string(10, 'x') + Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
  };
  for (const Case& c : cases) {
    TTrailer got = SampleTrailer();
    ReadTrailer(TMemorySource(c.file), got);
    EXPECT_NE(got.Magic, kPackageMagic) << c.what;
    EXPECT_EQ(got.FirstRecordOffset, 0u) << c.what;
    EXPECT_EQ(got.HeaderCount, 2) << c.what;
  }
}

// ---------------------------------------------------------------- checksum
TEST(Checksum, SmallFileSteppedByHand) {
  // 27 bytes, trailer of 4: remaining starts at 23. Words end at 4, 8, ...,
  // 24; after each, remaining is 19, 15, 11, 7, 3, -1: only the first four
  // are summed (word 5 ends 3 bytes before the trailer). The 3 bytes after
  // the sixth word form no whole word. The file is one short block and
  // remaining ends below 5, so no 1234 is added.
  std::string f(27, '\0');
  for (int i = 0; i < 6; ++i) PutAt(f, 4 * i, 0x01010101u * (i + 1));
  uint32_t want = 0x01010101u * (1 + 2 + 3 + 4);
  EXPECT_EQ(PackageChecksum(TMemorySource(f), 4), want);
  for (int off : {16, 19, 20, 24, 26}) {
    std::string g = f;
    g[off] ^= 0x55;
    EXPECT_EQ(PackageChecksum(TMemorySource(g), 4), want) << off;
  }
  for (int off : {0, 15}) {
    std::string g = f;
    g[off] ^= 0x55;
    EXPECT_NE(PackageChecksum(TMemorySource(g), 4), want) << off;
  }
}

TEST(Checksum, BlockEndsAdd1234WhileMoreThanFourRemain) {
  // 4096 + 16 bytes, trailer of 8: remaining 4104. All 1024 words of the
  // first block are summed (remaining ends at 8), then 1234; in the second
  // block remaining drops to 4 and below: nothing more.
  std::string f(4112, '\0');
  uint32_t want = 0;
  for (int i = 0; i < 1028; ++i) {
    PutAt(f, 4 * i, uint32_t(i * 2654435761u));
    if (i < 1024) want += uint32_t(i * 2654435761u);
  }
  want += 1234;
  EXPECT_EQ(PackageChecksum(TMemorySource(f), 8), want);
  // A whole trailing block past the end: the empty last read adds nothing.
  std::string g(8192, '\0');
  EXPECT_EQ(PackageChecksum(TMemorySource(g), 74), 1234u);
}

// The sum is defined over 4 KiB reads (a step adds 1234 while more than a
// word remains, the first short read ends it); however the file is read, the
// result is that one. A reference of that loop against files whose ends fall
// on and around 4 KiB and 64 KiB boundaries.
uint32_t ChecksumBy4KReads(const std::string& f, uint32_t trailerLength) {
  int64_t remaining = int64_t(f.size()) - int64_t(trailerLength);
  uint32_t sum = 0;
  for (size_t pos = 0;;) {
    const size_t n = std::min<size_t>(4096, f.size() - pos);
    for (size_t i = 0; i + 4 <= n; i += 4) {
      remaining -= 4;
      if (remaining > 4) sum += GetU32(reinterpret_cast<const uint8_t*>(f.data()) + pos + i);
    }
    pos += n;
    if (remaining > 4) sum += 1234;
    if (n < 4096) return sum;
  }
}

TEST(Checksum, SameSumWhateverTheReadBoundaries) {
  for (size_t size : {0u, 3u, 4096u, 4100u, 65532u, 65536u, 65540u, 69632u, 131072u, 200003u}) {
    std::string f(size, '\0');
    for (size_t i = 0; i < size; ++i) f[i] = static_cast<char>(i * 131 + (i >> 9));
    for (uint32_t trailer : {4u, 74u, 4096u}) {
      if (trailer > size) continue;
      EXPECT_EQ(ChecksumBy4KReads(f, trailer), PackageChecksum(TMemorySource(f), trailer))
          << size << " bytes, trailer " << trailer;
    }
  }
}

TEST(Checksum, StubSkipsFirst512AndIgnoresTrailerAndTail) {
  std::string exe = StubImage(1024);
  for (size_t i = 512; i < exe.size(); ++i) exe[i] = char(i * 7);
  std::string trailer(74, '\x33');
  exe += trailer;
  PutAt(exe, 252, uint32_t(exe.size()));
  uint32_t base = PackageChecksum(TMemorySource(exe), 74);

  std::string changed = exe;
  changed[300] ^= 1;  // inside the skipped 512 bytes
  changed[exe.size() - 10] ^= 1;  // inside the trailer
  changed += "signature after the package";
  EXPECT_EQ(PackageChecksum(TMemorySource(changed), 74), base);
  changed[700] ^= 1;  // inside the records
  EXPECT_NE(PackageChecksum(TMemorySource(changed), 74), base);

  // By hand: words from 512 up to 8 bytes before the trailer.
  uint32_t want = 0;
  for (size_t off = 512; off + 4 + 5 <= 1024; off += 4)
    want += GetU32(reinterpret_cast<const uint8_t*>(&exe[off]));
  EXPECT_EQ(base, want);
}

class CountingSource : public TByteSource {
 public:
  explicit CountingSource(uint64_t size) : size_(size) {}
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* buf, size_t n) const override {
    ++reads;
    if (offset >= size_) return 0;
    if (n > size_ - offset) n = size_t(size_ - offset);
    std::memset(buf, 0, n);
    return n;
  }
  mutable int reads = 0;

 private:
  uint64_t size_;
};

TEST(Checksum, LargeFilesAreAcceptedUnread) {
  CountingSource big(kChecksumSizeLimit + 1);
  EXPECT_EQ(PackageChecksum(big, 74), kNoChecksum);
  EXPECT_EQ(big.reads, 0);
  CountingSource limit(kChecksumSizeLimit);
  EXPECT_NE(PackageChecksum(limit, 74), kNoChecksum);
  EXPECT_GT(limit.reads, 0);
}

TEST(Checksum, Acceptance) {
  struct {
    uint32_t computed, stored;
    bool ok;
  } cases[] = {{5, 5, true}, {5, 6, false}, {1234, 6, true}, {5, 1234, true}, {0, 0, true}};
  for (auto& c : cases)
    EXPECT_EQ(ChecksumAccepted(c.computed, c.stored), c.ok) << c.computed << " " << c.stored;
}

TEST(Checksum, MissingFileGivesZero) {
  EXPECT_EQ(PackageChecksum("/nonexistent/dir/file.exe", 74), 0u);
}

TEST(Checksum, FolderGivesZero) { EXPECT_EQ(PackageChecksum("/tmp", 74), 0u); }

// ---------------------------------------------------------------- records
TEST(Records, SequenceEndsBeforeTheTrailer) {
  std::string pkg;
  AppendRecord(pkg, "compressed-bytes", true);
  AppendRecord(pkg, "stored", false);
  AppendRecord(pkg, "", false);
  uint64_t recordsEnd = pkg.size();
  pkg += std::string(74, 'T');
  TMemorySource src(pkg);
  uint64_t pos = 0;
  TRecord r;
  ASSERT_TRUE(ReadRecord(src, pos, src.Size(), r));
  EXPECT_TRUE(r.Compressed);
  EXPECT_EQ(r.Bytes, "compressed-bytes");
  ASSERT_TRUE(ReadRecord(src, pos, src.Size(), r));
  EXPECT_FALSE(r.Compressed);
  EXPECT_EQ(r.Bytes, "stored");
  ASSERT_TRUE(ReadRecord(src, pos, src.Size(), r));
  EXPECT_EQ(r.Bytes, "");
  EXPECT_EQ(pos, recordsEnd);
  EXPECT_FALSE(ReadRecord(src, pos, src.Size(), r));
  EXPECT_EQ(pos, recordsEnd);
}

// Remembers the furthest byte a reader asked for: a reader that asks for
// bytes that are not there has already made room for them.
class TReachSource : public TByteSource {
 public:
  explicit TReachSource(const std::string& s) : mem_(s) {}
  uint64_t Size() const override { return mem_.Size(); }
  size_t ReadAt(uint64_t offset, void* buf, size_t n) const override {
    if (offset + n > reach) reach = offset + n;
    return mem_.ReadAt(offset, buf, n);
  }
  mutable uint64_t reach = 0;

 private:
  TMemorySource mem_;
};

TEST(Records, LengthRunningPastTheEndIsRefused) {
  std::string bigEnd = StubImage(300);  // the header names an end far past the file
  PutAt(bigEnd, 248, 0x7FFFFFFF);
  PutAt(bigEnd, 252, 0xFFFFFFFF);
  bigEnd[2] = 0;  // "MZ" read as the first record's length: 64 MiB
  bigEnd[3] = 4;
  const struct {
    const char* what;
    std::string bytes;
    uint64_t end;  // 0: the source's size
  } cases[] = {
      {"1 MiB in a short file", Bytes({0x00, 0x00, 0x10, 0x00}) + std::string(200, 'x'), 0},
      {"INT32_MIN", Bytes({0x00, 0x00, 0x00, 0x80}) + std::string(200, 'x'), 0},
      {"end from the stub's header", bigEnd, EffectivePackageEnd(TMemorySource(bigEnd))},
      {"end past a short file", Bytes({0x00, 0x02, 0x00, 0x00}) + std::string(100, 'x'), 1000},
  };
  for (const auto& c : cases) {
    TReachSource src(c.bytes);
    uint64_t pos = 0;
    TRecord r;
    EXPECT_FALSE(ReadRecord(src, pos, c.end ? c.end : src.Size(), r)) << c.what;
    EXPECT_EQ(pos, 0u) << c.what;
    EXPECT_LE(src.reach, src.Size()) << c.what;
  }
}

TEST(FileHeaders, NameStarAndDate) {
  struct Case {
    std::string header;
    std::string name, item, args;
    bool start;
    uint32_t date;
  } cases[] = {
      {"|kolvar.exe|1234567|", "kolvar.exe", "kolvar.exe", "", false, 1234567},
      {"|Engine.exe*|0|", "Engine.exe", "Engine.exe*", "", true, 0},
      {"|Engine.exe*  /LANG=ru /S |99|", "Engine.exe", "Engine.exe*  /LANG=ru /S ", "/LANG=ru /S",
       true, 99},
      {"|help.chm|abc|", "help.chm", "help.chm", "", false, 0},
      {"|00001#example.ini|4294967295|", "00001#example.ini", "00001#example.ini", "", false,
       4294967295u},
  };
  for (const Case& c : cases) {
    TFileHeader h;
    EXPECT_TRUE(ParseFileHeader(c.header, h)) << c.header;
    EXPECT_EQ(h.Name, c.name) << c.header;
    EXPECT_EQ(h.NameItem, c.item) << c.header;
    EXPECT_EQ(h.ExtraArgs, c.args) << c.header;
    EXPECT_EQ(h.Start, c.start) << c.header;
    EXPECT_EQ(h.DosDate, c.date) << c.header;
  }
  TFileHeader h;
  EXPECT_FALSE(ParseFileHeader("", h));
  EXPECT_EQ(MakeFileHeader("Engine.exe", true, " /x", 7), "|Engine.exe* /x|7|");
  EXPECT_EQ(MakeFileHeader("a\\b.txt", false, "", 0), "|a\\b.txt|0|");
}

TEST(FileHeaders, PayloadSplitsAtFirstNul) {
  std::string header, content;
  ASSERT_TRUE(SplitFilePayload(std::string("|a|1|\0con\0tent", 14), header, content));
  EXPECT_EQ(header, "|a|1|");
  EXPECT_EQ(content, std::string("con\0tent", 8));
  EXPECT_FALSE(SplitFilePayload("no nul", header, content));
}

// ---------------------------------------------------------------- tokens
// The stored text of bytes b1 .. b(n-2), bn with b1 == bn (so the key is 0):
// the check byte is inserted before bn, then hex digits moved by the offset.
std::string HandMadeToken(std::initializer_list<int> bytes) {
  std::string raw;
  for (int b : bytes) raw += char(b);
  uint8_t sum = 0;
  for (char c : raw) sum = uint8_t(sum + uint8_t(c));
  raw.insert(raw.end() - 1, char(sum));
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (char c : raw) {
    text += char(kHex[uint8_t(c) >> 4] + kTokenCharOffset);
    text += char(kHex[uint8_t(c) & 15] + kTokenCharOffset);
  }
  return text;
}

TEST(Tokens, PositionsOfAHandMadeToken) {
  // b2 = 1 filler before, b3 = 2 bytes after (one filler and the check byte).
  EXPECT_EQ(DecodeToken(HandMadeToken({0x42, 0x01, 0x02, 'f', 'h', 'i', 'g', 0x42})), "hi");
  // Key b1 ^ bn = 0x0F applied to b2 ..: counts 0 and 1, token "ok".
  std::string raw = {char(0x40), char(0x00 ^ 0x0F), char(0x01 ^ 0x0F), char('o' ^ 0x0F),
                     char('k' ^ 0x0F), char(0x4F)};
  std::string text;
  uint8_t sum = 0;
  for (char c : raw) sum = uint8_t(sum + uint8_t(c));
  raw.insert(raw.end() - 1, char(sum));
  static const char kHex[] = "0123456789ABCDEF";
  for (char c : raw) {
    text += char(kHex[uint8_t(c) >> 4] + kTokenCharOffset);
    text += char(kHex[uint8_t(c) & 15] + kTokenCharOffset);
  }
  EXPECT_EQ(DecodeToken(text), "ok");
  // Lower-case digits decode alike.
  std::string lower = text;
  for (char& c : lower)
    if (c >= 'A' + kTokenCharOffset && c <= 'F' + kTokenCharOffset) c += 32;
  EXPECT_EQ(DecodeToken(lower), "ok");
}

TEST(Tokens, RoundTripForAnyBytes) {
  std::string binary;
  for (int i = 0; i < 256; ++i) binary += char(i);
  const std::string tokens[] = {"", "A", "kolvar-2026", "{6F1D-22AB}", binary,
                                std::string(300, 'z')};
  for (const std::string& t : tokens) {
    for (uint32_t seed : {0u, 1u, 77u, 0xFFFFFFFFu}) {
      std::string enc = EncodeToken(t, seed);
      EXPECT_EQ(DecodeToken(enc), t) << "seed " << seed;
      EXPECT_EQ(enc, EncodeToken(t, seed));
      // Stored texts never show the delimiters of the lists they live in.
      EXPECT_EQ(enc.find_first_of("|*\x01\x02"), std::string::npos);
    }
  }
  EXPECT_NE(EncodeToken("abc", 1), EncodeToken("abc", 2));
}

TEST(Tokens, FailuresMatchNoToken) {
  std::string good = EncodeToken("product-token", 5);
  std::string wrongCheck = good;
  wrongCheck[good.size() - 3] = wrongCheck[good.size() - 3] == 'A' ? 'B' : 'A';
  std::string badHex = good;
  badHex[4] = 'z';
  const std::string failures[] = {
      "", good.substr(0, good.size() - 1), badHex, wrongCheck, good.substr(0, 8),
      // Check byte right, but the filler count points past the end.
      HandMadeToken({0x10, 0xFF, 0x01, 'a', 'b', 0x10}),
      // Filler counts larger than the text leave a negative length.
      HandMadeToken({0x10, 0x00, 0x09, 'a', 'b', 0x10}),
      "not a token at all",
  };
  std::set<std::string> seen;
  for (const std::string& f : failures) {
    std::string r = DecodeToken(f);
    EXPECT_TRUE(IsReservedTokenForm(r)) << f << " -> " << r;
    EXPECT_TRUE(seen.insert(r).second) << "two failures gave " << r;
  }
  EXPECT_FALSE(IsReservedTokenForm("-"));
  EXPECT_FALSE(IsReservedTokenForm("-12a"));
  EXPECT_FALSE(IsReservedTokenForm("12"));
  EXPECT_TRUE(IsReservedTokenForm("-12"));
}

TEST(Tokens, TokenHeaderOfInformTexts) {
  std::string tok = EncodeToken("prod-1", 9);
  std::string text = "ignored|" + tok + "|skip|skip|Inform <B>text</B>|with bars|";
  struct Case {
    const char* what;
    std::string input;
  } cases[] = {
      {"plain", text},
      {"scrambled", Scramble(text, true, false)},
      {"scrambled hex", Scramble(text, true, true)},
  };
  for (const Case& c : cases) {
    std::string rest;
    EXPECT_EQ(ReadTokenHeader(c.input, &rest), "prod-1") << c.what;
    EXPECT_EQ(rest, "Inform <B>text</B>|with bars|") << c.what;
  }
  std::string rest = "old";
  EXPECT_TRUE(IsReservedTokenForm(ReadTokenHeader("no bars here", &rest)));
  EXPECT_EQ(rest, "");
  EXPECT_EQ(ReadTokenHeader("x|" + tok + "|only three", &rest), "prod-1");
  EXPECT_EQ(rest, "");
}

}  // namespace

}  // namespace stub
