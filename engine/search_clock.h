// The stopwatch of a search, readable without a lock.
//
// The search reads its time at every node under some levels, while the command thread starts the
// clock and the search thread stops it, and the timer thread reads it for reports. The start and
// stop ticks are therefore separate atomics, and a start is published after the stop tick it
// clears: a reader that sees the new start also sees the cleared stop, so it never pairs a start
// with a stale stop (which would wrap around). At worst a reader meeting a resume counts the pause
// once. Same operations as the shell's TStopwatch.
#pragma once
#include <atomic>
#include <cstdint>

class TSearchClock {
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
  std::atomic<std::uint64_t> FStartTime{0};  // 0 when never started; shifted by the pauses
  std::atomic<std::uint64_t> FStopTime{0};   // 0 while running
};
