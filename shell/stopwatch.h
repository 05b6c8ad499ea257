// An accumulating stopwatch in main-timer ticks.
#pragma once
#include <atomic>
#include <cstdint>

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
  // Written by the thread that runs the stopwatch, read by others for statistics.
  std::atomic<std::uint64_t> FStartTime{0};
  std::atomic<std::uint64_t> FStopTime{0};
  std::atomic<std::uint64_t> FElapsed{0};
};
