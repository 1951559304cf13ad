// Work on a second thread while the calling thread goes on: the extraction
// inflates one record there while it inflates the next itself, so a setup
// uses a second core. One thread serves every job of its owner, one job at
// a time: starting a thread per job costs more than a small job saves.
//
// Everything else in the stub runs on its one thread, without locks: a job
// touches only what its function is handed (no trace, no windows, no
// function-local statics), and the caller leaves that alone until WaitEnd
// has returned true.
#pragma once

namespace stub {

typedef void (*BackgroundFn)(void* context);

class TBackgroundJob {
 public:
  TBackgroundJob() = default;
  // Waits for a job that is still running, then ends the thread.
  ~TBackgroundJob();
  TBackgroundJob(const TBackgroundJob&) = delete;
  TBackgroundJob& operator=(const TBackgroundJob&) = delete;

  // Runs fn(context) on the owner's thread, made at the first job. False
  // when no thread could be made or a job is still running: then the caller
  // does the work itself.
  bool Start(BackgroundFn fn, void* context);
  // Waits at most `milliseconds` for the job to end; true once it has ended
  // (or when none was started).
  bool WaitEnd(int milliseconds);
  bool Running() const { return running_; }

  // The platform's thread and what it runs.
  struct TState;

 private:
  TState* state_ = nullptr;
  bool running_ = false;
};

}  // namespace stub
