// The strength limit's model: the node budget and the temperature over the levels, and the draw
// of the line to play.
#include "search/strong/strength.h"

#include <gtest/gtest.h>

#include <vector>

#include "search/strong/score.h"

namespace {

using strong::TRootMove;
using strong::TStrengthLimit;

std::vector<TRootMove> Lines(std::initializer_list<int> scores) {
  std::vector<TRootMove> lines;
  for (const int score : scores) {
    TRootMove line;
    line.Score = score;
    lines.push_back(line);
  }
  return lines;
}

// Lower levels search fewer nodes and err more; the top level never errs.
TEST(StrengthLimit, BudgetGrowsAndTemperatureFallsWithTheLevel) {
  EXPECT_FALSE(TStrengthLimit().Active());
  // At the anchors the budget is the table's; between them it grows steadily.
  for (const TStrengthLimit::TAnchor& anchor : TStrengthLimit::Anchors) {
    EXPECT_EQ(TStrengthLimit(anchor.Elo, 1).NodeBudget(), static_cast<std::uint64_t>(anchor.Nodes)) << anchor.Elo;
    EXPECT_DOUBLE_EQ(TStrengthLimit(anchor.Elo, 1).Temperature(), anchor.Temperature) << anchor.Elo;
  }
  std::uint64_t nodes = 0;
  double temperature = 1e9;
  for (int elo = TStrengthLimit::MinimalElo; elo <= TStrengthLimit::MaximalElo; elo += 30) {
    const TStrengthLimit limit(elo, 1);
    EXPECT_TRUE(limit.Active());
    EXPECT_GT(limit.NodeBudget(), nodes) << elo;
    EXPECT_LT(limit.Temperature(), temperature) << elo;
    nodes = limit.NodeBudget();
    temperature = limit.Temperature();
  }
  EXPECT_EQ(TStrengthLimit(TStrengthLimit::MaximalElo, 1).Temperature(), 0.0);
  // A level outside the range is brought into it.
  EXPECT_EQ(TStrengthLimit(100, 1).Elo(), TStrengthLimit::MinimalElo);
  EXPECT_EQ(TStrengthLimit(5000, 1).Elo(), TStrengthLimit::MaximalElo);
}

// The draw never picks a line without a score, picks the best line at the bottom of [0, 1) and at
// the top level, and a line that loses a mate almost never.
TEST(StrengthLimit, DrawKeepsToLinesWithScores) {
  const TStrengthLimit weak(TStrengthLimit::MinimalElo, 1);
  const std::vector<TRootMove> unscored = Lines({100, -strong::Infinite, 90, -strong::Infinite});
  for (double u = 0; u < 1; u += 0.01) {
    const int chosen = weak.ChooseLineAt(unscored, u);
    EXPECT_TRUE(chosen == 0 || chosen == 2) << u;
  }
  EXPECT_EQ(weak.ChooseLineAt(unscored, 0.999999), 2);
  EXPECT_EQ(weak.ChooseLineAt(Lines({100, 90, 80}), 0.0), 0);
  EXPECT_EQ(weak.ChooseLineAt(Lines({100}), 0.99), 0);
  EXPECT_EQ(weak.ChooseLineAt(Lines({-strong::Infinite, -strong::Infinite}), 0.5), 0);
  const TStrengthLimit top(TStrengthLimit::MaximalElo, 1);
  for (double u = 0; u < 1; u += 0.05) EXPECT_EQ(top.ChooseLineAt(Lines({100, 99, 98, 97}), u), 0);
  // Against a mate in one the only other line is mated: never chosen below the very top of u.
  const std::vector<TRootMove> mating = Lines({strong::Mate - 1, -(strong::Mate - 2)});
  EXPECT_EQ(weak.ChooseLineAt(mating, 0.999999), 0);
}

// The mean loss of the moves played falls as the level rises, and equal lines are played alike.
TEST(StrengthLimit, ErrorsShrinkWithTheLevel) {
  const std::vector<TRootMove> lines = Lines({0, -300, -800, -2500});
  double previousLoss = 1e9;
  for (const int elo : {1320, 1800, 2300, 2800}) {
    const TStrengthLimit limit(elo, 12345);
    double loss = 0;
    constexpr int Keys = 4000;
    for (std::uint64_t key = 1; key <= Keys; ++key)
      loss += -lines[static_cast<std::size_t>(limit.ChooseLine(lines, key * 0x9E3779B97F4A7C15ULL))].Score;
    loss /= Keys;
    EXPECT_LT(loss, previousLoss) << elo;
    previousLoss = loss;
  }
  // A line 2.5 pawns worse is a rare blunder even at the lowest level.
  const TStrengthLimit weakest(TStrengthLimit::MinimalElo, 7);
  int blunders = 0, equalSecond = 0;
  const std::vector<TRootMove> equal = Lines({10, 10});
  for (std::uint64_t key = 1; key <= 4000; ++key) {
    blunders += weakest.ChooseLine(lines, key) == 3;
    equalSecond += weakest.ChooseLine(equal, key) == 1;
  }
  EXPECT_LT(blunders, 4000 / 10);
  EXPECT_NEAR(equalSecond, 2000, 200);
}

// The same seed and key give the same line; another seed gives other choices somewhere.
TEST(StrengthLimit, DrawIsAFunctionOfSeedAndPosition) {
  const std::vector<TRootMove> lines = Lines({0, -50, -100, -150});
  const TStrengthLimit first(1500, 42), again(1500, 42), other(1500, 43);
  int differences = 0;
  for (std::uint64_t key = 1; key <= 200; ++key) {
    EXPECT_EQ(first.ChooseLine(lines, key), again.ChooseLine(lines, key));
    differences += first.ChooseLine(lines, key) != other.ChooseLine(lines, key);
  }
  EXPECT_GT(differences, 20);
}

}  // namespace
