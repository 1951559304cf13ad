/*
 * Turns a bar's start, step and end into sink calls, each wrapped by pump calls in Send.
 * Callback() hands out ForwardToBar with the bar as context, so a transfer that knows only the
 * plain callback reaches the same methods.
 */
#include "ZProgBar.h"

namespace stub {

namespace {

// Drops the transfer's step size (the unnamed int), because Start always sends a step of 1.
void ForwardToBar(void* context, int kind, int64_t count, int64_t position, int,
                  const std::string& text) {
  TProgBar& bar = *static_cast<TProgBar*>(context);
  if (kind == kProgressReset)
    bar.Start(position, count);
  else if (kind == kProgressStep)
    bar.Step(text);
  else if (kind == kProgressName)
    bar.ShowFileName(text);
}

}  // namespace

TProgBar::TProgBar(TProgress sink, ProgressPump pump) : sink_(sink), pump_(pump) {}

TProgBar::~TProgBar() { Send(kProgressReset, 0, 0, 1, std::string()); }

void TProgBar::Start(int64_t position, int64_t count) {
  Send(kProgressReset, count, position, 1, std::string());
}

void TProgBar::Step(const std::string& text) { Send(kProgressStep, 0, 0, 0, text); }

// The name never reaches the sink; this is a single pump call.
void TProgBar::ShowFileName(const std::string&) {
  if (pump_) pump_();
}

TProgress TProgBar::Callback() {
  TProgress callback;
  callback.fn = ForwardToBar;
  callback.context = this;
  return callback;
}

void TProgBar::Send(int kind, int64_t count, int64_t position, int step,
                    const std::string& text) {
  if (pump_) pump_();
  if (sink_.fn) sink_.fn(sink_.context, kind, count, position, step, text);
  if (pump_) pump_();
}

}  // namespace stub
