#include "engine/levels.h"

#include <algorithm>

bool TTimeLevel::GetStopDepth() {
  TAnalysisInfo* info = AnalysisInfo();
  if (info == nullptr || info->Depth() == 0) return false;
  TTimeSpan elapsed = info->ElapsedTimeWithAverageMoveOverhead();
  // A new iteration is not begun once half of the average time is used.
  return (elapsed >= MinimalTime() && 2 * elapsed > AverageTime()) || elapsed >= MaximalTime();
}

bool TTimeLevel::GetStopMove() {
  TAnalysisInfo* info = AnalysisInfo();
  if (info == nullptr || info->Depth() < 2 || info->BadMove() || info->ChangedMove()) return false;
  TTimeSpan elapsed = info->ElapsedTime();
  return elapsed >= MinimalTime() && elapsed > 2 * AverageTime();
}

bool TTimeLevel::GetStopNode() {
  TAnalysisInfo* info = AnalysisInfo();
  // The clock is read only on every 1000th node.
  if (info == nullptr || info->Nodes() % NodesPerClockRead != 0 || info->Depth() < 2) return false;
  return info->ElapsedTimeWithAverageMoveOverhead() >= MaximalTime();
}

std::string TTimeLevel::GetAsString() const {
  return "Time Limits: Min: " + TimeSpanToString(MinimalTime()) + " | Avg: " + TimeSpanToString(AverageTime()) +
         " | Max: " + TimeSpanToString(MaximalTime());
}

// Plans the clock: a = the moves the remaining time is planned for, scaled by the time usage
// (usage 50 plans for twice the moves that remain, so half the time is used); b = the clock less
// the safety overhead. The maximal time is three times the average share of b plus the increments
// of the other planned moves, but never more than b; the average is a third of that maximum.
void TTimeControlLevel::SetMoveIndex(std::uint32_t index) {
  FMoveIndex.Set(index);
  SetMinimalTime(MillisecondsToTimeSpan(50));
  // Step 1. Planned moves.
  std::int64_t remainingMoves = static_cast<std::int64_t>(MoveCount()) - index;
  std::int64_t usage = std::max<std::uint32_t>(1, TimeUsage());
  std::int64_t plannedMoves = std::max<std::int64_t>(1, DivideRoundHalfUp(remainingMoves * 100, usage));
  // Step 2. Usable clock time.
  TTimeSpan usable = std::max<TTimeSpan>(0, IncrementTime() - MaximalMoveOverhead());
  // Step 3. The times.
  __int128 total = static_cast<__int128>(usable) + static_cast<__int128>(plannedMoves - 1) * MoveIncrementTime();
  total = std::max<__int128>(0, total);
  __int128 maximal = DivideRoundHalfUp(3 * total, plannedMoves);
  SetAverageTime(static_cast<TTimeSpan>(std::min<__int128>(maximal / 3, INT64_MAX)));
  SetMaximalTime(static_cast<TTimeSpan>(std::min<__int128>(maximal, usable)));
  if (!StrongPlan()) return;
  // Step 4. The strong search's plan, over the moves left in the period (at least this one).
  TStrongClockFigures figures;
  figures.Clock = IncrementTime();
  figures.Increment = MoveIncrementTime();
  figures.MovesToGo = static_cast<std::uint32_t>(std::max<std::int64_t>(1, remainingMoves));
  figures.SuddenDeath = SuddenDeath();
  figures.MoveNumber = MoveNumber();
  figures.TimeUsage = TimeUsage();
  figures.Lag = StrongLag();
  figures.Reserve = MaximalMoveOverhead();
  FStrongClock.Plan(figures);
}

bool TTimeControlLevel::GetStopNode() {
  if (!StrongPlan()) return TTimeLevel::GetStopNode();
  TAnalysisInfo* info = AnalysisInfo();
  return info != nullptr && FStrongClock.StopAtNode(*info);
}

bool TTimeControlLevel::GetStopMove() {
  if (!StrongPlan()) return TTimeLevel::GetStopMove();
  TAnalysisInfo* info = AnalysisInfo();
  return info != nullptr && FStrongClock.StopAtRootMove(*info);
}

bool TTimeControlLevel::GetStopDepth() {
  if (!StrongPlan()) return TTimeLevel::GetStopDepth();
  TAnalysisInfo* info = AnalysisInfo();
  return info != nullptr && FStrongClock.StopBeforeIteration(*info);
}

std::string TTimeControlLevel::StopReason() const { return StrongPlan() ? FStrongClock.StopReason() : std::string(); }

void TTimeControlLevel::ChargeMove(TTimeSpan used) noexcept {
  TTimeSpan clock = KeptClock() - used + MoveIncrementTime();
  // After the period's last move the next period's time is added; what was left stays.
  const std::uint32_t period = MoveCount();
  if (Periodic() && period > 0 && MoveNumber() % period == 0) clock += PeriodTime();
  FKeptClock.Set(clock);
}

std::uint32_t TTimeControlLevel::MovesLeft() const noexcept {
  if (SuddenDeath()) return 0;
  const std::uint32_t count = MoveCount(), index = MoveIndex();
  return count > index ? count - index : 0;
}

std::string TTimeControlLevel::GetAsString() const {
  return "Time Control: Total Time: " + TimeSpanToString(IncrementTime()) +
         ", Move Increment: " + TimeSpanToString(MoveIncrementTime()) + ", Free Time: " + TimeSpanToString(FreeTime()) +
         ", Remain Moves: " + std::to_string(MovesLeft());
}

void TMoveTimeLevel::SetValue(TTimeSpan value) noexcept {
  FValue.Set(value);
  SetMinimalTime(value);
  SetAverageTime(value);
  SetMaximalTime(value);
}

TTimeSpan TMoveTimeLevel::StrongStopTime() const noexcept {
  const TTimeSpan value = Value();
  return value - std::clamp<TTimeSpan>(StrongLag(), 0, std::max<TTimeSpan>(0, value / StrongLagDivisor));
}

bool TMoveTimeLevel::GetStopDepth() {
  TAnalysisInfo* info = AnalysisInfo();
  if (info == nullptr || info->Depth() == 0) return false;
  TTimeSpan value = Value();
  // The strong plan begins no iteration once the time is used up.
  if (StrongPlan() && ValueType() == TLevelValueType::lvtEqual) return info->ElapsedTime() >= StrongStopTime();
  switch (ValueType()) {
    case TLevelValueType::lvtMinimal: return info->ElapsedTime() >= value;
    case TLevelValueType::lvtEqual: return false;
    case TLevelValueType::lvlAverage:
      return info->EstimateNextDepthElapsedTime() + info->ElapsedTimeWithAverageMoveOverhead() > 2 * value;
    case TLevelValueType::lvtMaximal:
      return info->EstimateNextDepthElapsedTime() + info->ElapsedTimeWithAverageMoveOverhead() > value;
  }
  return false;
}

bool TMoveTimeLevel::GetStopMove() {
  if (ValueType() == TLevelValueType::lvtEqual) return false;
  return TTimeLevel::GetStopMove();
}

bool TMoveTimeLevel::GetStopNode() {
  TLevelValueType type = ValueType();
  if (type != TLevelValueType::lvtEqual && type != TLevelValueType::lvtMaximal) return false;
  TAnalysisInfo* info = AnalysisInfo();
  if (info == nullptr) return false;
  if (StrongPlan()) return info->ElapsedTime() >= StrongStopTime();
  return info->ElapsedTimeWithAverageMoveOverhead() >= Value();
}

std::string TMoveTimeLevel::GetAsString() const { return "Move Time: " + TimeSpanToString(Value()); }

std::string TMoveTimeLevel::StopReason() const {
  if (!StrongPlan()) return {};
  return "move time " + TimeSpanToString(Value()) + " less the lag " + TimeSpanToString(Value() - StrongStopTime());
}

bool TNodesLevel::GetStopDepth() {
  TAnalysisInfo* info = AnalysisInfo();
  if (info == nullptr) return false;
  std::uint64_t value = Value();
  // The estimate is already the node count after the next iteration (it includes the nodes so far).
  switch (ValueType()) {
    case TLevelValueType::lvtMinimal: return info->Nodes() >= value;
    case TLevelValueType::lvtEqual: return false;
    case TLevelValueType::lvlAverage:
      return static_cast<unsigned __int128>(info->EstimateNextDepthNodes()) > 2 * static_cast<unsigned __int128>(value);
    case TLevelValueType::lvtMaximal: return info->EstimateNextDepthNodes() > value;
  }
  return false;
}

bool TNodesLevel::GetStopNode() {
  TLevelValueType type = ValueType();
  if (type != TLevelValueType::lvtEqual && type != TLevelValueType::lvtMaximal) return false;
  TAnalysisInfo* info = AnalysisInfo();
  return info != nullptr && info->Nodes() >= Value();
}

std::string TNodesLevel::GetAsString() const { return "Nodes " + std::to_string(Value()); }

bool TDepthLimitLevel::GetStopDepth() {
  TAnalysisInfo* info = AnalysisInfo();
  return info != nullptr && info->Depth() >= Value();
}

void TLevelManager::ResetLevels() {
  FMyRemainTime.Set(0);
  FMyClockTold.Set(false);
  FOpponentRemainTime.Set(0);
  std::lock_guard lock(FLock);
  if (auto* clock = dynamic_cast<TTimeControlLevel*>(FMyLevel.get())) clock->ResetKeptClock();
}

void TLevelManager::SetMyLevel(std::shared_ptr<TCustomLevel> level) {
  std::lock_guard lock(FLock);
  // The replaced level leaves with the parameter, after the lock; a running search that still
  // uses it holds its own reference.
  FMyLevel.swap(level);
}

std::shared_ptr<TCustomLevel> TLevelManager::MyLevel() const {
  std::lock_guard lock(FLock);
  return FMyLevel;
}

void TLevelManager::SetOpponentLevel(std::shared_ptr<TCustomLevel> level) {
  std::lock_guard lock(FLock);
  FOpponentLevel.swap(level);
}

std::shared_ptr<TCustomLevel> TLevelManager::OpponentLevel() const {
  std::lock_guard lock(FLock);
  return FOpponentLevel;
}
