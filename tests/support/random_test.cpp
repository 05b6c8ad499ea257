#include "support/random.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/exceptions.h"

namespace {

TKwRandomGenerator SeededGenerator(std::uint64_t seed) {
  TKwRandomGenerator generator;
  generator.SetSeed(seed);
  return generator;
}

}  // namespace

// Expected values worked out independently from state' = state * 6364136223846793005 +
// 1442695040888963407 (mod 2^64).
TEST(RandomGenerator, KnownSequenceForSeedOne) {
  TKwRandomGenerator generator = SeededGenerator(1);
  EXPECT_EQ(generator.RandomU8(), 0x6C576FAC43FD007CULL);
  EXPECT_EQ(generator.RandomU8(), 0x826886B3864A1B1BULL);
  // RandomU4 takes the same step and keeps the low half.
  EXPECT_EQ(generator.RandomU4(), 0x2097AA0EU);
  EXPECT_EQ(generator.Seed(), 0xA5FAE1992097AA0EULL);
  EXPECT_EQ(generator.RandomU8(), 0x620355CD119357C5ULL);
}

TEST(RandomGenerator, RangesByMultiplyAndShift) {
  // Seed 12345: low halves 210322004, 3461600787, 275156902; full states give (s * 1001) >> 64 =
  // 109, 265, 886.
  TKwRandomGenerator small = SeededGenerator(12345);
  EXPECT_EQ(small.RangeU4(10u), 0u);
  EXPECT_EQ(small.RangeU4(10u), 8u);
  EXPECT_EQ(small.RangeU4(10u), 0u);
  TKwRandomGenerator wide = SeededGenerator(12345);
  EXPECT_EQ(wide.RangeU8(std::uint64_t{1000}), 109u);
  EXPECT_EQ(wide.RangeU8(std::uint64_t{1000}), 265u);
  EXPECT_EQ(wide.RangeU8(std::uint64_t{1000}), 886u);
}

TEST(RandomGenerator, SameSeedSameSequence) {
  TKwRandomGenerator first = SeededGenerator(0xDEADBEEF);
  TKwRandomGenerator second = SeededGenerator(0xDEADBEEF);
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(first.RandomU8(), second.RandomU8()) << "step " << i;
    ASSERT_EQ(first.RangeU4(-7, 7), second.RangeU4(-7, 7)) << "step " << i;
  }
}

TEST(RandomGenerator, RangeEdges) {
  TKwRandomGenerator generator = SeededGenerator(42);
  std::vector<int> seen(7, 0);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(generator.RangeU4(0u), 0u);
    ASSERT_EQ(generator.RangeU4(5, 5), 5);
    std::uint32_t value = generator.RangeU4(6u);
    ASSERT_LE(value, 6u);
    ++seen[value];
    // The widest signed span must not overflow (UBSan watches this).
    generator.RangeU4(INT32_MIN, INT32_MAX);
    std::int64_t signedValue = generator.RangeU8(std::int64_t{-3}, std::int64_t{3});
    ASSERT_GE(signedValue, -3);
    ASSERT_LE(signedValue, 3);
  }
  // Both ends of the range are reachable.
  for (int count : seen) EXPECT_GT(count, 0);

  // The full 32-bit range is the raw output; the all-ones 64-bit maximum is the raw output.
  TKwRandomGenerator raw = SeededGenerator(7), ranged = SeededGenerator(7);
  EXPECT_EQ(ranged.RangeU4(UINT32_MAX), raw.RandomU4());
  EXPECT_EQ(ranged.RangeU8(UINT64_MAX), raw.RandomU8());
  EXPECT_THROW(generator.RangeU4(3, 2), EArgumentOutOfRangeException);
}

TEST(RandomGenerator, SeededFromTheMainTimer) {
  TKwRandomGenerator first;
  TKwRandomGenerator second;
  EXPECT_NE(first.Seed(), 0u);
  // The nanosecond timer has advanced between the two constructions.
  EXPECT_NE(first.Seed(), second.Seed());
}
