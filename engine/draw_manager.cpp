/*
 * Turns a final score at or below the contempt value into an acceptance plus a random offer, and a
 * higher one into neither.
 */
#include "engine/draw_manager.h"

#include "engine/analysis_info.h"

std::uint32_t TDrawManager::OfferOneIn(std::int32_t behind) noexcept {
  struct TRow {
    std::int32_t below;
    std::uint32_t oneIn;
  };
  // Rows must stay in ascending order because the first match wins: 1000 behind passes 900 and
  // gives 7.
  static constexpr TRow Table[] = {{500, 5000}, {750, 300}, {900, 50},  {1100, 7},
                                   {1250, 13},  {1750, 20}, {2500, 50}, {5000, 250}};
  for (const TRow& row : Table)
    if (behind < row.below) return row.oneIn;
  return 1000;
}

void TDrawManager::Update(std::int16_t score) {
  if (score == ScoreNone) return;
  if (score > FContemptValue.Get()) {
    Clear();
    return;
  }
  FAcceptDraw.Set(true);
  std::uint32_t oneIn = OfferOneIn(-static_cast<std::int32_t>(score));
  // OfferOneIn never returns 0, so the subtraction cannot wrap.
  FOfferDraw.Set(FRandomGenerator.RangeU4(oneIn - 1) == 0);
}
