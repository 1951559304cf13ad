// TBackgroundJob on a host system: a standard thread that waits for jobs.
#include "BackgroundJob.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace stub {

struct TBackgroundJob::TState {
  std::mutex lock;
  std::condition_variable changed;
  BackgroundFn fn = nullptr;  // the job waiting to run or running
  void* context = nullptr;
  bool done = false;
  bool quit = false;
  std::thread thread;

  void Serve() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      changed.wait(hold, [this] { return quit || fn; });
      if (quit) return;
      hold.unlock();
      fn(context);
      hold.lock();
      fn = nullptr;
      done = true;
      changed.notify_all();
    }
  }
};

TBackgroundJob::~TBackgroundJob() {
  if (!state_) return;
  while (!WaitEnd(1000)) {
  }
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->quit = true;
  }
  state_->changed.notify_all();
  state_->thread.join();
  delete state_;
}

bool TBackgroundJob::Start(BackgroundFn fn, void* context) {
  if (running_ || !fn) return false;
#ifdef KV_FUZZING
  // The fuzz build runs the job at once on the calling thread: a thread for
  // every input would cost more than the parsing under test, and the caller
  // sees its work in the same order. The threads are the unit tests' matter.
  fn(context);
  running_ = true;
  return true;
#endif
  if (!state_) {
    state_ = new TState;
    state_->thread = std::thread([s = state_] { s->Serve(); });
  }
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->fn = fn;
    state_->context = context;
    state_->done = false;
  }
  state_->changed.notify_all();
  running_ = true;
  return true;
}

bool TBackgroundJob::WaitEnd(int milliseconds) {
  if (!running_) return true;
  if (!state_) {  // the job ran on the calling thread
    running_ = false;
    return true;
  }
  std::unique_lock<std::mutex> hold(state_->lock);
  if (!state_->changed.wait_for(hold, std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds),
                                [this] { return state_->done; }))
    return false;
  running_ = false;
  return true;
}

}  // namespace stub
