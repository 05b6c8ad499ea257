/*
 * Fits evaluation weights to game results by gradient descent over positions stored as sparse
 * coefficients. Error, Gradient and FitK all run through one threaded Pass, which differs only in
 * K, lambda and whether a gradient is collected. Weights are spread into an interleaved array of
 * doubles, K is fitted on them, and each round then takes Gradient, optionally AddPull, and
 * TOptimizer::Step before the result is rounded back. The tuner keeps nothing between calls, while
 * the optimizer carries its moments and step count from one round to the next.
 */
#include "tools/tune/tuner.h"

#include <algorithm>
#include <cmath>

namespace tune {

namespace {

double Sigmoid(double k, double thousandths) noexcept { return 1.0 / (1.0 + std::exp(-k * thousandths / 1000.0)); }

// How much a coefficient's middlegame and endgame weight count in the position's evaluation.
struct TBlend {
  // Dividing by CoefficientUnit here takes the coefficients out of 64ths once for the whole
  // position. At Phase == MaxPhase, Mg is 1/64 and Eg is 0, so a coefficient of 128 counts its
  // middlegame weight twice and its endgame weight not at all.
  double Mg, Eg;
  explicit TBlend(const TPosition& position) noexcept
      : Mg(position.Phase / (CoefficientUnit * strong::MaxPhase)),
        Eg((strong::MaxPhase - position.Phase) * (position.Scale / double(strong::NormalScale)) /
           (CoefficientUnit * strong::MaxPhase)) {}
};

double Evaluate(const TCoefficient* first, const TCoefficient* last, const TBlend& blend, const double* w) noexcept {
  double mg = 0.0, eg = 0.0;
  for (const TCoefficient* c = first; c != last; ++c) {
    mg += c->Value * w[2 * c->Index];
    eg += c->Value * w[2 * c->Index + 1];
  }
  return mg * blend.Mg + eg * blend.Eg;
}

}  // namespace

TWeights ToTuneWeights(const strong::TScore* weights) {
  TWeights tuned(2 * strong::ParameterCount);
  for (int k = 0; k < strong::ParameterCount; ++k) {
    tuned[2 * static_cast<std::size_t>(k)] = weights[k].Mg;
    tuned[2 * static_cast<std::size_t>(k) + 1] = weights[k].Eg;
  }
  return tuned;
}

void FromTuneWeights(const TWeights& tuned, strong::TScore* weights) {
  // The clamp comes before lround so that a runaway weight still fits the int. Halves round away
  // from zero: 12.5 becomes 13 and -12.5 becomes -13.
  constexpr double Limit = 100000;
  for (int k = 0; k < strong::ParameterCount; ++k)
    weights[k] = strong::TScore(
        static_cast<int>(std::lround(std::clamp(tuned[2 * static_cast<std::size_t>(k)], -Limit, Limit))),
        static_cast<int>(std::lround(std::clamp(tuned[2 * static_cast<std::size_t>(k) + 1], -Limit, Limit))));
}

double Evaluation(const TTuneSet& set, std::size_t index, const TWeights& weights) {
  const TPosition& position = set.Positions()[index];
  const TCoefficient* first = set.Coefficients().data() + position.First;
  return Evaluate(first, first + position.Count, TBlend(position), weights.data());
}

// One pass over the set: the error, and the gradient when asked for. Each thread sums its slice
// into its own gradient; the slices are added in order, so a run repeats exactly.
double TTuner::Pass(const TTuneSet& set, const TWeights& weights, double k, double lambda,
                    std::vector<double>* gradient) const {
  const std::vector<TPosition>& positions = set.Positions();
  const TCoefficient* coefficients = set.Coefficients().data();
  const double* w = weights.data();
  const std::size_t threads = static_cast<std::size_t>(std::max(1, FThreads));
  std::vector<double> errors(threads, 0.0);
  std::vector<std::vector<double>> gradients(gradient != nullptr ? threads : 0);
  // At least 1, so that an empty set gives error 0 instead of 0/0.
  const double count = static_cast<double>(std::max<std::size_t>(positions.size(), 1));
  ParallelFor(positions.size(), FThreads, [&](std::size_t begin, std::size_t end, int thread) {
    double* slope = nullptr;
    if (gradient != nullptr) {
      gradients[static_cast<std::size_t>(thread)].assign(weights.size(), 0.0);
      slope = gradients[static_cast<std::size_t>(thread)].data();
    }
    double error = 0.0;
    for (std::size_t p = begin; p < end; ++p) {
      const TPosition& position = positions[p];
      const TCoefficient* first = coefficients + position.First;
      const TCoefficient* last = first + position.Count;
      // Step 1. The evaluation: the middlegame and endgame sums, blended.
      const TBlend blend(position);
      const double predicted = Sigmoid(k, Evaluate(first, last, blend, w));
      // Step 2. The target and the error.
      double target = position.WhiteHalfPoints / 2.0;
      // Centipawns times 10 are the thousandths Sigmoid expects. With lambda 0.25, a win scored 0
      // has the target 0.75 * 1 + 0.25 * 0.5 = 0.875.
      if (position.HasScore && lambda > 0) target = (1 - lambda) * target + lambda * Sigmoid(k, position.Score * 10.0);
      const double difference = predicted - target;
      error += difference * difference;
      if (slope == nullptr) continue;
      // Step 3. d(error)/d(weight) = 2 (P - T) P (1 - P) K / 1000 * coefficient * factor.
      const double common = 2.0 * difference * predicted * (1.0 - predicted) * k / 1000.0 / count;
      // The slope is already divided by count, so the slices' gradients only need adding, whereas
      // the errors are divided after the sum. A prediction below the target makes common negative,
      // and the step against it raises the weights with positive coefficients.
      const double mgSlope = common * blend.Mg, egSlope = common * blend.Eg;
      for (const TCoefficient* c = first; c != last; ++c) {
        slope[2 * c->Index] += mgSlope * c->Value;
        slope[2 * c->Index + 1] += egSlope * c->Value;
      }
    }
    errors[static_cast<std::size_t>(thread)] = error;
  });
  if (gradient != nullptr) {
    gradient->assign(weights.size(), 0.0);
    // Floating-point sums depend on their grouping, so another thread count may change the last
    // digits. A slice that never ran has an empty part and adds nothing.
    for (const std::vector<double>& part : gradients)
      for (std::size_t i = 0; i < part.size(); ++i) (*gradient)[i] += part[i];
  }
  double error = 0.0;
  for (const double part : errors) error += part;
  return error / count;
}

double TTuner::Error(const TTuneSet& set, const TWeights& weights, double k) const {
  return Pass(set, weights, k, FLambda, nullptr);
}

double TTuner::Gradient(const TTuneSet& set, const TWeights& weights, double k, std::vector<double>& gradient) const {
  return Pass(set, weights, k, FLambda, &gradient);
}

// Each round shrinks the bracket to about 0.618 of its width at the cost of one pass: from 9.95 to
// 1e-4 takes 24 rounds, 26 passes with the first two. The search relies on the error having a
// single minimum in the bracket.
double TTuner::FitK(const TTuneSet& set, const TWeights& weights) const {
  const double golden = (std::sqrt(5.0) - 1) / 2;
  double low = 0.05, high = 10.0;
  double left = high - golden * (high - low), right = low + golden * (high - low);
  double leftError = Pass(set, weights, left, 0.0, nullptr), rightError = Pass(set, weights, right, 0.0, nullptr);
  while (high - low > 1e-4) {
    if (leftError < rightError) {
      // The minimum lies below right. Since golden squared equals 1 - golden, the old left point
      // falls exactly where the new right one belongs, and its error is reused.
      high = right;
      right = left;
      rightError = leftError;
      left = high - golden * (high - low);
      leftError = Pass(set, weights, left, 0.0, nullptr);
    } else {
      low = left;
      left = right;
      leftError = rightError;
      right = low + golden * (high - low);
      rightError = Pass(set, weights, right, 0.0, nullptr);
    }
  }
  return (low + high) / 2;
}

// Call it after Gradient, which overwrites the vector. At strength 1e-9, a weight 50 thousandths
// above its anchor adds 1e-7 to its slope.
void AddPull(const TWeights& weights, const TWeights& anchor, double strength, std::vector<double>& gradient) {
  for (std::size_t i = 0; i < weights.size(); ++i) gradient[i] += 2 * strength * (weights[i] - anchor[i]);
}

void TOptimizer::Step(TWeights& weights, const std::vector<double>& gradient) {
  // Counted before use: at step 0 both corrections would be 0 and divide by zero.
  ++FSteps;
  constexpr double Beta1 = 0.9, Beta2 = 0.999;
  // The gradient of a mean over positions is tiny in thousandths; the guard against a division by
  // zero must be tinier still, or rare terms would hardly move.
  constexpr double Epsilon = 1e-16;
  // The moments start at 0 and would be too small at first. On step 1 the corrections are 0.1 and
  // 0.001, which restore g and g * g, so the first move is about FRate whatever the gradient's
  // size.
  const double correction1 = 1 - std::pow(Beta1, FSteps), correction2 = 1 - std::pow(Beta2, FSteps);
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const double g = gradient[i];
    if (FKind == TKind::Adam) {
      FFirst[i] = Beta1 * FFirst[i] + (1 - Beta1) * g;
      FSecond[i] = Beta2 * FSecond[i] + (1 - Beta2) * g * g;
      weights[i] -= FRate * (FFirst[i] / correction1) / (std::sqrt(FSecond[i] / correction2) + Epsilon);
    } else {
      // The sum never shrinks, so steps fade: under a constant gradient, a rate of 20 moves a
      // weight by 20, then 14.1, then 11.5.
      FSecond[i] += g * g;
      weights[i] -= FRate * g / (std::sqrt(FSecond[i]) + Epsilon);
    }
  }
}

}  // namespace tune
