// Decides after each search whether the engine would accept a draw offer and whether it offers a
// draw itself, from the final score and the contempt value. Offers are random: the further behind,
// the likelier, most of all between nine and eleven pawns behind.
//
// The search thread updates the decisions when a search ends; the command thread reads them when
// the opponent offers a draw, so they are atomic. The generator is used by Update only.
#pragma once
#include <cstdint>

#include "support/random.h"
#include "support/relaxed_atomic.h"

class TDrawManager {
 public:
  // Clears both decisions.
  void Clear() noexcept {
    FAcceptDraw.Set(false);
    FOfferDraw.Set(false);
  }
  void SetContemptValue(std::int16_t value) noexcept { FContemptValue.Set(value); }
  std::int16_t ContemptValue() const noexcept { return FContemptValue.Get(); }

  // Recomputes both decisions from a final score (centipawns, side to move); no score changes nothing.
  void Update(std::int16_t score);
  bool AcceptDraw() const noexcept { return FAcceptDraw.Get(); }
  bool OfferDraw() const noexcept { return FOfferDraw.Get(); }

  // One offer in this many searches when the engine is behind by this many centipawns.
  static std::uint32_t OfferOneIn(std::int32_t behind) noexcept;

  TKwRandomGenerator& RandomGenerator() noexcept { return FRandomGenerator; }

 private:
  TKwRandomGenerator FRandomGenerator;
  TRelaxedAtomic<bool> FAcceptDraw{false};
  TRelaxedAtomic<bool> FOfferDraw{false};
  TRelaxedAtomic<std::int16_t> FContemptValue{0};
};
