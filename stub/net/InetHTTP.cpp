// Portable half of the HTTP client: transfer arithmetic and the chunk loop.
#include "InetHTTP.h"

#include <memory>

#include "PathsAndArgs.h"
#include "Text.h"

namespace stub {

const char kInetLibrary[] = "WinINet.dll";

namespace {
// `text`, then the failure's words in brackets when it had some.
TResult FailWithReason(const std::string& text, const TResult& failure) {
  return TResult::Fail(failure.Explained() ? text + " (" + failure.Reason() + ")" : text);
}
}  // namespace

uint32_t DownloadChunkSize(uint32_t size) {
  const uint32_t chunk = size / 10;
  if (chunk < 1) return 1;
  return chunk > kDownloadBufferSize ? kDownloadBufferSize : chunk;
}

int64_t DownloadProgressCount(uint32_t size) {
  const uint64_t chunk = DownloadChunkSize(size);
  return static_cast<int64_t>((static_cast<uint64_t>(size) + chunk - 1) / chunk) + 1;
}

std::string TempDownloadName(const std::string& target, uint32_t size, uint32_t stamp) {
  // Unsigned 32-bit addition wraps modulo 2^32.
  return target + "." + UIntText(static_cast<uint32_t>(size + stamp));
}

std::string DownloadDisplayName(const std::string& url) { return FileNamePart(url); }

std::string WithHttpScheme(const std::string& url) {
  // An https location keeps its scheme: "http://https://..." names no server.
  if (PosCI("http://", url) > 0 || PosCI("https://", url) > 0) return url;
  return "http://" + url;
}

bool IsTempDownloadOf(const std::string& targetName, const std::string& name) {
  const std::string prefix = targetName + ".";
  if (targetName.empty() || name.size() <= prefix.size() || name.size() > prefix.size() + 10 ||
      !StartsWith(prefix, name, true))
    return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

namespace {
std::string TooLarge(uint64_t maxBytes) {
  return "larger than the " + UIntText(maxBytes) + " bytes expected";
}
}  // namespace

TResult CheckDownloadSize(uint64_t size, uint64_t maxBytes, const std::string& displayName) {
  if (size == kUnknownSize || size <= maxBytes) return TResult::Ok();
  return TResult::Fail(displayName + " --- Error downloading file (" + TooLarge(maxBytes) + ")");
}

TResult TCappedSink::Data(const char* data, size_t size) {
  if (size > max_ - taken_) return TResult::Fail(TooLarge(max_));
  taken_ += size;
  return inner_.Data(data, size);
}

TReadSizer::TReadSizer(uint32_t least)
    : least_(least == 0 ? 1 : least > kDownloadReadSize ? kDownloadReadSize : least),
      ask_(least_) {}

void TReadSizer::Took(uint32_t got, int64_t milliseconds) {
  if (milliseconds >= kSlowReadMs)
    ask_ = ask_ / 2 > least_ ? ask_ / 2 : least_;
  else if (got >= ask_ && milliseconds <= kQuickReadMs)
    ask_ = ask_ < kDownloadReadSize / 2 ? ask_ * 2 : kDownloadReadSize;
}

TTransferResult TransferBody(TDownloadSource& source, TDownloadSink& sink, uint32_t size,
                             const std::string& displayName, const TProgress& progress,
                             void (*pause)(), const bool& abort) {
  TTransferResult result;
  const uint32_t chunk = DownloadChunkSize(size);
  sink.Length(size);
  sink.Name(displayName);
  progress.Reset(DownloadProgressCount(size), 1, 1);
  progress.Name(displayName);
  const std::string failed = displayName + " --- Error downloading file";
  std::unique_ptr<char[]> buffer(new char[kDownloadReadSize]);
  uint64_t stepped = 0;  // chunks shown on the progress so far
  uint32_t n = 0;
  do {
    if (pause) pause();
    const TResultOf<uint32_t> read = source.Read(buffer.get(), kDownloadReadSize);
    if (!read) {
      result.status = FailWithReason(failed, read.Status());
      break;
    }
    // A source never hands back more than it was asked for.
    n = read.Value() > kDownloadReadSize ? kDownloadReadSize : read.Value();
    if (n > 0) {
      const TResult stored = sink.Data(buffer.get(), n);
      if (!stored) {
        // A chunk that could not be stored (disk full, file locked) makes the
        // result incomplete: say so instead of carrying on as if it was kept.
        result.status = FailWithReason(failed, stored);
        n = 0;
        break;
      }
    }
    result.received += n;
    for (const uint64_t due = (uint64_t(result.received) + chunk - 1) / chunk; stepped < due;
         ++stepped)
      progress.Step(std::string());
  } while (n > 0 && !abort);

  if (abort) {
    result.status = TResult::Fail("Download Aborted");
  } else if (result.status && size != kUnknownSize && result.received != size) {
    // The connection ended before (or after) the announced length: the body
    // is not the file, whatever the reads said.
    result.status = TResult::Fail(failed + " (received " + UIntText(result.received) + " of " +
                                  UIntText(size) + " bytes)");
  }
  return result;
}

}  // namespace stub
