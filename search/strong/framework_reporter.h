// The main worker's reports as the framework takes them: analysis records of the lines found
// (reported scores, several lines in order), the output's progress calls and debug messages, the
// stop manager's tests before iterations, at root moves and after lines, the current line, and the
// helpers' nodes in the node count.
//
// A mate for the side to move waits for an iteration as deep as the mate before it is announced
// (unless forced), so that a longer mate seen early through an extension is not reported before
// the shorter one is looked for; and a mate that is only a lower bound waits for its exact value
// and whole line.
#pragma once
#include <cstdint>
#include <string>

#include "search/current_line.h"
#include "search/search_link.h"
#include "search/searcher.h"
#include "search/strong/reporter.h"
#include "search/strong/threads.h"
#include "search/strong/transposition.h"

namespace strong {

class TFrameworkReporter final : public TReporter {
 public:
  // How often (in the main worker's nodes) the helpers' nodes join the count.
  static constexpr std::uint64_t HelperNodeInterval = 1024;

  // A new search of a position with the side to move, reported to the framework's objects; the
  // table's fill and the helpers' nodes are read from table and threads.
  void Begin(TColor rootSide, const TSearchLinks& links, const TTranspositionTable& table,
             const TSearchThreads& threads);
  // Once every worker has stopped: the helpers' last nodes, a mate still waiting, and the move of
  // the worker chosen to play when it is not the main worker's.
  void Finish();
  // Reports the line at once (a search that searched nothing reports the static evaluation).
  void Announce(const TRootMove& move, int score, TScoreBound bound);

  // The current line, safe to call from any thread.
  std::string CurrentLine() const { return FCurrentLine.Read(); }
  void ClearCurrentLine() noexcept { FCurrentLine.Clear(); }

  bool BeforeIteration(int depth) override;
  bool RootMoveStarted(int index, const TRootMove& move) override;
  void AspirationWindow(int depth, int alpha, int beta) override;
  void BestMoveChanged() override;
  void FailedLow() override;
  void BestLine(const TRootMove& move, int score, TScoreBound bound) override;
  void Lines(std::span<const TRootMove> lines) override;
  void IterationDone(int depth, const TRootMove& best) override;

 private:
  void JoinHelperNodes() override;
  // Announces the line unless it is a mate that waits for its depth (force: never waits).
  void Report(const TRootMove& move, int score, TScoreBound bound, bool force);
  // Adds the record of a line (0 the best) with its score and bound; the stop manager judges it
  // unless the caller does so after a set of lines.
  void AddRecord(const TRootMove& move, int score, TScoreBound bound, int line, bool judge = true);
  // The option of the current line, followed live.
  void FollowLineOption();

  TSearchAnalysisInfo* FInfo = nullptr;
  TSearchOutput* FOutput = nullptr;
  TSearchOptions* FOptions = nullptr;
  TSearchStopManager* FStopManager = nullptr;
  const TTranspositionTable* FTable = nullptr;
  const TSearchThreads* FThreads = nullptr;
  TColor FRootSide = White;
  TCurrentLine FCurrentLine;
  int FRootDepth = 0;
  std::uint64_t FHelperNodesCounted = 0;
  // A mate report that waits for a deeper iteration.
  bool FPending = false;
  int FPendingScore = 0;
  TScoreBound FPendingBound = TScoreBound::sbNone;
};

}  // namespace strong
