// File and disk operations shared by the package reader, the extraction, the
// setup run, the downloads and the update agent.
//
// File contents are byte texts (std::string, one character per byte); paths
// are full paths in the system code page. Every file is opened and closed
// within one call. Failures come back as empty text, false, 0 or -1; nothing
// here throws, and nothing deletes outside the folder it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ByteSource.h"
#include "Result.h"

namespace stub {

// ---------------------------------------------------------------- portable
// An existing regular file (a folder is not one); an existing folder.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// A file held open by this process alone (TFileSystem::LockFile): while it
// lives no other process can take the same lock. It goes with its owner, or
// with the process, however that ends.
class TFileLock {
 public:
  virtual ~TFileLock() = default;
};

// The files role: what extraction, the setup run and the agent's downloads
// do to files and disks, passed in explicitly so that a test or a fuzzer
// drives them over files in memory (MemoryFiles.h). The running stub's is
// SystemFiles() over the functions below.
class TFileSystem {
 public:
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool DirectoryExists(const std::string& path) = 0;
  // Size of an existing regular file; -1 when there is none.
  virtual int64_t FileSize(const std::string& path) = 0;
  // The file for reading, or null when it cannot be opened (TFileSource's
  // rules: regular files only).
  virtual std::unique_ptr<TByteSource> OpenRead(const std::string& path) = 0;
  // Up to `maxLength` bytes (0: to the end) from `offset`, all or nothing
  // (ReadFilePart's contract); "" when the file cannot be read.
  virtual std::string ReadFile(const std::string& path, int64_t maxLength, int64_t offset) = 0;
  // Creates or replaces the file, or with `append` adds to its end (created
  // when missing); dates it with the DOS date-time `dosDate` (0: not) when
  // every byte was written. True when every byte was written.
  virtual bool WriteFile(const std::string& path, const std::string& data, uint32_t dosDate,
                         bool append) = 0;
  // Creates the folder with all missing parents; a failure carries the
  // system's text.
  virtual TResult MakeFolder(const std::string& folder) = 0;
  // Makes a new folder only the current user may use (CreatePrivateFolder);
  // false when anything of that name exists (it is never taken over) or the
  // folder cannot be made so.
  virtual bool MakePrivateFolder(const std::string& folder) = 0;
  // Deletes the folder with everything in it (DeleteTree); true when it
  // existed and is gone.
  virtual bool RemoveTree(const std::string& folder, bool clearAttributes) = 0;
  // Takes the lock `path`: a hidden file opened without sharing, deleted
  // when the lock goes. Null when another process holds it (or a file of
  // that name cannot be taken over).
  virtual std::unique_ptr<TFileLock> LockFile(const std::string& path) = 0;
  // Copies the file, keeping its date; the copy is writable even when the
  // original is read-only (a file on a CD). False when it cannot be copied.
  virtual bool CopyWritable(const std::string& from, const std::string& to) = 0;
  virtual void RemoveFile(const std::string& path) = 0;
  // The full path the shell link (shortcut) at `path` points to; "" when it
  // is not one or cannot be read.
  virtual std::string ShortcutTarget(const std::string& path) = 0;
  // Creates an empty file, failing when anything of that name exists: the
  // exclusive creation of a private temporary file.
  virtual bool CreateNew(const std::string& path) = 0;
  // Renames `from` to `to`, replacing an existing `to`; false when that
  // fails (`from` then stays where it was).
  virtual bool MoveReplace(const std::string& from, const std::string& to) = 0;
  // The names (without folder) of the regular files in `folder`.
  virtual std::vector<std::string> FileNames(const std::string& folder) = 0;
  // Last-write time as a DOS date-time; 0 when the file cannot be read.
  virtual uint32_t FileDosDate(const std::string& path) = 0;
  // Bytes available on the disk of `path`; -1 when it cannot be queried.
  virtual double DiskFree(const std::string& path) = 0;
  // Bytes per cluster of the drive of `path` (its first three characters as
  // the root); 0 when unknown.
  virtual uint32_t ClusterSize(const std::string& path) = 0;
  // The drive of `root` ("C:\") is a fixed disk.
  virtual bool FixedDrive(const std::string& root) = 0;
  // The user's temporary folder, with a trailing backslash.
  virtual std::string TempFolder() = 0;
  // The system's text for the last failed call.
  virtual std::string LastErrorText() = 0;
  // Ejects the medium of the CD drive of `path`; other drives are left alone.
  virtual void EjectCD(const std::string& path) = 0;

 protected:
  ~TFileSystem() = default;
};

// Texts longer than this are written in chunks.
constexpr size_t kWriteChunkLimit = 1048576;
// Chunk size for writing `total` bytes: total / 10, at most 1048576 and at
// least 1024 (or `total` when shorter); texts of at most 1048576 bytes go in
// one piece.
size_t WriteChunkSize(size_t total);
// Writes `size` bytes through `write` (which returns how many bytes it took)
// in chunks of WriteChunkSize, stopping when a call takes 0 bytes. Returns
// the bytes written.
typedef size_t (*ChunkWriter)(void* context, const char* data, size_t size);
size_t WriteInChunks(const char* data, size_t size, ChunkWriter write, void* context);

// File name without its last extension; with `allExtensions` without
// everything from its first point. "C:\d\a.b.c" gives "a.b" or "a".
std::string FileBaseName(const std::string& path, bool allExtensions);

// The directory argument of the free-space query: forward slashes become
// backslashes; without the extended query, or for paths shorter than 3
// characters, the drive form ("C:\"); otherwise the path cut before the first
// backslash from its fourth character on. Empty for an empty path.
std::string DiskFreeArgument(const std::string& path, bool extendedQuery);
// First character in upper case followed by ":\" ("" for an empty path).
std::string DriveRootOf(const std::string& path);

// Name of the self-delete batch of process `processId` in the temporary
// folder: "_DEL_ME_<id>.BAT". Each process has its own: a batch that has
// deleted itself may still be open in its interpreter for a moment, and
// until then no file of that name can be made again.
std::string SelfDeleteBatchName(unsigned long processId);
// Tries of the self-delete batch, about one second apart.
constexpr int kSelfDeleteTries = 60;
// The batch that deletes `exePath` (read-only or not) once the program has
// ended, optionally its folder `exeDir`, and finally itself (`batchPath`).
// It tries `tries` times, pausing about a second between tries, then gives
// up. Every path is quoted, and "%" is doubled so that a folder name holding
// "%" is not expanded by the command interpreter. Lines end with CR LF.
std::string SelfDeleteBatchText(const std::string& exePath, const std::string& exeDir,
                                const std::string& batchPath, bool removeDirectory,
                                int tries = kSelfDeleteTries);

}  // namespace stub

#ifdef _WIN32
// ---------------------------------------------------------------- Win32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace stub {

// Moves the position of an open file (origin FILE_BEGIN, FILE_CURRENT or
// FILE_END); returns the new position, -1 on failure.
int64_t SeekFile(HANDLE file, DWORD origin, int64_t offset);
// Size reported by a directory search for `path`; 0 when nothing is found.
int64_t FileSizeByName(const std::string& path);
// Size of an open file; -1 on failure.
int64_t FileSizeOf(HANDLE file);
// Size of an existing regular file named exactly `path` (no wildcards); -1
// when there is none.
int64_t RegularFileSize(const std::string& path);
// Up to `maxLength` bytes (0: up to the end) from `offset`; empty when the
// file is missing, the offset is negative or not before the end, or fewer
// bytes arrive than expected (all or nothing).
std::string ReadFilePart(const std::string& path, int64_t maxLength, int64_t offset);
// Creates (or empties) the file, or with `append` adds to its end, writing
// long texts in chunks; sets the last-write time from the DOS date-time
// `fileDate` (local time; 0 leaves it) when every byte was written. True when
// every byte was written.
bool WriteFileData(const std::string& path, const std::string& data, uint32_t fileDate,
                   bool append);
// Adds to the end of the file (created when missing) in one write; sets a
// non-zero file date whether or not the write was complete.
bool AppendFileData(const std::string& path, const std::string& data, uint32_t fileDate);
// Last-write time of the file as a DOS date-time in local time (date in the
// high 16 bits, time in the low 16 bits, as WriteFileData takes it); 0 when
// the file cannot be read.
uint32_t FileDosDate(const std::string& path);
// Bytes available to the caller on the disk of `path`; -1 when the disk
// cannot be queried.
double DiskFreeBytes(const std::string& path);
// Creates the folder and every missing folder above it; when one cannot be
// made, the failure carries the system's text (LastErrorText).
TResult CreateFolderTree(const std::string& folder);
// Creates an empty file; false when anything of that name exists already
// (or it cannot be made).
bool CreateNewFile(const std::string& path);
// Renames `from` to `to`, replacing `to` (on the same disk in one step).
bool MoveFileReplacing(const std::string& from, const std::string& to);
// The names of the regular files in `folder` (no links' targets followed).
std::vector<std::string> FolderFileNames(const std::string& folder);
// The security of a folder only the current user may use: a protected
// access list with one entry, full access for the user, inherited by
// everything made inside. Attributes() is null when it could not be made.
class TPrivateSecurity {
 public:
  TPrivateSecurity();
  SECURITY_ATTRIBUTES* Attributes() { return ok_ ? &attributes_ : nullptr; }

 private:
  std::unique_ptr<uint64_t[]> user_, acl_;  // 8-byte units keep them aligned
  SECURITY_DESCRIPTOR descriptor_;
  SECURITY_ATTRIBUTES attributes_;
  bool ok_ = false;
};
// Makes a new folder with TPrivateSecurity. False when it exists already
// (never reused) or cannot be made so.
bool CreatePrivateFolder(const std::string& folder);
// Deletes the files matching `mask` (read-only, hidden and system ones too;
// with `clearAttributes` their attributes are reset first). Single failures
// are skipped. True when at least one file matched.
bool DeleteFiles(const std::string& mask, bool clearAttributes);
// Deletes the folder with everything in it. A link (junction or symbolic
// link) found inside is removed as a link and never entered, so the files it
// points at survive; a folder that is itself a link is only unlinked. True
// when the folder existed before and does not exist afterwards.
bool DeleteTree(const std::string& directory, bool clearAttributes);
// Writes the self-delete batch into the temporary folder, makes the
// temporary folder the current one and starts the batch hidden. The program
// must end right after. True when the batch was started.
bool ScheduleSelfDelete(bool removeDirectory);
// Ejects the medium of the CD drive named by the first character of `drive`;
// false for anything that is not a CD drive (without opening a device or
// writing trace lines) and on every failure.
bool EjectCD(const std::string& drive);

// The files role over the functions above.
TFileSystem& SystemFiles();

}  // namespace stub
#endif
