// The disk as an installation's transaction changes it (TFileOps), with the
// engine's fault-injection test facility.
//
// KV_ENGINE_FAULT in the engine's environment (docs/engine.md, a facility for
// the tests, not for users):
//   stop:N           the process ends itself, as the task manager ends it,
//                    right after its N-th change to the disk in the replace
//                    run of an install (each staged file, rename, removal and
//                    journal write is one; the finish - shortcuts and
//                    registry - is one more)
//   skip-room-check  an install starts without comparing the free space
//                    with what it will write, so that a test can show a disk
//                    that fills part-way (as when another program fills it
//                    meanwhile)
#pragma once

#include "Transaction.h"

namespace engine {

class TDiskFiles : public TFileOps {
 public:
  TDiskFiles();
  bool Exists(const std::wstring& path) override;
  bool SizeOf(const std::wstring& path, unsigned long long& size) override;
  bool Read(const std::wstring& path, std::string& bytes) override;
  OsError Write(const std::wstring& path, const std::string& bytes) override;
  OsError Move(const std::wstring& from, const std::wstring& to, bool replace) override;
  OsError Copy(const std::wstring& from, const std::wstring& to) override;
  OsError Remove(const std::wstring& path) override;
  void RemoveEmptyFolder(const std::wstring& path) override;
  std::wstring Reason(OsError code) override;

  // One change made outside the file operations (the finish); ends the
  // process here when the fault setting says so.
  void Step();
  // The fault setting asks to skip the room check.
  bool SkipRoomCheck() const { return skipRoomCheck_; }

 private:
  OsError Stepped(OsError code);

  long stopAfter_ = 0;  // 0: never
  long steps_ = 0;
  bool skipRoomCheck_ = false;
};

// Whether two paths lie on one volume (a rename between them moves no bytes).
bool SameVolume(const std::wstring& a, const std::wstring& b);
// Free bytes for this user on the volume of `path` (the nearest existing
// folder above it); false when the system cannot say.
bool FreeBytes(const std::wstring& path, unsigned long long& free);

}  // namespace engine
