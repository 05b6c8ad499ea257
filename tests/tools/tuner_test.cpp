// The fit: the stored positions give the evaluation back, the gradient is the derivative of the
// error, K sits at the error's least, and passes of either step rule lower the error.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "search/strong/evaluate.h"
#include "tools/tune/tune_data.h"
#include "tools/tune/tuner.h"

namespace {

using namespace tune;

// Checks the tuner's arithmetic against evidence gained another way: the evaluator's own scores,
// finite differences of the error, and the error on both sides of the fitted K. Weights are a flat
// vector with two numbers per parameter, the middlegame at 2p and the endgame at 2p + 1. Tests
// start from a copy of the default weights and change only that copy, so the loaded positions can
// be shared. A training pass calls Gradient, then AddPull where a pull is wanted, then the
// optimizer's Step.
const std::string Data = QUORLIN_TEST_DATA;

// The fixture's positions, read once.
struct TFixture {
  TTuneSet Training, HeldOut;
  TFixture() {
    TLoadReport report;
    LoadFiles({Data + "/tune_selfplay.txt", Data + "/tune_results.epd", Data + "/tune_results.txt"}, 2,
              strong::BuiltInWeights(), Training, HeldOut, report,
              [](const std::string& complaint) { ADD_FAILURE() << complaint; });
  }
};
const TFixture& Fixture() {
  // Built on the first call, so the files are loaded inside a running test, and a complaint about
  // them is reported as that test's failure.
  static const TFixture fixture;
  return fixture;
}

// Stored as coefficients in 64ths with the phase and the scale, a position evaluates as the
// evaluation itself does (up to the rounding of its integer arithmetic).
TEST(Tuner, StoredPositionsGiveTheEvaluationBack) {
  std::ifstream input(Data + "/tune_selfplay.txt");
  strong::TEvaluator evaluator(strong::BuiltInWeights());
  TTuneSet set;
  std::vector<int> expected;
  std::string line, error;
  auto trace = std::make_unique<strong::TTrace>();
  while (std::getline(input, line)) {
    TSample sample;
    if (ParseLine(line, sample, error) != TLineKind::Sample) continue;
    strong::TBoard board;
    board.Set(sample.Position);
    const int score = evaluator.Trace(board, *trace);
    // Skipping here leaves both the set and the list of scores without an entry, so index k goes
    // on naming the same position in both.
    if (trace->Fixed) continue;
    ASSERT_TRUE(set.Add(*trace, sample));
    expected.push_back(score);
  }
  // Keeps the comparison from passing on a nearly empty set: of the fixture's 200 samples more
  // than 150 must remain.
  ASSERT_GT(set.Size(), 150u);
  const TWeights weights = ToTuneWeights(strong::DefaultWeights);
  for (std::size_t k = 0; k < set.Size(); ++k) EXPECT_NEAR(Evaluation(set, k, weights), expected[k], 3.0) << k;
}

TEST(Tuner, GradientIsTheDerivativeOfTheError) {
  const TTuneSet& set = Fixture().Training;
  const int parameters[] = {strong::PieceValue + 1,   strong::Tempo,           strong::KnightMobility + 4,
                            strong::KingAttacker + 4, strong::PawnSquare + 27, strong::RookOpenFile + 1};
  for (const double lambda : {0.0, 0.5}) {
    const TTuner tuner(2, lambda);
    TWeights weights = ToTuneWeights(strong::DefaultWeights);
    std::vector<double> gradient;
    // Taken once, at the unshifted weights; every difference below is measured around this same
    // point and with the same K.
    tuner.Gradient(set, weights, 1.1, gradient);
    int checked = 0;
    for (const int parameter : parameters)
      for (const std::size_t at :
           {2 * static_cast<std::size_t>(parameter), 2 * static_cast<std::size_t>(parameter) + 1}) {
        // A central difference: the error half a unit above minus the error half a unit below,
        // divided by 1. Taking both sides cancels the error's curvature, which a one-sided step
        // would leave in.
        constexpr double Step = 0.5;
        const double original = weights[at];
        weights[at] = original + Step;
        const double above = tuner.Error(set, weights, 1.1);
        weights[at] = original - Step;
        const double below = tuner.Error(set, weights, 1.1);
        // Restored from the saved value before the next weight is probed; otherwise the later
        // differences would belong to other weights than the gradient.
        weights[at] = original;
        const double difference = (above - below) / (2 * Step);
        // The tolerance is a thousandth of the difference plus a tiny absolute part for
        // derivatives at or near zero. A difference of 2e-6 allows about 2e-9.
        EXPECT_NEAR(gradient[at], difference, 1e-3 * std::abs(difference) + 1e-13)
            << strong::ParameterName(parameter) << (at % 2 ? " endgame" : " middlegame") << ", lambda " << lambda;
        if (gradient[at] != 0) ++checked;
      }
    // Six parameters give twelve weights. At least ten must have a real slope, since zero compared
    // with zero would prove nothing.
    EXPECT_GE(checked, 10) << "lambda " << lambda;
  }
}

TEST(Tuner, KLiesAtTheErrorsLeast) {
  const TTuneSet& set = Fixture().Training;
  const TTuner tuner(2, 0.0);
  const TWeights weights = ToTuneWeights(strong::DefaultWeights);
  const double k = tuner.FitK(set, weights);
  EXPECT_GT(k, 0.05);
  EXPECT_LT(k, 10.0);
  const double least = tuner.Error(set, weights, k);
  // The error must be strictly larger a tenth below and a tenth above: a fitted K of 1.0 is
  // compared with 0.9 and 1.1.
  EXPECT_LT(least, tuner.Error(set, weights, k * 0.9));
  EXPECT_LT(least, tuner.Error(set, weights, k * 1.1));
}

// Full passes lower the training error with either step rule; a weight that no position uses
// (a pawn on the first rank) stays as it was.
TEST(Tuner, PassesLowerTheError) {
  const TTuneSet& set = Fixture().Training;
  const struct {
    TOptimizer::TKind kind;
    double rate;
  } rules[] = {{TOptimizer::TKind::Adam, 5.0}, {TOptimizer::TKind::AdaGrad, 50.0}};
  for (const auto& rule : rules) {
    const TTuner tuner(2, 0.0);
    TWeights weights = ToTuneWeights(strong::DefaultWeights);
    const TWeights start = weights;
    TOptimizer optimizer(rule.kind, rule.rate, weights.size());
    std::vector<double> gradient;
    const double before = tuner.Error(set, weights, 1.0);
    double previous = before;
    for (int pass = 0; pass < 20; ++pass) {
      // The returned error belongs to the weights before this pass's step, so each pass judges the
      // step of the pass before. The last step is judged by the separate Error call after the
      // loop.
      const double error = tuner.Gradient(set, weights, 1.0, gradient);
      EXPECT_LE(error, previous + 1e-12) << "pass " << pass;
      previous = error;
      optimizer.Step(weights, gradient);
    }
    const double after = tuner.Error(set, weights, 1.0);
    EXPECT_LT(after, before * 0.97) << static_cast<int>(rule.kind);
    // Exact equality is meant: a zero gradient must lead to no step at all, not even a tiny one.
    EXPECT_EQ(weights[2 * strong::PawnSquare], start[2 * strong::PawnSquare]);
    EXPECT_EQ(weights[2 * strong::PawnSquare + 1], start[2 * strong::PawnSquare + 1]);
    for (const double weight : weights) ASSERT_TRUE(std::isfinite(weight));
  }
}

// The pull toward the start: weights that few positions touch stay near it, while one that every
// position touches (the tempo) moves nearly as far as without the pull.
TEST(Tuner, APullHoldsWeightsTheDataSayLittleAbout) {
  const TTuneSet& set = Fixture().Training;
  const TTuner tuner(2, 0.0);
  const TWeights start = ToTuneWeights(strong::DefaultWeights);
  auto fit = [&](double pull) {
    TWeights weights = start;
    TOptimizer optimizer(TOptimizer::TKind::Adam, 5.0, weights.size());
    std::vector<double> gradient;
    for (int pass = 0; pass < 60; ++pass) {
      tuner.Gradient(set, weights, 1.0, gradient);
      // Added after the data's gradient and before the step, so the optimizer works on the sum of
      // both. With a pull of 0 the same code gives the run to compare with.
      AddPull(weights, start, pull, gradient);
      optimizer.Step(weights, gradient);
    }
    return weights;
  };
  const TWeights free = fit(0.0), held = fit(3e-9);
  auto moved = [&](const TWeights& weights, std::size_t at) { return std::abs(weights[at] - start[at]); };
  std::size_t farFree = 0, farHeld = 0;
  for (std::size_t at = 0; at < start.size(); ++at) {
    farFree += moved(free, at) > 100;
    farHeld += moved(held, at) > 100;
  }
  // Without enough weights that wander far when free, the comparison in the next check would say
  // little.
  EXPECT_GT(farFree, 20u);
  // Fewer than a third may still move far: with 60 free ones, 19 pass (57 < 60) and 20 do not.
  EXPECT_LT(farHeld * 3, farFree) << farHeld << " of " << farFree;
  const std::size_t tempo = 2 * strong::Tempo;
  EXPECT_GT(moved(free, tempo), 50.0);
  EXPECT_GT(moved(held, tempo), 0.7 * moved(free, tempo)) << moved(held, tempo) << " " << moved(free, tempo);
}

TEST(Tuner, WeightsAreRoundedIntoTheTablesRange) {
  TWeights tuned = ToTuneWeights(strong::DefaultWeights);
  // The first two numbers are parameter 0's pair, the next two parameter 1's. Rounding goes to the
  // nearest whole number, so -2.6 becomes -3 where cutting off would give -2, and the huge values
  // stop at 100000 either way.
  tuned[0] = 1.4;
  tuned[1] = -2.6;
  tuned[2] = 1e9;
  tuned[3] = -1e9;
  std::vector<strong::TScore> weights(strong::ParameterCount);
  FromTuneWeights(tuned, weights.data());
  EXPECT_EQ(weights[0], strong::TScore(1, -3));
  EXPECT_EQ(weights[1], strong::TScore(100000, -100000));
  EXPECT_EQ(weights[2], strong::DefaultWeights[2]);
  std::string error;
  // Written as text and read back, so the limits that FromTuneWeights applies must lie within what
  // LoadWeights accepts.
  EXPECT_TRUE(strong::LoadWeights(strong::WeightsToText(weights.data()), weights.data(), error)) << error;
}

}  // namespace
