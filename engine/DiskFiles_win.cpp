/*
 * Maps each engine file operation onto a Windows file call and returns the system's error code, 0
 * on success. Each call goes through Step, so the KV_ENGINE_FAULT stop setting can end the process
 * after a chosen number of changes. SameVolume and FreeBytes answer two questions before a run:
 * whether a rename can replace a copy, and whether the bytes fit.
 */
#include "DiskFiles.h"

#include <windows.h>

#include <cwchar>

#include "EngineShell.h"
#include "InstallRecord.h"
#include "ScopedWin.h"

using stub::TScopedHandle;

namespace engine {

TDiskFiles::TDiskFiles() {
  wchar_t value[64] = L"";
  if (!GetEnvironmentVariableW(L"KV_ENGINE_FAULT", value, 64)) return;
  // "stop:7" sets stopAfter_ to 7. "stop:x" or "stop:-2" leave it at 0 or below, which Step treats
  // as never. Both settings come from one variable, so only one can be given.
  if (wcsncmp(value, L"stop:", 5) == 0) stopAfter_ = wcstol(value + 5, nullptr, 10);
  skipRoomCheck_ = wcscmp(value, L"skip-room-check") == 0;
}

void TDiskFiles::Step() {
  // The count runs only while a stop is set. The N-th change itself ends the process, with exit
  // code 3.
  if (stopAfter_ > 0 && ++steps_ == stopAfter_) TerminateProcess(GetCurrentProcess(), 3);
}

OsError TDiskFiles::Stepped(OsError code) {
  // Counts failed operations too, so a failing change still moves the stop point on.
  Step();
  return code;
}

bool TDiskFiles::Exists(const std::wstring& path) { return FileExists(path); }

bool TDiskFiles::SizeOf(const std::wstring& path, unsigned long long& size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  // Example: high 1 and low 16 give 4,294,967,312 bytes. A folder reports false, like a missing
  // file.
  size = ((unsigned long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  return true;
}

bool TDiskFiles::Read(const std::wstring& path, std::string& bytes) {
  return ReadFileBytes(path, bytes, 1 << 20);
}

OsError TDiskFiles::Write(const std::wstring& path, const std::string& bytes) {
  // Through to the disk before it counts as written: the journal's state
  // must be there when the renames it announces are.
  TScopedHandle f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return Stepped(GetLastError());
  DWORD written = 0;
  if (!WriteFile(f.Get(), bytes.data(), (DWORD)bytes.size(), &written, nullptr) ||
      written != bytes.size() || !FlushFileBuffers(f.Get())) {
    OsError code = GetLastError();
    // A short write or failed flush for which the system gives no code is reported as a full disk.
    return Stepped(code ? code : ERROR_DISK_FULL);
  }
  return Stepped(0);
}

OsError TDiskFiles::Move(const std::wstring& from, const std::wstring& to, bool replace) {
  // No copy allowed: across volumes the caller copies, and a rename is one
  // step that either happened or did not.
  if (MoveFileExW(from.c_str(), to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0))
    return Stepped(0);
  return Stepped(GetLastError());
}

OsError TDiskFiles::Copy(const std::wstring& from, const std::wstring& to) {
  if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) return Stepped(GetLastError());
  return Stepped(0);
}

OsError TDiskFiles::Remove(const std::wstring& path) {
  // Clears attributes first so that a read-only file can be deleted; the result of that call is
  // not checked.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (DeleteFileW(path.c_str())) return Stepped(0);
  return Stepped(GetLastError());
}

void TDiskFiles::RemoveEmptyFolder(const std::wstring& path) {
  // A folder that still holds something stays, and the attempt is not counted as a change.
  if (RemoveDirectoryW(path.c_str())) Step();
}

std::wstring TDiskFiles::Reason(OsError code) { return SystemErrorText(code); }

namespace {

std::wstring VolumeOf(const std::wstring& path) {
  wchar_t volume[MAX_PATH * 2] = L"";
  if (!GetVolumePathNameW(path.c_str(), volume, MAX_PATH * 2)) return L"";
  return volume;
}

}  // namespace

bool SameVolume(const std::wstring& a, const std::wstring& b) {
  std::wstring va = VolumeOf(a), vb = VolumeOf(b);
  return !va.empty() && SameFolder(va, vb);
}

bool FreeBytes(const std::wstring& path, unsigned long long& free) {
  std::wstring folder = FullPath(path);
  // Walks up from a path that does not exist yet to its nearest existing folder. At a drive root
  // FolderOf returns its input, which ends the walk.
  while (!folder.empty() && GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::wstring up = FolderOf(folder);
    if (up == folder) break;
    folder = up;
  }
  ULARGE_INTEGER available;
  if (folder.empty() || !GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr))
    return false;
  // The bytes available to this user, which a quota can make smaller than the volume's free space.
  free = available.QuadPart;
  return true;
}

}  // namespace engine
