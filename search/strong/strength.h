// The strength limit of the strong search: a level on the Elo scale at which it plays like a
// weaker player, for people to play against. A limited search
//   1. searches fewer nodes: a budget that grows by a constant factor per Elo point between the
//      anchors of the table below, so weak levels also think for less time on any clock;
//   2. searches several lines (at least LimitLines) within that budget;
//   3. plays a move drawn among those lines, each with a weight exp(-loss / temperature), the loss
//      being how much worse the line scored than the best one and the temperature falling with the
//      level: at weak levels a move a little worse is often played, a much worse one seldom.
// The draw is a pure function of the seed and the position's key, so a search that the node
// budget ends (not the clock) plays the same move for the same seed.
#pragma once
#include <cstdint>
#include <span>

#include "search/strong/root_move.h"

namespace strong {

// The range of the levels.
constexpr int LimitMinimalElo = 1320, LimitMaximalElo = 3000;

// 1.2 pawns (in thousandths) times the cube of the level's distance to the top: the temperature of
// most levels from 1950 on.
constexpr double FallingTemperature(int elo) noexcept {
  const double distance = static_cast<double>(LimitMaximalElo - elo) / (LimitMaximalElo - LimitMinimalElo);
  return 1200.0 * distance * distance * distance;
}

class TStrengthLimit {
 public:
  static constexpr int MinimalElo = LimitMinimalElo;
  static constexpr int MaximalElo = LimitMaximalElo;
  // The lines a limited search chooses among.
  static constexpr int LimitLines = 4;
  // The node budget and the temperature (thousandths of a pawn) at the levels measured in matches
  // (README, "Strength limit"); between two of them the budget's logarithm and the temperature are
  // interpolated in a straight line. The top level errs no more.
  struct TAnchor {
    int Elo;
    double Nodes;
    double Temperature;
  };
  static constexpr TAnchor Anchors[] = {{MinimalElo, 5000, 450},
                                        {1750, 20000, 300},
                                        {1950, 38000, FallingTemperature(1950)},
                                        {2100, 62000, 215},
                                        {2200, 130000, FallingTemperature(2200)},
                                        {2400, 220000, FallingTemperature(2400)},
                                        {2750, 500000, FallingTemperature(2750)},
                                        {MaximalElo, 4000000, 0}};

  // Off: the search plays at full strength.
  TStrengthLimit() = default;
  // A level (brought into MinimalElo ... MaximalElo) with the seed of the draw.
  TStrengthLimit(int elo, std::uint64_t seed) noexcept;

  bool Active() const noexcept { return FElo != 0; }
  int Elo() const noexcept { return FElo; }
  // The nodes a search at the level may use.
  std::uint64_t NodeBudget() const noexcept;
  // The temperature of the draw, thousandths of a pawn (0 at the top level: the best line).
  double Temperature() const noexcept;
  // The index of the line to play among lines (best first, scores without bonus; a line without
  // a score, -Infinite, is never chosen) for the position with the key. Mate scores take part with
  // their values, so a line that mates is kept and a line that is mated is all but never played.
  int ChooseLine(std::span<const TRootMove> lines, std::uint64_t positionKey) const noexcept;
  // The same draw from a number u in [0, 1): what ChooseLine does with the seed's number.
  int ChooseLineAt(std::span<const TRootMove> lines, double u) const noexcept;

 private:
  // The anchors around the level and where it lies between them, 0 ... 1: at an anchor's level
  // that anchor with 0 (its own figures exactly), at the top the last pair with 1.
  struct TBetween {
    const TAnchor& Low;
    const TAnchor& High;
    double Fraction;
  };
  TBetween Between() const noexcept;

  int FElo = 0;
  std::uint64_t FSeed = 0;
};

}  // namespace strong
