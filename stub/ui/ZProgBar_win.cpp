#include "ZMsgBox.h"
#include "ZProgBar.h"

namespace {
void PumpZero() { WaitPumping(0); }
}  // namespace

TProgBar::TProgBar(ProgressSink sink) : TProgBar(sink, PumpZero) {}
