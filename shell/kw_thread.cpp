#include "shell/kw_thread.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/clock.h"
#include "platform/thread_names.h"
#include "platform/threads.h"
#include "shell/log.h"
#include "shell/output_info.h"
#include "support/exceptions.h"
#include "support/main_timer.h"

// ---------------------------------------------------------------------------------------------
// TKwThread

TKwThread::TKwThread(std::string name) : FName(std::move(name)) {
  FThread = std::thread(&TKwThread::ThreadMain, this);
  FHandle = FThread.native_handle();
  FThreadId = FThread.get_id();
}

TKwThread::~TKwThread() { TerminateAndWaitFor(); }

// The system thread's body: wait in the created-suspended state, then name the thread, take
// the priority step and run Execute, unless it was terminated before it was started.
void TKwThread::ThreadMain() {
  bool started;
  {
    std::unique_lock lock(FLock);
    FWake.wait(lock, [this] { return FStarted || FTerminated.load(); });
    started = FStarted;
    if (started) platform::SetCurrentThreadName(FName);
  }
  if (started) {
    // Always set: the thread inherited the priority of the thread that created it.
    const int step = FPriorityStep.load(std::memory_order_relaxed);
    if (!platform::SetCurrentThreadPriority(step) && step != 0)
      GlobalLog("Thread " + GetName() + " keeps the normal priority: the system refused priority step " +
                    std::to_string(step) + ".",
                TMessageLevel::mlDebug);
    RunGuarded(&TKwThread::Execute);
    RunGuarded(&TKwThread::DoTerminate);
  }
  {
    std::lock_guard lock(FLock);
    FThreadAlive = false;
  }
  FFinished.store(true, std::memory_order_release);
}

// Runs one step of the thread's life (a virtual operation). An exception that escapes it is
// reported and ends the step; reporting itself must not end the process.
void TKwThread::RunGuarded(void (TKwThread::*step)()) noexcept {
  try {
    try {
      (this->*step)();
    } catch (const std::exception& exception) {
      CommonException(exception);
    } catch (...) {
      CommonException(Exception("Thread " + GetName() + " ended by an unknown exception."));
    }
  } catch (...) {
  }
}

void TKwThread::Start() {
  {
    std::lock_guard lock(FLock);
    if (FStarted) throw EInvalidOperation("Thread " + FName + " is already started.");
    FStarted = true;
  }
  FWake.notify_all();
}

void TKwThread::Resume() {
  {
    std::lock_guard lock(FLock);
    if (!FStarted)
      FStarted = true;
    else if (FSuspended)
      FSuspended = false;
    else
      FResumePending = true;
  }
  FWake.notify_all();
}

void TKwThread::SuspendSelf() {
  std::unique_lock lock(FLock);
  if (FResumePending) {
    FResumePending = false;
    return;
  }
  FSuspended = true;
  FWake.wait(lock, [this] { return !FSuspended || FTerminated.load(); });
  FSuspended = false;
}

void TKwThread::Terminate() {
  {
    // Set under the lock so that a thread about to wait cannot miss it.
    std::lock_guard lock(FLock);
    FTerminated.store(true, std::memory_order_release);
  }
  TerminatedSet();
  FWake.notify_all();
}

int TKwThread::WaitFor() {
  // Checked before the join lock: another thread may hold it while it waits for this one.
  if (std::this_thread::get_id() == FThreadId)
    throw EInvalidOperation("Thread " + GetName() + " cannot wait for itself.");
  std::lock_guard join(FJoinLock);
  if (FThread.joinable()) FThread.join();
  return FReturnValue.load(std::memory_order_relaxed);
}

int TKwThread::TerminateAndWaitFor() {
  Terminate();
  return WaitFor();
}

std::string TKwThread::GetName() const {
  std::lock_guard lock(FLock);
  return FName;
}

void TKwThread::SetName(const std::string& name) {
  std::lock_guard lock(FLock);
  if (name == FName) return;
  FName = name;
  // A thread not started yet names itself when it starts. A running one is renamed here; while
  // FLock is held it cannot leave ThreadMain, so its handle is still valid.
  if (!FStarted || !FThreadAlive) return;
  if (std::this_thread::get_id() == FThreadId)
    platform::SetCurrentThreadName(name);
  else
    platform::SetThreadName(FHandle, name);
}

bool TKwThread::GetStarted() const {
  std::lock_guard lock(FLock);
  return FStarted;
}

bool TKwThread::GetSuspended() const {
  std::lock_guard lock(FLock);
  return FSuspended;
}

// ---------------------------------------------------------------------------------------------
// TKwThreadTimer

TKwThreadTimer::TKwThreadTimer(std::string name) : TKwThread(std::move(name)), FInterval(MainTimer().Frequency()) {}

TKwThreadTimer::~TKwThreadTimer() { TerminateAndWaitFor(); }

void TKwThreadTimer::SetEnabled(bool value) {
  if (FEnabled.exchange(value) == value) return;
  if (value) {
    FStartTime.store(MainTimer().GetValue());
    Resume();
  }
}

void TKwThreadTimer::SetOnTimer(TNotifyEvent handler) {
  auto shared = handler ? std::make_shared<const TNotifyEvent>(std::move(handler)) : nullptr;
  std::lock_guard lock(FOnTimerLock);
  FOnTimer = std::move(shared);
}

std::uint64_t TKwThreadTimer::GetElapsedTime() {
  std::uint64_t elapsed = MainTimer().IntervalFrom(FStartTime.load());
  FElapsedTime.store(elapsed, std::memory_order_relaxed);
  return elapsed;
}

void TKwThreadTimer::Terminate() {
  TKwThread::Terminate();
  FSleepTime.store(0);
  {
    // The terminate flag is already set: a sleep that checked it before now waits and gets
    // the notification, one that checks it after sees it.
    std::lock_guard lock(FSleepLock);
  }
  FSleepWake.notify_all();
}

void TKwThreadTimer::DoTimer() {
  std::shared_ptr<const TNotifyEvent> handler;
  {
    std::lock_guard lock(FOnTimerLock);
    handler = FOnTimer;
  }
  if (handler) (*handler)(*this);
}

// The timer loop. Step 1 sets the origin, so the first tick comes at once; each later sleep
// ends on the next boundary FStartTime + k × interval. An exception (from a tick, say) ends
// the loop and the thread, which reports it; the timer does not restart itself.
void TKwThreadTimer::Execute() {
  TKwThread::Execute();
  // Step 1. Origin of the schedule.
  FStartTime.store(MainTimer().GetValue());
  while (!Terminated()) {
    // Step 2. The tick.
    if (FEnabled.load()) {
      FWorkingStopwatch.Start();
      DoTimer();
      FWorkingStopwatch.Stop();
    }
    // Step 3. Disabled: wait for SetEnabled(true) or Terminate. A stale resume left by an
    // earlier enabling ends SuspendSelf at once, hence the loop.
    while (!FEnabled.load() && !Terminated()) SuspendSelf();
    if (Terminated()) break;
    // Step 4. Sleep to the next boundary of the schedule.
    std::uint64_t interval = FInterval.load();
    FSleepTime.store(interval != 0 ? interval - GetElapsedTime() % interval : 0);
    FIdleStopwatch.Start();
    SleepPrecisely();
    FIdleStopwatch.Stop();
  }
}

// Sleeps for FSleepTime ticks, reading it again in every pass so that clearing it ends the
// sleep. While at least a millisecond remains it waits (at most 250 ms at a time) for all but
// the last millisecond; that one is spun with the pause hint, so the sleep neither ends early
// nor oversleeps by a scheduler slice. Terminate wakes the wait at once.
void TKwThreadTimer::SleepPrecisely() {
  TMainTimer& timer = MainTimer();
  const double frequency = static_cast<double>(timer.Frequency());
  if (frequency <= 0) return;
  const std::uint64_t start = timer.GetValue();
  for (;;) {
    if (Terminated()) return;
    std::uint64_t duration = FSleepTime.load(std::memory_order_relaxed);
    std::uint64_t elapsed = timer.IntervalFrom(start);
    if (elapsed >= duration) return;
    double remainingMilliseconds = static_cast<double>(duration - elapsed) * 1000.0 / frequency;
    if (remainingMilliseconds < 1.0) break;
    double waitMilliseconds = std::min(remainingMilliseconds - 1.0, 250.0);
    std::unique_lock lock(FSleepLock);
    FSleepWake.wait_for(lock, std::chrono::duration<double, std::milli>(waitMilliseconds),
                        [this] { return Terminated() || FSleepTime.load(std::memory_order_relaxed) == 0; });
  }
  while (!Terminated() && timer.IntervalFrom(start) < FSleepTime.load(std::memory_order_relaxed)) platform::CpuRelax();
}
