// The files role in memory, for tests, fuzzers and tools: every file is a
// byte text under its full path, nothing touches a disk. Paths are compared
// exactly as given. A test stages failures by deriving and overriding.
//
// Header only: the stub's libraries are built without run-time type
// information, and a test that derives from this class needs its type
// information emitted where the test is compiled.
#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Files.h"

namespace stub {

class TMemoryFileSystem : public TFileSystem {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, uint32_t> dates;  // set by writes with a date
  std::set<std::string> folders;          // made by MakeFolder and MakePrivateFolder
  std::set<std::string> privateFolders;   // made by MakePrivateFolder
  std::set<std::string> locks;            // held by live TFileLocks (or staged by a test)
  double diskFree = 1e9;
  std::map<char, double> driveFree;  // by upper-case drive letter; others: diskFree
  uint32_t clusterSize = 4096;
  std::set<std::string> fixedDrives{"C:\\"};
  std::string tempFolder = "C:\\Temp\\";
  std::string lastError = "Access is denied";

  bool FileExists(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override;
  int64_t FileSize(const std::string& path) override;
  // Reads the text as it is at the call; the caller keeps the file unchanged
  // while the source lives.
  std::unique_ptr<TByteSource> OpenRead(const std::string& path) override;
  std::string ReadFile(const std::string& path, int64_t maxLength, int64_t offset) override;
  bool WriteFile(const std::string& path, const std::string& data, uint32_t dosDate,
                 bool append) override;
  TResult MakeFolder(const std::string& folder) override;
  bool MakePrivateFolder(const std::string& folder) override;
  // Removes the folder, the folders and files below it.
  bool RemoveTree(const std::string& folder, bool clearAttributes) override;
  std::unique_ptr<TFileLock> LockFile(const std::string& path) override;
  bool CopyWritable(const std::string& from, const std::string& to) override;
  void RemoveFile(const std::string& path) override;
  // A shortcut in memory is a file whose content is its target.
  std::string ShortcutTarget(const std::string& path) override {
    auto it = files.find(path);
    return it == files.end() ? std::string() : it->second;
  }
  bool CreateNew(const std::string& path) override;
  bool MoveReplace(const std::string& from, const std::string& to) override;
  // The files whose path is `folder` + "\\" + a name without a backslash.
  std::vector<std::string> FileNames(const std::string& folder) override;
  uint32_t FileDosDate(const std::string& path) override;
  double DiskFree(const std::string& path) override;
  uint32_t ClusterSize(const std::string& path) override;
  bool FixedDrive(const std::string& root) override;
  std::string TempFolder() override;
  std::string LastErrorText() override;
  void EjectCD(const std::string& path) override;

  // The file's text, "" when there is none.
  std::string Text(const std::string& path) const;
};

inline bool TMemoryFileSystem::FileExists(const std::string& path) {
  return files.count(path) != 0;
}

inline bool TMemoryFileSystem::DirectoryExists(const std::string& path) {
  return folders.count(path) != 0;
}

inline int64_t TMemoryFileSystem::FileSize(const std::string& path) {
  auto it = files.find(path);
  return it == files.end() ? -1 : int64_t(it->second.size());
}

inline std::unique_ptr<TByteSource> TMemoryFileSystem::OpenRead(const std::string& path) {
  auto it = files.find(path);
  if (it == files.end()) return nullptr;
  return std::unique_ptr<TByteSource>(new TMemorySource(it->second));
}

inline std::string TMemoryFileSystem::ReadFile(const std::string& path, int64_t maxLength,
                                               int64_t offset) {
  auto it = files.find(path);
  if (it == files.end() || offset < 0 || uint64_t(offset) >= it->second.size())
    return std::string();
  const std::string& all = it->second;
  int64_t length = int64_t(all.size()) - offset;
  if (maxLength != 0 && length > maxLength) length = maxLength;
  return length > 0 ? all.substr(size_t(offset), size_t(length)) : std::string();
}

inline bool TMemoryFileSystem::WriteFile(const std::string& path, const std::string& data,
                                         uint32_t dosDate, bool append) {
  if (append)
    files[path] += data;
  else
    files[path] = data;
  if (dosDate != 0) dates[path] = dosDate;
  return true;
}

inline TResult TMemoryFileSystem::MakeFolder(const std::string& folder) {
  folders.insert(folder);
  return TResult::Ok();
}

inline bool TMemoryFileSystem::MakePrivateFolder(const std::string& folder) {
  if (folder.empty() || folders.count(folder) || files.count(folder)) return false;
  folders.insert(folder);
  privateFolders.insert(folder);
  return true;
}

inline bool TMemoryFileSystem::RemoveTree(const std::string& folder, bool) {
  if (!folders.count(folder)) return false;
  const std::string below = folder + "\\";
  auto under = [&](const std::string& path) {
    return path == folder || path.compare(0, below.size(), below) == 0;
  };
  for (auto it = folders.begin(); it != folders.end();) it = under(*it) ? folders.erase(it) : ++it;
  for (auto it = privateFolders.begin(); it != privateFolders.end();)
    it = under(*it) ? privateFolders.erase(it) : ++it;
  for (auto it = files.begin(); it != files.end();) {
    if (!under(it->first)) {
      ++it;
      continue;
    }
    dates.erase(it->first);
    it = files.erase(it);
  }
  return true;
}

namespace memory_files {
// Releases its name from the set when it goes.
class TLock : public TFileLock {
 public:
  TLock(std::set<std::string>& locks, const std::string& path) : locks_(locks), path_(path) {}
  ~TLock() override { locks_.erase(path_); }

 private:
  std::set<std::string>& locks_;
  std::string path_;
};
}  // namespace memory_files

inline std::unique_ptr<TFileLock> TMemoryFileSystem::LockFile(const std::string& path) {
  if (!locks.insert(path).second) return nullptr;
  return std::unique_ptr<TFileLock>(new memory_files::TLock(locks, path));
}

inline bool TMemoryFileSystem::CopyWritable(const std::string& from, const std::string& to) {
  auto it = files.find(from);
  if (it == files.end()) return false;
  files[to] = it->second;
  auto d = dates.find(from);
  if (d != dates.end()) dates[to] = d->second;
  return true;
}

inline void TMemoryFileSystem::RemoveFile(const std::string& path) {
  files.erase(path);
  dates.erase(path);
}

inline bool TMemoryFileSystem::CreateNew(const std::string& path) {
  if (files.count(path)) return false;
  files[path];
  return true;
}

inline bool TMemoryFileSystem::MoveReplace(const std::string& from, const std::string& to) {
  auto it = files.find(from);
  if (it == files.end()) return false;
  if (from == to) return true;
  files[to] = it->second;
  files.erase(from);
  dates.erase(to);
  auto d = dates.find(from);
  if (d != dates.end()) {
    dates[to] = d->second;
    dates.erase(d);
  }
  return true;
}

inline std::vector<std::string> TMemoryFileSystem::FileNames(const std::string& folder) {
  std::vector<std::string> names;
  std::string prefix = folder;
  if (prefix.empty() || prefix.back() != '\\') prefix += '\\';
  for (const auto& f : files)
    if (f.first.compare(0, prefix.size(), prefix) == 0 &&
        f.first.find('\\', prefix.size()) == std::string::npos && f.first.size() > prefix.size())
      names.push_back(f.first.substr(prefix.size()));
  return names;
}

inline uint32_t TMemoryFileSystem::FileDosDate(const std::string& path) {
  auto it = dates.find(path);
  return it == dates.end() ? 0 : it->second;
}

inline double TMemoryFileSystem::DiskFree(const std::string& path) {
  auto it = path.size() >= 2 && path[1] == ':'
                ? driveFree.find(char(std::toupper(static_cast<unsigned char>(path[0]))))
                : driveFree.end();
  return it == driveFree.end() ? diskFree : it->second;
}
inline uint32_t TMemoryFileSystem::ClusterSize(const std::string&) { return clusterSize; }
inline bool TMemoryFileSystem::FixedDrive(const std::string& root) {
  return fixedDrives.count(root) != 0;
}
inline std::string TMemoryFileSystem::TempFolder() { return tempFolder; }
inline std::string TMemoryFileSystem::LastErrorText() { return lastError; }
inline void TMemoryFileSystem::EjectCD(const std::string&) {}

inline std::string TMemoryFileSystem::Text(const std::string& path) const {
  auto it = files.find(path);
  return it == files.end() ? std::string() : it->second;
}

}  // namespace stub
