// Search limits ("levels") and the level manager.
//
// A level answers four questions the stop manager asks during a search: stop at this node, at this
// root move, after this principal variation, before the next iteration? The protocol commands
// create levels and hand them to the level manager; the manager and the running search share them
// through std::shared_ptr, so a command may replace a level while a search still uses the old one.
//
// A level is configured on the command thread before a search begins and read by the search
// thread; its figures are relaxed atomics so a report on the command thread never races the search.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/analysis_info.h"
#include "engine/strong_clock.h"
#include "engine/time_span.h"
#include "support/relaxed_atomic.h"

// How a move-time or node level is used.
enum class TLevelValueType : std::uint8_t { lvtMinimal, lvtEqual, lvlAverage, lvtMaximal };

class TCustomLevel {
 public:
  virtual ~TCustomLevel() = default;

  // The analysis information of the search (not owned); without one no test fires.
  void SetAnalysisInfo(TAnalysisInfo* info) noexcept { FAnalysisInfo.Set(info); }
  TAnalysisInfo* AnalysisInfo() const noexcept { return FAnalysisInfo.Get(); }

  virtual bool GetStopNode() { return false; }
  // The smallest node count above the given one at which GetStopNode may answer true (the stop
  // manager asks only from then on); NoStopNodeTest when it never does.
  virtual std::uint64_t NextStopNodeTest(std::uint64_t) const noexcept { return NoStopNodeTest; }
  static constexpr std::uint64_t NoStopNodeTest = UINT64_MAX;
  virtual bool GetStopMove() { return false; }
  virtual bool GetStopAnalysis() { return false; }
  virtual bool GetStopDepth() { return false; }
  virtual std::string GetAsString() const = 0;
  // What the level's last test that answered true found, in a few words for the stop cause
  // ("target 1.875 reached"); empty when the cause says it all. Asked on the search thread.
  virtual std::string StopReason() const { return {}; }

 private:
  TRelaxedAtomic<TAnalysisInfo*> FAnalysisInfo{nullptr};
};

// A level of three times: no new iteration once half the average is used, no further root move
// once twice the average is used (unless the best move is in doubt), never past the maximum.
class TTimeLevel : public TCustomLevel {
 public:
  // The clock is read on every 1000th node only.
  static constexpr std::uint64_t NodesPerClockRead = 1000;

  bool GetStopNode() override;
  std::uint64_t NextStopNodeTest(std::uint64_t nodes) const noexcept override {
    return (nodes / NodesPerClockRead + 1) * NodesPerClockRead;
  }
  bool GetStopMove() override;
  bool GetStopDepth() override;
  std::string GetAsString() const override;

  // The strong search's rules instead of the three times' (the engine switches them on before a
  // strong search), and the interface's lag per move they charge ("Move Overhead"); the three
  // times are still worked out as before, for the texts.
  void SetStrongPlan(bool value) noexcept { FStrongPlan.Set(value); }
  bool StrongPlan() const noexcept { return FStrongPlan.Get(); }
  void SetStrongLag(TTimeSpan value) noexcept { FStrongLag.Set(value); }
  TTimeSpan StrongLag() const noexcept { return FStrongLag.Get(); }

  TTimeSpan AverageTime() const noexcept { return FAverageTime.Get(); }
  TTimeSpan MaximalTime() const noexcept { return FMaximalTime.Get(); }
  TTimeSpan MinimalTime() const noexcept { return FMinimalTime.Get(); }
  void SetAverageTime(TTimeSpan value) noexcept { FAverageTime.Set(value); }
  void SetMaximalTime(TTimeSpan value) noexcept { FMaximalTime.Set(value); }
  void SetMinimalTime(TTimeSpan value) noexcept { FMinimalTime.Set(value); }

 private:
  TRelaxedAtomic<TTimeSpan> FAverageTime{0};
  TRelaxedAtomic<TTimeSpan> FMaximalTime{0};
  TRelaxedAtomic<TTimeSpan> FMinimalTime{0};
  TRelaxedAtomic<bool> FStrongPlan{false};
  TRelaxedAtomic<TTimeSpan> FStrongLag{0};
};

// A chess clock: the time left for the rest of the control, the increment per move and the moves
// still to play. SetMoveIndex plans the three times. A periodic clock (a conventional WinBoard
// level: "40 moves in 5 minutes", over and over) holds the period's length as its move count; its
// search starts at the index of the next move within the period, counted from the game's move
// number.
//
// An interface that never tells the engine its clock (WinBoard's "time") leaves the engine to keep
// it: the kept clock starts at the period's time, loses the time of every search that ends with
// the engine's move, gains the increment after each move and the period's time after a period's
// last move, as the interface's clock would.
//
// With the strong plan switched on, SetMoveIndex also makes the strong search's own plan, and the
// three stop tests are that plan's.
class TTimeControlLevel : public TTimeLevel {
 public:
  std::string GetAsString() const override;
  bool GetStopNode() override;
  bool GetStopMove() override;
  bool GetStopDepth() override;
  std::string StopReason() const override;

  void SetIncrementTime(TTimeSpan value) noexcept { FIncrementTime.Set(value); }
  void SetMoveIncrementTime(TTimeSpan value) noexcept { FMoveIncrementTime.Set(value); }
  void SetFreeTime(TTimeSpan value) noexcept { FFreeTime.Set(value); }
  void SetMaximalMoveOverhead(TTimeSpan value) noexcept { FMaximalMoveOverhead.Set(value); }
  void SetMoveCount(std::uint32_t value) noexcept { FMoveCount.Set(value); }
  void SetTimeUsage(std::uint32_t value) noexcept { FTimeUsage.Set(value); }
  void SetPeriodic(bool value) noexcept { FPeriodic.Set(value); }
  // The clock gave no number of moves: the move count is only the engine's default horizon.
  void SetSuddenDeath(bool value) noexcept { FSuddenDeath.Set(value); }
  // The own move's number in the game, which the strong plan weighs.
  void SetMoveNumber(std::uint32_t value) noexcept { FMoveNumber.Set(value); }
  // Stores the index and recomputes the minimal, average and maximal times (and the strong plan).
  void SetMoveIndex(std::uint32_t index);
  // The time of each period (the whole game's without one), as the level was given; the kept
  // clock starts from it.
  void SetPeriodTime(TTimeSpan value) noexcept {
    FPeriodTime.Set(value);
    FKeptClock.Set(value);
  }
  // The kept clock back to the period's time (a new game).
  void ResetKeptClock() noexcept { FKeptClock.Set(PeriodTime()); }
  // The engine's move took this long: the kept clock as the interface's would run.
  void ChargeMove(TTimeSpan used) noexcept;
  // The moves left in the period, this one included; 0 when the clock gives no number of moves.
  std::uint32_t MovesLeft() const noexcept;

  TTimeSpan IncrementTime() const noexcept { return FIncrementTime.Get(); }
  TTimeSpan MoveIncrementTime() const noexcept { return FMoveIncrementTime.Get(); }
  TTimeSpan FreeTime() const noexcept { return FFreeTime.Get(); }
  TTimeSpan MaximalMoveOverhead() const noexcept { return FMaximalMoveOverhead.Get(); }
  std::uint32_t MoveCount() const noexcept { return FMoveCount.Get(); }
  std::uint32_t TimeUsage() const noexcept { return FTimeUsage.Get(); }
  std::uint32_t MoveIndex() const noexcept { return FMoveIndex.Get(); }
  bool Periodic() const noexcept { return FPeriodic.Get(); }
  bool SuddenDeath() const noexcept { return FSuddenDeath.Get(); }
  std::uint32_t MoveNumber() const noexcept { return FMoveNumber.Get(); }
  TTimeSpan PeriodTime() const noexcept { return FPeriodTime.Get(); }
  TTimeSpan KeptClock() const noexcept { return FKeptClock.Get(); }
  const TStrongClock& StrongClock() const noexcept { return FStrongClock; }

 private:
  TRelaxedAtomic<std::uint32_t> FMoveIndex{0};
  TRelaxedAtomic<TTimeSpan> FMoveIncrementTime{0};
  TRelaxedAtomic<TTimeSpan> FFreeTime{0};
  TRelaxedAtomic<TTimeSpan> FIncrementTime{0};
  TRelaxedAtomic<std::uint32_t> FMoveCount{0};
  TRelaxedAtomic<std::uint32_t> FTimeUsage{100};
  TRelaxedAtomic<TTimeSpan> FMaximalMoveOverhead{0};
  TRelaxedAtomic<bool> FPeriodic{false};
  TRelaxedAtomic<bool> FSuddenDeath{false};
  TRelaxedAtomic<std::uint32_t> FMoveNumber{1};
  TRelaxedAtomic<TTimeSpan> FPeriodTime{0};
  TRelaxedAtomic<TTimeSpan> FKeptClock{0};
  TStrongClock FStrongClock;
};

// A fixed time per move. lvtEqual (the default) uses exactly the time: it stops only at a node.
//
// With the strong plan the time is the value less the lag, which may take at most a tenth of it
// (the average move overhead is not counted), and no iteration begins once that time is used.
class TMoveTimeLevel : public TTimeLevel {
 public:
  // The lag takes at most this part of the time.
  static constexpr int StrongLagDivisor = 10;

  bool GetStopNode() override;
  // The exact and the maximal type read the clock at every node.
  std::uint64_t NextStopNodeTest(std::uint64_t nodes) const noexcept override {
    TLevelValueType type = ValueType();
    return type == TLevelValueType::lvtEqual || type == TLevelValueType::lvtMaximal ? nodes + 1 : NoStopNodeTest;
  }
  bool GetStopMove() override;
  bool GetStopDepth() override;
  std::string GetAsString() const override;
  std::string StopReason() const override;
  // The search time at which the strong plan stops.
  TTimeSpan StrongStopTime() const noexcept;

  void SetValueType(TLevelValueType value) noexcept { FValueType.Set(value); }
  TLevelValueType ValueType() const noexcept { return FValueType.Get(); }
  // Also sets the three inherited times to the value, which the root-move test of the
  // non-exact types reads.
  void SetValue(TTimeSpan value) noexcept;
  TTimeSpan Value() const noexcept { return FValue.Get(); }

 private:
  TRelaxedAtomic<TLevelValueType> FValueType{TLevelValueType::lvtEqual};
  TRelaxedAtomic<TTimeSpan> FValue{0};
};

// A node budget.
class TNodesLevel : public TCustomLevel {
 public:
  bool GetStopNode() override;
  std::uint64_t NextStopNodeTest(std::uint64_t nodes) const noexcept override {
    TLevelValueType type = ValueType();
    if (type != TLevelValueType::lvtEqual && type != TLevelValueType::lvtMaximal) return NoStopNodeTest;
    return std::max(Value(), nodes + 1);
  }
  bool GetStopDepth() override;
  std::string GetAsString() const override;

  void SetValueType(TLevelValueType value) noexcept { FValueType.Set(value); }
  TLevelValueType ValueType() const noexcept { return FValueType.Get(); }
  void SetValue(std::uint64_t value) noexcept { FValue.Set(value); }
  std::uint64_t Value() const noexcept { return FValue.Get(); }

 private:
  TRelaxedAtomic<TLevelValueType> FValueType{TLevelValueType::lvtEqual};
  TRelaxedAtomic<std::uint64_t> FValue{0};
};

// A depth that ends the search: no iteration begins once the depth reached it.
class TDepthLimitLevel : public TCustomLevel {
 public:
  bool GetStopDepth() override;
  void SetValue(int value) noexcept { FValue.Set(value); }
  int Value() const noexcept { return FValue.Get(); }

 private:
  TRelaxedAtomic<int> FValue{0};
};

// Stops before an iteration deeper than the value.
class TMaximalDepthLevel : public TDepthLimitLevel {
 public:
  std::string GetAsString() const override { return "Maximal Depth: " + std::to_string(Value()); }
};

// Search for a mate: a depth in plies (twice the number of moves asked for).
class TWinInLevel : public TDepthLimitLevel {
 public:
  std::string GetAsString() const override { return "WinIn " + std::to_string(Value()); }
};

// No limit: no test ever fires.
class TInfiniteLevel : public TCustomLevel {
 public:
  std::string GetAsString() const override { return "Infinite"; }
};

// The engine's own level and the opponent's, the remaining clock times and the infinite-analysis
// switch. The manager shares the levels; the last holder frees a replaced level.
class TLevelManager {
 public:
  TLevelManager() = default;

  // Both remaining times become 0 and the own clock is untold again; the levels stay, a clock
  // level's kept clock back at its period's time.
  void ResetLevels();

  void SetInfiniteAnalysis(bool value) noexcept { FInfiniteAnalysis.Set(value); }
  bool InfiniteAnalysis() const noexcept { return FInfiniteAnalysis.Get(); }
  // The interface tells the engine its clock (until the next ResetLevels).
  void SetMyRemainTime(TTimeSpan value) noexcept {
    FMyRemainTime.Set(value);
    FMyClockTold.Set(true);
  }
  TTimeSpan MyRemainTime() const noexcept { return FMyRemainTime.Get(); }
  // Whether the interface told the own clock since the last ResetLevels; if not, a clock level
  // keeps it.
  bool MyClockTold() const noexcept { return FMyClockTold.Get(); }
  void SetOpponentRemainTime(TTimeSpan value) noexcept { FOpponentRemainTime.Set(value); }
  TTimeSpan OpponentRemainTime() const noexcept { return FOpponentRemainTime.Get(); }

  void SetMyLevel(std::shared_ptr<TCustomLevel> level);
  std::shared_ptr<TCustomLevel> MyLevel() const;
  void SetOpponentLevel(std::shared_ptr<TCustomLevel> level);
  std::shared_ptr<TCustomLevel> OpponentLevel() const;

 private:
  TRelaxedAtomic<bool> FInfiniteAnalysis{false};
  TRelaxedAtomic<TTimeSpan> FMyRemainTime{0};
  TRelaxedAtomic<bool> FMyClockTold{false};
  TRelaxedAtomic<TTimeSpan> FOpponentRemainTime{0};
  mutable std::mutex FLock;  // guards the two level pointers
  std::shared_ptr<TCustomLevel> FOpponentLevel;
  std::shared_ptr<TCustomLevel> FMyLevel;
};
