// Time spans of the engine framework: signed counts of main-timer ticks.
//
// Signed, because clock figures from an interface may be negative (a flag already fallen) and the
// time control subtracts overheads from them.
#pragma once
#include <cstdint>
#include <string>

using TTimeSpan = std::int64_t;

// floor(numerator / denominator + 1/2): division rounded half up, for a positive denominator.
std::int64_t DivideRoundHalfUp(__int128 numerator, __int128 denominator);

// m milliseconds as ticks: m * frequency / 1000, rounded half up.
TTimeSpan MillisecondsToTimeSpan(std::int64_t milliseconds);
// Whole milliseconds of a span, rounded half up.
std::int64_t TimeSpanToMilliseconds(TTimeSpan span);
double TimeSpanToSeconds(TTimeSpan span);
// Seconds with the program's three fraction digits: "2.464", "-0.500".
std::string TimeSpanToString(TTimeSpan span);
