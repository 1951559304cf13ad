/*
 * Builds a readable report of a package file or stub executable: the trailer's fields, whether
 * magic and checksum hold, the first part's settings, options and publisher key, then every file
 * found in the records of all parts of a multi-part set. The result is false on any fault found,
 * and the report is still filled in. A wrong magic ends the report early; any other fault is noted
 * and the walk goes on. The first HeaderCount records, counted across all parts, are settings
 * texts and are not counted as files.
 */
#include "PackShow.h"

#include <cstdio>
#include <map>
#include <vector>

#include "GFileInfo.h"
#include "PackFormat.h"
#include "PackSigning.h"
#include "Signature.h"
#include "ZLibOpen.h"

// The package format and the helpers pack shares with the stub.
using namespace stub;

namespace {

// Language delimiters become "<hex>" so the separators show in the printed block.
std::string Printable(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == kLanguageEntryDelimiter || c == kLanguageBlockDelimiter) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "<%02X>", unsigned(uint8_t(c)));
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

// Both arguments are passed even when the format uses one; printf ignores the extra one.
std::string Fmt(const char* f, unsigned long long a, unsigned long long b = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, f, a, b);
  return buf;
}

}  // namespace

bool DescribePackage(const std::string& path, std::string& r) {
  r.clear();
  TFileSource f;
  if (!f.Open(path)) {
    r = "cannot open " + path + "\n";
    return false;
  }
  TTrailer t;
  ReadTrailer(f, t);
  bool stub = IsStubExecutable(f);
  r += path + ": " + (stub ? "stub executable" : "package file") + "\n";
  r += Fmt("  package end        %llu (file size %llu)\n", EffectivePackageEnd(f), f.Size());
  r += Fmt("  trailer length     %llu\n", t.TrailerLength);
  r += Fmt("  header texts       %llu\n", t.HeaderCount);
  r += Fmt("  first record at    %llu\n", t.FirstRecordOffset);
  r += Fmt("  files              %llu\n", t.FilesCount);
  r += Fmt("  magic              0x%08llX\n", t.Magic);
  if (t.Magic != kPackageMagic) {
    r += "  not a valid package (wrong magic)\n";
    return false;
  }
  uint32_t sum = PackageChecksum(path, t.TrailerLength);
  // `ok` collects every later check; the report goes on after a mismatch.
  bool ok = ChecksumAccepted(sum, t.Checksum);
  r += Fmt("  checksum           stored 0x%08llX, computed 0x%08llX", t.Checksum, sum) +
       (ok ? ": matches\n" : ": DOES NOT MATCH\n");
  r += Fmt("  space needed       %llu bytes (%llu with 4 KiB clusters)\n", t.SpaceNeeded[0],
           t.SpaceNeeded[4]);
  TGFileInfo info(path);
  std::string opts;
  if (info.ShowTempDriveNote()) opts += " ShowTempDriveNote";
  if (info.MultiPart()) opts += " MultiPart";
  if (info.SpanCd()) opts += " SpanCd";
  if (info.ShowActivityBar()) opts += " ShowActivityBar";
  if (info.AgentLog()) opts += " AgentLog";
  if (info.WebInstall()) opts += " WebInstall";
  if (info.ConfirmDownload()) opts += " ConfirmDownload";
  if (info.CreateAgent()) opts += " CreateAgent";
  if (info.IsUpdateAgent()) opts += " ThisIs_AutoUpdateProg";
  r += "  options           " + (opts.empty() ? std::string(" none") : opts) + "\n";
  r += "  language block     " + Printable(info.LanguageBlock()) + "\n";
  r += "  settings           UpdateURL=" + info.UpdateURL() + " InfoFileName=" +
       info.InfoFileName() + " AgentFileName=" + info.AgentFileName() +
       " PackageToken=" + info.PackageToken(true) + " HiddenSetup=" +
       (info.HiddenSetup() ? "1" : "0") + "\n";
  // Web settings and the web setup digest are shown only when there are at least three header
  // texts.
  if (t.HeaderCount >= 3)
    r += "  web                WebURL=" + info.WebURL() + " WebFileName=" + info.WebFileName() +
         " AlwaysDownload=" + (info.AlwaysDownload() ? "1" : "0") +
         " WebToken=" + info.WebToken(true) + " WebFileSize=" + info.WebFileSize() + "\n";
  if (t.HeaderCount >= 3) {
    TSignedFileEntry web = WebSetupEntry(info);
    r += "  web setup SHA-256  " + (web.HasDigest ? HexText(web.Digest) : std::string("none")) +
         "\n";
  }
  const std::string key = PublisherKeyText(info);
  TPublicKey parsedKey;
  r += "  publisher key      " + (key.empty() ? std::string("none") : key) +
       (key.empty() || ParsePublicKey(key, parsedKey) ? "\n" : " (DAMAGED)\n");
  // A damaged key is both marked in its line and fails the result.
  if (!key.empty() && !ParsePublicKey(key, parsedKey)) ok = false;
  std::vector<TDigest> digests;
  // digests[i] is the SHA-256 the first part lists for part i+2.
  if (!PartDigests(info, digests)) {
    r += "  digests of the later parts are DAMAGED\n";
    ok = false;
  }

  // Records, across the parts of a set.
  std::string base = path;
  // A set is opened by its first part: "s.001" gives base "s", later parts "s.002", "s.003". Any
  // other path stays as it is.
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".001") == 0)
    base.resize(base.size() - 4);
  std::vector<std::string> order;
  std::map<std::string, uint64_t> sizes;
  std::map<std::string, int> records;
  std::string engine;
  int counter = 0;
  bool more = true;
  // Runs while the part just read has the multi-part option; a missing part ends it.
  for (int part = 1; more; ++part) {
    std::string p = part == 1 ? path : base + Fmt(".%03llu", unsigned(part));
    TFileSource pf;
    if (!pf.Open(p)) {
      r += "  part " + p + " is missing\n";
      ok = false;
      break;
    }
    TTrailer pt;
    ReadTrailer(pf, pt);
    if (part > 1) {
      uint32_t psum = PackageChecksum(p, pt.TrailerLength);
      bool pok = pt.Magic == kPackageMagic && ChecksumAccepted(psum, pt.Checksum);
      r += "  part " + p + (pok ? ": checksum matches" : ": DAMAGED");
      ok = ok && pok;
      // The first part's digest of this one: what the stub holds it to.
      TResultOf<TDigest> d = TDigest{};
      // A set with no digests is reported as older but not counted as a fault.
      if (digests.empty()) {
        r += ", no SHA-256 in the first part (an older set)\n";
      } else if (size_t(part - 2) >= digests.size()) {
        r += ", NOT LISTED in the first part\n";
        ok = false;
      } else if (!(d = PackCrypto().Sha256(pf))) {
        r += ", SHA-256: " + d.Reason() + "\n";
        ok = false;
      } else {
        bool same = d.Value() == digests[size_t(part - 2)];
        r += same ? ", SHA-256 matches\n" : ", SHA-256 DIFFERS from the first part's\n";
        ok = ok && same;
      }
    }
    // ReadRecord advances `pos`; after the last record it must sit exactly where the part's
    // trailer begins.
    uint64_t pos = pt.FirstRecordOffset, end = EffectivePackageEnd(pf);
    TRecord rec;
    while (ReadRecord(pf, pos, end, rec)) {
      // `counter` runs across all parts, so header texts are skipped by their total count, not per
      // part.
      if (++counter <= t.HeaderCount) continue;
      std::string payload = rec.Bytes;
      const TResult inflated = rec.Compressed ? InflateBuffer(rec.Bytes, payload) : TResult::Ok();
      if (!inflated) {
        r += "  record " + std::to_string(counter) + ": " + inflated.Reason() + "\n";
        ok = false;
        continue;
      }
      std::string header, content;
      SplitFilePayload(payload, header, content);
      TFileHeader h;
      ParseFileHeader(header, h);
      // Names the program started after extraction; when several records are marked, the last one
      // wins.
      if (h.Start) engine = h.NameItem;
      // `order` keeps first appearance; a file split over several records or parts has its sizes
      // summed.
      if (!sizes.count(h.Name)) order.push_back(h.Name);
      sizes[h.Name] += content.size();
      ++records[h.Name];
    }
    if (pos != end - pt.TrailerLength) {
      r += "  records of " + p + " do not end at its trailer\n";
      ok = false;
    }
    more = (pt.Options & kOptMultiPart) != 0;
    // After the last part the first part must list one digest per later part: a three-part set
    // needs two.
    if (!more && !digests.empty() && digests.size() != size_t(part - 1)) {
      r += Fmt("  the first part lists %llu digests for %llu later parts\n", digests.size(),
               unsigned(part - 1));
      ok = false;
    }
  }
  for (const std::string& n : order)
    r += "  file " + n + Fmt(": %llu bytes in %llu record(s)\n", sizes[n], records[n]);
  r += "  started after extraction: " + (engine.empty() ? std::string("none") : engine) + "\n";
  // Files are counted by distinct name, so records sharing a name count once.
  if (order.size() != t.FilesCount) {
    r += Fmt("  %llu files found, the trailer says %llu\n", order.size(), t.FilesCount);
    ok = false;
  }
  return ok;
}
