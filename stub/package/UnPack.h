// File extraction: writes every file of a package (all parts of a multi-part
// set) into a target folder.
//
// The walk itself is portable; everything it does to the world goes through
// a TExtractHost, so the record and part logic is tested in memory and the
// Win32 host (the setup layer's ExtractHost.h) only forwards to the file,
// message-box and trace helpers.
#pragma once

#include <cstdint>
#include <string>

// What extraction asks of its surroundings.
class TExtractHost {
 public:
  // Dispatch pending window messages (between records and read pieces).
  virtual void Pump() = 0;
  // Wait `ms` milliseconds while dispatching messages.
  virtual void Wait(int ms) = 0;
  virtual int64_t NowMs() = 0;
  virtual bool FileExists(const std::string& path) = 0;
  virtual int64_t FileSize(const std::string& path) = 0;
  // Creates the folder with all missing parents; false with the system's
  // error text when that fails.
  virtual bool MakeFolder(const std::string& folder, std::string& error) = 0;
  // Appends `data` to the file (created when missing) and, when every byte
  // was written and `dosDate` is not 0, sets its date. False on any failure.
  virtual bool AppendFile(const std::string& path, const std::string& data, uint32_t dosDate) = 0;
  // Creates or replaces the file with `data`, dated `dosDate` when not 0.
  virtual bool WriteWholeFile(const std::string& path, const std::string& data,
                              uint32_t dosDate) = 0;
  virtual uint32_t FileDosDate(const std::string& path) = 0;
  virtual double DiskFree(const std::string& path) = 0;
  virtual std::string LastErrorText() = 0;
  virtual void ErrorBox(const std::string& text) = 0;
  // The disk prompt: true for OK, false for Cancel.
  virtual bool ConfirmOkCancel(const std::string& text, const std::string& caption, int charset,
                               const std::string& buttons) = 0;
  virtual void SuppressAutoPlay() = 0;
  virtual void EjectCD(const std::string& path) = 0;
  virtual void ProgressReset(int64_t total) = 0;
  virtual void ProgressStep() = 0;
  virtual void Trace(const std::string& line) = 0;

 protected:
  ~TExtractHost() = default;
};

struct TExtractRequest {
  std::string PackagePath;
  std::string TargetFolder;
  // Empty, or the name of an update-agent copy to write into the target.
  std::string AgentFileName;
  // Ask for each further part even when its file is present.
  bool ForcePrompt = false;
  // The disk prompt: text with "<DISK_NUM>", caption, charset, button texts.
  int Charset = 0;
  std::string Buttons;
  std::string PromptCaption;
  std::string PromptText;
};

struct TExtractResult {
  // The name item of the last record marked "*" (with the "*" and any text
  // after it); empty when none or when a disk prompt was cancelled.
  std::string EngineEntry;
  // True once a part passed its checksum, false again when a later part or
  // a record fails.
  bool ChecksPassed = false;
};

TExtractResult ExtractPackage(const TExtractRequest& request, TExtractHost& host);

// A record name that may be written: relative, no drive or colon, no empty,
// "." or ".." component, no device name (CON, NUL, COM1, ...) as a component.
bool IsSafeRecordName(const std::string& name);

// Forgets the process-wide count of failed writes (tests only).
void ResetExtractFailures();
