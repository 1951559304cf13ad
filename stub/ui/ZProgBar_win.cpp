#include "MessagePump.h"
#include "Utils.h"
#include "ZProgBar.h"

namespace {

// Dispatches what is waiting, without sleeping, unless that was done less
// than kProgressPumpMs ago. A download steps the bar once per 8 KiB: one
// look at the message queue per step (a call into the window server, about
// 0.1 ms under Wine) or a sleep of even one tick per step would cost a
// 100 MB download several seconds, and nobody sees more than about a
// hundred updates a second.
void PumpWhenDue() {
  static int64_t last = 0;
  static bool pumped = false;
  const int64_t now = PerfMilliseconds();
  if (pumped && now - last < kProgressPumpMs) return;
  pumped = true;
  last = now;
  PumpMessages(0);
}

}  // namespace

TProgBar::TProgBar(TProgress sink) : TProgBar(sink, PumpWhenDue) {}
