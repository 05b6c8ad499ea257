// Named worker threads and drift-free periodic timers.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "shell/stopwatch.h"

// A named background thread that runs the virtual Execute.
//
// The system thread is created by the constructor but held in the created-suspended state:
// it waits until Start() (or Resume()) before it names itself, takes its priority step and
// calls Execute, because the constructor cannot yet call an override of the derived class.
// Terminate() sets the terminate flag, calls the TerminatedSet hook (where a subclass wakes a
// blocking wait of its Execute) and wakes the thread when it has not started or has suspended
// itself; a thread terminated before it was ever started ends without running Execute.
//
// Destruction rule: the thread runs the derived class's Execute and uses its members, so every
// derived destructor must call TerminateAndWaitFor() first, before its own members die. The
// base destructor does so as well, which only suffices for a thread that never ran Execute.
// A thread object is never destroyed from its own Execute.
class TKwThread {
 public:
  explicit TKwThread(std::string name = "TKwThread");
  TKwThread(const TKwThread&) = delete;
  TKwThread& operator=(const TKwThread&) = delete;
  virtual ~TKwThread();

  // Lets a created-suspended thread run; raises EInvalidOperation when it was started before.
  void Start();
  // Starts a thread that has not started yet, or wakes one blocked in SuspendSelf.
  void Resume();
  // Asks the thread to end: Execute sees it through Terminated() and ends by itself.
  virtual void Terminate();
  // Blocks until the thread has ended and returns its exit code. May be called repeatedly and
  // from several threads, but not from the thread itself (EInvalidOperation). A thread neither
  // started nor terminated never ends, so waiting for it blocks until one of them happens.
  virtual int WaitFor();
  int TerminateAndWaitFor();

  // The thread's debugging name (the system keeps its first 15 characters). Renaming a thread
  // that runs renames it at once.
  std::string GetName() const;
  void SetName(const std::string& name);
  // Priority relative to normal (1 is one step above), taken by the thread when it starts;
  // best effort: without the right to raise priority the thread keeps the normal one and the
  // refusal is logged at debug level.
  void SetPriorityStep(int step) noexcept { FPriorityStep.store(step, std::memory_order_relaxed); }

  bool GetTerminated() const noexcept { return FTerminated.load(std::memory_order_acquire); }
  bool GetStarted() const;
  // True while the thread is blocked in SuspendSelf.
  bool GetSuspended() const;
  // True once Execute (or, for a thread terminated before its start, the wait) has ended.
  bool GetFinished() const noexcept { return FFinished.load(std::memory_order_acquire); }

 protected:
  // The thread's work; does nothing here. Overrides call it first.
  virtual void Execute() {}
  // Called by Terminate after the terminate flag is set, on the terminating thread (again for
  // each further Terminate).
  virtual void TerminatedSet() {}
  // Called on the thread after Execute has ended (also after an exception).
  virtual void DoTerminate() {}

  bool Terminated() const noexcept { return GetTerminated(); }
  void SetReturnValue(int value) noexcept { FReturnValue.store(value, std::memory_order_relaxed); }
  // Blocks the calling thread, which must be this thread, until Resume() or Terminate().
  // A Resume that came while the thread was not suspended is kept and ends the next
  // SuspendSelf at once, so a wake-up racing with the suspension is never lost.
  void SuspendSelf();

 private:
  void ThreadMain();
  void RunGuarded(void (TKwThread::*step)()) noexcept;

  mutable std::mutex FLock;  // guards the fields below up to FThreadAlive, and the naming
  std::condition_variable FWake;
  std::string FName;
  bool FStarted = false;
  bool FSuspended = false;
  bool FResumePending = false;
  bool FThreadAlive = true;  // the system thread has not yet left ThreadMain
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  std::atomic<int> FReturnValue{0};
  std::atomic<int> FPriorityStep{0};
  std::mutex FJoinLock;  // serialises the joins of WaitFor
  std::thread FThread;
  // Fixed after construction: for renaming, and for refusing a wait of the thread for itself.
  std::thread::native_handle_type FHandle{};
  std::thread::id FThreadId;
};

// A thread that calls DoTimer periodically while it is enabled.
//
// Ticks fall on FStartTime + k × interval: the schedule does not drift with the tick's own
// duration, and a tick longer than the interval makes the timer skip to the next boundary.
// The first SetEnabled(true) starts the thread and ticks at once; disabling suspends the
// thread after the tick in progress, and enabling again makes the moment of enabling the new
// origin, so the next tick comes one interval later. Between ticks the thread sleeps precisely
// (waiting for all but the last millisecond, spinning that one) and Terminate wakes it at once.
// Times are main-timer ticks. A subclass that overrides DoTimer follows TKwThread's
// destruction rule: its destructor calls TerminateAndWaitFor() first.
class TKwThreadTimer : public TKwThread {
 public:
  using TNotifyEvent = std::function<void(TKwThreadTimer& sender)>;

  explicit TKwThreadTimer(std::string name = "TKwThreadTimer");
  ~TKwThreadTimer() override;

  bool GetEnabled() const noexcept { return FEnabled.load(std::memory_order_relaxed); }
  void SetEnabled(bool value);
  // Period of the ticks; 0 means no pause between ticks.
  std::uint64_t GetInterval() const noexcept { return FInterval.load(std::memory_order_relaxed); }
  void SetInterval(std::uint64_t interval) noexcept { FInterval.store(interval, std::memory_order_relaxed); }
  void SetOnTimer(TNotifyEvent handler);

  // Ticks since the origin of the schedule.
  std::uint64_t GetElapsedTime();
  // Time spent inside ticks and sleeping between them (statistics; any thread may ask).
  std::uint64_t GetWorkingTime() { return FWorkingStopwatch.GetElapsed(); }
  std::uint64_t GetIdleTime() { return FIdleStopwatch.GetElapsed(); }

  void Terminate() override;

 protected:
  void Execute() override;
  // The tick: calls the OnTimer handler with this timer as the sender, when one is set.
  virtual void DoTimer();

 private:
  void SleepPrecisely();

  std::atomic<bool> FEnabled{false};
  std::atomic<std::uint64_t> FInterval;
  std::mutex FOnTimerLock;
  std::shared_ptr<const TNotifyEvent> FOnTimer;  // guarded by FOnTimerLock
  TStopwatch FWorkingStopwatch;
  TStopwatch FIdleStopwatch;
  std::atomic<std::uint64_t> FSleepTime{0};
  std::atomic<std::uint64_t> FStartTime{0};
  std::atomic<std::uint64_t> FElapsedTime{0};
  std::mutex FSleepLock;  // pairs with FSleepWake so that Terminate cuts the sleep short
  std::condition_variable FSleepWake;
};
