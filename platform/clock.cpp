/*
 * Supplies time from separate sources: the steady clock for measuring intervals, the system clock
 * for dates, and the processor's counter where x86 offers one. TickCount64 is PerformanceCounter
 * divided down, so the two share an origin, while WallClockNanoseconds yields the count that
 * ToLocalDateTime takes and can jump when the system time is set. No state is kept here between
 * calls.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace platform {

std::uint64_t PerformanceCounter() noexcept {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

std::uint64_t TickCount64() noexcept { return PerformanceCounter() / 1'000'000ULL; }

std::int64_t WallClockNanoseconds() noexcept {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

LocalDateTime ToLocalDateTime(std::int64_t nanosecondsSinceEpoch) noexcept {
  std::int64_t seconds = nanosecondsSinceEpoch / 1'000'000'000;
  std::int64_t fraction = nanosecondsSinceEpoch % 1'000'000'000;
  // Division truncates towards zero, so a time before the epoch leaves a negative remainder: -1
  // gives 0 seconds and -1, turned here into -1 seconds and 999999999 nanoseconds.
  if (fraction < 0) {
    fraction += 1'000'000'000;
    --seconds;
  }
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  localtime_r(&time, &parts);
  return {parts.tm_year + 1900,
          parts.tm_mon + 1,
          parts.tm_mday,
          parts.tm_hour,
          parts.tm_min,
          parts.tm_sec,
          static_cast<std::uint32_t>(fraction)};
}

void SleepMilliseconds(std::uint32_t milliseconds) noexcept {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CpuRelax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

std::uint64_t TimeStampCounter() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return 0;
#endif
}

}  // namespace platform
