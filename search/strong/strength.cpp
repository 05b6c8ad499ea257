#include "search/strong/strength.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "search/strong/score.h"

namespace strong {

namespace {

// SplitMix64's finaliser: the seed and the key mixed into one well-spread number.
std::uint64_t Mix(std::uint64_t value) noexcept {
  value += 0x9E3779B97F4A7C15ULL;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
  return value ^ (value >> 31);
}

}  // namespace

TStrengthLimit::TStrengthLimit(int elo, std::uint64_t seed) noexcept
    : FElo(std::clamp(elo, MinimalElo, MaximalElo)), FSeed(seed) {}

TStrengthLimit::TBetween TStrengthLimit::Between() const noexcept {
  std::size_t upper = 1;
  while (upper + 1 < std::size(Anchors) && Anchors[upper].Elo <= FElo) ++upper;
  const TAnchor& low = Anchors[upper - 1];
  const TAnchor& high = Anchors[upper];
  return {low, high, static_cast<double>(FElo - low.Elo) / (high.Elo - low.Elo)};
}

std::uint64_t TStrengthLimit::NodeBudget() const noexcept {
  const TBetween between = Between();
  const double low = std::log2(between.Low.Nodes), high = std::log2(between.High.Nodes);
  return static_cast<std::uint64_t>(std::llround(std::exp2(low + between.Fraction * (high - low))));
}

double TStrengthLimit::Temperature() const noexcept {
  const TBetween between = Between();
  return between.Low.Temperature + between.Fraction * (between.High.Temperature - between.Low.Temperature);
}

int TStrengthLimit::ChooseLine(std::span<const TRootMove> lines, std::uint64_t positionKey) const noexcept {
  // The upper 53 bits as a fraction in [0, 1).
  const double u = static_cast<double>(Mix(FSeed ^ Mix(positionKey)) >> 11) * 0x1.0p-53;
  return ChooseLineAt(lines, u);
}

int TStrengthLimit::ChooseLineAt(std::span<const TRootMove> lines, double u) const noexcept {
  const double temperature = Temperature();
  if (lines.size() < 2 || temperature <= 0) return 0;
  // Step 1. The best score among the lines that have one.
  int best = -Infinite;
  for (const TRootMove& line : lines) best = std::max(best, line.Score);
  if (best <= -Infinite) return 0;
  // Step 2. The weights, relative to the best line's 1, and their sum.
  double total = 0;
  for (const TRootMove& line : lines)
    if (line.Score > -Infinite) total += std::exp(-(best - line.Score) / temperature);
  // Step 3. The line where u falls on the cumulated weights.
  double point = u * total;
  int chosen = -1;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].Score <= -Infinite) continue;
    chosen = static_cast<int>(k);
    point -= std::exp(-(best - lines[k].Score) / temperature);
    if (point < 0) break;
  }
  return chosen;
}

}  // namespace strong
