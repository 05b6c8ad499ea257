/*
 * Checks the worker thread class TKwThread and the timer TKwThreadTimer built on it. TProbeThread
 * and TSuspendingThread override Execute to record how they are started, woken and ended, while
 * TTickLog collects the times at which a timer calls its handler. Threads and tests meet through
 * atomics, locks and bounded waits, so a failure shows as a failed check rather than a hang
 * wherever WaitUntil or WaitForCount is used. Plain fields written by a thread are read after
 * WaitFor has returned. An exception that escapes a thread is caught through TCapturedOutput.
 */
#include "shell/kw_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread_names.h"
#include "shell/output_info.h"
#include "support/exceptions.h"
#include "support/main_timer.h"

namespace {

using namespace std::chrono_literals;

std::uint64_t Milliseconds(std::uint64_t count) { return MainTimer().MillisecondsToTicks(count); }
// The product is formed as a double, so fractions survive: at a frequency of 10,000,000, 25,000
// ticks give 2.5 ms.
double ToMilliseconds(std::uint64_t ticks) { return static_cast<double>(ticks) * 1000.0 / MainTimer().Frequency(); }

// Bounded poll: true as soon as the condition holds, false when the limit passes first.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = 5000ms) {
  // The steady clock is not moved by changes of the system time, so the limit stays true.
  auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so it is checked at least once and a condition
  // that already holds costs no sleep.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Collects the messages reported through the common output while it is installed.
class TCapturedOutput : public IOutputInfo {
 public:
  // CommonOutput is shared by the program, so objects of this class must be destroyed in the
  // reverse order of their creation for the right output to come back. The object has to be in
  // place before the thread under test starts.
  TCapturedOutput() : FPrevious(CommonOutput) { CommonOutput = this; }
  ~TCapturedOutput() override { CommonOutput = FPrevious; }
  void AddCaption(const std::string&) override {}
  void AddMessage(const std::string& message, TMessageLevel level) override {
    // Messages are added on the failing thread while the test may be reading, so both sides take
    // the lock, and the reader gets a copy.
    std::lock_guard lock(FLock);
    FMessages.push_back({level, message});
  }
  void AddTable(const TTable&) override {}
  TDlgBtn Confirmation(const std::string&, TDlgButtons) override { return TDlgBtn::mbCancel; }
  std::vector<std::pair<TMessageLevel, std::string>> Messages() {
    std::lock_guard lock(FLock);
    return FMessages;
  }

 private:
  IOutputInfo* FPrevious;
  std::mutex FLock;
  std::vector<std::pair<TMessageLevel, std::string>> FMessages;
};

// A thread whose Execute records what it saw and ends with a chosen exit code. With
// FBlockUntilTerminated it waits (as a reader blocked on its input would) until TerminatedSet
// wakes it.
class TProbeThread : public TKwThread {
 public:
  using TKwThread::TKwThread;
  // The thread must have ended before this destructor returns. After that the lock and the
  // condition variable are destroyed, and a call of TerminatedSet would no longer reach the
  // override in this class.
  ~TProbeThread() override { TerminateAndWaitFor(); }

  int FExitCode = 0;
  bool FBlockUntilTerminated = false;
  bool FThrow = false;
  std::atomic<bool> FRan{false};
  // Lets a test wait until Execute is really running; without it a Terminate could arrive before
  // there is anything to wake.
  std::atomic<bool> FInExecute{false};
  std::string FSeenName;        // read after WaitFor
  bool FSawTerminated = false;  // read after WaitFor
  bool FSelfWaitRefused = false;

 protected:
  void Execute() override {
    TKwThread::Execute();
    FRan.store(true);
    FInExecute.store(true);
    try {
      // A thread waiting for its own end would wait for ever, so WaitFor has to throw here. The
      // result is kept in a field and checked by the test once the thread has ended.
      WaitFor();
    } catch (const EInvalidOperation&) {
      FSelfWaitRefused = true;
    }
    if (FThrow) throw Exception("Broken worker");
    if (FBlockUntilTerminated) {
      std::unique_lock lock(FWakeLock);
      // The flag is tested before sleeping, so a TerminatedSet that came first is not missed, and
      // a wakeup without cause does not end the wait.
      FWake.wait(lock, [this] { return FWoken; });
    }
    FSawTerminated = Terminated();
    FSeenName = platform::CurrentThreadName();
    // The exit code is set as the last step, so a thread that throws above leaves the code at 0.
    SetReturnValue(FExitCode);
  }
  void TerminatedSet() override {
    // The flag changes under the same lock that the waiting side holds while testing it. The
    // notification therefore cannot fall between that test and the sleep.
    std::lock_guard lock(FWakeLock);
    FWoken = true;
    FWake.notify_all();
  }

 private:
  std::mutex FWakeLock;
  std::condition_variable FWake;
  bool FWoken = false;
};

TEST(KwThreadTest, RunsExecuteAfterStartUnderItsNameAndReturnsTheExitCode) {
  struct TCase {
    std::string name;
    std::string systemName;
  };
  // Linux keeps at most 15 characters of a thread name, so the 20 characters of
  // "QuorlinConsoleReader" are cut after the first "R".
  for (const TCase& item : {TCase{"", "TKwThread"}, TCase{"QuorlinConsoleReader", "QuorlinConsoleR"}}) {
    SCOPED_TRACE(item.systemName);
    // An empty name selects the default constructor, and the thread then runs under the name
    // TKwThread, not that of the derived class.
    auto thread = item.name.empty() ? std::make_unique<TProbeThread>() : std::make_unique<TProbeThread>(item.name);
    thread->FExitCode = 7;
    EXPECT_FALSE(thread->GetStarted());
    EXPECT_FALSE(thread->GetFinished());
    thread->Start();
    EXPECT_EQ(thread->WaitFor(), 7);
    EXPECT_EQ(thread->WaitFor(), 7) << "a second wait returns the same code";
    EXPECT_TRUE(thread->GetFinished());
    EXPECT_EQ(thread->FSeenName, item.systemName);
    EXPECT_TRUE(thread->FSelfWaitRefused) << "a thread waiting for itself must be refused";
    EXPECT_FALSE(thread->FSawTerminated);
    // A thread runs once: starting it again after it has finished is an error.
    EXPECT_THROW(thread->Start(), EInvalidOperation);
  }
}

TEST(KwThreadTest, TerminatedBeforeStartEndsWithoutExecute) {
  auto begin = std::chrono::steady_clock::now();
  TProbeThread thread;
  thread.FExitCode = 3;
  thread.Terminate();
  // The result is 0 and not the 3 set above, because only Execute passes FExitCode on. WaitFor
  // must also return although Start was never called.
  EXPECT_EQ(thread.WaitFor(), 0);
  EXPECT_FALSE(thread.FRan.load());
  EXPECT_TRUE(thread.GetFinished());
  thread.Start();  // too late: the thread has ended
  EXPECT_FALSE(thread.FRan.load());
  // The time limit shows that ending a thread that never ran needs no timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 1s);
}

TEST(KwThreadTest, TerminatedSetWakesABlockingExecute) {
  TProbeThread thread;
  thread.FBlockUntilTerminated = true;
  thread.FExitCode = 5;
  thread.Start();
  // The thread has to be inside Execute before it is terminated, or the test would not show that a
  // running thread is woken.
  ASSERT_TRUE(WaitUntil([&] { return thread.FInExecute.load(); }));
  EXPECT_FALSE(thread.GetFinished());
  EXPECT_EQ(thread.TerminateAndWaitFor(), 5);
  // Terminated was already true when Execute went on after its wait, so a woken thread can tell
  // why it was woken.
  EXPECT_TRUE(thread.FSawTerminated);
}

TEST(KwThreadTest, SeveralThreadsMayWaitAtOnce) {
  TProbeThread thread;
  thread.FBlockUntilTerminated = true;
  thread.FExitCode = 9;
  thread.Start();
  // -1 differs from the expected code and from 0, so a waiter that stored nothing is noticed.
  std::atomic<int> first{-1};
  std::atomic<int> second{-1};
  std::thread waiterA([&] { first.store(thread.WaitFor()); });
  std::thread waiterB([&] { second.store(thread.WaitFor()); });
  // This thread ends the probe while the others wait for it. Both must get the code: the first
  // waiter to return may not use it up.
  thread.Terminate();
  waiterA.join();
  waiterB.join();
  EXPECT_EQ(first.load(), 9);
  EXPECT_EQ(second.load(), 9);
}

TEST(KwThreadTest, RenamingARunningThreadRenamesItAtOnce) {
  TProbeThread thread("Original");
  thread.FBlockUntilTerminated = true;
  thread.Start();
  // Renaming before the thread runs would only test the name given at the start, so the test waits
  // until Execute has begun.
  ASSERT_TRUE(WaitUntil([&] { return thread.FInExecute.load(); }));
  thread.SetName("Renamed");
  EXPECT_EQ(thread.GetName(), "Renamed");
  thread.TerminateAndWaitFor();
  // The thread asks the system for its own name after it was woken, so this shows that the running
  // thread was renamed and not just the stored text.
  EXPECT_EQ(thread.FSeenName, "Renamed");
}

TEST(KwThreadTest, ExceptionEscapingExecuteIsReportedAndEndsTheThread) {
  // The output is created first and outlives the thread, so a report made at any point of the
  // thread's life is caught.
  TCapturedOutput output;
  {
    TProbeThread thread;
    thread.FThrow = true;
    thread.FExitCode = 4;
    thread.Start();
    EXPECT_EQ(thread.WaitFor(), 0) << "Execute ended before it set the exit code";
    EXPECT_TRUE(thread.GetFinished());
  }
  auto messages = output.Messages();
  // Exactly one message: neither WaitFor nor the destructor reports the same exception again.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, TMessageLevel::mlFatalError);
  EXPECT_EQ(messages[0].second, "Broken worker");
}

// Execute suspends itself twice; Resume wakes the first suspension, Terminate the second. A
// Resume that arrives before the thread suspends itself is not lost.
class TSuspendingThread : public TKwThread {
 public:
  TSuspendingThread() : TKwThread("TSuspendingThread") {}
  // Terminate also wakes a suspended thread, so a test that stops halfway does not leave the
  // destructor waiting.
  ~TSuspendingThread() override { TerminateAndWaitFor(); }

  // Counts the stages passed: 1 before the first suspension, 2 between the two and 3 after the
  // second.
  std::atomic<int> FPhase{0};
  std::atomic<bool> FGo{true};  // false: wait for it before suspending

 protected:
  void Execute() override {
    TKwThread::Execute();
    FPhase.store(1);
    while (!FGo.load()) std::this_thread::sleep_for(1ms);
    SuspendSelf();
    FPhase.store(2);
    SuspendSelf();
    FPhase.store(3);
  }
};

TEST(KwThreadTest, SuspendSelfWaitsForResumeOrTerminate) {
  TSuspendingThread thread;
  thread.Start();
  ASSERT_TRUE(WaitUntil([&] { return thread.GetSuspended(); }));
  EXPECT_EQ(thread.FPhase.load(), 1);
  thread.Resume();
  // FPhase becomes 2 just before the second SuspendSelf, so both facts are needed to know that the
  // thread is in its second suspension.
  ASSERT_TRUE(WaitUntil([&] { return thread.FPhase.load() == 2 && thread.GetSuspended(); }));
  thread.Terminate();
  thread.WaitFor();
  // Terminate ends the suspension but does not cut Execute off: the thread goes on after
  // SuspendSelf and reaches its last line.
  EXPECT_EQ(thread.FPhase.load(), 3);
}

TEST(KwThreadTest, ResumeBeforeTheSuspensionIsNotLost) {
  TSuspendingThread thread;
  // Holds the thread in its loop at phase 1, running but not yet suspended, so that Resume
  // certainly comes first.
  thread.FGo.store(false);
  thread.Start();
  ASSERT_TRUE(WaitUntil([&] { return thread.FPhase.load() == 1; }));
  thread.Resume();  // the thread runs: the resume is kept for its next suspension
  thread.FGo.store(true);
  // The first SuspendSelf must return at once because of the kept resume. If it were lost, the
  // thread would stay in phase 1 until the limit passes.
  ASSERT_TRUE(WaitUntil([&] { return thread.FPhase.load() == 2; })) << "the early resume was lost";
  thread.TerminateAndWaitFor();
}

// ---------------------------------------------------------------------------------------------
// TKwThreadTimer

// Records the start of every tick (in main-timer ticks) and lets a test wait for a count.
class TTickLog {
 public:
  void Add(std::uint64_t time) {
    std::lock_guard lock(FLock);
    FTimes.push_back(time);
    FChanged.notify_all();
  }
  bool WaitForCount(std::size_t count, std::chrono::milliseconds limit = 10000ms) {
    // The wait gives up the lock while it sleeps, so Add can go on. The result is that of the
    // condition, so false means the limit passed with too few ticks.
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, limit, [&] { return FTimes.size() >= count; });
  }
  std::vector<std::uint64_t> Times() {
    std::lock_guard lock(FLock);
    return FTimes;
  }
  std::size_t Count() {
    std::lock_guard lock(FLock);
    return FTimes.size();
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<std::uint64_t> FTimes;
};

// The handler holds a reference to the log, so the log must outlive the timer's thread. The tests
// that use it declare the log before the timer, which destroys the timer first.
TKwThreadTimer::TNotifyEvent Recorder(TTickLog& log, std::chrono::milliseconds work = 0ms) {
  return [&log, work](TKwThreadTimer&) {
    // The time is taken before the work, so the gaps between entries run from start to start and
    // include the length of a tick.
    log.Add(MainTimer().GetValue());
    if (work > 0ms) std::this_thread::sleep_for(work);
  };
}

// Scheduling noise allowed on a loaded machine or under a sanitizer.
constexpr double ToleranceMs = 35.0;

TEST(KwThreadTimerTest, NeverEnabledTimerIsDestroyedAtOnce) {
  TTickLog log;
  auto begin = MainTimer().GetValue();
  {
    TKwThreadTimer timer;
    EXPECT_FALSE(timer.GetEnabled());
    EXPECT_EQ(timer.GetInterval(), MainTimer().Frequency()) << "one second by default";
    timer.SetOnTimer(Recorder(log));
  }
  // The limit is far below the one-second interval, so the destructor cannot have waited for an
  // interval to pass.
  EXPECT_LT(ToMilliseconds(MainTimer().IntervalFrom(begin)), 250.0);
  EXPECT_EQ(log.Count(), 0u);
}

// A 250 ms tick with a 100 ms interval: ticks come at 0, 300, 600 … ms, on the boundaries of
// the schedule, never 250 ms apart (back to back) nor 350 ms apart (drifting).
TEST(KwThreadTimerTest, LongTickSkipsToTheNextBoundaryWithoutDrift) {
  TTickLog log;
  TKwThreadTimer timer;
  timer.SetInterval(Milliseconds(100));
  timer.SetOnTimer(Recorder(log, 250ms));
  // Read before the timer is enabled, so the delay of the first tick includes the whole start of
  // the timer.
  std::uint64_t enabledAt = MainTimer().GetValue();
  timer.SetEnabled(true);
  ASSERT_TRUE(log.WaitForCount(4));
  timer.SetEnabled(false);
  std::vector<std::uint64_t> times = log.Times();
  EXPECT_LT(ToMilliseconds(times[0] - enabledAt), ToleranceMs) << "the first tick comes at once";
  for (std::size_t i = 1; i < 4; ++i) {
    double sinceFirst = ToMilliseconds(times[i] - times[0]);
    double gap = ToMilliseconds(times[i] - times[i - 1]);
    SCOPED_TRACE("tick " + std::to_string(i) + " at " + std::to_string(sinceFirst) + " ms, gap " + std::to_string(gap) +
                 " ms");
    // The nearest boundary: 304 ms rounds to 300 and is 4 ms off. A tick right after the long one,
    // at 250 ms, would be 50 ms from any boundary and fail, as would a drifting one at 350 ms.
    double boundary = 100.0 * std::llround(sinceFirst / 100.0);
    EXPECT_LT(std::abs(sinceFirst - boundary), ToleranceMs) << "off the 100 ms schedule";
    // The limit is 265 ms, which a tick following the 250 ms of work without a pause would not
    // reach.
    EXPECT_GT(gap, 300.0 - ToleranceMs) << "a tick came right after a long one";
  }
  // Entries are logged at the start of a tick, so the fourth may still be running. Only three
  // ticks of 250 ms are sure to be complete.
  EXPECT_GE(timer.GetWorkingTime(), Milliseconds(3 * 250));
  EXPECT_GT(timer.GetIdleTime(), 0u);
}

// Disabling suspends the timer after its tick; enabling again makes that moment the origin,
// so the next ticks come one and two intervals later.
TEST(KwThreadTimerTest, EnablingAgainTicksOneIntervalLater) {
  TTickLog log;
  TKwThreadTimer timer;
  timer.SetInterval(Milliseconds(100));
  timer.SetOnTimer(Recorder(log));
  timer.SetEnabled(true);
  ASSERT_TRUE(log.WaitForCount(1));
  timer.SetEnabled(false);
  // SetEnabled(false) alone does not show that a running tick is over. Once the timer is
  // suspended, the count read below can no longer change.
  ASSERT_TRUE(WaitUntil([&] { return timer.GetSuspended(); }));
  // The timer may have ticked more than once before it was disabled, so the later entries are
  // found from this count and not from a fixed index.
  std::size_t ticksBefore = log.Count();

  std::uint64_t enabledAt = MainTimer().GetValue();
  timer.SetEnabled(true);
  ASSERT_TRUE(log.WaitForCount(ticksBefore + 2));
  timer.SetEnabled(false);
  std::vector<std::uint64_t> times = log.Times();
  double first = ToMilliseconds(times[ticksBefore] - enabledAt);
  double second = ToMilliseconds(times[ticksBefore + 1] - enabledAt);
  // One millisecond of slack is left below the interval. A timer that ticked at once, as it does
  // when first enabled, would give a value near 0 here.
  EXPECT_GE(first, 99.0) << "ticked before one interval had passed";
  EXPECT_LT(first, 100.0 + ToleranceMs);
  EXPECT_GE(second, 199.0);
  EXPECT_LT(second, 200.0 + ToleranceMs);
}

TEST(KwThreadTimerTest, TerminateCutsALongSleepShort) {
  TTickLog log;
  TKwThreadTimer timer;  // one-second interval
  timer.SetOnTimer(Recorder(log));
  timer.SetEnabled(true);
  ASSERT_TRUE(log.WaitForCount(1));
  // Idle time above zero shows that the timer has begun to sleep, so Terminate has to interrupt
  // that sleep and not just follow a tick.
  ASSERT_TRUE(WaitUntil([&] { return timer.GetIdleTime() > 0; })) << "the timer never began to sleep";
  std::uint64_t begin = MainTimer().GetValue();
  timer.TerminateAndWaitFor();
  EXPECT_LT(ToMilliseconds(MainTimer().IntervalFrom(begin)), 250.0);
  // The interrupted sleep must end the timer and not count as an interval that has passed.
  EXPECT_EQ(log.Count(), 1u);
}

TEST(KwThreadTimerTest, ZeroIntervalTicksWithoutPause) {
  TTickLog log;
  TKwThreadTimer timer;
  timer.SetInterval(0);
  timer.SetOnTimer(Recorder(log));
  timer.SetEnabled(true);
  // 1000 ticks in 5 seconds leave 5 ms for each, which tolerates a slow machine, while the default
  // interval would allow only a handful.
  EXPECT_TRUE(log.WaitForCount(1000, 5000ms)) << "only " << log.Count() << " ticks";
  timer.SetEnabled(false);
}

TEST(KwThreadTimerTest, ExceptionInATickIsReportedAndEndsTheTimer) {
  TCapturedOutput output;
  {
    TKwThreadTimer timer;
    timer.SetInterval(0);
    std::atomic<int> ticks{0};
    timer.SetOnTimer([&](TKwThreadTimer&) {
      // The first two ticks pass and the third throws. The count is checked again after the end
      // and must still be 3, so no tick follows the exception.
      if (++ticks == 3) throw Exception("Tick failed");
    });
    timer.SetEnabled(true);
    ASSERT_TRUE(WaitUntil([&] { return timer.GetFinished(); }));
    // The handler refers to ticks, which is declared after the timer and so destroyed before it.
    // The thread must be over by then.
    timer.WaitFor();
    EXPECT_EQ(ticks.load(), 3);
  }
  auto messages = output.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].second, "Tick failed");
}

// The handler sees the timer as its sender, runs on the timer's own named thread.
TEST(KwThreadTimerTest, HandlerRunsOnTheNamedTimerThread) {
  TKwThreadTimer timer("TOneSecondTimer");
  std::mutex lock;
  std::string seenName;
  TKwThreadTimer* sender = nullptr;
  TTickLog log;
  timer.SetOnTimer([&](TKwThreadTimer& from) {
    {
      // The handler runs on the timer's thread and may run again while the test goes on, so its
      // two results are written under the lock.
      std::lock_guard guard(lock);
      seenName = platform::CurrentThreadName();
      sender = &from;
    }
    // Logged last, so the count can reach 1 only when the name and the sender are already stored.
    // The time itself is not used here.
    log.Add(0);
  });
  timer.SetEnabled(true);
  ASSERT_TRUE(log.WaitForCount(1));
  // With the thread ended, seenName and sender can be read without the lock. The locals that the
  // handler captured are also still alive at this point, although they are declared after the
  // timer.
  timer.TerminateAndWaitFor();
  EXPECT_EQ(seenName, "TOneSecondTimer");
  EXPECT_EQ(sender, &timer);
}

}  // namespace
