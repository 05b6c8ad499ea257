// What a worker tells whoever runs its search. The main worker of the engine's search reports to
// the framework (framework_reporter.h): analysis records, output and the stop manager's tests.
// Helper workers and the tools' quick search report to a TSilentReporter, which keeps nothing.
//
// The interface has two parts. What comes once per iteration, root move or line found is a
// virtual call. What a node needs (its count, the stop test and the current line) is plain code
// on this base's fields, which only a reporter that watches the nodes sets: a node makes no
// virtual call, and a silent reporter costs it one test of a null pointer.
#pragma once
#include <cstdint>
#include <limits>
#include <span>

#include "search/current_line.h"
#include "search/search_link.h"
#include "search/strong/board.h"
#include "search/strong/root_move.h"

namespace strong {

class TReporter {
 public:
  virtual ~TReporter() = default;

  // Every node. Counts the node at the ply into the analysis information (with the selective
  // depth and, every join interval, the helpers' nodes) and lets the stop manager test it when it
  // asked to; true when the search must stop.
  bool Node(int ply) noexcept {
    if (FInfo == nullptr) return false;
    FInfo->NextNode();
    if (ply + 1 > FInfo->SelDepth()) {
      FInfo->SetSelDepth(ply + 1);
      FOutput->DrawSelDepth();
    }
    if (FInfo->Nodes() >= FNextJoin) {
      JoinHelperNodes();
      FNextJoin = FInfo->Nodes() + FJoinInterval;
    }
    if (!FStopManager->Stopped() && FStopManager->NodeTestDue(FInfo->Nodes())) FStopManager->UpdateStopNode();
    return FStopManager->Stopped();
  }
  // The current line: its length, grown by a move after the first length characters, or cut back
  // to them. Kept only while the interface shows it.
  int LineLength() const noexcept { return FLine != nullptr ? FLine->Length() : 0; }
  void ExtendLine(int length, TMove move, TColor side) noexcept {
    if (FLine != nullptr) FLine->Append(length, ToTah1(move, side));
  }
  void CutLine(int length) noexcept {
    if (FLine != nullptr) FLine->Truncate(length);
  }

  // Before each iteration; true when the search must not begin it.
  virtual bool BeforeIteration(int depth) = 0;
  // A root move (its index in the worker's order) is about to be searched; true to stop.
  virtual bool RootMoveStarted(int index, const TRootMove& move) = 0;
  // An aspiration window of the iteration is about to be searched.
  virtual void AspirationWindow(int depth, int alpha, int beta) = 0;
  // Another root move took the lead of line 1.
  virtual void BestMoveChanged() = 0;
  // Line 1 failed low: the best move is in doubt.
  virtual void FailedLow() = 0;
  // One line searched: a new best move with its score (without the random bonus) and bound.
  virtual void BestLine(const TRootMove& move, int score, TScoreBound bound) = 0;
  // Several lines searched: the lines the iteration finished, exact, best first.
  virtual void Lines(std::span<const TRootMove> lines) = 0;
  // The iteration to the depth is finished; best is line 1 as it stands.
  virtual void IterationDone(int depth, const TRootMove& best) = 0;

 protected:
  static constexpr std::uint64_t NeverJoin = std::numeric_limits<std::uint64_t>::max();

  // Makes Node count into the analysis information and ask the stop manager; JoinHelperNodes is
  // called every joinInterval nodes (NeverJoin: never).
  void WatchNodes(TSearchAnalysisInfo* info, TSearchOutput* output, TSearchStopManager* stopManager,
                  std::uint64_t joinInterval) noexcept {
    FInfo = info;
    FOutput = output;
    FStopManager = stopManager;
    FJoinInterval = joinInterval;
    FNextJoin = joinInterval;
  }
  // The line the search's moves go to; null to keep none.
  void ShowLine(TCurrentLine* line) noexcept { FLine = line; }
  // Adds the nodes other workers searched to the analysis information.
  virtual void JoinHelperNodes() {}

 private:
  TSearchAnalysisInfo* FInfo = nullptr;
  TSearchOutput* FOutput = nullptr;
  TSearchStopManager* FStopManager = nullptr;
  std::uint64_t FJoinInterval = NeverJoin;
  std::uint64_t FNextJoin = NeverJoin;
  TCurrentLine* FLine = nullptr;
};

// A reporter that keeps nothing and never stops a search: the tools'; the helpers' adds only
// their turns (threads.h). It holds no state that a search changes, so one may serve several
// threads at once.
class TSilentReporter : public TReporter {
 public:
  bool BeforeIteration(int) override { return false; }
  bool RootMoveStarted(int, const TRootMove&) override { return false; }
  void AspirationWindow(int, int, int) override {}
  void BestMoveChanged() override {}
  void FailedLow() override {}
  void BestLine(const TRootMove&, int, TScoreBound) override {}
  void Lines(std::span<const TRootMove>) override {}
  void IterationDone(int, const TRootMove&) override {}
};

}  // namespace strong
