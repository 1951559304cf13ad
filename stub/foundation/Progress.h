// A progress display as a plain callback: the code that reports progress (a
// download, an extraction) needs nothing of the window that shows it, and a
// test reads the calls in memory.
#pragma once

#include <cstdint>
#include <string>

namespace stub {

enum TProgressKind : int {
  kProgressReset = 0,  // range 0..count, `position` steps done, `step` per step
  kProgressStep = 1,   // one more step; `text` is informational
  kProgressName = 2,   // the name of what is being transferred, in `text`
};

typedef void (*ProgressFn)(void* context, int kind, int64_t count, int64_t position, int step,
                           const std::string& text);

// A callback and its context; without a callback every call does nothing.
struct TProgress {
  ProgressFn fn = nullptr;
  void* context = nullptr;

  void Reset(int64_t count, int64_t position, int step) const {
    if (fn) fn(context, kProgressReset, count, position, step, std::string());
  }
  void Step(const std::string& text) const {
    if (fn) fn(context, kProgressStep, 0, 0, 0, text);
  }
  void Name(const std::string& text) const {
    if (fn) fn(context, kProgressName, 0, 0, 0, text);
  }
};

}  // namespace stub
