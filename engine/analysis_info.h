// The record of one search as the framework sees it: nodes, depths with per-depth timing, the
// root move being searched, the analysis records (principal variations with scores) and the best
// move derived from them, the stop cause and the move-overhead allowances of the time control.
//
// A searcher that reports several best lines (MultiPV) marks each record with its line; the best
// move, the move offered for pondering and LastAnalysis follow line 1 only, while the outputs show
// every record as it comes.
//
// Two times: the search time runs from the start of the search and is what the interface is shown;
// the elapsed time that the levels read runs from the clock's origin, which is the start too,
// except that a ponder search moves it to the moment the opponent played the expected move
// (RestartClock): from then on every level plans as if the search had just begun.
//
// Threads: the search thread writes, the command and timer threads read at any time. Counters are
// relaxed atomics (NextNode takes no lock and allocates nothing). The texts and the record list
// are guarded by a small lock: a reader gets a copy of a whole old or new text, and records are
// immutable once published (GetAnalysis hands out shared pointers to them).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/time_span.h"
#include "search/search_link.h"
#include "shell/stopwatch.h"
#include "support/relaxed_atomic.h"

// The framework's score scale, from the side to move at the root: centipawns up to +-32000,
// 32767 - n mate in n plies, -(32767 - n) mated in n plies, +-32767 infinity, -32768 no score.
constexpr std::int16_t ScoreNone = -32768;
constexpr std::int16_t ScoreInfinity = 32767;
constexpr std::int16_t ScoreWinLimit = 32001;
constexpr std::int16_t ScoreLoseLimit = -32001;

// One analysis record: a principal variation with its score, taken when it was reported.
struct TAnalysis {
  TTimeSpan ElapsedTime = 0;
  std::uint32_t Nodes = 0;  // low 32 bits of the node count
  TSubtreeStatus Status;
  std::uint8_t Depth = 0;
  std::uint8_t SelDepth = 0;
  std::uint8_t ActMove = 0;
  std::uint8_t Reserved = 0;
  std::vector<std::string> Moves;  // first move first

  // Nodes per second, rounded; 0 when no time has passed.
  std::uint64_t NodesPerSecond() const;
};

// The cause's name without its prefix, in words: "None", "User Abort", "No Choise", ...
const char* StopCauseText(TStopCause cause) noexcept;

class TAnalysisInfo : public TSearchAnalysisInfo {
 public:
  using TNotifyEvent = std::function<void(TAnalysisInfo&)>;

  TAnalysisInfo() = default;
  TAnalysisInfo(const TAnalysisInfo&) = delete;
  TAnalysisInfo& operator=(const TAnalysisInfo&) = delete;

  // Prepares for a new search (the stopwatch is stopped and reset; the per-depth durations, the
  // overheads and the changed/bad flags survive).
  void Clear();

  void SetNodes(std::uint64_t value) noexcept { FNodes.Set(value); }
  std::uint64_t NodesPerSec() const noexcept { return FNodesPerSec.Get(); }
  void SetNodesPerSec(std::uint64_t value) noexcept { FNodesPerSec.Set(value); }

  // A new depth first closes the bookkeeping of the iteration that ends.
  void SetDepth(int depth) override;
  TTimeSpan DepthElapsedTime() const noexcept { return FDepthElapsedTime.Get(); }
  TTimeSpan LastDepthElapsedTime() const noexcept { return FLastDepthElapsedTime.Get(); }
  TTimeSpan LastCallTime() const noexcept { return FLastCallTime.Get(); }
  std::uint64_t DepthNodes() const noexcept { return FDepthNodes.Get(); }
  std::uint64_t LastDepthNodes() const noexcept { return FLastDepthNodes.Get(); }
  std::uint64_t LastCallNodes() const noexcept { return FLastCallNodes.Get(); }

  void SetMoveCount(int value) noexcept override { FMoveCount.Set(value); }
  int MoveCount() const noexcept { return FMoveCount.Get(); }
  void SetStopCause(TStopCause value) noexcept { FStopCause.Set(value); }
  TStopCause StopCause() const noexcept { return FStopCause.Get(); }
  void SetChangedMove(bool value) noexcept override { FChangedMove.Set(value); }
  bool ChangedMove() const noexcept { return FChangedMove.Get(); }
  void SetBadMove(bool value) noexcept override { FBadMove.Set(value); }
  bool BadMove() const noexcept { return FBadMove.Get(); }
  void SetHashNew(std::uint32_t value) noexcept { FHashNew.Set(value); }
  std::uint32_t HashNew() const noexcept { return FHashNew.Get(); }
  void SetHashPos(std::uint32_t value) noexcept { FHashPos.Set(value); }
  std::uint32_t HashPos() const noexcept { return FHashPos.Get(); }
  void SetHashUsage(std::uint32_t used, std::uint32_t positions) noexcept override {
    SetHashNew(used);
    SetHashPos(positions);
  }
  void SetAverageMoveOverhead(TTimeSpan value) noexcept { FAverageMoveOverhead.Set(value); }
  TTimeSpan AverageMoveOverhead() const noexcept { return FAverageMoveOverhead.Get(); }
  void SetMaximalMoveOverhead(TTimeSpan value) noexcept { FMaximalMoveOverhead.Set(value); }
  TTimeSpan MaximalMoveOverhead() const noexcept { return FMaximalMoveOverhead.Get(); }

  // The root move being searched; before the first record it also becomes the best move, so a
  // stop during the first iteration still has a move to play.
  void SetCurrentMove(int index, const std::string& move) override;
  int CurrentMoveIndex() const noexcept { return FCurrentMoveIndex.Get(); }
  std::string CurrentMove() const;

  // Replaces the best move and calls OnBestMove when it differs.
  void SetBestMove(const std::string& move);
  std::string BestMove() const;
  TTimeSpan BestMoveSince() const noexcept { return FBestMoveSince.Get(); }
  void SetStartPosition(const std::string& value);
  std::string StartPosition() const;
  // The material of the position searched (search/win_draw_loss.h counts it), which the win, draw
  // and loss chances of its scores depend on.
  void SetMaterial(int value) noexcept { FMaterial.Set(value); }
  int Material() const noexcept { return FMaterial.Get(); }

  // Appends a record of the first highIndex + 1 moves; for a record of line 1 the first move of
  // the actual record becomes the best move; then OnAddAnalysis runs.
  void AddAnalysis(const TSubtreeStatus& status, std::span<const std::string> moves, int highIndex) override;
  int AnalysisCount() const noexcept override { return FAnalysisCount.Get(); }
  int ActualAnalysisIndex() const noexcept { return FActualAnalysisIndex.Get(); }
  // Null outside 0 ... AnalysisCount() - 1.
  std::shared_ptr<const TAnalysis> GetAnalysis(int index) const;
  std::shared_ptr<const TAnalysis> GetActualAnalysis() const { return GetAnalysis(ActualAnalysisIndex()); }
  // The newest record of line 1 (with one line: the newest record), or null.
  std::shared_ptr<const TAnalysis> LastAnalysis() const;
  // The moves of the actual record joined by blanks; the null-move text does not change it.
  std::string ActualAnalysisToString(const std::string& nullMoveStr) const;

  void SetOnAddAnalysis(TNotifyEvent handler);
  void SetOnBestMove(TNotifyEvent handler);

  // The reply the engine expects to its best move, offered to the interface with it ("bestmove
  // e2e4 ponder e7e5"); empty when there is none or the engine offers none.
  void SetPonderMove(const std::string& move);
  std::string PonderMove() const;
  // The opponent's move that a ponder search assumes (already made in the position it searches),
  // when the engine chose it itself; empty otherwise.
  void SetPonderedMove(const std::string& move);
  std::string PonderedMove() const;

  // The stopwatch that runs exactly while a search is in progress. Reading it takes no lock, as
  // some levels read it at every node.
  TStopwatch& ElapsedTimeStopwatch() noexcept { return FElapsedTime; }
  // The time the levels read: from the clock's origin (the search's start, or the last
  // RestartClock).
  TTimeSpan ElapsedTime();
  TTimeSpan ElapsedTimeWithAverageMoveOverhead() { return ElapsedTime() + AverageMoveOverhead(); }
  // The time since the search began, which the interface is shown.
  TTimeSpan SearchTime();
  // The clock's origin moves to now: the levels count from here. The per-depth durations stay
  // true, and the time the best move last changed keeps its distance from now.
  void RestartClock();
  // Freezes the search time at a value, for replaying a search and for tests of the time rules;
  // negative releases it to the stopwatch again.
  void FixElapsedTime(TTimeSpan value) noexcept { FFixedElapsedTime.Set(value); }

  // How long the next iteration will take: the last one scaled by the growth between the last two.
  TTimeSpan EstimateNextDepthElapsedTime() const;
  // The node count after the next iteration.
  std::uint64_t EstimateNextDepthNodes() const;

  void ReadFromFile() {}

 private:
  void ChangeBestMoveLocked(const std::string& move, TTimeSpan now, bool& changed);

  TRelaxedAtomic<TTimeSpan> FDepthElapsedTime{0};
  TRelaxedAtomic<TTimeSpan> FLastDepthElapsedTime{0};
  TRelaxedAtomic<TTimeSpan> FLastCallTime{0};
  TRelaxedAtomic<std::uint64_t> FDepthNodes{0};
  TRelaxedAtomic<std::uint64_t> FLastDepthNodes{0};
  TRelaxedAtomic<int> FMaterial{0};
  TRelaxedAtomic<std::uint64_t> FLastCallNodes{0};
  TRelaxedAtomic<std::uint64_t> FNodesPerSec{0};
  TRelaxedAtomic<TStopCause> FStopCause{TStopCause::scNone};
  TRelaxedAtomic<int> FActualAnalysisIndex{0};
  TStopwatch FElapsedTime;
  TRelaxedAtomic<TTimeSpan> FFixedElapsedTime{-1};
  TRelaxedAtomic<TTimeSpan> FClockOrigin{0};
  TRelaxedAtomic<bool> FChangedMove{false};
  TRelaxedAtomic<bool> FBadMove{false};
  TRelaxedAtomic<int> FAnalysisCount{0};
  TRelaxedAtomic<int> FCurrentMoveIndex{-1};
  TRelaxedAtomic<int> FMoveCount{0};
  TRelaxedAtomic<TTimeSpan> FBestMoveSince{0};
  TRelaxedAtomic<std::uint32_t> FHashNew{0};
  TRelaxedAtomic<std::uint32_t> FHashPos{0};
  TRelaxedAtomic<TTimeSpan> FAverageMoveOverhead{0};
  TRelaxedAtomic<TTimeSpan> FMaximalMoveOverhead{0};

  // Guards the texts, the record list and the two events.
  mutable std::mutex FLock;
  std::vector<std::shared_ptr<const TAnalysis>> FAnalysis;
  int FMainLineIndex = -1;  // the newest record of line 1
  std::string FPonderMove;
  std::string FPonderedMove;
  std::string FCurrentMove;
  std::string FStartPosition;
  std::string FBestMove;
  TNotifyEvent FOnAddAnalysis;
  TNotifyEvent FOnBestMove;
};
