// Replacing the files of a folder in one step, and finishing a replacement
// that was cut.
//
// A run first puts every new file beside its target as <name>.staged (moved
// out of the extraction folder when it is on the same volume, copied
// otherwise, or written from the engine's own bytes) and checks its size.
// Only when all are staged does it replace: each present file becomes
// <name>.backup, the staged file takes its name. A failure at any point puts
// every backup back and removes every staged file; the journal (Journal.h)
// lets the next run do the same after the process was ended. The caller's
// finish (uninstall entry, shortcuts) runs once every file is in place, and
// again from the journal when a cut run is completed.
//
// The file system is reached through TFileOps: the disk (Win32) or one in
// memory (the tests, which cut a run after every single change).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Journal.h"

namespace engine {

// The system's error code (GetLastError); 0 means done.
typedef unsigned long OsError;
const OsError kErrorFileNotFound = 2;      // ERROR_FILE_NOT_FOUND
const OsError kErrorInvalidData = 13;      // ERROR_INVALID_DATA: a journal that does not parse
const OsError kErrorNotSameVolume = 17;    // ERROR_NOT_SAME_DEVICE: a rename across volumes
const OsError kErrorDiskFull = 112;        // ERROR_DISK_FULL
const OsError kErrorSizeMismatch = 1392;   // ERROR_FILE_CORRUPT: a staged file of the wrong size

// The file system as an installation changes it. Paths are full paths.
class TFileOps {
 public:
  virtual ~TFileOps() = default;
  virtual bool Exists(const std::wstring& path) = 0;
  virtual bool SizeOf(const std::wstring& path, unsigned long long& size) = 0;
  virtual bool Read(const std::wstring& path, std::string& bytes) = 0;
  // Creates or replaces `path` with `bytes`, written through to the disk.
  virtual OsError Write(const std::wstring& path, const std::string& bytes) = 0;
  // Renames; with `replace` an existing `to` is replaced in the same step.
  // kErrorNotSameVolume when the two lie on different volumes.
  virtual OsError Move(const std::wstring& from, const std::wstring& to, bool replace) = 0;
  // Copies, replacing an existing `to`.
  virtual OsError Copy(const std::wstring& from, const std::wstring& to) = 0;
  virtual OsError Remove(const std::wstring& path) = 0;
  // Removes an empty folder; a folder with anything in it stays.
  virtual void RemoveEmptyFolder(const std::wstring& path) = 0;
  // The system's text for an error code.
  virtual std::wstring Reason(OsError code) = 0;
};

// One file the run puts into the folder.
struct TNewFile {
  std::wstring name;         // plain name in the folder
  std::wstring from;         // the new file's full path; "" when `bytes` holds it
  std::string bytes;         // content made by the engine (record, settings)
  bool movable = false;      // `from` may leave its folder (the extraction folder's file)
  bool keepInPlace = false;  // the present file must never be absent (the uninstaller,
                             // which runs the recovery): backed up by a copy
};

// What failed: the file and the system's reason.
struct TxnError {
  std::wstring path;
  OsError code = 0;
  std::wstring Text(TFileOps& ops) const { return path + L": " + ops.Reason(code); }
};

// Writes what only a finished installation has (uninstall entry, remembered
// folder, shortcuts) from the journal's finish section. Must be harmless to
// repeat: a cut run is completed by calling it again.
typedef std::function<void(const Journal& journal)> FinishFn;

class TReplaceRun {
 public:
  TReplaceRun(TFileOps& ops, const std::wstring& folder) : ops_(ops), folder_(folder) {}

  // Puts `files` into the folder in their order, then runs `finish`. `plan`
  // brings the folders the caller created for this run and the finish
  // section; its files and state are filled in here. On failure everything
  // is as before the run (the created folders removed, moved files back
  // where they came from) unless the undo itself failed, which leaves the
  // journal for the next run; `error` names the file that failed first.
  bool Run(Journal plan, const std::vector<TNewFile>& files, const FinishFn& finish,
           TxnError& error);
  // How many files the last run moved out of their folder instead of copying.
  size_t MovedCount() const;

  // Hears the name of each file before it is staged (a visible run's status).
  std::function<void(const std::wstring& name)> staging;

 private:
  bool Stage(const TNewFile& file, TxnError& error);
  bool Place(const JournalFile& file, TxnError& error);

  TFileOps& ops_;
  std::wstring folder_;
  std::vector<bool> moved_;  // per file: taken out of its source folder
};

enum class RecoveryResult {
  kNothing,          // no journal: no run was cut
  kRolledBack,       // the cut run was undone: the earlier files are back
  kRolledForward,    // every new file was in place: the run was completed
  kFailed,           // a file could not be restored or removed; the journal stays
};

// Finishes the run whose journal lies in `folder`, if any.
RecoveryResult Recover(TFileOps& ops, const std::wstring& folder, const FinishFn& finish,
                       TxnError& error);

// Journal writes go through a temporary file renamed over the journal, so a
// journal is either the old or the new one, never a part.
OsError WriteJournal(TFileOps& ops, const std::wstring& folder, const Journal& journal);

const wchar_t* RecoveryText(RecoveryResult result);

}  // namespace engine
