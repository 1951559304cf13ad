// Inflating one package record: a whole zlib stream (RFC 1950) in memory.
#pragma once

#include <cstddef>
#include <string>

#include "Result.h"

namespace stub {

// Called with its context before each growth of the output buffer, so a long
// inflate can keep the window's message queue moving. May be null.
typedef void (*InflatePumpFn)(void* context);

// Largest output accepted from one record. Records written by the builder are
// far smaller; a hostile record that would inflate beyond this fails with
// "insufficient memory" instead of exhausting the address space of the
// 32-bit stub (which cannot recover from a failed allocation).
#ifdef KV_FUZZING
// The fuzz build: the same checks on 1 MiB, so a run spends its time on
// parsing rather than on filling memory.
constexpr size_t kInflateOutputLimit = size_t(1) << 20;
#else
constexpr size_t kInflateOutputLimit = size_t(256) << 20;
#endif

// Inflates `in` into `out`. A failure carries zlib's text for the code ("file error", "stream error", "data error",
// "insufficient memory", "buffer error", "incompatible version", or "need
// dictionary" for a stream that asks for a preset dictionary) and `out`
// empty. The stream is always ended. The output buffer starts at the input
// length rounded up to 256 and doubles whenever it fills, so a highly
// compressible record costs linear, not quadratic, time.
TResult InflateBuffer(const std::string& in, std::string& out, InflatePumpFn pump = nullptr,
                      void* pumpContext = nullptr, size_t limit = kInflateOutputLimit);

// Deflates `in` as one zlib stream at `level` (0..9); the builder's side.
bool DeflateBuffer(const std::string& in, int level, std::string& out);

}  // namespace stub
