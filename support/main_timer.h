// The process-wide source of raw clock ticks.
//
// One instance exists for the whole run (MainTimer()). Ticks come from the steady clock in
// nanoseconds (the performance counter); the millisecond counters remain as fallbacks of the
// measure-type chain. Tick arithmetic is unsigned 64-bit, so wrap-around is absorbed.
#pragma once
#include <atomic>
#include <cstdint>

enum class TMeasureType : std::uint8_t { mtNone, mtGetTickCount32, mtGetTickCount64, mtPerformanceCounter, mtTSC };

class TMainTimer {
 public:
  TMainTimer() = default;

  void SetMeasureType(TMeasureType measureType);
  TMeasureType MeasureType() const noexcept { return FMeasureType; }
  // Ticks per second of the chosen source (0 when the source reports no rate).
  std::uint64_t Frequency() const noexcept { return FFrequency; }
  // Decimal digits of a second that one tick resolves.
  std::uint8_t PrecisionDigits() const noexcept { return FPrecisionDigits; }

  // Current tick; raises "Measure type is not initialized." with mtNone.
  std::uint64_t GetValue();
  std::uint64_t IntervalFrom(std::uint64_t start) { return GetValue() - start; }

  // Conversions between ticks and milliseconds at this timer's frequency.
  std::uint64_t TicksToMilliseconds(std::uint64_t ticks) const noexcept;
  std::uint64_t MillisecondsToTicks(std::uint64_t milliseconds) const noexcept;

 private:
  std::atomic<std::uint64_t> FValue{0};
  TMeasureType FMeasureType = TMeasureType::mtNone;
  std::uint64_t FFrequency = 0;
  std::uint8_t FPrecisionDigits = 0;
};

// The single instance, set to the performance counter when first used.
TMainTimer& MainTimer();
// The tick taken while the program's units initialised, before the entry ran.
std::uint64_t ProgramStartTime();
