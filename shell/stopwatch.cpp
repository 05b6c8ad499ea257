#include "shell/stopwatch.h"

#include "support/exceptions.h"
#include "support/main_timer.h"

namespace {

// Marks a write window on the sequence counter for as long as it lives.
class TWriteWindow {
 public:
  // The opening is a full barrier: it is visible before the writer reads the clock, so a reader
  // whose own clock reading came later cannot miss the window.
  explicit TWriteWindow(std::atomic<std::uint32_t>& sequence) : FSequence(sequence) { FSequence.fetch_add(1); }
  ~TWriteWindow() { FSequence.fetch_add(1); }
  TWriteWindow(const TWriteWindow&) = delete;
  TWriteWindow& operator=(const TWriteWindow&) = delete;

 private:
  std::atomic<std::uint32_t>& FSequence;
};

}  // namespace

TStopwatch::TTicks TStopwatch::Read(std::uint64_t* now) const noexcept {
  for (;;) {
    std::uint32_t before = FSequence.load();
    if ((before & 1) != 0) continue;
    TTicks ticks{FStartTime.load(), FStopTime.load()};
    if (now != nullptr) *now = MainTimer().GetValue();
    // A read-modify-write, not a load: it cannot be done before the clock reading above.
    if (FSequence.fetch_add(0) == before) return ticks;
  }
}

void TStopwatch::Start() {
  std::lock_guard lock(FWriterLock);
  TTicks ticks = Read();
  if (ticks.StartTime != 0 && ticks.StopTime == 0) throw Exception("Stopwatch already started.");
  TWriteWindow window(FSequence);
  std::uint64_t now = MainTimer().GetValue();
  FStartTime.store(ticks.StopTime != 0 ? ticks.StartTime + (now - ticks.StopTime) : now);
  FStopTime.store(0);
}

void TStopwatch::Stop() {
  std::lock_guard lock(FWriterLock);
  if (Read().StartTime == 0) throw Exception("Stopwatch is not started.");
  TWriteWindow window(FSequence);
  FStopTime.store(MainTimer().GetValue());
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
  FStartTime.store(0);
  FStopTime.store(0);
}

void TStopwatch::Restart() {
  std::lock_guard lock(FWriterLock);
  TWriteWindow window(FSequence);
  FStartTime.store(MainTimer().GetValue());
  FStopTime.store(0);
}
