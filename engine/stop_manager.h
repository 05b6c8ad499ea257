// The stop manager: asked by the search at every node, every root move, every reported principal
// variation and before every new iteration whether to stop. It combines the own level's answers
// with rules of its own (depth limit, a single legal move, mate scores, an optional node-rate
// limit) and records the reason in FCause, which the search polls and unwinds on.
//
// A ponder search (thinking on the opponent's time) is judged like an infinite analysis until
// PonderHit: no level stops it, only Abort or the rules that end any search by themselves.
//
// Threads: Abort and PonderHit run on the command thread while the search thread runs the updates;
// FCause is an atomic byte and no lock is taken. Start keeps a reference to the own level for the
// whole search, so a command that replaces the level meanwhile cannot free it under the search.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/analysis_info.h"
#include "engine/engine_output.h"
#include "engine/levels.h"
#include "search/search_link.h"
#include "support/relaxed_atomic.h"

class TStopManager : public TSearchStopManager {
 public:
  static constexpr int DefaultLevelMaxDepth = 99;
  // A single legal move is searched this deep before it is played (unless the level stops the
  // search first): deep enough for its score to see the captures and threats that follow it, and
  // a matter of milliseconds. (A searcher that never searches a single move never meets it.)
  static constexpr int NoChoiceDepth = 6;

  TStopManager() = default;
  TStopManager(const TStopManager&) = delete;
  TStopManager& operator=(const TStopManager&) = delete;

  // Arms the manager for a search: no cause, the outside depth limit, the current own level, not
  // pondering.
  void Start();
  // The search armed last is a ponder search: set after Start, before the search begins.
  void SetPondering(bool value) noexcept;
  bool Pondering() const noexcept { return FPondering.load(std::memory_order_acquire); }
  // The opponent played the expected move: from now on the levels apply.
  void PonderHit() noexcept;
  // The own level of the search armed last (null in infinite analysis without one).
  std::shared_ptr<TCustomLevel> Level() const { return FLevel; }
  // The search has ended (before its best move is reported): a later Abort finds nothing to stop.
  void Finish() noexcept { FRunning.store(false, std::memory_order_relaxed); }
  // Sets scUserAbort unless a cause is already set or no search runs.
  void Abort();

  // The node test: the node-rate limit (once the count has reached the next multiple of the
  // rate's step, as helper threads' nodes arrive in lumps), then the level's node test; then the
  // node count at which the next test is due (NodeTestDue). No lock, no allocation.
  void UpdateStopNode() override;
  // Every root move: the level's root-move test.
  void UpdateStopMove() override;
  // After every reported principal variation: mate scores, then the level's analysis test. Once a
  // cause is set, the lines still reported change nothing; the maximal depth is told when it
  // changes. In an infinite analysis of several lines a mate in the first does not end it, as the
  // other lines are still open.
  void UpdateStopAnalysis() override;
  // Before each new iteration (the depth is still that of the iteration just finished). An
  // iteration that searched no node (a position judged at the root, such as a dead draw) ends the
  // search: a deeper one would not search any either.
  void UpdateStopDepth() override;

  // None of the three is owned.
  void SetAnalysisInfo(TAnalysisInfo* info);
  void SetEngineOutput(TEngineOutput* output) noexcept { FEngineOutput.Set(output); }
  void SetLevelManager(TLevelManager* manager) noexcept { FLevelManager = manager; }
  void SetLevelMaxDepth(int value) noexcept { FLevelMaxDepth.Set(value); }
  // x nodes per second at most (0 or less: no limit); the rate is checked every x / 60 + 1 nodes.
  void SetLimitNodesPerSecond(double value) noexcept;

  int MaxDepth() const noexcept { return FMaxDepth.Get(); }
  int LevelMaxDepth() const noexcept { return FLevelMaxDepth.Get(); }
  std::uint64_t SleepAfterNodes() const noexcept { return FSleepAfterNodes.Get(); }
  double LimitNodesPerSecond() const noexcept { return FLimitNodesPerSecond.Get(); }

  // Whether the level manager is in infinite analysis, or the search ponders.
  bool InfiniteAnalysis() const noexcept override {
    return Pondering() || (FLevelManager != nullptr && FLevelManager->InfiniteAnalysis());
  }

 private:
  // The node count at which the node test is next due, after a test at this count.
  void PlanNodeTest(std::uint64_t nodes) noexcept;
  // Stores the cause and reports "Stop Cause: " and its text; a later cause overwrites.
  void SetCause(TStopCause cause);
  void Tell(const std::string& message);

  // Sleeps until the search time catches up with the node count at the allowed rate.
  void ThrottleNodeRate(std::uint64_t nodes);

  TAnalysisInfo* FAnalysisInfo = nullptr;
  TRelaxedAtomic<TEngineOutput*> FEngineOutput{nullptr};
  TRelaxedAtomic<int> FMaxDepth{DefaultLevelMaxDepth};
  TRelaxedAtomic<int> FLevelMaxDepth{DefaultLevelMaxDepth};
  TLevelManager* FLevelManager = nullptr;
  TRelaxedAtomic<std::uint64_t> FSleepAfterNodes{0};
  TRelaxedAtomic<double> FLimitNodesPerSecond{0.0};
  // The node count from which the node-rate limit is next looked at.
  TRelaxedAtomic<std::uint64_t> FNextRateTest{0};
  // The search reports several lines (a record of a line beyond the first was seen).
  bool FSeveralLines = false;
  // The own level of the running search, held from Start until the next Start.
  std::shared_ptr<TCustomLevel> FLevel;
  // From Start to Finish. Abort tests it inside the output block that the best move needs too,
  // so a search that ends by itself is never reported as aborted after its best move.
  std::atomic<bool> FRunning{false};
  std::atomic<bool> FPondering{false};
};
