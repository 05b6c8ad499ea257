#include "engine/strong_clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Scores beyond a pawn's tenfold are all "winning" or "losing" to the plan: a mate found or lost
// moves the target no more than a large swing does.
constexpr int ScoreCap = 1000;

// A span worked out in floating point, back in ticks (0 for nothing, never past the type's range).
TTimeSpan ToSpan(double value) {
  if (!(value > 0)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<TTimeSpan>::max())) return std::numeric_limits<TTimeSpan>::max();
  return static_cast<TTimeSpan>(std::llround(value));
}

// The weights of `count` moves from `first` on. Past WeightOneFrom every move weighs 1, so only
// the moves before it are summed one by one, however far the period reaches.
double WeightSum(std::uint64_t first, std::uint64_t count) {
  const std::uint64_t end = first + count;  // one past the last move
  const std::uint64_t ones =
      end > TStrongClock::WeightOneFrom ? end - std::max<std::uint64_t>(first, TStrongClock::WeightOneFrom) : 0;
  double sum = static_cast<double>(ones);
  for (std::uint64_t move = first; move < std::min<std::uint64_t>(end, TStrongClock::WeightOneFrom); ++move)
    sum += TStrongClock::MoveWeight(static_cast<std::uint32_t>(move));
  return sum;
}

// A move's text as a number, to compare best moves without keeping texts.
std::uint64_t PackMoveText(const std::string& text) {
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(text.size(), 8); ++i)
    packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
  return packed;
}

}  // namespace

double TStrongClock::MoveWeight(std::uint32_t moveNumber) noexcept {
  if (moveNumber <= static_cast<std::uint32_t>(WeightTopUntil)) return WeightTop;
  if (moveNumber >= static_cast<std::uint32_t>(WeightOneFrom)) return 1.0;
  return WeightTop - (WeightTop - 1.0) * (moveNumber - WeightTopUntil) / (WeightOneFrom - WeightTopUntil);
}

void TStrongClock::Plan(const TStrongClockFigures& figures) {
  const double clock = std::max(0.0, static_cast<double>(figures.Clock));
  const double increment = static_cast<double>(std::max<TTimeSpan>(0, figures.Increment));
  const std::uint32_t moves = std::max<std::uint32_t>(1, figures.MovesToGo);
  const std::uint32_t moveNumber = std::max<std::uint32_t>(1, figures.MoveNumber);
  // Step 1. The lag and the reserve as the user set them, scaled down on a short clock: the lag to
  // a part of the time a move has, the reserve to a part of the clock but never below a few lags.
  const double lag = std::min(static_cast<double>(std::max<TTimeSpan>(0, figures.Lag)),
                              LagClockShare * clock / moves + LagIncrementShare * increment);
  const double reserve = std::min(static_cast<double>(std::max<TTimeSpan>(0, figures.Reserve)),
                                  std::max(ReserveShare * clock, ReserveLags * lag));
  const double usable = std::max(0.0, static_cast<double>(figures.Clock) - reserve);
  // Step 2. The budget of the moves to come: the clock above the reserve and the increments still
  // to come, less the lag of every move.
  const double budget = std::max(0.0, usable + (moves - 1.0) * increment - moves * lag);
  // Step 3. This move's share by its weight; without a period, within a part of the clock.
  double share = budget * MoveWeight(moveNumber) / WeightSum(moveNumber, moves);
  if (figures.SuddenDeath) share = std::min(share, ClockShare * usable);
  // Step 4. The soft target, scaled by the user's time usage.
  double soft = share * SoftPercent / 100 * std::max<std::uint32_t>(1, figures.TimeUsage) / 50;
  // Step 5. The hard limit: a fraction of what this move may spend, so that a search that
  // overruns its estimate still leaves time for the moves after it. This move pays its own lag;
  // each move to come pays what of its lag its increment does not cover.
  const double spendable = std::max(0.0, usable - lag - (moves - 1.0) * std::max(0.0, lag - increment));
  const double fraction = moves == 1 && !figures.SuddenDeath ? 0.9 : 0.8;
  const double hard = std::min(fraction * spendable, std::max(soft, HardShares * share));
  soft = std::min(soft, hard);
  FShare.Set(ToSpan(share));
  FSoftTarget.Set(ToSpan(soft));
  FHardLimit.Set(ToSpan(hard));
  FTarget.Set(ToSpan(soft));
  FLag.Set(ToSpan(lag));
  FReserve.Set(ToSpan(reserve));
  FStop.Set(TStrongClockStop::scsNone);
  FLearntDepth.Set(0);
  FIterations.Set(0);
  FStable.Set(0);
  FBestMove.Set(0);
  FLastScore.Set(0);
  FScoreBefore.Set(0);
  FInstability.Set(0);
}

void TStrongClock::Learn(TAnalysisInfo& info) {
  const int depth = info.Depth();
  if (depth <= FLearntDepth.Get()) return;
  FLearntDepth.Set(depth);
  const std::shared_ptr<const TAnalysis> last = info.LastAnalysis();
  if (!last || last->Moves.empty() || last->Status.Score == ScoreNone) return;
  // Step 1. Did the best move change since the iteration before, and for how long has it stayed?
  const std::uint64_t move = PackMoveText(last->Moves.front());
  const int iterations = FIterations.Get();
  const bool changed = iterations > 0 && move != FBestMove.Get();
  const double instability = FInstability.Get() / 2 + (changed ? 1 : 0);
  const int stable = changed || iterations == 0 ? 0 : FStable.Get() + 1;
  // Step 2. How far the score fell against the two iterations before (their mean evens out the
  // swing between odd and even depths).
  const int score = std::clamp<int>(last->Status.Score, -ScoreCap, ScoreCap);
  const int drop = iterations >= 2 ? (FLastScore.Get() + FScoreBefore.Get()) / 2 - score : 0;
  FScoreBefore.Set(FLastScore.Get());
  FLastScore.Set(score);
  FBestMove.Set(move);
  FStable.Set(stable);
  FInstability.Set(instability);
  FIterations.Set(iterations + 1);
  // Step 3. The target: half again for a change just now, a cut for a move long the best, up to
  // twice for a pawn's fall.
  double factor = 1 + instability / 2;
  if (stable >= StableIterations) factor *= StableCut;
  factor *= 1 + std::clamp(drop, 0, 100) / 100.0;
  FTarget.Set(std::min(HardLimit(), ToSpan(static_cast<double>(SoftTarget()) * factor)));
}

// The iteration just finished began at the last depth change; the one before it lasted the
// analysis information's depth time. The next grows as the last one grew (between once and four
// times; twice when there is nothing to compare with).
TTimeSpan TStrongClock::EstimateNextIteration(TAnalysisInfo& info) {
  const double last = static_cast<double>(std::max<TTimeSpan>(0, info.ElapsedTime() - info.LastCallTime()));
  const double before = static_cast<double>(info.DepthElapsedTime());
  const double growth = before > 0 ? std::clamp(last / before, 1.0, 4.0) : 2.0;
  return ToSpan(last * growth);
}

bool TStrongClock::StopBeforeIteration(TAnalysisInfo& info) {
  if (info.Depth() == 0) return false;
  Learn(info);
  const TTimeSpan elapsed = info.ElapsedTime();
  const TTimeSpan target = Target();
  if (elapsed >= target) {
    FStop.Set(TStrongClockStop::scsTargetReached);
    return true;
  }
  // The first iteration carries the search's start (the table's first pages, the threads, a
  // loaded machine), so it foretells nothing: the estimate waits for a second one.
  if (info.Depth() >= 2 && elapsed + EstimateNextIteration(info) > target) {
    FStop.Set(TStrongClockStop::scsIterationTooLong);
    return true;
  }
  return false;
}

bool TStrongClock::StopAtRootMove(TAnalysisInfo& info) {
  if (info.Depth() < 2 || info.BadMove() || info.ChangedMove() || info.ElapsedTime() < Target()) return false;
  FStop.Set(TStrongClockStop::scsTargetPassed);
  return true;
}

bool TStrongClock::StopAtNode(TAnalysisInfo& info) {
  if (info.AnalysisCount() == 0 || info.ElapsedTime() < HardLimit()) return false;
  FStop.Set(TStrongClockStop::scsHardLimit);
  return true;
}

std::string TStrongClock::GetAsString() const {
  return "Strong Clock: Share: " + TimeSpanToString(Share()) + " | Soft: " + TimeSpanToString(SoftTarget()) +
         " | Hard: " + TimeSpanToString(HardLimit()) + " | Lag: " + TimeSpanToString(Lag()) +
         " | Reserve: " + TimeSpanToString(Reserve());
}

std::string TStrongClock::StopReason() const {
  switch (FStop.Get()) {
    case TStrongClockStop::scsNone: return {};
    case TStrongClockStop::scsTargetReached: return "target " + TimeSpanToString(Target()) + " reached";
    case TStrongClockStop::scsIterationTooLong:
      return "next iteration would end past the target " + TimeSpanToString(Target());
    case TStrongClockStop::scsTargetPassed: return "target " + TimeSpanToString(Target()) + " passed";
    case TStrongClockStop::scsHardLimit: return "hard limit " + TimeSpanToString(HardLimit()) + " reached";
  }
  return {};
}
