// A job runs beside the caller, is waited for with a limit, and is never
// left running behind its owner. Built in the host tree and under Wine.
#include "BackgroundJob.h"

#include <gtest/gtest.h>

#include <atomic>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace stub {

namespace {

void Nap() {
#ifdef _WIN32
  Sleep(1);
#else
  usleep(1000);
#endif
}

struct Gate {
  std::atomic<bool> open{false};
  std::atomic<int> runs{0};
};

// Ends only once the test opens the gate: the caller's waits meanwhile must
// time out.
void HeldJob(void* p) {
  Gate* g = static_cast<Gate*>(p);
  while (!g->open.load()) Nap();
  g->runs.fetch_add(1);
}

TEST(TBackgroundJob, RunsBesideTheCallerUntilWaitedFor) {
  Gate gate;
  TBackgroundJob job;
  EXPECT_TRUE(job.WaitEnd(0));  // none started
  ASSERT_TRUE(job.Start(HeldJob, &gate));
  EXPECT_TRUE(job.Running());
  EXPECT_FALSE(job.Start(HeldJob, &gate)) << "one job at a time";
  EXPECT_FALSE(job.WaitEnd(0));
  EXPECT_FALSE(job.WaitEnd(20));
  EXPECT_EQ(0, gate.runs.load());
  gate.open = true;
  while (!job.WaitEnd(10)) {
  }
  EXPECT_FALSE(job.Running());
  EXPECT_EQ(1, gate.runs.load());
  // Done with it, the same object takes the next job.
  ASSERT_TRUE(job.Start(HeldJob, &gate));
  EXPECT_TRUE(job.WaitEnd(10000));
  EXPECT_EQ(2, gate.runs.load());
}

// The owner going out of scope waits for its job: what the job writes to
// is never freed under it.
TEST(TBackgroundJob, OwnerWaitsForItsJob) {
  Gate gate;
  {
    TBackgroundJob job;
    ASSERT_TRUE(job.Start(
        [](void* p) {
          Gate* g = static_cast<Gate*>(p);
          for (int i = 0; i < 50; ++i) Nap();
          g->runs.fetch_add(1);
        },
        &gate));
  }
  EXPECT_EQ(1, gate.runs.load());
  TBackgroundJob none;
  EXPECT_FALSE(none.Start(nullptr, nullptr));
}

}  // namespace

}  // namespace stub
