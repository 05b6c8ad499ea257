#include "search/search_scores.h"

#include <algorithm>

namespace {

std::int16_t S16(int v) noexcept { return static_cast<std::int16_t>(v); }

}  // namespace

std::string ScoreToText(std::int16_t v) {
  if (v >= -32664 && v <= 32664) return std::to_string(v);
  if (v == NoScore) return "?";
  if (v == 32766) return "+infinity";
  if (v == -32766) return "-infinity";
  const int absolutni = v < 0 ? -v : v;
  std::string text = v < 0 ? "mate -" : "mate ";
  // The moves of the mating side: (plies + 1) div 2, truncating like the plies themselves.
  text += absolutni == MateScore ? std::string("0") : std::to_string((32765 - absolutni + 1) / 2);
  return text;
}

std::int16_t ToReportedScore(std::int16_t v) noexcept {
  if (v == NoScore) return NoScore;
  // Mates move two points outwards, so a mate n plies from the root is 32767 - n; the infinities
  // stay at the ends of the scale instead of wrapping over.
  if (v >= 32665) return S16(std::min(v + 2, 32767));
  if (v <= -32665) return S16(std::max(v - 2, -32767));
  const int absolutni = v < 0 ? -v : v;
  const int centipesci = (absolutni + 5) / 10;
  return S16(v < 0 ? -centipesci : centipesci);
}
