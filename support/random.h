// Pseudo-random numbers for random play, the opening book and the draw manager.
//
// Every user owns its own generator object; nothing is shared between threads. Ranges are
// reduced by multiply-and-shift (the upper half of a wide product), so no division is done.
#pragma once
#include <cstdint>

// The family's base: two primitives, everything else built on them.
class TRandomGenerator {
 public:
  virtual ~TRandomGenerator() = default;
  virtual std::uint32_t RandomU4() = 0;
  virtual std::uint64_t RandomU8() = 0;

  // A value in 0 ... maximum, both ends included.
  std::uint32_t RangeU4(std::uint32_t maximum);
  // A value in minimum ... maximum; raises EArgumentOutOfRangeException when maximum < minimum.
  std::int32_t RangeU4(std::int32_t minimum, std::int32_t maximum);
  std::uint64_t RangeU8(std::uint64_t maximum);
  std::int64_t RangeU8(std::int64_t minimum, std::int64_t maximum);
};

// A 64-bit linear congruential generator: state' = state * multiplicand + addition (mod 2^64).
// Construction seeds it from the main timer, so generators made at different moments differ.
class TLinearCongruentialGenerator : public TRandomGenerator {
 public:
  TLinearCongruentialGenerator() { Randomize(); }

  // Seeds from the current tick of the main timer.
  void Randomize();
  void SetSeed(std::uint64_t value) noexcept { FSeed = value; }
  void SetMultiplicand(std::uint64_t value) noexcept { FMultiplicand = value; }
  void SetAddition(std::uint64_t value) noexcept { FAddition = value; }
  std::uint64_t Seed() const noexcept { return FSeed; }

  // Both advance the state by one step; RandomU4 returns its low 32 bits.
  std::uint32_t RandomU4() override { return static_cast<std::uint32_t>(Step()); }
  std::uint64_t RandomU8() override { return Step(); }

 private:
  std::uint64_t Step() noexcept { return FSeed = FSeed * FMultiplicand + FAddition; }

  std::uint64_t FSeed = 0;
  std::uint64_t FMultiplicand = 0;
  std::uint64_t FAddition = 0;
};

// The generator every part of the engine creates: Knuth's MMIX constants.
class TKwRandomGenerator : public TLinearCongruentialGenerator {
 public:
  static constexpr std::uint64_t Multiplicand = 0x5851F42D4C957F2DULL;  // 6364136223846793005
  static constexpr std::uint64_t Addition = 0x14057B7EF767814FULL;      // 1442695040888963407

  TKwRandomGenerator() {
    SetMultiplicand(Multiplicand);
    SetAddition(Addition);
  }
};
