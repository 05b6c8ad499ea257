// An accumulating stopwatch in main-timer ticks.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

// Measures running time across pauses: a Start after a Stop continues the measurement.
//
// One thread at a time starts and stops it (writers take a small lock), while other threads read
// it, the search even at every node. Reads take no lock: a sequence counter, odd while a writer
// changes the two ticks, lets a reader retry until it has seen a start and a stop tick of the
// same moment, so it never combines the start of one period with the stop of another (which
// would give a wrapped-around or shrinking time).
class TStopwatch {
 public:
  // Resumes after a stop (the pause is not counted), or starts a fresh measurement.
  // Raises "Stopwatch already started." when it runs.
  void Start();
  // Raises "Stopwatch is not started." when it never ran.
  void Stop();
  // Ticks measured: 0 when never started, up to the stop when stopped, up to now when running.
  std::uint64_t GetElapsed() const;
  bool GetIsRunning() const noexcept;
  void Reset() noexcept;
  void Restart();

 private:
  struct TTicks {
    std::uint64_t StartTime;
    std::uint64_t StopTime;
  };
  // A consistent pair of ticks; with `now`, also the current tick read inside the same window.
  TTicks Read(std::uint64_t* now = nullptr) const noexcept;

  std::mutex FWriterLock;
  mutable std::atomic<std::uint32_t> FSequence{0};  // odd while a writer changes the ticks
  std::atomic<std::uint64_t> FStartTime{0};         // 0 when never started; otherwise shifted by the pauses
  std::atomic<std::uint64_t> FStopTime{0};          // 0 while running; otherwise the tick of the last stop
  mutable std::atomic<std::uint64_t> FElapsed{0};   // last value computed by GetElapsed
};
