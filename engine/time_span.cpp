/*
 * Converts ticks to and from milliseconds and seconds by the main timer's frequency, with 128-bit
 * products so that large spans don't overflow before the division.
 */
#include "engine/time_span.h"

#include <cstdio>

#include "support/main_timer.h"

std::int64_t DivideRoundHalfUp(__int128 numerator, __int128 denominator) {
  __int128 shifted = numerator * 2 + denominator;
  __int128 twice = denominator * 2;
  __int128 quotient = shifted / twice;
  // Division truncates toward zero, so an inexact negative quotient is lowered to the floor: -7 /
  // 4 gives -10 / 8, truncated to -1, then -2.
  if (shifted % twice != 0 && shifted < 0) --quotient;
  return static_cast<std::int64_t>(quotient);
}

TTimeSpan MillisecondsToTimeSpan(std::int64_t milliseconds) {
  return DivideRoundHalfUp(static_cast<__int128>(milliseconds) * MainTimer().Frequency(), 1000);
}

std::int64_t TimeSpanToMilliseconds(TTimeSpan span) {
  return DivideRoundHalfUp(static_cast<__int128>(span) * 1000, MainTimer().Frequency());
}

double TimeSpanToSeconds(TTimeSpan span) {
  return static_cast<double>(span) / static_cast<double>(MainTimer().Frequency());
}

std::string TimeSpanToString(TTimeSpan span) {
  char text[40];
  std::snprintf(text, sizeof text, "%.3f", TimeSpanToSeconds(span));
  return text;
}
