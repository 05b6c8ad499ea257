// The fit of the strong evaluation's weights to game results (the "Texel" method).
//
// A position's evaluation is linear in the weights given its trace (eval_params.h):
//   E = (sum c * mg * phase + sum c * eg * (MaxPhase - phase) * scale / NormalScale) / MaxPhase
// in thousandths of a pawn, White's view. The logistic curve turns it into an expected result
//   P = 1 / (1 + exp(-K * E / 1000))          (K per pawn)
// which is compared with the target
//   T = (1 - lambda) * result + lambda * 1 / (1 + exp(-K * S / 1000))
// where result is the game's (1, 0.5, 0 for White) and S the search score of the data line in
// thousandths (a line without a score counts its result alone). The error is the mean of
// (P - T)^2 over the positions. K is fitted first, with the results alone and the weights
// unchanged, so that the curve fits the evaluation's scale; the weights are then fitted by
// full-batch gradient descent on the error: the gradient over every position, every parameter's
// middlegame and endgame weight, per pass, with the step of Adam or AdaGrad.
//
// Weights are doubles during the fit: [2 * parameter] middlegame, [2 * parameter + 1] endgame.
#pragma once
#include <cstddef>
#include <vector>

#include "search/strong/eval_params.h"
#include "tools/tune/tune_data.h"

namespace tune {

using TWeights = std::vector<double>;

TWeights ToTuneWeights(const strong::TScore* weights);
// Rounded to whole thousandths and kept within what LoadWeights accepts.
void FromTuneWeights(const TWeights& tuned, strong::TScore* weights);

// A position's evaluation under the weights: thousandths of a pawn, White's view.
double Evaluation(const TTuneSet& set, std::size_t index, const TWeights& weights);

// The error and its gradient over a set, with every thread taking a slice of the positions.
class TTuner {
 public:
  TTuner(int threads, double lambda) : FThreads(threads), FLambda(lambda) {}

  // Mean squared error of the set under the weights and K.
  double Error(const TTuneSet& set, const TWeights& weights, double k) const;
  // The same, and its gradient with respect to every weight into gradient.
  double Gradient(const TTuneSet& set, const TWeights& weights, double k, std::vector<double>& gradient) const;
  // The K in [0.05, 10] with the least error of the results alone (lambda 0), by golden-section
  // search.
  double FitK(const TTuneSet& set, const TWeights& weights) const;

 private:
  double Pass(const TTuneSet& set, const TWeights& weights, double k, double lambda,
              std::vector<double>* gradient) const;

  int FThreads;
  double FLambda;
};

// Adds to gradient the slope of a pull toward anchor: strength * (w - anchor)^2 summed over the
// weights (strength per squared thousandth). A weight that few positions touch gets a tiny slope
// from the data, and the step rules, which scale every weight's step alike, would let it wander
// where the data say nothing; the pull holds it near the anchor while a weight that many positions
// touch hardly feels it.
void AddPull(const TWeights& weights, const TWeights& anchor, double strength, std::vector<double>& gradient);

// A step rule of gradient descent with a step size in thousandths of a pawn.
class TOptimizer {
 public:
  enum class TKind { Adam, AdaGrad };
  TOptimizer(TKind kind, double rate, std::size_t size)
      : FKind(kind), FRate(rate), FFirst(size, 0.0), FSecond(size, 0.0) {}
  // Moves the weights against the gradient.
  void Step(TWeights& weights, const std::vector<double>& gradient);

 private:
  TKind FKind;
  double FRate;
  std::vector<double> FFirst, FSecond;  // Adam's moments; AdaGrad's sum of squares in FSecond
  int FSteps = 0;
};

}  // namespace tune
