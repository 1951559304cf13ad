// pack_bench: figures for the package code, not a test.
//   - checksum and full read (records walked and inflated) of a 40 MB setup;
//   - inflating a 1000:1 record against a 10:1 record of the same output
//     size, with the doubling output buffer and, for comparison, with a
//     buffer that grows by a fixed step (the input size) as older readers did.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "GFileInfo.h"
#include "PackBuild.h"
#include "PackFixtures.h"
#include "PackFormat.h"
#include "ZLibOpen.h"

// The package format and the helpers pack shares with the stub.
using namespace stub;

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Text-like bytes: words from a small vocabulary, about 10:1 under zlib -9
// once `spice` random bytes per line are mixed in.
std::string Wordy(size_t n, int spice, uint32_t seed) {
  static const char* words[] = {"kolvar ", "spirit ", "water ", "volume ", "heads ",
                                "body ",   "sugar ",  "grain ", "wash ",   "yield "};
  std::string s;
  s.reserve(n);
  while (s.size() < n) {
    for (int w = 0; w < 8; ++w) {
      seed = seed * 1103515245 + 12345;
      s += words[(seed >> 16) % 10];
    }
    for (int k = 0; k < spice; ++k) {
      seed = seed * 1103515245 + 12345;
      s += char('a' + (seed >> 16) % 26);
    }
    s += "\r\n";
  }
  s.resize(n);
  return s;
}

using packfix::Noise;

// The fixed-step growth, kept here only to show what the doubling saves.
bool InflateFixedStep(const std::string& in, std::string& out) {
  z_stream s = {};
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  s.avail_in = uInt(in.size());
  if (inflateInit(&s) != Z_OK) return false;
  size_t step = (in.size() + 255) / 256 * 256, total = 0;
  out.assign(step, '\0');
  int rc;
  for (;;) {
    s.next_out = reinterpret_cast<Bytef*>(&out[total]);
    s.avail_out = uInt(out.size() - total);
    rc = inflate(&s, Z_NO_FLUSH);
    total = out.size() - s.avail_out;
    if (rc != Z_OK) break;
    if (s.avail_out == 0) {
      std::string bigger(out.size() + step, '\0');  // a fresh block and a copy, each time
      std::memcpy(&bigger[0], out.data(), total);
      out.swap(bigger);
    }
  }
  inflateEnd(&s);
  out.resize(total);
  return rc == Z_STREAM_END;
}

struct Loaded {
  const char* name;
  std::string content;
};
std::vector<Loaded> g_files;
bool LoadFromMemory(const TManifestFile& f, const std::string&, TSourceFile& out, std::string&) {
  for (const Loaded& l : g_files)
    if (f.Source == l.name) out.Content = l.content;
  out.DosDate = DosDateOfText("2026-12-16 12:00:00");
  return true;
}

void BenchPackage() {
  std::string stub(286720, '\0');
  stub[0] = 'M';
  stub[1] = 'Z';
  stub[256] = 'P';
  stub[257] = 'E';
  // 40 MB of content: mostly poorly compressible (executables, pictures),
  // some text; the package itself ends up near 40 MB.
  g_files = {{"kolvar.exe", Noise(36 << 20, 1)},
             {"help.chm", Wordy(6 << 20, 3, 2)},
             {"data.bin", Noise(3 << 20, 3)}};
  TManifest m;
  for (const Loaded& l : g_files) {
    TManifestFile f;
    f.Source = l.name;
    f.Name = l.name;
    m.Files.push_back(f);
  }
  std::vector<TPart> parts;
  TBuildReport report;
  std::string error;
  double t0 = Now();
  if (!BuildPackage(m, stub, parts, report, error, LoadFromMemory)) {
    std::printf("build failed: %s\n", error.c_str());
    return;
  }
  double tBuild = Now() - t0;
  char path[] = "/tmp/kv_bench_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return;
  close(fd);
  if (!WriteParts(path, parts, error)) return;
  double mb = parts[0].Bytes.size() / 1048576.0;
  std::printf("package: %.1f MiB (%.1f MiB of content), built in %.2f s\n", mb,
              report.ContentBytes / 1048576.0, tBuild);

  t0 = Now();
  uint32_t sum = PackageChecksum(path, kTrailerSize);
  double tSum = Now() - t0;
  t0 = Now();
  TGFileInfo info(path);
  TFileSource f;
  f.Open(path);
  uint64_t pos = info.Trailer().FirstRecordOffset, end = EffectivePackageEnd(f), out = 0;
  TRecord r;
  int records = 0;
  while (ReadRecord(f, pos, end, r)) {
    ++records;
    std::string payload = r.Bytes;
    if (r.Compressed && !InflateBuffer(r.Bytes, payload)) break;
    out += payload.size();
  }
  double tRead = Now() - t0;
  std::printf("checksum: %.3f s (%.0f MiB/s), %s\n", tSum, mb / tSum,
              sum == info.Trailer().Checksum ? "matches" : "DOES NOT MATCH");
  std::printf("read: %d records, %.1f MiB inflated, %.3f s (%.0f MiB/s of package)\n", records,
              out / 1048576.0, tRead, mb / tRead);
  std::remove(path);
}

void BenchInflate(const char* what, const std::string& plain) {
  std::string packed, out;
  DeflateBuffer(plain, 9, packed);
  double ratio = double(plain.size()) / packed.size();
  const int reps = 5;
  double t0 = Now();
  for (int i = 0; i < reps; ++i) (void)InflateBuffer(packed, out);
  double tDouble = (Now() - t0) / reps;
  bool ok = out == plain;
  t0 = Now();
  for (int i = 0; i < reps; ++i) InflateFixedStep(packed, out);
  double tFixed = (Now() - t0) / reps;
  ok = ok && out == plain;
  std::printf("%-28s %6.0f:1  %6.1f MiB out  doubling %7.1f ms  fixed step %8.1f ms%s\n", what,
              ratio, plain.size() / 1048576.0, tDouble * 1000, tFixed * 1000,
              ok ? "" : "  WRONG OUTPUT");
}

}  // namespace

int main() {
  BenchPackage();
  const size_t size = 8 << 20;
  std::string highly(size, '\0');  // zeros with a marker every 64 KiB: about 1000:1
  for (size_t i = 0; i < size; i += 65536) highly[i] = char(i >> 16);
  // Runs of one byte between short random stretches: about 10:1.
  std::string tenfold(size, '\0');
  uint32_t seed = 7;
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245 + 12345;
    tenfold[i] = i % 128 < 11 ? char(seed >> 16) : ' ';
  }
  BenchInflate("record 1000:1 (8 MiB)", highly);
  BenchInflate("record 10:1 (8 MiB)", tenfold);
  return 0;
}
