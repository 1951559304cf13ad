// File extraction: writes every file of a package (all parts of a multi-part
// set) into a target folder.
//
// The walk is portable and acts through two roles passed in: the files role
// (Files.h) reads the package parts and writes the files, the user interface
// (UserInterface.h) shows the boxes and the disk prompt, steps the progress
// bar and keeps the windows responsive. A test or a fuzzer drives it over
// files in memory; the setup run over the system's files and its main window.
#pragma once

#include <cstdint>
#include <string>

#include "Result.h"

namespace stub {

class TByteSource;
class TFileSystem;
class TUserInterface;

// A check of each later part of a multi-part set before its records are
// read: its digest against what the first part lists (TPartDigestCheck,
// Signature.h). A part it refuses stops the extraction like a damaged one,
// so a part planted beside the set can neither add files nor choose the
// engine.
class TPartCheck {
 public:
  // A failure refuses part `number` (2, 3, ...) and says why.
  virtual TResult PartAccepted(int number, const TByteSource& part) = 0;

 protected:
  ~TPartCheck() = default;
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
  // Checks the later parts; null: their checksums alone decide.
  TPartCheck* PartCheck = nullptr;
  // A visible run: the pause at the end lets the user see the full bar. A
  // hidden run does not wait for the display.
  bool PaceDisplay = true;
  // The count of save errors shown, kept by the caller across its
  // extractions: the box comes at the first failed write only. Null: this
  // extraction counts its own.
  int* SaveErrorsShown = nullptr;
};

struct TExtractResult {
  // The name item of the last record marked "*" (with the "*" and any text
  // after it); empty when none or when a disk prompt was cancelled.
  std::string EngineEntry;
  // True once a part passed its checksum, false again when a later part, a
  // record or the write of a file fails.
  bool ChecksPassed = false;
  // A file could not be written (the save error was counted).
  bool WriteFailed = false;
  // A disk prompt was cancelled, or the window closed for good: the walk
  // stopped there.
  bool Cancelled = false;
};

// Progress: a reset with 0, a reset with the first part's FilesCount, one
// step per new file and one per further part. A record whose name is refused
// (IsSafeRecordName, PackFormat.h) is neither written nor taken as the engine.
TExtractResult ExtractPackage(const TExtractRequest& request, TUserInterface& ui,
                              TFileSystem& files);

}  // namespace stub
