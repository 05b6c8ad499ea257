/*
 * Reads ticks from a selectable clock and converts between ticks and milliseconds. SetMeasureType
 * fixes the source and its frequency together, GetValue reads that source, and the conversions
 * rely on the frequency. MainTimer selects the performance counter before it first hands out the
 * instance.
 */
#include "support/main_timer.h"

#include "platform/clock.h"
#include "support/exceptions.h"

namespace {

// The do loop makes 0 count as one digit.
std::uint8_t DigitsOf(std::uint64_t value) {
  std::uint8_t digits = 0;
  do {
    ++digits;
    value /= 10;
  } while (value != 0);
  return digits;
}

}  // namespace

void TMainTimer::SetMeasureType(TMeasureType measureType) {
  if (measureType == FMeasureType) return;
  switch (measureType) {
    case TMeasureType::mtNone:
      FFrequency = 0;
      FPrecisionDigits = 0;
      break;
    case TMeasureType::mtGetTickCount32:
    case TMeasureType::mtGetTickCount64:
      FFrequency = 1000;
      FPrecisionDigits = 3;
      break;
    case TMeasureType::mtPerformanceCounter:
      FFrequency = platform::PerformanceFrequency;
      // One is subtracted so that a power of ten gives its exponent: 1,000,000,000 becomes
      // 999,999,999, nine digits.
      FPrecisionDigits = DigitsOf(FFrequency - 1);
      break;
    case TMeasureType::mtTSC:
      // With no known rate, both conversions return 0 for this source.
      FFrequency = 0;
      FPrecisionDigits = 0;
      break;
  }
  FMeasureType = measureType;
}

std::uint64_t TMainTimer::GetValue() {
  std::uint64_t value = 0;
  switch (FMeasureType) {
    case TMeasureType::mtNone: throw EInvalidOperation("Measure type is not initialized.");
    case TMeasureType::mtGetTickCount32: value = platform::TickCount64() & 0xFFFFFFFFULL; break;
    case TMeasureType::mtGetTickCount64: value = platform::TickCount64(); break;
    case TMeasureType::mtPerformanceCounter: value = platform::PerformanceCounter(); break;
    case TMeasureType::mtTSC: value = platform::TimeStampCounter(); break;
  }
  FValue.store(value, std::memory_order_relaxed);
  return value;
}

std::uint64_t TMainTimer::TicksToMilliseconds(std::uint64_t ticks) const noexcept {
  if (FFrequency == 0) return 0;
  // The product needs 128 bits: nanosecond ticks times 1000 pass 64 bits after about 213 days. The
  // result is rounded down.
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(ticks) * 1000 / FFrequency);
}

std::uint64_t TMainTimer::MillisecondsToTicks(std::uint64_t milliseconds) const noexcept {
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(milliseconds) * FFrequency / 1000);
}

TMainTimer& MainTimer() {
  static TMainTimer timer;
  // A local static is initialised once, even with several threads calling, so the source is set
  // before any caller gets the reference.
  static const bool initialized = (timer.SetMeasureType(TMeasureType::mtPerformanceCounter), true);
  (void)initialized;
  return timer;
}

namespace {
// Going through the function makes this independent of the initialisation order between files.
const std::uint64_t programStartTick = MainTimer().GetValue();
}

std::uint64_t ProgramStartTime() { return programStartTick; }
