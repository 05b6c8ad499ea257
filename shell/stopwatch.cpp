#include "shell/stopwatch.h"

#include "support/exceptions.h"
#include "support/main_timer.h"

void TStopwatch::Start() {
  std::lock_guard lock(FLock);
  std::uint64_t now = MainTimer().GetValue();
  if (FStopTime != 0) {
    FStartTime += now - FStopTime;
    FStopTime = 0;
  } else if (FStartTime != 0) {
    throw Exception("Stopwatch already started.");
  } else {
    FStartTime = now;
  }
}

void TStopwatch::Stop() {
  std::lock_guard lock(FLock);
  std::uint64_t now = MainTimer().GetValue();
  if (FStartTime == 0) throw Exception("Stopwatch is not started.");
  FStopTime = now;
}

std::uint64_t TStopwatch::GetElapsed() {
  std::lock_guard lock(FLock);
  std::uint64_t now = MainTimer().GetValue();
  FElapsed = FStartTime == 0 ? 0 : (FStopTime != 0 ? FStopTime : now) - FStartTime;
  return FElapsed;
}

bool TStopwatch::GetIsRunning() const noexcept {
  std::lock_guard lock(FLock);
  return FStartTime != 0 && FStopTime == 0;
}

void TStopwatch::Reset() noexcept {
  std::lock_guard lock(FLock);
  FStartTime = 0;
  FStopTime = 0;
}

void TStopwatch::Restart() {
  Reset();
  Start();
}
