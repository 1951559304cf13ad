// TBackgroundJob on Win32: a thread that waits for jobs on one event and
// reports each end on another.
#include "BackgroundJob.h"

#include <windows.h>

namespace stub {

struct TBackgroundJob::TState {
  HANDLE thread = nullptr;
  HANDLE go = nullptr;    // auto-reset: a job (or the end) is waiting
  HANDLE done = nullptr;  // auto-reset: the job has ended
  BackgroundFn fn = nullptr;
  void* context = nullptr;
  bool quit = false;

  ~TState() {
    if (go) CloseHandle(go);
    if (done) CloseHandle(done);
  }
};

namespace {

DWORD WINAPI Serve(LPVOID p) {
  TBackgroundJob::TState* s = static_cast<TBackgroundJob::TState*>(p);
  // The events order the fields: what the owner wrote before SetEvent(go)
  // is seen here, what the job wrote before SetEvent(done) is seen there.
  while (WaitForSingleObject(s->go, INFINITE) == WAIT_OBJECT_0 && !s->quit) {
    s->fn(s->context);
    SetEvent(s->done);
  }
  return 0;
}

}  // namespace

TBackgroundJob::~TBackgroundJob() {
  if (!state_) return;
  while (!WaitEnd(1000)) {
  }
  state_->quit = true;
  SetEvent(state_->go);
  WaitForSingleObject(state_->thread, INFINITE);
  CloseHandle(state_->thread);
  delete state_;
}

bool TBackgroundJob::Start(BackgroundFn fn, void* context) {
  if (running_ || !fn) return false;
  if (!state_) {
    TState* s = new TState;
    s->go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    s->done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (s->go && s->done) s->thread = CreateThread(nullptr, 0, Serve, s, 0, nullptr);
    if (!s->thread) {
      delete s;
      return false;
    }
    state_ = s;
  }
  state_->fn = fn;
  state_->context = context;
  if (!SetEvent(state_->go)) return false;
  running_ = true;
  return true;
}

bool TBackgroundJob::WaitEnd(int milliseconds) {
  if (!running_) return true;
  if (WaitForSingleObject(state_->done, milliseconds < 0 ? 0 : DWORD(milliseconds)) !=
      WAIT_OBJECT_0)
    return false;
  running_ = false;
  return true;
}

}  // namespace stub
