#include "ByteSource.h"

#include <sys/stat.h>

#include <cstring>

namespace stub {

size_t TMemorySource::ReadAt(uint64_t offset, void* buf, size_t n) const {
  if (offset >= size_) return 0;
  size_t avail = size_ - size_t(offset);
  if (n > avail) n = avail;
  std::memcpy(buf, data_ + offset, n);
  return n;
}

namespace {
bool SeekTo(std::FILE* f, uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(f, int64_t(offset), SEEK_SET) == 0;
#else
  return fseeko(f, off_t(offset), SEEK_SET) == 0;
#endif
}
int64_t TellEnd(std::FILE* f) {
#ifdef _WIN32
  if (_fseeki64(f, 0, SEEK_END) != 0) return -1;
  return _ftelli64(f);
#else
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  return int64_t(ftello(f));
#endif
}
}  // namespace

TFileSource::~TFileSource() {
  if (f_) std::fclose(f_);
}

bool TFileSource::Open(const std::string& path) {
  if (f_) std::fclose(f_);
  size_ = 0;
  // fopen shares the file for reading and writing with other processes.
  f_ = std::fopen(path.c_str(), "rb");
  if (!f_) return false;
  // Only regular files: a folder or a device opens on some systems and then
  // reports a size that is no size at all.
  struct stat st;
  bool regular = fstat(fileno(f_), &st) == 0 && S_ISREG(st.st_mode);
  int64_t end = regular ? TellEnd(f_) : -1;
  if (end < 0) {
    std::fclose(f_);
    f_ = nullptr;
    return false;
  }
  size_ = uint64_t(end);
  return true;
}

size_t TFileSource::ReadAt(uint64_t offset, void* buf, size_t n) const {
  if (!f_ || offset >= size_ || !SeekTo(f_, offset)) return 0;
  return std::fread(buf, 1, n, f_);
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  TFileSource f;
  if (!f.Open(path)) return false;
  if (f.Size() > uint64_t(SIZE_MAX / 2)) return false;
  out.resize(size_t(f.Size()));
  if (out.empty()) return true;
  if (f.ReadAt(0, &out[0], out.size()) != out.size()) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace stub
