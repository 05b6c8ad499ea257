#include "shell/stopwatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/exceptions.h"
#include "support/main_timer.h"

namespace {

std::uint64_t Milliseconds(std::uint64_t count) { return MainTimer().MillisecondsToTicks(count); }

// Lets at least the given number of ticks pass on the main timer.
void LetTimePass(std::uint64_t ticks) {
  std::uint64_t start = MainTimer().GetValue();
  while (MainTimer().IntervalFrom(start) < ticks) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(StopwatchTest, NeverStartedMeasuresNothingAndCannotStop) {
  TStopwatch stopwatch;
  EXPECT_EQ(stopwatch.GetElapsed(), 0u);
  EXPECT_FALSE(stopwatch.GetIsRunning());
  try {
    stopwatch.Stop();
    FAIL() << "Stop of a stopwatch that never ran must raise";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "Stopwatch is not started.");
  }
}

TEST(StopwatchTest, StartingARunningStopwatchRaises) {
  TStopwatch stopwatch;
  stopwatch.Start();
  try {
    stopwatch.Start();
    FAIL() << "Start of a running stopwatch must raise";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "Stopwatch already started.");
  }
  EXPECT_TRUE(stopwatch.GetIsRunning());
}

// Two running periods separated by a pause: the result is their sum, the pause not counted.
TEST(StopwatchTest, StartStopStartStopSumsBothPeriods) {
  TStopwatch stopwatch;
  std::uint64_t firstBegin = MainTimer().GetValue();
  stopwatch.Start();
  LetTimePass(Milliseconds(20));
  stopwatch.Stop();
  std::uint64_t firstLength = MainTimer().IntervalFrom(firstBegin);
  std::uint64_t first = stopwatch.GetElapsed();
  EXPECT_GE(first, Milliseconds(20));
  EXPECT_LE(first, firstLength);
  EXPECT_FALSE(stopwatch.GetIsRunning());

  LetTimePass(Milliseconds(30));
  EXPECT_EQ(stopwatch.GetElapsed(), first) << "a stopped stopwatch keeps its time";

  std::uint64_t secondBegin = MainTimer().GetValue();
  stopwatch.Start();
  EXPECT_TRUE(stopwatch.GetIsRunning());
  LetTimePass(Milliseconds(20));
  stopwatch.Stop();
  std::uint64_t secondLength = MainTimer().IntervalFrom(secondBegin);
  std::uint64_t total = stopwatch.GetElapsed();
  EXPECT_GE(total, first + Milliseconds(20));
  EXPECT_LE(total, first + secondLength) << "the pause between the periods was counted";
}

TEST(StopwatchTest, ResetAndRestartBeginAnew) {
  TStopwatch stopwatch;
  stopwatch.Start();
  LetTimePass(Milliseconds(5));
  stopwatch.Stop();
  stopwatch.Reset();
  EXPECT_EQ(stopwatch.GetElapsed(), 0u);
  EXPECT_FALSE(stopwatch.GetIsRunning());
  stopwatch.Start();  // a fresh start after a reset is allowed

  LetTimePass(Milliseconds(5));
  std::uint64_t restartedAt = MainTimer().GetValue();
  stopwatch.Restart();
  EXPECT_TRUE(stopwatch.GetIsRunning());
  std::uint64_t elapsed = stopwatch.GetElapsed();  // read before the interval it is compared with
  EXPECT_LE(elapsed, MainTimer().IntervalFrom(restartedAt));
}

// A reader on another thread sees the measured time grow steadily while the owner starts and
// stops the stopwatch; it never sees a time from a half-made start (a wrapped, huge value or a
// drop).
TEST(StopwatchThreadTest, ReaderOnAnotherThreadSeesConsistentTimes) {
  TStopwatch stopwatch;
  std::atomic<bool> done{false};
  std::uint64_t begin = MainTimer().GetValue();
  std::thread owner([&] {
    for (int i = 0; i < 20000; ++i) {
      stopwatch.Start();
      stopwatch.Stop();
    }
    done.store(true);
  });
  std::uint64_t previous = 0;
  int reads = 0;
  bool consistent = true;
  while (!done.load() || reads < 10) {
    std::uint64_t elapsed = stopwatch.GetElapsed();
    if (elapsed < previous || elapsed > MainTimer().IntervalFrom(begin)) consistent = false;
    previous = elapsed;
    ++reads;
  }
  owner.join();
  EXPECT_TRUE(consistent) << "after " << reads << " reads";
}

}  // namespace
