#include "shell/stopwatch.h"

#include "support/exceptions.h"
#include "support/main_timer.h"

void TStopwatch::Start() {
  std::uint64_t stopTime = FStopTime.load(std::memory_order_relaxed);
  if (stopTime != 0) {
    std::uint64_t now = MainTimer().GetValue();
    FStartTime.store(FStartTime.load(std::memory_order_relaxed) + (now - stopTime), std::memory_order_relaxed);
    FStopTime.store(0, std::memory_order_relaxed);
  } else if (FStartTime.load(std::memory_order_relaxed) != 0) {
    throw Exception("Stopwatch already started.");
  } else {
    FStartTime.store(MainTimer().GetValue(), std::memory_order_relaxed);
  }
}

void TStopwatch::Stop() {
  if (FStartTime.load(std::memory_order_relaxed) == 0) throw Exception("Stopwatch is not started.");
  FStopTime.store(MainTimer().GetValue(), std::memory_order_relaxed);
}

std::uint64_t TStopwatch::GetElapsed() {
  std::uint64_t startTime = FStartTime.load(std::memory_order_relaxed);
  std::uint64_t stopTime = FStopTime.load(std::memory_order_relaxed);
  std::uint64_t elapsed = 0;
  if (startTime != 0) elapsed = (stopTime != 0 ? stopTime : MainTimer().GetValue()) - startTime;
  FElapsed.store(elapsed, std::memory_order_relaxed);
  return elapsed;
}

bool TStopwatch::GetIsRunning() const noexcept {
  return FStartTime.load(std::memory_order_relaxed) != 0 && FStopTime.load(std::memory_order_relaxed) == 0;
}

void TStopwatch::Reset() noexcept {
  FStartTime.store(0, std::memory_order_relaxed);
  FStopTime.store(0, std::memory_order_relaxed);
}

void TStopwatch::Restart() {
  Reset();
  Start();
}
