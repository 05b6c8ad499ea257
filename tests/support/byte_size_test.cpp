/*
 * Checks the two text formats, byte sizes and durations, each by a table of inputs and exact
 * results. The cases sit mostly on the edges where the unit, the number of decimals or the plural
 * changes.
 */
#include "support/byte_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

TEST(ByteSize, UnitsDigitsAndRounding) {
  // EiB is 2^60, so UINT64_MAX lies just below 16 EiB and rounds up to it.
  constexpr std::uint64_t KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024, EiB = GiB * 1024 * 1024 * 1024;
  // Sizes from 1 KiB on show two decimals below 10, one below 100 and none from there. The band is
  // chosen by the rounded value, which the cases around 9.995 and 99.95 pin down.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 bytes"},
      {1, "1 byte"},
      {2, "2 bytes"},
      {1023, "1,023 bytes"},
      {1024, "1.00 KiB"},
      {1536, "1.50 KiB"},
      {10240, "10.0 KiB"},
      {102400, "100 KiB"},
      {10234, "9.99 KiB"},        // 9.994
      {10235, "10.0 KiB"},        // 9.995 carries into the next band
      {102349, "100 KiB"},        // 99.95 carries
      {1000 * KiB, "1,000 KiB"},  // four digits below the next unit
      {MiB - 1, "1.00 MiB"},      // 1023.999 KiB rounds into the next unit
      {5 * MiB + MiB / 4, "5.25 MiB"},
      {3 * GiB, "3.00 GiB"},
      {EiB, "1.00 EiB"},
      {UINT64_MAX, "16.0 EiB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(FormatByteSize(bytes), text) << bytes;
}

TEST(Duration, WordsAndClockParts) {
  constexpr std::uint64_t second = 1000, hour = 3600 * second, day = 24 * hour;
  // A year is a flat 365 days and there are no months: 400 days leave 35 after the year, which is
  // 5 weeks. Parts that are zero are left out, but the clock is always shown.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0:00:00.000"},
      {1, "0:00:00.001"},
      {59 * second + 999, "0:00:59.999"},
      {hour + 61 * second, "1:01:01.000"},
      {23 * hour + 59 * 60 * second, "23:59:00.000"},
      {90'061'500, "1 day, 1:01:01.500"},
      {2 * day, "2 days, 0:00:00.000"},
      {7 * day, "1 week, 0:00:00.000"},
      {16 * day + 5, "2 weeks, 2 days, 0:00:00.005"},
      {365 * day, "1 year, 0:00:00.000"},
      {400 * day, "1 year, 5 weeks, 0:00:00.000"},
      {2 * 365 * day + 8 * day + hour, "2 years, 1 week, 1 day, 1:00:00.000"},
      {1000 * 365 * day, "1,000 years, 0:00:00.000"},
  };
  for (const auto& [milliseconds, text] : cases) EXPECT_EQ(FormatDuration(milliseconds), text) << milliseconds;
}
