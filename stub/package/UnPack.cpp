#include "UnPack.h"

#include <cstdio>
#include <vector>

#include "PackFormat.h"
#include "Utils.h"
#include "ZLibOpen.h"

namespace {

int g_writeFailures = 0;

const uint32_t kReadPiece = 65536;

TExtractHost* g_pumpHost = nullptr;
void PumpDuringInflate() {
  if (g_pumpHost) g_pumpHost->Pump();
}

std::string PartPath(const std::string& base, int part) {
  char num[16];
  std::snprintf(num, sizeof num, ".%03d", part);
  return base + num;
}

bool IsDeviceName(const std::string& component) {
  // Windows reserves these names in every folder, with or without extension.
  std::string stem = UpperText(Trim(TextBefore(component, ".", component)));
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* d : kDevices)
    if (stem == d) return true;
  if (stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
      stem[3] >= '0' && stem[3] <= '9')
    return true;
  return false;
}

// Reads the record at `pos` in pieces, letting messages through after each.
// A length that runs past `end` is damage: the walk stops there rather than
// allocating what the length claims.
bool ReadRecordPumping(const TByteSource& f, uint64_t& pos, uint64_t end, TRecord& rec,
                       TExtractHost& host) {
  uint8_t len[4];
  if (f.ReadAt(pos, len, 4) != 4) return false;
  int32_t l = (int32_t)GetU32(len);
  uint32_t n = l < 0 ? (uint32_t)(-(int64_t)l) : (uint32_t)l;
  if (pos + 4 > end || n > end - (pos + 4)) return false;
  rec.Compressed = l > 0;
  rec.Bytes.assign(n, '\0');
  uint64_t at = pos + 4;
  pos += 4 + (uint64_t)n;
  for (uint32_t done = 0; done < n;) {
    uint32_t piece = n - done < kReadPiece ? n - done : kReadPiece;
    size_t got = f.ReadAt(at + done, &rec.Bytes[done], piece);
    host.Pump();
    if (got != piece) {
      rec.Bytes.resize(done + got);
      break;
    }
    done += piece;
  }
  return true;
}

// The engine entry and the target name of one file header (a delimited
// list: name item, DOS date).
void ReadHeader(const std::string& header, std::string& name, uint32_t& date,
                std::string& entry) {
  TFileHeader h;
  ParseFileHeader(header, h);
  if (header.find('*') != std::string::npos) entry = header;
  if (h.NameItem.find('*') != std::string::npos) entry = h.NameItem;
  name = h.Name;
  date = h.DosDate;
}

}  // namespace

bool IsSafeRecordName(const std::string& name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
  if (name.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || IsDeviceName(part)) return false;
    // Trailing dots and blanks are dropped by the file system, so ".. " is "..".
    std::string stripped = part;
    while (!stripped.empty() && (stripped.back() == '.' || stripped.back() == ' '))
      stripped.pop_back();
    if (stripped.empty()) return false;
    start = end + 1;
  }
  return true;
}

void ResetExtractFailures() { g_writeFailures = 0; }

TExtractResult ExtractPackage(const TExtractRequest& rq, TExtractHost& host) {
  TExtractResult result;
  int64_t started = host.NowMs();
  std::string base = rq.PackagePath;
  if (EndsWith(".001", base, false)) base.resize(base.size() - 4);
  int part = 1;
  std::string partPath = rq.PackagePath;
  host.ProgressReset(0);
  uint32_t counter = 0;
  uint64_t headerEnd = 0;
  bool answerOk = true;
  TTrailer trailer;
  bool failed = false;  // a checksum or a record failed: stop walking

  for (;;) {
    if (host.FileExists(partPath)) {
      TFileSource f;
      if (f.Open(partPath)) {
        trailer = TTrailer();
        ReadTrailer(f, trailer);
        uint64_t pos = trailer.FirstRecordOffset;
        if (part == 1) host.Trace("FileInfo.FilesCount=" + UIntText(trailer.FilesCount));
        result.ChecksPassed =
            ChecksumAccepted(PackageChecksum(f, trailer.TrailerLength), trailer.Checksum);
        if (!result.ChecksPassed) {
          failed = true;
          break;
        }
        uint64_t fileLen = EffectivePackageEnd(f);
        host.Trace("FileLen=" + UIntText(fileLen));
        if (trailer.Magic == kPackageMagic) {
          if (part == 1) host.ProgressReset(trailer.FilesCount);
          std::string error;
          if (!host.MakeFolder(rq.TargetFolder, error))
            host.ErrorBox(rq.TargetFolder + "<P><P>Unable to create Directory!<P><P>" + error);
          while (fileLen > pos && fileLen - pos > kTrailerSize) {
            host.Pump();
            TRecord rec;
            if (!ReadRecordPumping(f, pos, fileLen, rec, host)) break;
            ++counter;
            if (counter == trailer.HeaderCount) headerEnd = pos;
            if (counter <= trailer.HeaderCount) continue;
            std::string payload;
            if (rec.Compressed) {
              std::string zerror;
              g_pumpHost = &host;
              bool ok = InflateBuffer(rec.Bytes, payload, zerror, PumpDuringInflate);
              g_pumpHost = nullptr;
              if (!ok) {
                // A damaged stream behind an accepted checksum: the package is
                // unusable, so nothing is started.
                host.Trace("InflateBuffer error in record " + UIntText(counter) + ": " + zerror);
                result.ChecksPassed = false;
                failed = true;
                break;
              }
            } else {
              payload.swap(rec.Bytes);
            }
            size_t nul = payload.find('\0');
            std::string header = payload.substr(0, nul);
            if (header.empty()) continue;
            std::string name;
            uint32_t date = 0;
            ReadHeader(header, name, date, result.EngineEntry);
            if (!IsSafeRecordName(name)) {
              host.Trace("Refused record name (outside the target folder): " + name);
              continue;
            }
            std::string content = nul == std::string::npos ? std::string() : payload.substr(nul + 1);
            std::string fullPath = rq.TargetFolder + "\\" + ReplaceChar(name, '/', '\\');
            if (!host.FileExists(fullPath)) host.ProgressStep();
            size_t slash = fullPath.rfind('\\');
            if (slash != std::string::npos && slash > rq.TargetFolder.size()) {
              std::string ignored;
              host.MakeFolder(fullPath.substr(0, slash), ignored);
            }
            if (!host.AppendFile(fullPath, content, date)) {
              if (++g_writeFailures == 1)
                host.ErrorBox(fullPath + "<P><P>Unable to save Extracted File!<P><P>" +
                              host.LastErrorText() + "<P>" + "  Data Size: <T>" +
                              UIntText(content.size()) + " Bytes<P>" + "  File Size:  <T>" +
                              IntText(host.FileSize(fullPath)) + " Bytes<P>" +
                              "  Bytes Free: <T>" + IntText((int64_t)host.DiskFree(fullPath)) +
                              " Bytes");
            }
          }
          if (failed) break;
          if (part == 1 && !rq.AgentFileName.empty() &&
              (EndsWith(".exe", rq.PackagePath, true) || EndsWith(".exe.001", rq.PackagePath, true))) {
            TTrailer again;
            ReadTrailer(f, again);
            std::string image(headerEnd, '\0');
            if (headerEnd > kPackageEndLowOffset + 4 && f.ReadAt(0, &image[0], headerEnd) == headerEnd) {
              PutU32((uint8_t*)&image[kPackageEndLowOffset], 0);
              again.ThisIs_AutoUpdateProg = 1;
              again.TrailerLength = kTrailerSize;
              uint8_t t[kTrailerSize];
              EncodeTrailer(again, t);
              image.append((const char*)t, kTrailerSize);
              std::string agentName = rq.AgentFileName;
              size_t cut = agentName.find_last_of("\\/:");
              if (cut != std::string::npos) agentName = agentName.substr(cut + 1);
              std::string agentPath = rq.TargetFolder + "\\" + agentName;
              if (IsSafeRecordName(agentName) &&
                  host.WriteWholeFile(agentPath, image, host.FileDosDate(rq.PackagePath)))
                host.Trace(" New AU-Agent: " + agentPath);
            }
          }
        }
      }
    }
    // Next part.
    if (!(trailer.Options & kOptMultiPart)) break;
    host.SuppressAutoPlay();
    ++part;
    partPath = PartPath(base, part);
    if (rq.ForcePrompt || !host.FileExists(partPath)) {
      host.EjectCD(partPath);
      std::string text = ReplaceAllCI(rq.PromptText, "<DISK_NUM>", IntText(part));
      do {
        answerOk = host.ConfirmOkCancel(text, rq.PromptCaption, rq.Charset, rq.Buttons);
        host.Wait(500);
      } while (!host.FileExists(partPath) && answerOk);
    }
    host.ProgressStep();
    if (!answerOk) break;
  }
  if (!answerOk) result.EngineEntry.clear();
  if (failed) result.EngineEntry.clear();
  host.Trace("UnCompressTime: " + IntText(host.NowMs() - started) + " MS");
  host.Trace("");
  host.Wait(500);
  return result;
}
