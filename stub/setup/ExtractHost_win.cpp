// The Win32 side of extraction: real files, the stub's message boxes and
// waits, trace lines, and the progress display of whoever runs it.
#include <windows.h>

#include "ExtractHost.h"
#include "Files.h"
#include "UnPack.h"
#include "Utils.h"
#include "ZDebug.h"
#include "ZMsgBox.h"

namespace {

// Each TExtractHost call goes to the stub's Win32 helpers; only progress depends on state, the two
// callbacks set through SetProgress.
class Win32ExtractHost : public TExtractHost {
 public:
  void Pump() override { PumpMessages(0); }
  void Wait(int ms) override { WaitPumping(ms); }
  // Milliseconds since system start, in 64 bits, so the value does not wrap the way GetTickCount's
  // does.
  int64_t NowMs() override { return (int64_t)GetTickCount64(); }
  bool FileExists(const std::string& path) override {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  int64_t FileSize(const std::string& path) override { return FileSizeByName(path); }
  bool MakeFolder(const std::string& folder, std::string& error) override {
    // Creates each missing level in turn.
    std::string path;
    size_t pos = 0;
    // Walks each prefix ending at a separator: for "C:\A\B", "C:" is skipped, then "C:\A" and
    // "C:\A\B" are made when missing.
    while (pos <= folder.size()) {
      size_t end = folder.find_first_of("\\/", pos);
      if (end == std::string::npos) end = folder.size();
      path = folder.substr(0, end);
      pos = end + 1;
      if (path.empty() || path.back() == ':' || path == "\\" || path == "\\\\") continue;
      if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
      // ERROR_ALREADY_EXISTS is accepted, as the folder may appear between the attribute check and
      // the create.
      if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        error = ::LastErrorText();
        return false;
      }
    }
    return true;
  }
  bool AppendFile(const std::string& path, const std::string& data, uint32_t dosDate) override {
    return WriteFileData(path, data, dosDate, true);
  }
  bool WriteWholeFile(const std::string& path, const std::string& data, uint32_t dosDate) override {
    return WriteFileData(path, data, dosDate, false);
  }
  uint32_t FileDosDate(const std::string& path) override { return ::FileDosDate(path); }
  double DiskFree(const std::string& path) override { return DiskFreeBytes(path); }
  std::string LastErrorText() override { return ::LastErrorText(); }
  void ErrorBox(const std::string& text) override { ::ErrorBox(0, text); }
  bool ConfirmOkCancel(const std::string& text, const std::string& caption, int charset,
                       const std::string& buttons) override {
    return ::ConfirmOkCancel(0, text, caption, charset, buttons);
  }
  void SuppressAutoPlay() override { ::SuppressAutoPlay(); }
  void EjectCD(const std::string& path) override { ::EjectCD(path); }
  void ProgressReset(int64_t total) override {
    // Until SetExtractProgress supplies callbacks, progress calls do nothing.
    if (reset_) reset_(total);
  }
  void ProgressStep() override {
    if (step_) step_();
  }
  void Trace(const std::string& line) override {
    TraceOut << line;
    WriteLine();
  }

  void SetProgress(void (*reset)(int64_t), void (*step)()) {
    reset_ = reset;
    step_ = step;
  }

 private:
  void (*reset_)(int64_t) = nullptr;
  void (*step_)() = nullptr;
};

// One host, built on first use, is shared by SystemExtractHost and SetExtractProgress, so
// callbacks set once reach every later extraction.
Win32ExtractHost& Host() {
  static Win32ExtractHost host;
  return host;
}

}  // namespace

TExtractHost& SystemExtractHost() { return Host(); }

void SetExtractProgress(void (*reset)(int64_t total), void (*step)()) {
  // Replaces both callbacks; null ones turn the display off.
  Host().SetProgress(reset, step);
}
