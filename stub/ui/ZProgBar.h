// TProgBar: how a long transfer reports progress without knowing how it is
// shown. It turns start, step and finish into calls of one progress sink and
// dispatches the thread's waiting messages around the calls (on Windows at
// most once per kPumpThrottleMs, MessagePump.h), so the stub's windows stay responsive
// between chunks of a transfer. A transfer reaches it
// through its plain callback (Callback(), Progress.h).
//
// Owner: the program keeps one instance for all transfers; every transfer
// begins with Start, so what an earlier one left behind does not matter.
// Used on the GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "Progress.h"

namespace stub {

// Lets waiting messages run.
typedef void (*ProgressPump)();

class TProgBar {
 public:
  // The sink gets kProgressReset (range 0..count, position, step size) and
  // kProgressStep (advance by the step size; `text` is informational).
  // `pump` runs before and after every sink call (null: none).
  TProgBar(TProgress sink, ProgressPump pump);
#ifdef _WIN32
  // Pumps with PumpMessages(0) at most once per kPumpThrottleMs, so a
  // burst of steps costs no more than one look at the queue.
  explicit TProgBar(TProgress sink);
#endif
  // Ends the display: a reset to an empty range.
  ~TProgBar();
  TProgBar(const TProgBar&) = delete;
  TProgBar& operator=(const TProgBar&) = delete;

  // A transfer of `count` steps of which `position` are done.
  void Start(int64_t position, int64_t count);
  // One more step; `text` goes to the sink unchanged.
  void Step(const std::string& text);
  // The name of the file being transferred; only lets messages run.
  void ShowFileName(const std::string& text);

  // The bar as a transfer's callback: a reset starts it, a step steps it,
  // a name shows the file name.
  TProgress Callback();

 private:
  void Send(int kind, int64_t count, int64_t position, int step, const std::string& text);

  TProgress sink_;
  ProgressPump pump_;
};

}  // namespace stub
