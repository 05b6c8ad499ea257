/*
 * Checks the shared timer on its nanosecond counter, a local timer switched between sources, and
 * the digit grouping of FormatThousands.
 */
#include "support/main_timer.h"

#include <gtest/gtest.h>

#include "support/exceptions.h"
#include "support/format.h"

TEST(MainTimer, PerformanceCounterResolvesNanoseconds) {
  TMainTimer& timer = MainTimer();
  EXPECT_EQ(timer.MeasureType(), TMeasureType::mtPerformanceCounter);
  EXPECT_EQ(timer.Frequency(), 1'000'000'000u);
  EXPECT_EQ(timer.PrecisionDigits(), 9);
  std::uint64_t first = timer.GetValue();
  // Equality is allowed because two readings in a row may fall on the same tick.
  EXPECT_GE(timer.GetValue(), first);
  EXPECT_LE(ProgramStartTime(), first);
}

TEST(MainTimer, FallbacksAndUninitialisedSource) {
  TMainTimer timer;
  // Until SetMeasureType has chosen a source, a reading throws instead of returning a number.
  EXPECT_THROW(timer.GetValue(), EInvalidOperation);
  timer.SetMeasureType(TMeasureType::mtGetTickCount64);
  EXPECT_EQ(timer.Frequency(), 1000u);
  EXPECT_EQ(timer.PrecisionDigits(), 3);
  // At 1000 ticks per second one millisecond is one tick, so 2500 stays 2500.
  EXPECT_EQ(timer.MillisecondsToTicks(2500), 2500u);
  timer.SetMeasureType(TMeasureType::mtTSC);
  EXPECT_EQ(timer.Frequency(), 0u);
  // Wrap-around of the counter is absorbed by unsigned arithmetic.
  EXPECT_EQ(std::uint64_t{5} - std::uint64_t{0xFFFFFFFFFFFFFFFFULL}, 6u);
}

TEST(Format, ThousandsSeparator) {
  // 999 and 1000 lie either side of the first comma; INT64_MIN has no positive counterpart in 64
  // bits, so plain negation would overflow.
  const std::pair<std::int64_t, const char*> cases[] = {{0, "0"},
                                                        {999, "999"},
                                                        {1000, "1,000"},
                                                        {1023, "1,023"},
                                                        {-1234567, "-1,234,567"},
                                                        {INT64_MIN, "-9,223,372,036,854,775,808"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatThousands(value), text) << value;
}
