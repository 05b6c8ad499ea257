#include "shell/stopwatch.h"

#include "support/exceptions.h"
#include "support/main_timer.h"

namespace {

// Marks a write window on the sequence counter for as long as it lives.
class TWriteWindow {
 public:
  explicit TWriteWindow(std::atomic<std::uint32_t>& sequence) : FSequence(sequence) {
    FSequence.store(FSequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // A full fence: the window must be visible before the writer reads the clock, so that a
    // reader whose own clock reading came later cannot miss it.
    std::atomic_thread_fence(std::memory_order_seq_cst);
  }
  ~TWriteWindow() { FSequence.store(FSequence.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
  TWriteWindow(const TWriteWindow&) = delete;
  TWriteWindow& operator=(const TWriteWindow&) = delete;

 private:
  std::atomic<std::uint32_t>& FSequence;
};

}  // namespace

TStopwatch::TTicks TStopwatch::Read(std::uint64_t* now) const noexcept {
  for (;;) {
    std::uint32_t before = FSequence.load(std::memory_order_acquire);
    if ((before & 1) != 0) continue;
    TTicks ticks{FStartTime.load(std::memory_order_relaxed), FStopTime.load(std::memory_order_relaxed)};
    if (now != nullptr) *now = MainTimer().GetValue();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (FSequence.load(std::memory_order_relaxed) == before) return ticks;
  }
}

void TStopwatch::Start() {
  std::lock_guard lock(FWriterLock);
  TTicks ticks = Read();
  if (ticks.StartTime != 0 && ticks.StopTime == 0) throw Exception("Stopwatch already started.");
  TWriteWindow window(FSequence);
  std::uint64_t now = MainTimer().GetValue();
  FStartTime.store(ticks.StopTime != 0 ? ticks.StartTime + (now - ticks.StopTime) : now, std::memory_order_relaxed);
  FStopTime.store(0, std::memory_order_relaxed);
}

void TStopwatch::Stop() {
  std::lock_guard lock(FWriterLock);
  if (Read().StartTime == 0) throw Exception("Stopwatch is not started.");
  TWriteWindow window(FSequence);
  FStopTime.store(MainTimer().GetValue(), std::memory_order_relaxed);
}

std::uint64_t TStopwatch::GetElapsed() const {
  std::uint64_t now = 0;
  TTicks ticks = Read(&now);
  std::uint64_t elapsed = ticks.StartTime == 0 ? 0 : (ticks.StopTime != 0 ? ticks.StopTime : now) - ticks.StartTime;
  FElapsed.store(elapsed, std::memory_order_relaxed);
  return elapsed;
}

bool TStopwatch::GetIsRunning() const noexcept {
  TTicks ticks = Read();
  return ticks.StartTime != 0 && ticks.StopTime == 0;
}

void TStopwatch::Reset() noexcept {
  std::lock_guard lock(FWriterLock);
  TWriteWindow window(FSequence);
  FStartTime.store(0, std::memory_order_relaxed);
  FStopTime.store(0, std::memory_order_relaxed);
}

void TStopwatch::Restart() {
  std::lock_guard lock(FWriterLock);
  TWriteWindow window(FSequence);
  FStartTime.store(MainTimer().GetValue(), std::memory_order_relaxed);
  FStopTime.store(0, std::memory_order_relaxed);
}
