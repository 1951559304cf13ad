// Win32 half of Files.
#include <windows.h>
#include <winioctl.h>

#include "Files.h"
#include "ScopedWin.h"
#include "ShortcutRule.h"
#include "Library_win.h"
#include "PathsAndArgs.h"
#include "SystemInfo_win.h"
#include "Text.h"
#include "ZDebug.h"

namespace stub {

namespace {

// A directory search, closed on every path out.
class TFind {
 public:
  // FindFirstFileA fills data with the first match; the search handle belongs to the scoped member
  // and closes when the object goes.
  TFind(const std::string& mask, WIN32_FIND_DATAA& data)
      : h_(FindFirstFileA(mask.c_str(), &data)) {}
  bool Found() const { return h_.Valid(); }
  bool Next(WIN32_FIND_DATAA& data) { return FindNextFileA(h_.Get(), &data) != FALSE; }

 private:
  TScopedFind h_;
};

// Other openers may read and write the file meanwhile, but may not open it for deletion.
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
// ReadFile/WriteFile take 32-bit counts; larger pieces go in slices.
const size_t kIoSlice = 64u << 20;

// A path with a NUL inside would silently name a shorter path (the text up to
// the NUL) in every system call: refuse it instead.
bool HasNul(const std::string& path) { return path.find('\0') != std::string::npos; }

// A path holding a NUL reads as missing, so every caller that checks attributes first refuses it
// too.
DWORD Attributes(const std::string& path) {
  return HasNul(path) ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
}

// Writer callback for WriteInChunks with the HANDLE as context: it offers at most kIoSlice bytes
// so the DWORD count is never cut short, returns 0 on a failed write so the caller stops, and may
// take fewer bytes than offered, after which the caller goes on from there.
size_t HandleWriter(void* context, const char* data, size_t size) {
  DWORD written = 0;
  const DWORD want = static_cast<DWORD>(size < kIoSlice ? size : kIoSlice);
  if (!WriteFile(static_cast<HANDLE>(context), data, want, &written, nullptr)) return 0;
  return written;
}

// Writes everything in one WriteFile call where the size allows.
size_t WriteWhole(HANDLE h, const std::string& data) {
  // Empty data returns 0, which equals its size, so an empty append counts as complete; a call
  // that takes nothing ends the loop with the shorter count.
  if (data.empty()) return 0;
  size_t done = 0;
  while (done < data.size()) {
    const size_t took = HandleWriter(h, data.data() + done, data.size() - done);
    if (took == 0) break;
    done += took;
  }
  return done;
}

// The value holds the DOS date in its high 16 bits and the time in its low 16, as FileDosDate
// returns it; the local time is turned into UTC and set as the last-write time only, and a failed
// conversion leaves the time unchanged.
void SetDosDate(HANDLE h, uint32_t fileDate) {
  FILETIME local, utc;
  if (DosDateTimeToFileTime(HIWORD(fileDate), LOWORD(fileDate), &local) &&
      LocalFileTimeToFileTime(&local, &utc))
    SetFileTime(h, nullptr, nullptr, &utc);
}

HANDLE OpenForAppend(const std::string& path) {
  // OPEN_ALWAYS opens an existing file or creates a missing one in one step.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  // Every write through this handle then lands after the existing contents; on failure
  // INVALID_HANDLE_VALUE goes back to the caller.
  if (h != INVALID_HANDLE_VALUE) SetFilePointer(h, 0, nullptr, FILE_END);
  return h;
}

// Removes a link (junction or directory symbolic link) without touching what
// it points to. RemoveDirectory removes the link itself on Windows; opening
// the link with FILE_FLAG_OPEN_REPARSE_POINT for delete-on-close is the
// second way. Neither enters the target.
void RemoveLink(const std::string& path) {
  if (RemoveDirectoryA(path.c_str())) return;
  // Closing the handle deletes the link.
  TScopedHandle link(CreateFileA(
      path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_DELETE_ON_CLOSE,
      nullptr));
}

// Looked up on the first DiskFreeBytes call and kept: 1 when kernel32 exports GetDiskFreeSpaceExA,
// 0 when it does not.
int g_extendedFree = -1;  // -1: not looked up yet

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD a = Attributes(path);
  // Anything marked as a directory is not a file, so a folder gives false here and true in
  // DirectoryExists.
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

int64_t SeekFile(HANDLE file, DWORD origin, int64_t offset) {
  LARGE_INTEGER distance, position;
  distance.QuadPart = offset;
  // Returns the new position counted from the start, or -1 when the move fails, as for a position
  // before the start.
  if (!SetFilePointerEx(file, distance, &position, origin)) return -1;
  return position.QuadPart;
}

// Takes the size from the directory entry without opening the file; a missing path gives 0, the
// same as an empty file, and a wildcard path gives the first match's size.
int64_t FileSizeByName(const std::string& path) {
  if (HasNul(path)) return 0;
  WIN32_FIND_DATAA data;
  TFind find(path, data);
  if (!find.Found()) return 0;
  return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

int64_t FileSizeOf(HANDLE file) {
  LARGE_INTEGER size;
  return GetFileSizeEx(file, &size) ? size.QuadPart : -1;
}

// Unlike FileSizeByName, a missing path, a directory or a NUL gives -1, so an empty file can be
// told apart.
int64_t RegularFileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (HasNul(path) || !GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return -1;
  return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                              data.nFileSizeLow);
}

// Returns up to maxLength bytes from offset, where 0 means to the end, or an empty string on any
// failure, never part of what was found. For a 5000-byte file, offset 4500 with maxLength 1000
// gives the 500 bytes that are there.
std::string ReadFilePart(const std::string& path, int64_t maxLength, int64_t offset) {
  if (HasNul(path) || !FileExists(path)) return std::string();
  TScopedHandle h(CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) return std::string();
  const int64_t size = FileSizeOf(h.Get());
  int64_t length = size - offset;
  if (maxLength != 0 && length > maxLength) length = maxLength;
  // Here size < 0 means the size query failed; a negative offset, an offset at or past the end,
  // and a negative maxLength (which makes length negative) all give empty.
  if (size < 0 || offset < 0 || offset >= size || length <= 0) return std::string();
  // A length that cannot be held in memory is a failed read, not an abort.
  if (static_cast<uint64_t>(length) > static_cast<uint64_t>(SIZE_MAX / 4)) return std::string();
  if (SeekFile(h.Get(), FILE_BEGIN, offset) != offset) return std::string();
  std::string data(static_cast<size_t>(length), '\0');
  size_t done = 0;
  while (done < data.size()) {
    const size_t want = data.size() - done < kIoSlice ? data.size() - done : kIoSlice;
    DWORD got = 0;
    // A zero-byte read before the buffer is full means the file got shorter after its size was
    // taken; that too gives empty rather than a short result.
    if (!ReadFile(h.Get(), &data[done], static_cast<DWORD>(want), &got, nullptr) || got == 0)
      return std::string();
    done += got;
  }
  return data;
}

// Without append the file is created or emptied first; with it, opened or created and written at
// its end, and empty data still leaves the file there. The date is set only after a complete write
// and when it is non-zero; the result is whether every byte was written.
bool WriteFileData(const std::string& path, const std::string& data, uint32_t fileDate,
                   bool append) {
  if (HasNul(path)) return false;
  TScopedHandle h(append ? OpenForAppend(path)
                         : CreateFileA(path.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) return false;
  const size_t written =
      data.empty() ? 0 : WriteInChunks(data.data(), data.size(), HandleWriter, h.Get());
  const bool complete = written == data.size();
  if (complete && fileDate != 0) SetDosDate(h.Get(), fileDate);
  return complete;
}

// Gives the local last-write time as date << 16 | time, the form SetDosDate takes, or 0 when any
// step fails.
uint32_t FileDosDate(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  FILETIME local;
  WORD date = 0, time = 0;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a) ||
      !FileTimeToLocalFileTime(&a.ftLastWriteTime, &local) ||
      !FileTimeToDosDateTime(&local, &date, &time))
    return 0;
  return (uint32_t)date << 16 | time;
}

// Appends through WriteWhole rather than the chunk rule, and unlike WriteFileData sets a non-zero
// date even when the write fell short.
bool AppendFileData(const std::string& path, const std::string& data, uint32_t fileDate) {
  if (HasNul(path)) return false;
  TScopedHandle h(OpenForAppend(path));
  if (!h.Valid()) return false;
  const bool complete = WriteWhole(h.Get(), data) == data.size();
  if (fileDate != 0) SetDosDate(h.Get(), fileDate);
  return complete;
}

// Returns the bytes free to the caller on the volume holding path, or -1. The extended call is
// asked first for the drive and first folder, then for the drive root: for C:\dir\sub that is
// C:\dir, then C:\. Without it only the older call is used.
double DiskFreeBytes(const std::string& path) {
  if (HasNul(path)) return -1;
  typedef BOOL(WINAPI * FreeExFn)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
  if (g_extendedFree < 0) {
    HMODULE lib = nullptr;
    g_extendedFree = LoadProc("kernel32.dll", "GetDiskFreeSpaceExA", lib) ? 1 : 0;
    // The module is only probed here and released at once; the function itself is fetched from the
    // already loaded kernel32 below.
    TScopedModule release(lib);
  }
  // Drives without a medium must fail quietly, not ask the user.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  double result = -1;
  const std::string arg = DiskFreeArgument(path, g_extendedFree == 1);
  // An empty argument becomes nullptr, which these calls take as the root of the current
  // directory's drive.
  const char* argp = arg.empty() ? nullptr : arg.c_str();
  if (g_extendedFree == 1) {
    const FreeExFn freeEx = reinterpret_cast<FreeExFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetDiskFreeSpaceExA")));
    ULARGE_INTEGER avail, total, freeBytes;
    BOOL ok = freeEx && freeEx(argp, &avail, &total, &freeBytes);
    if (!ok && freeEx && !path.empty())
      ok = freeEx(DriveRootOf(ReplaceChar(path, '/', '\\')).c_str(), &avail, &total, &freeBytes);
    if (ok) result = static_cast<double>(avail.QuadPart);
  } else {
    DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
    if (GetDiskFreeSpaceA(argp, &sectors, &bytes, &freeClusters, &clusters))
      result = static_cast<double>(sectors) * bytes * freeClusters;
  }
  SetErrorMode(oldMode);
  return result;
}

// Deletes each non-directory entry matching the mask and returns whether at least one matched,
// whatever the deletes did. Found names carry no folder, so each is joined to the mask's folder
// part.
bool DeleteFiles(const std::string& mask, bool clearAttributes) {
  if (HasNul(mask)) return false;
  WIN32_FIND_DATAA data;
  TFind find(mask, data);
  if (!find.Found()) return false;
  const std::string dir = AdjustTrailingBackslash(DirPart(mask), !DirPart(mask).empty());
  bool matched = false;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    matched = true;
    const std::string path = dir + data.cFileName;
    // Attributes set through a link would land on its target.
    if (clearAttributes && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
  } while (find.Next(data));
  return matched;
}

// True only when the folder existed before and is gone after, the one case where count reaches 2.
// A missing folder gives 1, and so does one kept by a locked file, though everything else
// deletable is gone.
bool DeleteTree(const std::string& directory, bool clearAttributes) {
  if (directory.empty() || HasNul(directory)) return false;
  const std::string dir = StripTrailingBackslash(directory);
  int count = DirectoryExists(dir) ? 1 : 0;
  const DWORD attr = GetFileAttributesA(dir.c_str());
  if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_REPARSE_POINT)) {
    RemoveLink(dir);  // a link given as the tree: unlink, never enter
  } else {
    // Files first; subfolders then come from a second search, each real one emptied by recursion
    // and removed, each link only unlinked.
    DeleteFiles(dir + "\\*.*", clearAttributes);
    WIN32_FIND_DATAA data;
    {
      // The enclosing braces close this search before the folder itself is removed below.
      TFind find(dir + "\\*.*", data);
      if (find.Found()) {
        do {
          if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
          const std::string name = data.cFileName;
          if (name == "." || name == "..") continue;
          const std::string sub = dir + "\\" + name;
          if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            RemoveLink(sub);
          } else {
            DeleteTree(sub, clearAttributes);
            RemoveDirectoryA(sub.c_str());
          }
        } while (find.Next(data));
      }
    }
    RemoveDirectoryA(dir.c_str());
  }
  if (!DirectoryExists(dir)) ++count;
  return count == 2;
}

// Writes a batch, named after the process id, into the temporary folder; it deletes the program
// file, optionally its folder, then itself. The batch is started hidden without waiting, and false
// means it could not be written or started.
bool ScheduleSelfDelete(bool removeDirectory) {
  const std::string batch = TempDir(true) + SelfDeleteBatchName(CurrentProcessId());
  std::string text = SelfDeleteBatchText(ExePath(false), ExeDir(false), batch, removeDirectory);
  // The command interpreter reads batch files in the OEM code page; paths
  // with letters outside ASCII would otherwise name other files.
  if (!text.empty()) CharToOemBuffA(&text[0], &text[0], static_cast<DWORD>(text.size()));
  // The batch must not keep the program's folder in use.
  SetCurrentDirectoryA(TempDir(false).c_str());
  if (!WriteFileData(batch, text, 0, false)) return false;
  // The interpreter is taken from the system folder, not searched for.
  const std::string cmd = SystemDir(true) + "cmd.exe";
  // With /c the interpreter strips the outer pair of quotes, leaving the batch path quoted once so
  // blanks in it survive; /d skips AutoRun commands.
  std::string line = "cmd.exe /d /c \"\"" + batch + "\"\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(cmd.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &si, &pi))
    return false;
  TScopedHandle thread(pi.hThread), process(pi.hProcess);
  return true;
}

// Ejects the medium in the drive named by the first character, in any case. Only A to Z on a drive
// the system reports as a CD drive goes on, so nothing is opened or traced otherwise; the device
// is opened for reading and writing, or for reading alone if that fails.
bool EjectCD(const std::string& drive) {
  if (drive.empty()) return false;
  const std::string letter = UpperText(drive.substr(0, 1));
  if (letter[0] < 'A' || letter[0] > 'Z') return false;
  if (GetDriveTypeA((letter + ":\\").c_str()) != DRIVE_CDROM) return false;
  const std::string device = "\\\\.\\" + letter + ":";
  TScopedHandle h(CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr));
  TraceOut << "EjectCD-2: " << device << " "
           << static_cast<long long>(reinterpret_cast<intptr_t>(h.Get()));
  WriteLine();
  if (!h.Valid()) {
    h.Reset(CreateFileA(device.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr));
    TraceOut << "EjectCD-3: " << device << " "
             << static_cast<long long>(reinterpret_cast<intptr_t>(h.Get()));
    WriteLine();
  }
  if (!h.Valid()) return false;
  DWORD returned = 0;
  return DeviceIoControl(h.Get(), IOCTL_STORAGE_EJECT_MEDIA, nullptr, 0, nullptr, 0, &returned,
                         nullptr) != FALSE;
}

// For C:\a\b the prefixes are C:, skipped, then C:\a and C:\a\b, each made only if nothing exists
// there yet. A folder made meanwhile is not an error; any other failure stops with the system's
// error text.
TResult CreateFolderTree(const std::string& folder) {
  // Each missing level in turn, from the drive or share down.
  size_t pos = 0;
  while (pos <= folder.size()) {
    size_t end = folder.find_first_of("\\/", pos);
    if (end == std::string::npos) end = folder.size();
    const std::string path = folder.substr(0, end);
    pos = end + 1;
    if (path.empty() || path.back() == ':' || path == "\\" || path == "\\\\") continue;
    if (Attributes(path) != INVALID_FILE_ATTRIBUTES) continue;
    if (HasNul(path) ||
        (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS))
      return TResult::Fail(LastErrorText());
  }
  return TResult::Ok();
}

// CREATE_NEW fails when anything already has that name, so true means this call made the file; the
// handle closes at once, leaving it empty.
bool CreateNewFile(const std::string& path) {
  if (path.empty() || HasNul(path)) return false;
  TScopedHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  return bool(file);
}

// Replaces an existing target; with write-through the call returns only once the move is on disk.
bool MoveFileReplacing(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty() || HasNul(from) || HasNul(to)) return false;
  return MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Bare names of the folder's plain files, skipping folders and links; a missing folder or a NUL
// gives an empty list.
std::vector<std::string> FolderFileNames(const std::string& folder) {
  std::vector<std::string> names;
  if (HasNul(folder)) return names;
  WIN32_FIND_DATAA fd;
  TScopedFind find(FindFirstFileA((AdjustTrailingBackslash(folder, true) + "*").c_str(), &fd));
  if (!find) return names;
  do {
    if (!(fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
      names.push_back(fd.cFileName);
  } while (FindNextFileA(find.Get(), &fd));
  return names;
}

// Builds a descriptor whose protected DACL holds one inheritable full-access entry for the
// process's user. Any failing step returns early with ok_ still false. The descriptor points into
// acl_, so this object must outlive every use of its attributes.
TPrivateSecurity::TPrivateSecurity() : descriptor_(), attributes_() {
  TScopedHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Out())) return;
  DWORD size = 0;
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return;
  // The first token query reports the size in bytes; 8-byte words keep the buffer aligned, and
  // size / 8 + 1 rounds up: 44 bytes give 6 words.
  user_.reset(new uint64_t[size / 8 + 1]);
  if (!GetTokenInformation(token.Get(), TokenUser, user_.get(), size, &size)) return;
  PSID sid = reinterpret_cast<TOKEN_USER*>(user_.get())->User.Sid;
  const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid);
  acl_.reset(new uint64_t[aclSize / 8 + 1]);
  PACL acl = reinterpret_cast<PACL>(acl_.get());
  // Nothing taken over from the parent: on a drive root every local user
  // may write.
  if (!InitializeAcl(acl, aclSize, ACL_REVISION) ||
      !AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                             FILE_ALL_ACCESS, sid) ||
      !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return;
  attributes_ = {sizeof attributes_, &descriptor_, FALSE};
  ok_ = true;
}

bool CreatePrivateFolder(const std::string& folder) {
  if (folder.empty() || HasNul(folder)) return false;
  TPrivateSecurity security;
  if (!security.Attributes()) return false;
  // CreateDirectory fails on an existing folder: it is never taken over.
  return CreateDirectoryA(folder.c_str(), security.Attributes()) != FALSE;
}

namespace {

// Owns the handle from LockFile; destroying the lock closes it, and the delete-on-close flag then
// removes the file.
class TSystemLock : public TFileLock {
 public:
  explicit TSystemLock(HANDLE file) : file_(file) {}

 private:
  TScopedHandle file_;
};

// The file system role on the real system: each method forwards to a free function above or to one
// system call.
class TSystemFiles : public TFileSystem {
 public:
  bool FileExists(const std::string& path) override { return stub::FileExists(path); }
  bool DirectoryExists(const std::string& path) override { return stub::DirectoryExists(path); }
  int64_t FileSize(const std::string& path) override { return RegularFileSize(path); }
  std::unique_ptr<TByteSource> OpenRead(const std::string& path) override {
    std::unique_ptr<TFileSource> file(new TFileSource);
    if (HasNul(path) || !file->Open(path)) return nullptr;
    return std::unique_ptr<TByteSource>(file.release());
  }
  std::string ReadFile(const std::string& path, int64_t maxLength, int64_t offset) override {
    return ReadFilePart(path, maxLength, offset);
  }
  bool WriteFile(const std::string& path, const std::string& data, uint32_t dosDate,
                 bool append) override {
    return WriteFileData(path, data, dosDate, append);
  }
  TResult MakeFolder(const std::string& folder) override {
    return CreateFolderTree(folder);
  }
  bool MakePrivateFolder(const std::string& folder) override {
    return CreatePrivateFolder(folder);
  }
  bool RemoveTree(const std::string& folder, bool clearAttributes) override {
    return DeleteTree(folder, clearAttributes);
  }
  std::unique_ptr<TFileLock> LockFile(const std::string& path) override {
    // With no sharing, a second LockFile on the same path fails while the first lock lives, so
    // holding the returned object is holding the lock.
    if (path.empty() || HasNul(path)) return nullptr;
    // The system deletes the file when the handle closes, also when the
    // process ends without closing it.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::unique_ptr<TFileLock>(new TSystemLock(h));
  }
  bool CopyWritable(const std::string& from, const std::string& to) override {
    // FALSE lets the copy overwrite an existing target; attributes are then reset so a read-only
    // source, as from a CD, gives a writable copy.
    if (HasNul(from) || HasNul(to) || !CopyFileA(from.c_str(), to.c_str(), FALSE)) return false;
    SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    return true;
  }
  void RemoveFile(const std::string& path) override {
    if (!path.empty() && !HasNul(path)) DeleteFileA(path.c_str());
  }
  // Read from the link file itself: a shortcut is small, anything larger
  // is not one.
  std::string ShortcutTarget(const std::string& path) override {
    // A missing file gives -1 and an empty read follows; ReadFile with 0 and 0 reads the whole
    // file.
    if (FileSize(path) > 65536) return std::string();
    return shortcut_rule::ShellLinkLocalPath(ReadFile(path, 0, 0));
  }
  bool CreateNew(const std::string& path) override { return CreateNewFile(path); }
  bool MoveReplace(const std::string& from, const std::string& to) override {
    return MoveFileReplacing(from, to);
  }
  std::vector<std::string> FileNames(const std::string& folder) override {
    return FolderFileNames(folder);
  }
  uint32_t FileDosDate(const std::string& path) override { return stub::FileDosDate(path); }
  double DiskFree(const std::string& path) override { return DiskFreeBytes(path); }
  // The first three characters serve as the root, so C:\dir gives C:\; a failed query gives 0.
  uint32_t ClusterSize(const std::string& path) override {
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    const std::string root = path.substr(0, 3);
    if (root.empty() || HasNul(root) ||
        !GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                           &clusters))
      return 0;
    return sectorsPerCluster * bytesPerSector;
  }
  bool FixedDrive(const std::string& root) override {
    return !HasNul(root) && GetDriveTypeA(root.c_str()) == DRIVE_FIXED;
  }
  std::string TempFolder() override { return TempDir(true); }
  std::string LastErrorText() override { return stub::LastErrorText(); }
  void EjectCD(const std::string& path) override { stub::EjectCD(path); }
};

}  // namespace

// One instance, made on the first call and shared by every caller.
TFileSystem& SystemFiles() {
  static TSystemFiles files;
  return files;
}

}  // namespace stub
