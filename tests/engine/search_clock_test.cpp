#include "engine/search_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/exceptions.h"
#include "support/main_timer.h"

TEST(SearchClock, StartStopResumeAndErrors) {
  TSearchClock clock;
  EXPECT_EQ(clock.GetElapsed(), 0u);
  EXPECT_FALSE(clock.GetIsRunning());
  EXPECT_THROW(clock.Stop(), Exception);
  clock.Start();
  EXPECT_TRUE(clock.GetIsRunning());
  EXPECT_THROW(clock.Start(), Exception);
  clock.Stop();
  EXPECT_FALSE(clock.GetIsRunning());
  std::uint64_t stopped = clock.GetElapsed();
  // A stopped clock stands still: wait for the timer to move on, then read again.
  std::uint64_t mark = MainTimer().GetValue();
  while (MainTimer().GetValue() == mark) {
  }
  EXPECT_EQ(clock.GetElapsed(), stopped);
  // Resuming continues from the stopped figure, without the pause.
  clock.Start();
  std::uint64_t resumed = clock.GetElapsed();
  EXPECT_GE(resumed, stopped);
  EXPECT_LT(resumed - stopped, MainTimer().GetValue() - mark);
  clock.Reset();
  EXPECT_EQ(clock.GetElapsed(), 0u);
  EXPECT_FALSE(clock.GetIsRunning());
  clock.Restart();
  EXPECT_TRUE(clock.GetIsRunning());
}

// One thread restarts and stops the clock again and again while another reads it: a read never
// wraps around to a huge figure.
TEST(SearchClockThread, ReadsNeverWrapWhileRestarted) {
  TSearchClock clock;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      clock.Restart();
      clock.Stop();
      clock.Start();
    }
    done.store(true);
  });
  std::uint64_t largest = 0;
  while (!done.load()) {
    std::uint64_t elapsed = clock.GetElapsed();
    if (elapsed > largest) largest = elapsed;
    clock.GetIsRunning();
  }
  writer.join();
  EXPECT_LT(largest, MainTimer().MillisecondsToTicks(60000));
}
