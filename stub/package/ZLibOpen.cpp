#include "ZLibOpen.h"

#include <zlib.h>

namespace stub {

namespace {

const char* ZlibErrorText(int code) {
  switch (code) {
    case Z_NEED_DICT: return "need dictionary";
    case Z_ERRNO: return "file error";
    case Z_STREAM_ERROR: return "stream error";
    case Z_DATA_ERROR: return "data error";
    case Z_MEM_ERROR: return "insufficient memory";
    case Z_BUF_ERROR: return "buffer error";
    case Z_VERSION_ERROR: return "incompatible version";
    default: return "stream error";
  }
}

// Ends the stream on every path out of InflateBuffer.
struct InflateGuard {
  z_stream* s;
  ~InflateGuard() { inflateEnd(s); }
};

}  // namespace

TResult InflateBuffer(const std::string& in, std::string& out, InflatePumpFn pump,
                      void* pumpContext, size_t limit) {
  out.clear();
  z_stream s = {};
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  s.avail_in = uInt(in.size());
  // Packages were first written against zlib 1.1.4; any 1.x library reads them.
  int rc = inflateInit_(&s, "1.1.4", int(sizeof(z_stream)));
  if (rc != Z_OK) {
    inflateEnd(&s);
    return TResult::Fail(ZlibErrorText(rc));
  }
  InflateGuard guard{&s};
  // One byte of room beyond the limit tells "exactly the limit" (the stream
  // ends) from "more than the limit" (the extra byte gets filled).
  const size_t cap = limit + 1;
  size_t size = (in.size() + 255) / 256 * 256;
  if (size == 0) size = 256;
  if (size > cap) size = cap;
  out.resize(size);
  size_t total = 0;
  for (;;) {
    s.next_out = reinterpret_cast<Bytef*>(&out[total]);
    s.avail_out = uInt(out.size() - total);
    rc = inflate(&s, Z_NO_FLUSH);
    total = out.size() - s.avail_out;
    if (total > limit) rc = Z_MEM_ERROR;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_NEED_DICT || rc < 0) {
      out.clear();
      return TResult::Fail(ZlibErrorText(rc));
    }
    if (s.avail_out == 0) {
      if (pump) pump(pumpContext);
      out.resize(out.size() <= cap / 2 ? out.size() * 2 : cap);
    }
  }
  out.resize(total);
  return TResult::Ok();
}

#ifdef KV_FUZZING
// The fuzz build deflates with a 512-byte window, the smallest hash table
// and at most level 1: a fuzz input's files are a few hundred bytes, and
// setting up the default 256 KiB of deflate state for each record (then
// searching it at level 9) was most of the cost of building a package per
// input. Level 0 still stores; any other level gives a compressed zlib
// stream as before, so every reader of it is exercised alike.
bool DeflateBuffer(const std::string& in, int level, std::string& out) {
  z_stream s = {};
  if (deflateInit2(&s, level > 1 ? 1 : level, Z_DEFLATED, 9, 1, Z_DEFAULT_STRATEGY) != Z_OK) {
    out.clear();
    return false;
  }
  out.resize(deflateBound(&s, uLong(in.size())));
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  s.avail_in = uInt(in.size());
  s.next_out = reinterpret_cast<Bytef*>(&out[0]);
  s.avail_out = uInt(out.size());
  const int rc = deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  if (rc != Z_STREAM_END) out.clear();
  return rc == Z_STREAM_END;
}
#else
bool DeflateBuffer(const std::string& in, int level, std::string& out) {
  uLongf cap = compressBound(uLong(in.size()));
  out.resize(cap ? cap : 16);
  int rc = compress2(reinterpret_cast<Bytef*>(&out[0]), &cap,
                     reinterpret_cast<const Bytef*>(in.data()), uLong(in.size()), level);
  if (rc != Z_OK) {
    out.clear();
    return false;
  }
  out.resize(cap);
  return true;
}
#endif

}  // namespace stub
