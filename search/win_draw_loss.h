// Win, draw and loss chances of a score, from a model of Quorlin's own self-play games (the
// strong search at 5000 nodes a move, tools/wdl fits it):
//
//   win  = 1 / (1 + exp((a(m) - x) / b(m)))      x the score in centipawns, side to move's view
//   loss = 1 / (1 + exp((a(m) + x) / b(m)))      (the same curve seen by the other side)
//   draw = 1 - win - loss
//
// where m is the material on the board (pawns 1, knights and bishops 3, rooks 5, queens 9, both
// sides, brought into 17 ... 78) and a, b are cubic polynomials of t = m / 58: a is the score that
// wins half the games, b how fast the chance grows around it. The fewer pieces, the more a pawn
// is worth in results.
#pragma once
#include <array>
#include <cstdint>

#include "core/coty.h"

struct TWinDrawLoss {
  int Win = 0, Draw = 0, Loss = 0;  // permille, summing to 1000
  bool operator==(const TWinDrawLoss&) const = default;
};

// The model's coefficients: A[0] + A[1] t + A[2] t^2 + A[3] t^3, and the same for B.
struct TWdlModel {
  static constexpr int MinimalMaterial = 17, MaximalMaterial = 78;
  static constexpr double MaterialScale = 58.0;

  std::array<double, 4> A{};
  std::array<double, 4> B{};

  // The curve's centre and width at the material (centipawns), the width at least one.
  double Centre(int material) const noexcept;
  double Width(int material) const noexcept;
  // The chances (0 ... 1) of the side whose score x is.
  double WinChance(double x, int material) const noexcept;
  double LossChance(double x, int material) const noexcept { return WinChance(-x, material); }
  // The chances in permille, rounded; the draw takes the rest.
  TWinDrawLoss Permille(double x, int material) const noexcept;
};

// The coefficients fitted on the self-play games (README, "Win, draw and loss").
extern const TWdlModel FittedWdlModel;

// The material of the position as the model counts it (kings apart, before it is brought into
// the model's range).
int WdlMaterial(const Tpozice& pozice) noexcept;
// The chances of a reported score (centipawns, or a mate as search_scores.h writes it) with the
// fitted model: a mate for the side is 1000 0 0, against it 0 0 1000.
TWinDrawLoss WinDrawLossOfScore(std::int16_t score, int material) noexcept;
