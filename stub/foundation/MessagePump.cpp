/*
 * Computes the step WaitPumping sleeps between dispatches, and the check that limits how often a
 * busy loop pumps messages.
 */
#include "MessagePump.h"

#include "Clock.h"

namespace stub {

int WaitStep(int milliseconds) {
  const int step = milliseconds / 10;
  if (step < 1) return 1;
  return step > 25 ? 25 : step;
}

bool TPumpThrottle::Due() {
  const int64_t now = PerfMilliseconds();
  if (pumped_ && now - last_ < kPumpThrottleMs) return false;
  pumped_ = true;
  last_ = now;
  return true;
}

}  // namespace stub
