#include "UnPack.h"

#include <memory>

#include "AgentImage.h"
#include "BackgroundJob.h"
#include "Files.h"
#include "MessagePump.h"
#include "PackFormat.h"
#include "UserInterface.h"
#include "Clock.h"
#include "Numbers.h"
#include "Text.h"
#include "ZDebug.h"
#include "ZLibOpen.h"

namespace stub {

namespace {

const uint32_t kReadPiece = 65536;

std::string PartPath(const std::string& base, int part) {
  return base + "." + ZeroPad(static_cast<int64_t>(part), 3);
}

// The engine entry a file header names, if any: the name item when it holds
// the "*", else the whole header when it does.
void TakeEngineEntry(const std::string& header, const TFileHeader& h, std::string& entry) {
  if (h.NameItem.find('*') != std::string::npos)
    entry = h.NameItem;
  else if (header.find('*') != std::string::npos)
    entry = header;
}


// A file record on its way to its file.
struct TInflating {
  uint32_t number = 0;  // over the whole set, for the trace
  TRecord rec;
  std::string content;  // inflated (or stored) bytes, header included
  // Whether the bytes are in `content`; a failure carries zlib's text.
  TResult inflated = TResult::Fail("not inflated");
  // Runs on the second thread, where the output is held to a smaller limit:
  // two records inflating at once must not need twice the memory one may
  // take. A record that does not fit is inflated again on the first thread.
  static void OnSecondThread(void* record);
};

// Largest record (packed) handed to the second thread, and its output limit
// there. The builder's records hold 1 MiB of a file.
const size_t kAheadPackedLimit = size_t(4) << 20;
const size_t kAheadOutputLimit =
    kInflateOutputLimit < (size_t(32) << 20) ? kInflateOutputLimit : size_t(32) << 20;

void TInflating::OnSecondThread(void* record) {
  TInflating* r = static_cast<TInflating*>(record);
  r->inflated = InflateBuffer(r->rec.Bytes, r->content, nullptr, nullptr, kAheadOutputLimit);
}

// One call of ExtractPackage: the walk over the parts and their records.
class TExtraction {
 public:
  TExtraction(const TExtractRequest& request, TUserInterface& ui, TFileSystem& files)
      : rq_(request), ui_(ui), files_(files) {}

  TExtractResult Run();

 private:
  // One part: its checksum, then its records. False when the walk stops (a
  // checksum or a record failed).
  bool ExtractPart(const TByteSource& part);
  // Reads the record at `pos` in pieces, letting messages through after
  // each. A length that runs past `end` is damage: the walk stops there
  // rather than allocating what the length claims.
  bool ReadRecordPumping(const TByteSource& part, uint64_t& pos, uint64_t end, TRecord& rec);
  // One file record; false when its stream is damaged. Two compressed
  // records in a row are inflated at once: the first on a second thread
  // (TBackgroundJob) while this one inflates the second. They are written
  // in order, so the files, the progress bar and a failure come out as with
  // one thread; this thread alone reads the package, pumps and writes.
  bool ExtractFileRecord(TInflating& record);
  // Inflates on this thread (a stored record's bytes are its content).
  void Inflate(TInflating& record);
  // Writes an inflated record's file; false, with the trace, when its
  // stream was damaged.
  bool Finish(TInflating& record);
  // Waits for the record on the second thread (letting messages through),
  // then finishes it; true when none was there.
  bool FinishAhead();
  void WriteRecordFile(const std::string& name, uint32_t date, const std::string& content);
  void WriteAgentCopy(const TByteSource& part);
  // ui_.Pump() while a record is read and inflated, at most once per
  // kPumpThrottleMs: in a program with windows one look at the queue costs
  // about as much as reading a piece.
  void PumpWhenDue();
  static void PumpWhileInflating(void* extraction);
  // Moves on to the next part of a multi-part set, asking for its disk when
  // needed. False at the end of the set or when the user cancelled.
  bool NextPart();

  const TExtractRequest& rq_;
  TUserInterface& ui_;
  TFileSystem& files_;
  TExtractResult result_;
  std::string base_, partPath_;
  int part_ = 1;
  int ownSaveErrors_ = 0;
  TTrailer trailer_;        // of the last part opened
  uint32_t counter_ = 0;    // records over the whole set
  uint64_t headerEnd_ = 0;  // just after the first part's header texts
  bool cancelled_ = false;  // a disk prompt was answered Cancel
  TPumpThrottle pumpThrottle_;
  // The record being read (or inflated here) and the one on the second
  // thread take turns in two slots, which keep their buffers from record to
  // record: fresh megabytes for every record cost more in page faults than
  // inflating them.
  TInflating slots_[2];
  int aheadSlot_ = 0;  // the slot on the second thread while aheadJob_ runs
  TInflating& FreeSlot() { return slots_[aheadJob_.Running() ? 1 - aheadSlot_ : aheadSlot_]; }
  // Declared after the slots, so its thread has ended before they go.
  TBackgroundJob aheadJob_;
};

void TExtraction::PumpWhenDue() {
  if (pumpThrottle_.Due()) ui_.Pump();
}

void TExtraction::PumpWhileInflating(void* extraction) {
  static_cast<TExtraction*>(extraction)->PumpWhenDue();
}

TExtractResult TExtraction::Run() {
  const int64_t started = PerfMilliseconds();
  base_ = rq_.PackagePath;
  if (EndsWith(".001", base_, false)) base_.resize(base_.size() - 4);
  partPath_ = rq_.PackagePath;
  ui_.ProgressReset(0, 1, 0);
  bool failed = false;
  do {
    if (ui_.WindowClosed()) break;
    if (files_.FileExists(partPath_)) {
      if (std::unique_ptr<TByteSource> part = files_.OpenRead(partPath_)) {
        if (!ExtractPart(*part)) {
          failed = true;
          break;
        }
      }
    }
  } while (!ui_.WindowClosed() && NextPart());
  if (ui_.WindowClosed()) cancelled_ = true;
  if (result_.WriteFailed) result_.ChecksPassed = false;
  result_.Cancelled = cancelled_;
  if (cancelled_ || failed || result_.WriteFailed) result_.EngineEntry.clear();
  TraceTextLine("UnCompressTime: " + IntText(PerfMilliseconds() - started) + " MS");
  TraceTextLine("");
  if (rq_.PaceDisplay) ui_.Wait(500);
  return result_;
}

bool TExtraction::ExtractPart(const TByteSource& part) {
  if (part_ > 1 && rq_.PartCheck) {
    const TResult accepted = rq_.PartCheck->PartAccepted(part_, part);
    if (!accepted) {
      TraceTextLine("Refused part " + partPath_ + ": " + accepted.Reason());
      result_.ChecksPassed = false;
      return false;
    }
  }
  trailer_ = TTrailer();
  ReadTrailer(part, trailer_);
  uint64_t pos = trailer_.FirstRecordOffset;
  if (part_ == 1) TraceTextLine("FileInfo.FilesCount=" + UIntText(trailer_.FilesCount));
  result_.ChecksPassed =
      ChecksumAccepted(PackageChecksum(part, trailer_.TrailerLength), trailer_.Checksum);
  if (!result_.ChecksPassed) return false;
  const uint64_t fileLen = EffectivePackageEnd(part);
  TraceTextLine("FileLen=" + UIntText(fileLen));
  if (trailer_.Magic != kPackageMagic) return true;

  if (part_ == 1) ui_.ProgressReset(trailer_.FilesCount, 1, 0);
  const TResult folder = files_.MakeFolder(rq_.TargetFolder);
  if (!folder)
    ui_.ErrorBox(kBoxWithHeader,
                 rq_.TargetFolder + "<P><P>Unable to create Directory!<P><P>" + folder.Reason(), "",
                 0, "");
  bool closed = false;
  bool damaged = false;
  while (fileLen > pos && fileLen - pos > kTrailerSize) {
    ui_.Pump();
    if ((closed = ui_.WindowClosed())) break;
    TInflating& record = FreeSlot();
    if (!ReadRecordPumping(part, pos, fileLen, record.rec)) break;
    record.number = ++counter_;
    if (counter_ == trailer_.HeaderCount) headerEnd_ = pos;
    if (counter_ <= trailer_.HeaderCount) continue;  // a header text
    if ((damaged = !ExtractFileRecord(record))) break;
  }
  // A record still on the second thread was read before the walk stopped:
  // one thread would have written it already.
  if (damaged || !FinishAhead()) {
    // A damaged stream behind an accepted checksum: the package is
    // unusable, so nothing is started.
    result_.ChecksPassed = false;
    return false;
  }
  if (closed) return true;
  if (part_ == 1 && !rq_.AgentFileName.empty() &&
      (EndsWith(".exe", rq_.PackagePath, true) || EndsWith(".exe.001", rq_.PackagePath, true)))
    WriteAgentCopy(part);
  return true;
}

bool TExtraction::ReadRecordPumping(const TByteSource& part, uint64_t& pos, uint64_t end,
                                    TRecord& rec) {
  uint8_t len[4];
  if (part.ReadAt(pos, len, 4) != 4) return false;
  int32_t l = (int32_t)GetU32(len);
  uint32_t n = l < 0 ? (uint32_t)(-(int64_t)l) : (uint32_t)l;
  if (pos + 4 > end || n > end - (pos + 4)) return false;
  rec.Compressed = l > 0;
  rec.Bytes.assign(n, '\0');
  uint64_t at = pos + 4;
  pos += 4 + (uint64_t)n;
  for (uint32_t done = 0; done < n;) {
    uint32_t piece = n - done < kReadPiece ? n - done : kReadPiece;
    size_t got = part.ReadAt(at + done, &rec.Bytes[done], piece);
    PumpWhenDue();
    if (got != piece) {
      rec.Bytes.resize(done + got);
      break;
    }
    done += piece;
  }
  return true;
}

bool TExtraction::ExtractFileRecord(TInflating& record) {
  if (aheadJob_.Running()) {
    Inflate(record);
    if (!FinishAhead()) return false;
    // Closed while the two inflated: the walk stops after the first.
    if (ui_.WindowClosed()) return true;
    return Finish(record);
  }
  if (record.rec.Compressed && record.rec.Bytes.size() <= kAheadPackedLimit) {
    aheadSlot_ = int(&record - slots_);
    if (aheadJob_.Start(TInflating::OnSecondThread, &record)) return true;
    // No second thread to be had: this one does it all.
  }
  Inflate(record);
  return Finish(record);
}

void TExtraction::Inflate(TInflating& record) {
  if (!record.rec.Compressed) {
    record.content.swap(record.rec.Bytes);
    record.inflated = TResult::Ok();
    return;
  }
  record.inflated = InflateBuffer(record.rec.Bytes, record.content, PumpWhileInflating, this);
}

bool TExtraction::FinishAhead() {
  if (!aheadJob_.Running()) return true;
  while (!aheadJob_.WaitEnd(kPumpThrottleMs)) ui_.Pump();
  // Beyond the second thread's limit, or damaged: this thread decides.
  TInflating& record = slots_[aheadSlot_];
  if (!record.inflated) Inflate(record);
  return Finish(record);
}

bool TExtraction::Finish(TInflating& record) {
  if (!record.inflated) {
    TraceTextLine("InflateBuffer error in record " + UIntText(record.number) + ": " +
                  record.inflated.Reason());
    return false;
  }
  std::string& payload = record.content;
  const size_t nul = payload.find('\0');
  const std::string header = payload.substr(0, nul);
  if (header.empty()) return true;
  TFileHeader h;
  ParseFileHeader(header, h);
  // Checked before the record can name the engine: a refused name is never
  // started, whatever its header says.
  if (!IsSafeRecordName(h.Name)) {
    TraceTextLine("Refused record name (outside the target folder): " + h.Name);
    return true;
  }
  TakeEngineEntry(header, h, result_.EngineEntry);
  // The content stays where it was inflated: no second buffer for a large file.
  if (nul == std::string::npos)
    payload.clear();
  else
    payload.erase(0, nul + 1);
  WriteRecordFile(h.Name, h.DosDate, payload);
  return true;
}

void TExtraction::WriteRecordFile(const std::string& name, uint32_t date,
                                  const std::string& content) {
  const std::string fullPath = rq_.TargetFolder + "\\" + ReplaceChar(name, '/', '\\');
  // One step per file, not per record: a file split over records grows by
  // appending.
  if (!files_.FileExists(fullPath)) ui_.ProgressStep();
  const size_t slash = fullPath.rfind('\\');
  if (slash != std::string::npos && slash > rq_.TargetFolder.size()) {
    // A folder that cannot be made shows in the file's own write below.
    (void)files_.MakeFolder(fullPath.substr(0, slash));
  }
  if (files_.WriteFile(fullPath, content, date, true)) return;
  // A missing or partial file fails the run: the engine must not start over
  // a stale or foreign file of that name.
  result_.WriteFailed = true;
  int& shown = rq_.SaveErrorsShown ? *rq_.SaveErrorsShown : ownSaveErrors_;
  if (++shown != 1) return;
  ui_.ErrorBox(kBoxWithHeader,
               fullPath + "<P><P>Unable to save Extracted File!<P><P>" + files_.LastErrorText() +
                   "<P>" + "  Data Size: <T>" + UIntText(content.size()) + " Bytes<P>" +
                   "  File Size:  <T>" + IntText(Max64(0, files_.FileSize(fullPath))) +
                   " Bytes<P>" + "  Bytes Free: <T>" + IntText((int64_t)files_.DiskFree(fullPath)) +
                   " Bytes",
               "", 0, "");
}

void TExtraction::WriteAgentCopy(const TByteSource& part) {
  if (headerEnd_ <= kPackageEndLowOffset + 4) return;
  std::string headers(size_t(headerEnd_), '\0');
  if (part.ReadAt(0, &headers[0], headers.size()) != headers.size()) return;
  WriteAgentImage(files_, rq_.TargetFolder, rq_.AgentFileName,
                  AgentImageFromHeaders(headers, trailer_), files_.FileDosDate(rq_.PackagePath));
}

bool TExtraction::NextPart() {
  if (!(trailer_.Options & kOptMultiPart)) return false;
  ui_.SuppressAutoPlay();
  ++part_;
  partPath_ = PartPath(base_, part_);
  bool answerOk = true;
  if (rq_.ForcePrompt || !files_.FileExists(partPath_)) {
    files_.EjectCD(partPath_);
    const std::string text = ReplaceAllCI(rq_.PromptText, "<DISK_NUM>", IntText(part_));
    do {
      answerOk =
          ui_.ConfirmOkCancel(kBoxWithHeader, text, rq_.PromptCaption, rq_.Charset, rq_.Buttons);
      ui_.Wait(500);
    } while (!files_.FileExists(partPath_) && answerOk);
  }
  ui_.ProgressStep();
  cancelled_ = !answerOk;
  return answerOk;
}

}  // namespace

TExtractResult ExtractPackage(const TExtractRequest& request, TUserInterface& ui,
                              TFileSystem& files) {
  return TExtraction(request, ui, files).Run();
}

}  // namespace stub
