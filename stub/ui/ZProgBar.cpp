#include "ZProgBar.h"

TProgBar::TProgBar(ProgressSink sink, ProgressPump pump) : sink_(sink), pump_(pump) {}

TProgBar::~TProgBar() { Send(kProgressReset, 0, 0, 1, std::string()); }

void TProgBar::Start(int64_t position, int64_t count) {
  Send(kProgressReset, count, position, 1, std::string());
}

void TProgBar::Step(const std::string& text) { Send(kProgressStep, 0, 0, 0, text); }

void TProgBar::ShowFileName(const std::string&) {
  if (pump_) pump_();
}

void TProgBar::Send(int kind, int64_t count, int64_t position, int step,
                    const std::string& text) {
  if (pump_) pump_();
  if (sink_) sink_(kind, 0, count, position, step, text);
  if (pump_) pump_();
}
