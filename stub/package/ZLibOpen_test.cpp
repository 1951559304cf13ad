/*
 * Checks InflateBuffer against streams made by DeflateBuffer and by zlib directly: exact round
 * trips of several sizes and levels, geometric growth of the output buffer counted through the
 * pump callback, the zlib text and emptied output for each kind of damaged stream, and the output
 * limit at and beyond its edge.
 */
#include "ZLibOpen.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace stub {

namespace {

// The context is an int counter; InflateBuffer calls the pump once per buffer growth, so the count
// is the number of growths.
void CountPump(void* count) { ++*static_cast<int*>(count); }

std::string Compressible(size_t n) {
  std::string s(n, 'a');
  // Every 4096th byte becomes a letter cycling A to Z (i = 4096 gives 'B', i = 26 * 4096 gives 'A'
  // again), so the text is not one single run.
  for (size_t i = 0; i < n; i += 4096) s[i] = char('A' + i / 4096 % 26);
  return s;
}

TEST(InflateBuffer, HighlyCompressibleRecordGrowsGeometrically) {
  std::string plain(16 << 20, '\0');  // 16 MiB of zeros: better than 1000:1
  std::string packed, out;
  ASSERT_TRUE(DeflateBuffer(plain, 9, packed));
  ASSERT_GT(plain.size() / packed.size(), 1000u);
  int pumps = 0;
  // The first buffer is the packed size rounded up to 256, so reaching 16 MiB takes a doubling per
  // growth.
  const TResult inflated = InflateBuffer(packed, out, CountPump, &pumps);
  ASSERT_TRUE(inflated) << inflated.Reason();
  EXPECT_EQ(out, plain);
  EXPECT_TRUE(inflated.Reason().empty());
  // Doubling from the input size: about log2(1000) growths, not 1000.
  EXPECT_GT(pumps, 5);
  EXPECT_LT(pumps, 20);
}

TEST(InflateBuffer, RoundTripsOfSeveralShapes) {
  std::string random;
  uint32_t s = 12345;
  for (int i = 0; i < 100000; ++i) {
    // A linear congruential step; only bits 16 to 23 are kept, as the low bits of such a generator
    // repeat quickly.
    s = s * 1103515245 + 12345;
    random += char(s >> 16);
  }
  // The empty input takes InflateBuffer's 256-byte starting buffer; level 0 gives stored blocks.
  const std::string inputs[] = {"", "x", Compressible(300000), random};
  for (const std::string& in : inputs) {
    for (int level : {0, 1, 9}) {
      std::string packed, out;
      ASSERT_TRUE(DeflateBuffer(in, level, packed));
      const TResult inflated = InflateBuffer(packed, out);
      ASSERT_TRUE(inflated) << inflated.Reason();
      EXPECT_EQ(out, in) << "size " << in.size() << " level " << level;
    }
  }
}

TEST(InflateBuffer, DamagedStreamsGiveZlibTexts) {
  std::string packed;
  ASSERT_TRUE(DeflateBuffer(Compressible(50000), 9, packed));
  std::string badHeader = packed;
  // A zero first byte fails zlib's header check.
  badHeader[0] = 0x00;
  std::string badData = packed;
  // Every seventh byte is flipped, stopping before the four-byte Adler-32 trailer so the damage
  // lands in the deflate data.
  for (size_t i = 10; i < badData.size() - 4; i += 7) badData[i] ^= 0x5A;
  std::string badAdler = packed;
  badAdler[badAdler.size() - 1] ^= 1;

  // A stream that asks for a preset dictionary.
  std::string dictStream(256, '\0');
  {
    z_stream z = {};
    deflateInit(&z, 9);
    // With a preset dictionary the header carries the dictionary flag, and inflate returns
    // Z_NEED_DICT.
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>("dictionary"), 10);
    std::string in = "dictionary dictionary";
    z.next_in = reinterpret_cast<Bytef*>(&in[0]);
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(&dictStream[0]);
    z.avail_out = uInt(dictStream.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    dictStream.resize(z.total_out);
    deflateEnd(&z);
  }

  struct Case {
    const char* what;
    std::string in;
    const char* error;
  } cases[] = {
      {"wrong header", badHeader, "data error"},
      {"damaged data", badData, "data error"},
      {"wrong check value", badAdler, "data error"},
      {"truncated", packed.substr(0, packed.size() / 2), "buffer error"},
      {"empty input", "", "buffer error"},
      {"preset dictionary", dictStream, "need dictionary"},
  };
  for (const Case& c : cases) {
    // Starts non-empty to prove a failure clears the output.
    std::string out = "stale";
    const TResult inflated = InflateBuffer(c.in, out);
    EXPECT_FALSE(inflated) << c.what;
    EXPECT_EQ(inflated.Reason(), c.error) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

TEST(InflateBuffer, OutputLimitStopsABomb) {
  std::string plain(8 << 20, '\0'), packed, out;
  ASSERT_TRUE(DeflateBuffer(plain, 9, packed));
  // Eight MiB of output against a 1 MiB limit: the byte past the limit gets filled and the call
  // fails.
  const TResult bomb = InflateBuffer(packed, out, nullptr, nullptr, 1 << 20);
  EXPECT_FALSE(bomb);
  EXPECT_EQ(bomb.Reason(), "insufficient memory");
  // Exactly at the limit is fine.
  const TResult atLimit = InflateBuffer(packed, out, nullptr, nullptr, 8 << 20);
  ASSERT_TRUE(atLimit) << atLimit.Reason();
  EXPECT_EQ(out.size(), plain.size());
}

}  // namespace

}  // namespace stub
