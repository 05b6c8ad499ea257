// Human-readable byte sizes and durations with the program's fixed locale ("," groups thousands,
// "." separates decimals, ", " separates list items, ":" separates time parts).
#pragma once
#include <cstdint>
#include <string>

// Below 1024: "1 byte", "1,023 bytes". From 1024 on: three significant digits in binary units,
// rounded to nearest ("1.00 KiB", "10.0 KiB", "100 KiB", "1.50 MiB" … "16.0 EiB"). A value that
// rounds up to 1024 units moves to the next unit (1,048,575 bytes is "1.00 MiB").
std::string FormatByteSize(std::uint64_t bytes);

// Whole years (365 days, no leap days), weeks and days as words, each only when not zero, then
// hours, minutes, seconds and milliseconds: 0 -> "0:00:00.000",
// 90,061,500 ms -> "1 day, 1:01:01.500", 400 days -> "1 year, 5 weeks, 0:00:00.000".
std::string FormatDuration(std::uint64_t milliseconds);
