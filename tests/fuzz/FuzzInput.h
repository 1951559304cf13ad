// Small helpers shared by the libFuzzer targets (kv_fuzz_target): taking one
// input apart into fields, and stopping with a message when a property that
// must hold does not (libFuzzer keeps the input that did it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

// Separates the fields of one input: a byte the texts under test give no
// meaning to, so the seeds stay readable ("text\x1Fcaption\x1F...").
constexpr char kFieldSeparator = '\x1F';

// The input as `count` fields; missing fields are empty, the last field
// keeps any further separators.
inline std::vector<std::string> Fields(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::string> out;
  const std::string all(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (out.size() + 1 < count) {
    const size_t sep = all.find(kFieldSeparator, start);
    if (sep == std::string::npos) break;
    out.push_back(all.substr(start, sep - start));
    start = sep + 1;
  }
  out.push_back(all.substr(start));
  out.resize(count);
  return out;
}

// ASCII upper-casing by table, for SetCodePageHooks: the host's own rule
// without the coverage probes of its two comparisons per character, nor a
// shadow check per byte of a string the caller owns. A target's texts are
// upper-cased again and again (every case-blind search copies its text),
// which made this the largest single cost of some targets.
__attribute__((no_sanitize("coverage", "address"))) inline void AsciiUpper(std::string& text) {
  static const struct Table {
    char upper[256];
    Table() {
      for (int c = 0; c < 256; ++c) upper[c] = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
  } table;
  char* p = &text[0];
  for (size_t i = 0, n = text.size(); i < n; ++i) p[i] = table.upper[uint8_t(p[i])];
}

// Stops the run with `what` when `ok` is false.
inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz
