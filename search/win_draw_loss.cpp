/*
 * Turns a score and a material count into win, draw and loss permille: mate scores get fixed
 * results, the rest pass through a logistic curve read once for each side, its centre and width
 * taken from material cubics.
 */
#include "search/win_draw_loss.h"

#include <algorithm>
#include <cmath>

#include "search/search_scores.h"

namespace {

double Polynomial(const std::array<double, 4>& c, int material) noexcept {
  // Clamping comes first because the cubics are used only inside the model's range; MaterialScale
  // is a double, so the division keeps its fraction.
  const double t =
      std::clamp(material, TWdlModel::MinimalMaterial, TWdlModel::MaximalMaterial) / TWdlModel::MaterialScale;
  return ((c[3] * t + c[2]) * t + c[1]) * t + c[0];
}

}  // namespace

// Fitted by quorlin-wdl on 4,262,568 positions of self-play records (README, "Win, draw and loss").
const TWdlModel FittedWdlModel{{611.923, -1798.968, 1969.347, -694.624}, {153.151, -305.869, 413.177, -141.452}};

double TWdlModel::Centre(int material) const noexcept {
  // A centre below zero would let win and loss together pass one.
  return std::max(Polynomial(A, material), 0.0);
}

// The floor of one keeps WinChance from dividing by zero or turning its curve round.
double TWdlModel::Width(int material) const noexcept { return std::max(Polynomial(B, material), 1.0); }

double TWdlModel::WinChance(double x, int material) const noexcept {
  return 1.0 / (1.0 + std::exp((Centre(material) - x) / Width(material)));
}

TWinDrawLoss TWdlModel::Permille(double x, int material) const noexcept {
  TWinDrawLoss result;
  result.Win = static_cast<int>(std::lround(1000.0 * WinChance(x, material)));
  result.Loss = static_cast<int>(std::lround(1000.0 * LossChance(x, material)));
  // Taking the remainder makes the sum exactly 1000: at score 0 and material 58, win and loss
  // round to 324 each, leaving 352.
  result.Draw = 1000 - result.Win - result.Loss;
  return result;
}

int WdlMaterial(const Tpozice& pozice) noexcept {
  static constexpr int Value[7] = {0, 1, 3, 3, 5, 9, 0};
  int material = 0;
  for (const std::int8_t code : pozice.sch) {
    // The sign is dropped so both sides add up; a full starting set gives 78.
    const int kind = code < 0 ? -code : code;
    if (kind >= 1 && kind <= 6) material += Value[kind];
  }
  return material;
}

TWinDrawLoss WinDrawLossOfScore(std::int16_t score, int material) noexcept {
  if (score > MateBand) return {1000, 0, 0};
  if (score < -MateBand) return {0, 0, 1000};
  return FittedWdlModel.Permille(score, material);
}
