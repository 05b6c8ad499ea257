/*
 * Keeps a measurement as two main-timer ticks, each 0 while unset, and works out the elapsed time
 * afresh at every reading.
 */
#include "engine/search_clock.h"

#include "support/exceptions.h"
#include "support/main_timer.h"

void TSearchClock::Start() {
  std::uint64_t startTime = FStartTime.load(std::memory_order_relaxed);
  std::uint64_t stopTime = FStopTime.load(std::memory_order_relaxed);
  if (startTime != 0 && stopTime == 0) throw Exception("Stopwatch already started.");
  std::uint64_t now = MainTimer().GetValue();
  FStopTime.store(0, std::memory_order_relaxed);
  // A resume moves the start forward by the pause: started at 100, stopped at 150 and resumed at
  // 180 gives 130, so a reading at 200 yields 70.
  FStartTime.store(startTime != 0 ? startTime + (now - stopTime) : now, std::memory_order_release);
}

void TSearchClock::Stop() {
  if (FStartTime.load(std::memory_order_relaxed) == 0) throw Exception("Stopwatch is not started.");
  FStopTime.store(MainTimer().GetValue(), std::memory_order_release);
}

std::uint64_t TSearchClock::GetElapsed() const {
  std::uint64_t startTime = FStartTime.load(std::memory_order_acquire);
  if (startTime == 0) return 0;
  std::uint64_t stopTime = FStopTime.load(std::memory_order_acquire);
  std::uint64_t endTime = stopTime != 0 ? stopTime : MainTimer().GetValue();
  // The ticks are unsigned: an end not past the start must give 0, or the difference would wrap
  // round.
  return endTime > startTime ? endTime - startTime : 0;
}

bool TSearchClock::GetIsRunning() const noexcept {
  return FStartTime.load(std::memory_order_acquire) != 0 && FStopTime.load(std::memory_order_acquire) == 0;
}

void TSearchClock::Reset() noexcept {
  FStopTime.store(0, std::memory_order_relaxed);
  FStartTime.store(0, std::memory_order_release);
}

void TSearchClock::Restart() {
  Reset();
  Start();
}
