#include "PackBuild.h"

#include <sys/stat.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "PackFormat.h"
#include "ZLibOpen.h"

// The package format and the helpers pack shares with the stub.
using namespace stub;

namespace {

// FNV-1a: a stable seed for the token filler, so output is reproducible.
uint32_t Fnv(const std::string& s, uint32_t h = 2166136261u) {
  for (char c : s) h = (h ^ uint8_t(c)) * 16777619u;
  return h;
}

std::string ScrambledToken(const std::string& token, const char* field) {
  return token.empty() ? std::string() : EncodeToken(token, Fnv(token, Fnv(field)));
}

std::string List(char delim, const std::vector<std::string>& items) {
  std::string s(1, delim);
  for (const std::string& i : items) s += i + delim;
  return s;
}

uint32_t Clamp32(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : uint32_t(v); }

void PutTrailer(std::string& out, const TTrailer& t) {
  uint8_t b[kTrailerSize];
  EncodeTrailer(t, b);
  out.append(reinterpret_cast<char*>(b), kTrailerSize);
}

}  // namespace

uint32_t DosDateOfText(const std::string& text) {
  int y = 1980, mo = 1, d = 1, h = 0, mi = 0, s = 0;
  std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  return uint32_t(y - 1980) << 25 | uint32_t(mo) << 21 | uint32_t(d) << 16 | uint32_t(h) << 11 |
         uint32_t(mi) << 5 | uint32_t(s / 2);
}

bool LoadSourceFromDisk(const TManifestFile& f, const std::string& defaultDate, TSourceFile& out,
                        std::string& error) {
  if (f.Expand) {
    out.Content = f.Content;
  } else if (!ReadWholeFile(f.Source, out.Content)) {
    error = f.Where + ": cannot read \"" + f.Source + "\"";
    return false;
  }
  std::string date = f.Date.empty() ? defaultDate : f.Date;
  if (date != "mtime") {
    out.DosDate = DosDateOfText(date);
    return true;
  }
  struct stat st;
  if (stat(f.Source.c_str(), &st) != 0) {
    error = f.Where + ": cannot read the date of \"" + f.Source + "\"";
    return false;
  }
  std::time_t t = st.st_mtime;
  std::tm* lt = std::localtime(&t);
  if (!lt || lt->tm_year < 80) {
    out.DosDate = DosDateOfText("1980-01-01 00:00:00");
    return true;
  }
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", lt->tm_year + 1900,
                lt->tm_mon + 1, lt->tm_mday, lt->tm_hour, lt->tm_min, lt->tm_sec);
  out.DosDate = DosDateOfText(buf);
  return true;
}

namespace {

// Records of a set, distributed over parts: part 0 holds the stub and the
// header texts (`firstSize` bytes) before its records. A part takes records
// while they and its trailer fit in `limit` (0: no limit).
bool Distribute(uint64_t firstSize, const std::vector<std::string>& records, uint64_t limit,
                std::vector<std::vector<size_t>>& layout, std::string& error) {
  layout.assign(1, std::vector<size_t>());
  if (limit && firstSize + kTrailerSize > limit) {
    error = "part-size " + std::to_string(limit) + " is smaller than the stub and header texts (" +
            std::to_string(firstSize + kTrailerSize) + " bytes)";
    return false;
  }
  uint64_t used = firstSize;
  for (size_t i = 0; i < records.size(); ++i) {
    const uint64_t size = records[i].size();
    if (limit && used + size + kTrailerSize > limit) {
      if (size + kTrailerSize > limit) {
        error = "a record of " + std::to_string(size) + " bytes does not fit a part of " +
                std::to_string(limit) + " bytes: lower record-size or raise part-size";
        return false;
      }
      if (layout.size() == 999) {
        error = "more than 999 parts";
        return false;
      }
      layout.push_back(std::vector<size_t>());
      used = 0;
    }
    layout.back().push_back(i);
    used += size;
  }
  return true;
}

// A file the manifest names besides the packed files (a key, a setup).
bool LoadOther(LoadSourceFn load, const std::string& path, const std::string& where,
               std::string& content, std::string& error) {
  TManifestFile f;
  f.Source = path;
  f.Where = where;
  TSourceFile src;
  if (!load(f, "1980-01-01 00:00:00", src, error)) return false;
  content.swap(src.Content);
  return true;
}

}  // namespace

bool BuildPackage(const TManifest& m, const std::string& stub, std::vector<TPart>& parts,
                  TBuildReport& report, std::string& error, LoadSourceFn load,
                  TSignatureCrypto& crypto) {
  parts.clear();
  report = TBuildReport();
  if (m.RecordSize == 0) {
    error = "record-size must be positive";
    return false;
  }
  TMemorySource stubSrc(stub);
  if (!IsStubExecutable(stubSrc) || stub.size() < 512) {
    error = "the stub is not a stub executable (\"MZ\" at 0 and \"PE\" at 256)";
    return false;
  }

  // The publisher's key, and what a web-install stub checks its setup by.
  std::string keyText, webSize = m.WebFileSize, webDigest;
  if (!m.PublicKey.empty()) {
    std::string pem;
    TPublicKey key;
    if (!LoadOther(load, m.PublicKey, m.PublicKeyWhere, pem, error)) return false;
    if (!PublicKeyFromPem(pem, key, error)) {
      error = m.PublicKeyWhere + ": \"" + m.PublicKey + "\": " + error;
      return false;
    }
    keyText = HexText(key);
    report.Lines.push_back("publisher key " + keyText);
  }
  if (!m.WebSetup.empty()) {
    std::string setup;
    if (!LoadOther(load, m.WebSetup, m.WebSetupWhere, setup, error)) return false;
    const TResultOf<TDigest> hash = crypto.Sha256(TMemorySource(setup));
    if (!hash) {
      error = m.WebSetupWhere + ": SHA-256 of \"" + m.WebSetup + "\": " + hash.Reason();
      return false;
    }
    const TDigest digest = hash.Value();
    const std::string size = std::to_string(setup.size());
    if (!webSize.empty() && webSize != size) {
      error = m.WebSetupWhere + ": file-size " + webSize + " differs from the " + size +
              " bytes of \"" + m.WebSetup + "\"";
      return false;
    }
    webSize = size;
    webDigest = HexText(digest);
    report.Lines.push_back("web setup " + size + " bytes, SHA-256 " + webDigest);
  } else if (!keyText.empty() && m.WebInstall) {
    // With or without the rest of [web]: such a stub would refuse every
    // setup it fetches.
    error = m.PublicKeyWhere +
            ": a web-install stub with a public key needs [web] setup = FILE: it refuses a "
            "setup whose SHA-256 it does not carry";
    return false;
  }

  // Header texts. The settings list grows items 5 (key) and 6 (digests of
  // the later parts) only when there is something to put there, so a
  // package without them is byte for byte what it always was.
  std::vector<std::string> entries;
  for (const TLanguageEntry& l : m.Languages) {
    std::vector<std::string> items{l.Name};
    items.insert(items.end(), l.Items.begin(), l.Items.end());
    entries.push_back(List(kLanguageEntryDelimiter, items));
  }
  const std::string token = ScrambledToken(m.PackageToken, "package-token");
  auto headerTexts = [&](const std::string& partDigests) {
    std::vector<std::string> settings{m.UpdateURL, m.InfoFile, m.AgentFile, token, m.HiddenSetup};
    if (!keyText.empty() || !partDigests.empty()) settings.push_back(keyText);
    if (!partDigests.empty()) settings.push_back(partDigests);
    std::vector<std::string> headers{List(kLanguageBlockDelimiter, entries),
                                     List('|', settings)};
    if (m.HasWeb) {
      std::vector<std::string> web{m.WebURL, m.WebFileName, m.AlwaysDownload,
                                   ScrambledToken(m.WebToken, "web-token"), webSize};
      if (!webDigest.empty()) web.push_back(webDigest);
      headers.push_back(List('|', web));
    }
    return headers;
  };

  // File records, in manifest order; a file larger than a record continues
  // in further records with the same header.
  std::vector<std::string> records;
  uint64_t space[9] = {};
  for (const TManifestFile& f : m.Files) {
    TSourceFile src;
    if (!load(f, m.FileDate, src, error)) return false;
    std::string header = MakeFileHeader(f.Name, f.Start, f.Args, src.DosDate);
    uint64_t size = src.Content.size();
    space[0] += size;
    for (int i = 1; i <= 8; ++i) {
      uint64_t cluster = uint64_t(256) << i;
      space[i] += (size + cluster - 1) / cluster * cluster;
    }
    size_t off = 0;
    do {
      size_t n = size - off < m.RecordSize ? size_t(size - off) : m.RecordSize;
      std::string payload = header;
      payload += '\0';
      payload.append(src.Content, off, n);
      std::string packed;
      std::string record;
      bool compressed = m.Compression > 0 && DeflateBuffer(payload, m.Compression, packed) &&
                        packed.size() < payload.size();
      AppendRecord(record, compressed ? packed : payload, compressed);
      records.push_back(record);
      off += n;
    } while (off < size);
    report.Lines.push_back("file " + f.Name + (f.Start ? "*" + f.Args : "") + ": " +
                           std::to_string(size) + " bytes");
    ++report.FilesCount;
    report.ContentBytes += size;
  }

  TTrailer base;
  base.TrailerTag = 1;
  base.FilesCount = report.FilesCount;
  base.Magic = kPackageMagic;
  std::memcpy(base.Reserved20, m.Reserved20, 8);
  for (int i = 0; i < 9; ++i) base.SpaceNeeded[i] = Clamp32(space[i]);
  base.Reserved64 = m.Reserved64;
  base.Options = uint8_t(m.Options & ~kOptMultiPart);
  base.WebInstall = m.WebInstall;
  base.ConfirmDownload = m.ConfirmDownload;
  base.CreateAgent = m.CreateAgent;
  base.ThisIs_AutoUpdateProg = m.UpdateAgent;
  base.TrailerLength = kTrailerSize;

  // Distribute the records over parts. The first part carries the digests of
  // the later ones, so its size depends on how many there are: distribute
  // again with room for that many until the count holds. A larger first part
  // never gives fewer parts, so this ends.
  std::vector<std::string> headers;
  std::vector<std::vector<size_t>> layout;
  for (size_t later = 0;;) {
    headers = headerTexts(later ? PartDigestsText(std::vector<TDigest>(later)) : std::string());
    uint64_t firstSize = stub.size();
    for (const std::string& h : headers) firstSize += 4 + h.size();
    if (!Distribute(firstSize, records, m.PartSize, layout, error)) return false;
    if (layout.size() - 1 == later) break;
    later = layout.size() - 1;
  }
  base.HeaderCount = uint8_t(headers.size());

  // Trailers, package end and checksums; the later parts first, so that the
  // first can carry their digests.
  parts.assign(layout.size(), TPart());
  std::vector<TDigest> digests;
  for (size_t n = 1; n <= layout.size(); ++n) {
    const size_t i = n % layout.size();  // 1, 2, ..., then 0
    TPart& p = parts[i];
    if (i == 0) {
      if (!digests.empty()) headers = headerTexts(PartDigestsText(digests));
      p.Bytes = stub;
      for (const std::string& h : headers) AppendRecord(p.Bytes, h, false);
    }
    for (size_t r : layout[i]) p.Bytes += records[r];
    p.Records = uint32_t(layout[i].size());
    TTrailer t = base;
    t.FirstRecordOffset = i == 0 ? uint32_t(stub.size()) : 0;
    if (i + 1 < layout.size()) t.Options |= kOptMultiPart;
    size_t trailerAt = p.Bytes.size();
    PutTrailer(p.Bytes, t);
    if (i == 0) {
      uint64_t end = p.Bytes.size();
      PutU32(reinterpret_cast<uint8_t*>(&p.Bytes[kPackageEndLowOffset]), uint32_t(end));
      PutU32(reinterpret_cast<uint8_t*>(&p.Bytes[kPackageEndHighOffset]), uint32_t(end >> 32));
    }
    // The checksum leaves out the trailer, so it can be patched in after.
    t.Checksum = PackageChecksum(TMemorySource(p.Bytes), kTrailerSize);
    PutU32(reinterpret_cast<uint8_t*>(&p.Bytes[trailerAt + 16]), t.Checksum);
    std::string digestText;
    if (i != 0) {
      const TResultOf<TDigest> hash = crypto.Sha256(TMemorySource(p.Bytes));
      if (!hash) {
        error = "SHA-256 of part " + std::to_string(i + 1) + ": " + hash.Reason();
        return false;
      }
      const TDigest d = hash.Value();
      digests.push_back(d);
      digestText = ", SHA-256 " + HexText(d);
    }
    if (i == 0) {
      p.Suffix = m.FirstPartNumbered ? ".001" : "";
    } else {
      char num[8];
      std::snprintf(num, sizeof num, ".%03u", unsigned(i + 1));
      p.Suffix = num;
    }
    char line[160];
    std::snprintf(line, sizeof line, "part %u%s: %llu bytes, %u file records, checksum 0x%08X",
                  unsigned(i + 1), p.Suffix.c_str(), (unsigned long long)p.Bytes.size(),
                  unsigned(p.Records), unsigned(t.Checksum));
    report.Lines.push_back(line + digestText);
  }
  // The parts' lines in part order.
  if (parts.size() > 1)
    std::rotate(report.Lines.end() - long(parts.size()), report.Lines.end() - 1,
                report.Lines.end());
  return true;
}

bool WriteParts(const std::string& output, const std::vector<TPart>& parts, std::string& error) {
  std::vector<std::string> written;
  for (const TPart& p : parts) {
    std::string path = output + p.Suffix;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(p.Bytes.data(), 1, p.Bytes.size(), f) == p.Bytes.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (f) written.push_back(path);
    if (!ok) {
      error = "cannot write \"" + path + "\"";
      for (const std::string& w : written) std::remove(w.c_str());
      return false;
    }
  }
  return true;
}
