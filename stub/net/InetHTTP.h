// InetHTTP: the stub's HTTP client. A connectivity check, a size query and a
// chunked download into a file or a text, with progress through a plain
// callback (Progress.h) and an abort flag: the network object's
// (TNetwork::SetAbort), which the main window sets when it closes.
//
// The client never looks at the HTTP status code: a server's error page
// arrives like any other body (ErrorPage.h recognises it). Failures come back
// as texts; a file-mode download is judged by its error text AND by whether
// the target file exists afterwards.
//
// Layout: the portable half (this header's first part, InetHTTP.cpp) holds
// the arithmetic of a transfer and the transfer loop itself, which reads from
// a TDownloadSource and writes into a TDownloadSink, so the loop is tested
// natively with fakes. The Win32 half (InetHTTP_win.cpp) binds WinINet by
// name from the system directory, and supplies the real source (a URL handle)
// and sinks (a file appended per chunk, a text).
//
// The network role (TNetwork) stands for all of this where the setup run and
// the agent's downloads use it, so they run over a fake network in a test.
//
// Everything runs on the stub's one GUI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Progress.h"
#include "Result.h"

namespace stub {

// ---------------------------------------------------------------- portable
extern const char kInetLibrary[];  // "WinINet.dll"
// The largest progress chunk.
constexpr uint32_t kDownloadBufferSize = 8192;
// The most a transfer reads at once: what the connection has waiting, up to
// this. Reading more than a chunk per call keeps a fast download from
// spending its time in calls; progress still moves chunk by chunk.
#ifdef KV_FUZZING
// The fuzz build: replies are a few KB, and a quarter-megabyte buffer per
// transfer would spend a run on mapping memory rather than on parsing; two
// chunks still let one read cover more than one progress step.
constexpr uint32_t kDownloadReadSize = 2 * kDownloadBufferSize;
#else
constexpr uint32_t kDownloadReadSize = 262144;
#endif
// The size of a body whose Content-Length header is missing.
constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;

// size / 10, clamped to 1 .. kDownloadBufferSize.
uint32_t DownloadChunkSize(uint32_t size);
// The progress count of a transfer: ceil(size / chunk) + 1 (position 1 is
// the start itself).
int64_t DownloadProgressCount(uint32_t size);
// target + "." + decimal (size + stamp) taken modulo 2^32.
std::string TempDownloadName(const std::string& target, uint32_t size, uint32_t stamp);
// The name used in error texts: slashes turned into backslashes, then the
// text after the last backslash or colon.
std::string DownloadDisplayName(const std::string& url);
// The URL with "http://" in front unless it already names "http://" or
// "https://" somewhere (ignoring case).
std::string WithHttpScheme(const std::string& url);
// True when `name` (a bare file name) is a temporary download file of the
// target file named `targetName`: targetName + "." + one to ten decimal
// digits (the form TempDownloadName makes), ignoring case. Nothing else is
// one: a target "kolvar" must never take "kolvar.exe" or "kolvar.original"
// with it, and the target itself never is one.
bool IsTempDownloadOf(const std::string& targetName, const std::string& name);

// No limit on the size of a download.
constexpr uint64_t kAnySize = UINT64_MAX;
// Whether a body of `size` bytes (kUnknownSize: not announced) may start when
// at most `maxBytes` may arrive. Refused before a byte is read: displayName +
// " --- Error downloading file (larger than the N bytes expected)". A body
// without a length starts and is held to the limit chunk by chunk
// (TCappedSink).
TResult CheckDownloadSize(uint64_t size, uint64_t maxBytes, const std::string& displayName);

// Where the bytes of a transfer come from.
class TDownloadSource {
 public:
  virtual ~TDownloadSource() {}
  // Reads at most `max` bytes into `buffer`: the count read, 0 at the end of
  // the body. A failed read says why when anything is known (a failure
  // without words is one nothing is known of).
  virtual TResultOf<uint32_t> Read(char* buffer, uint32_t max) = 0;
};

// Where the bytes of a transfer go: its length and name first, then the data
// chunk by chunk.
class TDownloadSink {
 public:
  virtual ~TDownloadSink() {}
  // The announced size (kUnknownSize when the server gave none).
  virtual void Length(uint32_t size) { (void)size; }
  // The display name of the transfer.
  virtual void Name(const std::string& name) { (void)name; }
  // Takes one chunk; a failure when it could not be stored, with the reason
  // when one is known.
  virtual TResult Data(const char* data, size_t size) = 0;
};

// Hands at most `maxBytes` bytes on to `inner`. A chunk that would go beyond
// is refused whole (nothing of it reaches `inner`), with the reason "larger
// than the N bytes expected": a server that keeps sending can neither fill
// the disk nor the memory of a 32-bit process.
class TCappedSink : public TDownloadSink {
 public:
  TCappedSink(TDownloadSink& inner, uint64_t maxBytes) : inner_(inner), max_(maxBytes) {}
  void Length(uint32_t size) override { inner_.Length(size); }
  void Name(const std::string& name) override { inner_.Name(name); }
  TResult Data(const char* data, size_t size) override;

 private:
  TDownloadSink& inner_;
  uint64_t max_;
  uint64_t taken_ = 0;
};

// How much a source asks the connection for next. A read waits until its
// buffer is full (or the body ends): on a slow line a large read would hold
// the close box back for seconds, on a fast one reads of a chunk each cost
// more than the transfer. It starts at `least`, doubles after a full read
// that came back within kQuickReadMs and halves after one that took
// kSlowReadMs or more, between `least` and kDownloadReadSize.
class TReadSizer {
 public:
  static constexpr int64_t kQuickReadMs = 20;
  static constexpr int64_t kSlowReadMs = 100;
  explicit TReadSizer(uint32_t least);
  uint32_t Ask() const { return ask_; }
  // The last read brought `got` bytes in `milliseconds`.
  void Took(uint32_t got, int64_t milliseconds);

 private:
  uint32_t least_, ask_;
};

// The outcome of TransferBody: how it ended, and how far it got (also when
// it failed).
struct TTransferResult {
  TResult status;         // a failure carries the text the user is shown
  uint32_t received = 0;  // bytes taken by the sink
};

// The chunk loop of a download of `size` bytes (kUnknownSize: read to the
// end). Before the loop: progress Reset(DownloadProgressCount(size), 1, 1)
// and Name(displayName). Each turn: `pause` (lets waiting messages run; may
// be null), one read of at most kDownloadReadSize bytes (a source hands back
// what it has waiting), the bytes to the sink, and one progress Step("") for
// every DownloadChunkSize(size) boundary the bytes received so far have
// reached (the last, partial chunk counts as one). It ends at the end of
// the body, on a failed read or store, or when `abort` is true after a read
// (the flag is read after every read: a close handler that `pause` runs may
// set it).
// Failure texts:
//   failed read or store:  displayName + " --- Error downloading file"
//                          [+ " (" + reason + ")", when the failure had one]
//   body shorter or longer than a known size:
//                          the same, with the reason "received N of M bytes"
//   abort flag set:        "Download Aborted" (replaces any other text)
TTransferResult TransferBody(TDownloadSource& source, TDownloadSink& sink, uint32_t size,
                             const std::string& displayName, const TProgress& progress,
                             void (*pause)(), const bool& abort);

// The network role: what the setup run's web install, the agent's downloads
// and the update decision ask of the network. TInetNetwork is the HTTP
// client below.
class TNetwork {
 public:
  // Whether the system reports a connection; a failure says why not.
  virtual TResult InternetConnected() = 0;
  // The size the server announces for `url` (opened as given); -1 when it
  // cannot be asked.
  virtual int64_t HttpFileSize(const std::string& url) = 0;
  // HTTP_DownloadFile_Incremental without a window: into `targetFile`, or
  // into `content` when `targetFile` is empty; a failure carries the text
  // the user is shown. At most `maxBytes` bytes are taken (kAnySize: no
  // limit): a larger announced size is refused before reading, a body that
  // goes on beyond it ends the transfer with an error.
  virtual TResult Download(const std::string& url, const std::string& targetFile,
                           std::string& content, const TProgress& progress,
                           uint64_t maxBytes) = 0;
  // The download abort flag, false at start. Once set, a running transfer
  // stops after its current read with "Download Aborted".
  virtual void SetAbort(bool abort) = 0;
  virtual bool AbortRequested() = 0;

 protected:
  ~TNetwork() = default;
};

}  // namespace stub

#ifdef _WIN32
// ---------------------------------------------------------------- Win32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace stub {

// Downloads `url` into `targetFile`, or into `content` when `targetFile` is
// empty (content is emptied first then). `window` (when a real handle) is
// shown first; `progress` gets the transfer's reset, name and steps.
// A failure carries the text the user is shown (TransferBody's texts). A
// target name holding a NUL is refused.
// At most `maxBytes` bytes are taken (CheckDownloadSize, TCappedSink).
//
// File mode writes into the temporary file TempDownloadName(target, size,
// last-modified stamp), after deleting earlier temporary files of the same
// target (read-only ones are left alone). Only a temporary file of exactly
// the announced size replaces `targetFile`; otherwise it stays beside it and
// `targetFile` is left as it was. One trace line records every failure.
// `abort` (null: none) stops the transfer (TransferBody).
TResult HTTP_DownloadFile_Incremental(HWND window, const std::string& url,
                                      const std::string& targetFile, std::string& content,
                                      const TProgress& progress, uint64_t maxBytes = kAnySize,
                                      const bool* abort = nullptr);
// The Content-Length of `url`, opened as given (no scheme is added); -1 when
// it cannot be opened or the header is missing.
int32_t HTTP_GetFileSize(const std::string& url);
// Frees the library and forgets every bound entry point; the next operation
// loads it again. Called once when the stub ends.
void HTTP_Unload();
// Whether the library is loaded now (for tests).
bool HTTP_Loaded();
// Tests: binds another library name (nullptr: WinINet.dll again), so the
// path of a missing library can be exercised. Unloads first.
void SetInetLibraryName(const char* name);

// The network role over the functions above, with its abort flag. The
// program body owns one for the process (TStubWork) and hands it to the
// setup run and the agent; the main window sets its flag when it closes.
class TInetNetwork final : public TNetwork {
 public:
  // Whether the system reports a connection; when it does not, the failure
  // carries LastErrorText().
  TResult InternetConnected() override;
  int64_t HttpFileSize(const std::string& url) override;
  TResult Download(const std::string& url, const std::string& targetFile, std::string& content,
                   const TProgress& progress, uint64_t maxBytes) override;
  void SetAbort(bool abort) override { abort_ = abort; }
  bool AbortRequested() override { return abort_; }

 private:
  bool abort_ = false;
};

}  // namespace stub
#endif
