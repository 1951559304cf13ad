// Portable half of Files: chunk rule, names, free-space argument and the
// self-delete batch text.
#include "Files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "PathsAndArgs.h"
#include "Text.h"

namespace stub {

std::string SelfDeleteBatchName(unsigned long processId) {
  return "_DEL_ME_" + UIntText(processId) + ".BAT";
}

size_t WriteChunkSize(size_t total) {
  if (total <= kWriteChunkLimit) return total;
  size_t chunk = total / 10;
  if (chunk > kWriteChunkLimit) chunk = kWriteChunkLimit;
  if (chunk <= 1024) chunk = total < 1024 ? total : 1024;
  return chunk;
}

size_t WriteInChunks(const char* data, size_t size, ChunkWriter write, void* context) {
  const size_t chunk = WriteChunkSize(size);
  size_t done = 0;
  while (done < size) {
    const size_t want = size - done < chunk ? size - done : chunk;
    const size_t took = write(context, data + done, want);
    if (took == 0) break;
    done += took < want ? took : want;
  }
  return done;
}

std::string FileBaseName(const std::string& path, bool allExtensions) {
  std::string name = FileNamePart(path);
  const size_t dot = allExtensions ? name.find('.') : name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string DriveRootOf(const std::string& path) {
  if (path.empty()) return std::string();
  return UpperText(path.substr(0, 1)) + ":\\";
}

std::string DiskFreeArgument(const std::string& path, bool extendedQuery) {
  const std::string p = ReplaceChar(path, '/', '\\');
  if (p.empty()) return std::string();
  if (!extendedQuery || p.size() < 3) return DriveRootOf(p);
  const size_t bs = p.find('\\', 3);
  return bs == std::string::npos ? p : p.substr(0, bs);
}

std::string SelfDeleteBatchText(const std::string& exePath, const std::string& exeDir,
                                const std::string& batchPath, bool removeDirectory, int tries) {
  // Inside a batch file "%" starts a variable even between quotes.
  auto q = [](const std::string& path) { return "\"" + ReplaceAll(path, "%", "%%") + "\""; };
  // "/F": a copy made from a CD keeps its read-only attribute, and a plain
  // DEL would fail on it for ever. Between tries a pause (one second of
  // loopback echoes), so a program that takes long to end does not leave the
  // interpreter spinning; after the last try the batch gives up.
  std::string text = "SET _DEL_ME_TRIES=0\r\n";
  text += ":START\r\n";
  text += "DEL /F " + q(exePath) + "\r\n";
  text += "IF NOT exist " + q(exePath) + " GOTO GONE\r\n";
  text += "SET /A _DEL_ME_TRIES+=1\r\n";
  text += "IF %_DEL_ME_TRIES% GEQ " + IntText(tries) + " GOTO GONE\r\n";
  text += "PING -n 2 127.0.0.1 >NUL\r\n";
  text += "GOTO START\r\n";
  text += ":GONE\r\n";
  if (removeDirectory) text += "RD " + q(exeDir) + "\r\n";
  text += "DEL " + q(batchPath) + "\r\n";
  return text;
}

#ifndef _WIN32
namespace {
bool StatMode(const std::string& path, mode_t type) {
  struct stat st;
  return !path.empty() && path.find('\0') == std::string::npos && stat(path.c_str(), &st) == 0 &&
         (st.st_mode & S_IFMT) == type;
}
}  // namespace

bool FileExists(const std::string& path) { return StatMode(path, S_IFREG); }
bool DirectoryExists(const std::string& path) { return StatMode(path, S_IFDIR); }
#endif

}  // namespace stub
