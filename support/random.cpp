/*
 * Scales raw random words to a range and seeds the congruential generator from the main timer. The
 * signed overloads draw an offset from the unsigned ones and add it to the minimum.
 */
#include "support/random.h"

#include "support/exceptions.h"
#include "support/main_timer.h"

std::uint32_t TRandomGenerator::RangeU4(std::uint32_t maximum) {
  // The sum is 64-bit so that the largest maximum does not wrap to 0. With maximum 9, a draw of
  // 0x80000000 is half the span and gives 5.
  std::uint64_t product = static_cast<std::uint64_t>(RandomU4()) * (static_cast<std::uint64_t>(maximum) + 1);
  return static_cast<std::uint32_t>(product >> 32);
}

std::int32_t TRandomGenerator::RangeU4(std::int32_t minimum, std::int32_t maximum) {
  if (maximum < minimum) throw EArgumentOutOfRangeException("Random range maximum is less than its minimum.");
  // The width and the sum are taken modulo 2^32, so the full signed span stays exact.
  std::uint32_t width = static_cast<std::uint32_t>(maximum) - static_cast<std::uint32_t>(minimum);
  // For -5 ... 5 the width is 10, and an offset of 3 gives -2.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(minimum) + RangeU4(width));
}

std::uint64_t TRandomGenerator::RangeU8(std::uint64_t maximum) {
  // Here maximum + 1 would wrap to 0 and every result would be 0.
  if (maximum == UINT64_MAX) return RandomU8();
  unsigned __int128 product = static_cast<unsigned __int128>(RandomU8()) * (maximum + 1);
  return static_cast<std::uint64_t>(product >> 64);
}

std::int64_t TRandomGenerator::RangeU8(std::int64_t minimum, std::int64_t maximum) {
  if (maximum < minimum) throw EArgumentOutOfRangeException("Random range maximum is less than its minimum.");
  std::uint64_t width = static_cast<std::uint64_t>(maximum) - static_cast<std::uint64_t>(minimum);
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(minimum) + RangeU8(width));
}

// Replaces only the state; multiplicand and addition stay.
void TLinearCongruentialGenerator::Randomize() { FSeed = MainTimer().GetValue(); }
