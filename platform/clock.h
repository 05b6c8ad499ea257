// Monotonic high-resolution clock: the performance counter of this program.
#pragma once
#include <cstdint>

namespace platform {

// Ticks of the steady clock, in nanoseconds.
std::uint64_t PerformanceCounter() noexcept;
constexpr std::uint64_t PerformanceFrequency = 1'000'000'000ULL;

// Milliseconds since an arbitrary origin (fallback tick source).
std::uint64_t TickCount64() noexcept;

// Wall clock: local date and time broken down, with nanoseconds.
struct LocalDateTime {
  int year, month, day, hour, minute, second;
  std::uint32_t nanosecond;
};
// Current wall-clock time as nanoseconds since the Unix epoch.
std::int64_t WallClockNanoseconds() noexcept;
LocalDateTime ToLocalDateTime(std::int64_t nanosecondsSinceEpoch) noexcept;

void SleepMilliseconds(std::uint32_t milliseconds) noexcept;
// The processor's pause hint for spin loops.
void CpuRelax() noexcept;
// The processor's time-stamp counter (0 where there is none).
std::uint64_t TimeStampCounter() noexcept;

}  // namespace platform
