// An accumulating stopwatch in main-timer ticks.
#pragma once
#include <cstdint>
#include <mutex>

// Measures running time across pauses: a Start after a Stop continues the measurement.
// One thread usually runs it while others read it for statistics; a lock keeps the start and
// stop ticks consistent with each other, so a reader never combines the start tick of one
// period with the stop tick of another (which would give a negative, wrapped-around time).
class TStopwatch {
 public:
  // Resumes after a stop (the pause is not counted), or starts a fresh measurement.
  // Raises "Stopwatch already started." when it runs.
  void Start();
  // Raises "Stopwatch is not started." when it never ran.
  void Stop();
  // Ticks measured: 0 when never started, up to the stop when stopped, up to now when running.
  std::uint64_t GetElapsed();
  bool GetIsRunning() const noexcept;
  void Reset() noexcept;
  void Restart();

 private:
  mutable std::mutex FLock;
  std::uint64_t FStartTime = 0;  // 0 when never started; otherwise the start shifted by the pauses
  std::uint64_t FStopTime = 0;   // 0 while running; otherwise the tick of the last stop
  std::uint64_t FElapsed = 0;    // last value computed by GetElapsed
};
