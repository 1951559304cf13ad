// Random access to bytes: of a buffer in memory or of a file opened for
// reading. The package reader, extraction and the checksum read through
// TByteSource, so the same code serves a file on disk, a download held in
// memory and a test's or a fuzzer's bytes (TFileSystem::OpenRead hands out
// the right one).
//
// No read trusts a length it is given: every read is bounded by the source's
// size, and a short read reports how much it copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace stub {

class TByteSource {
 public:
  virtual ~TByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Copies up to n bytes from `offset`; returns how many were copied (fewer
  // at the end of the source, 0 beyond it or on a read error).
  virtual size_t ReadAt(uint64_t offset, void* buf, size_t n) const = 0;
};

// Bytes owned by someone else, who keeps them unchanged while this reads.
class TMemorySource : public TByteSource {
 public:
  TMemorySource(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  explicit TMemorySource(const std::string& s) : TMemorySource(s.data(), s.size()) {}
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* buf, size_t n) const override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// A regular file opened for reading while others may read and write it;
// closed by the destructor. Paths are in the system code page.
class TFileSource : public TByteSource {
 public:
  TFileSource() = default;
  ~TFileSource() override;
  TFileSource(const TFileSource&) = delete;
  TFileSource& operator=(const TFileSource&) = delete;
  // False for a missing file and for anything that is not a regular file.
  bool Open(const std::string& path);
  bool IsOpen() const { return f_ != nullptr; }
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* buf, size_t n) const override;

 private:
  std::FILE* f_ = nullptr;
  uint64_t size_ = 0;
};

// The whole file; false (and `out` empty) when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

}  // namespace stub
