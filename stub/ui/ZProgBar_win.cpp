#include "MessagePump.h"
#include "ZProgBar.h"

namespace {
void PumpZero() { WaitPumping(0); }
}  // namespace

TProgBar::TProgBar(TProgress sink) : TProgBar(sink, PumpZero) {}
