#include "MessagePump.h"
#include "ZProgBar.h"

namespace stub {

namespace {

// Dispatches what is waiting, without sleeping, at most once per
// kPumpThrottleMs. A download steps the bar once per 8 KiB: one look at the
// message queue per step or a sleep of even one tick per step would cost a
// 100 MB download several seconds.
void PumpWhenDue() {
  static TPumpThrottle throttle;
  PumpMessagesWhenDue(throttle);
}

}  // namespace

TProgBar::TProgBar(TProgress sink) : TProgBar(sink, PumpWhenDue) {}

}  // namespace stub
