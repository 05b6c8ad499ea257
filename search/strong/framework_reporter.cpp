#include "search/strong/framework_reporter.h"

#include <algorithm>
#include <vector>

#include "search/search_scores.h"

namespace strong {

void TFrameworkReporter::Begin(TColor rootSide, const TSearchLinks& links, const TTranspositionTable& table,
                               const TSearchThreads& threads) {
  FRootSide = rootSide;
  FInfo = links.AnalysisInfo;
  FOutput = links.Output;
  FOptions = links.Options;
  FStopManager = links.StopManager;
  FTable = &table;
  FThreads = &threads;
  FRootDepth = 0;
  FHelperNodesCounted = 0;
  FPending = false;
  WatchNodes(FInfo, FOutput, FStopManager, threads.Count() > 1 ? HelperNodeInterval : NeverJoin);
  FollowLineOption();
  FCurrentLine.Clear();
}

void TFrameworkReporter::FollowLineOption() { ShowLine(FOptions->SearchShowCurrLine() ? &FCurrentLine : nullptr); }

void TFrameworkReporter::JoinHelperNodes() {
  const std::uint64_t helpers = FThreads->HelperNodes();
  if (helpers > FHelperNodesCounted) {
    FInfo->AddNodes(helpers - FHelperNodesCounted);
    FHelperNodesCounted = helpers;
  }
}

bool TFrameworkReporter::BeforeIteration(int depth) {
  FStopManager->UpdateStopDepth();
  if (FStopManager->Stopped()) return true;
  FInfo->SetDepth(depth);
  FOutput->DrawDepth();
  FRootDepth = depth;
  return false;
}

bool TFrameworkReporter::RootMoveStarted(int index, const TRootMove& move) {
  FollowLineOption();
  FCurrentLine.Clear();
  ExtendLine(0, move.Move, FRootSide);
  FInfo->SetCurrentMove(index, move.Text);
  FOutput->DrawMove1();
  FStopManager->UpdateStopMove();
  if (FStopManager->Stopped()) return true;
  if (FOutput->DebugMode()) FOutput->TellGUIDebug("    Počítám tah " + move.Text);
  return false;
}

void TFrameworkReporter::AspirationWindow(int depth, int alpha, int beta) {
  if (FOutput->DebugMode())
    FOutput->TellGUIDebug("  Iteration " + std::to_string(depth) + ", window " + std::to_string(alpha) + " " +
                          std::to_string(beta));
}

void TFrameworkReporter::BestMoveChanged() {
  FInfo->SetChangedMove(true);
  if (FOutput->DebugMode()) FOutput->TellGUIDebug("Best move is changed.");
}

void TFrameworkReporter::FailedLow() { FInfo->SetBadMove(true); }

void TFrameworkReporter::BestLine(const TRootMove& move, int score, TScoreBound bound) {
  Report(move, score, bound, false);
}

void TFrameworkReporter::Announce(const TRootMove& move, int score, TScoreBound bound) {
  Report(move, score, bound, true);
}

void TFrameworkReporter::Report(const TRootMove& move, int score, TScoreBound bound, bool force) {
  // A mate that is only a bound (the aspiration window failed high on it) waits for its exact
  // value too: announced, it would end the search at once (the stop manager stops at a reported
  // mate) on a line that the fail-high cut short.
  if (!force && score > MateBand && (bound != TScoreBound::sbExact || FRootDepth < Mate - score)) {
    FPending = true;
    FPendingScore = score;
    FPendingBound = bound;
    return;
  }
  FPending = false;
  AddRecord(move, score, bound, 0);
}

void TFrameworkReporter::Lines(std::span<const TRootMove> lines) {
  // The stop manager judges the lines of an iteration once they are all in.
  for (std::size_t line = 0; line < lines.size(); ++line)
    AddRecord(lines[line], lines[line].Score, TScoreBound::sbExact, static_cast<int>(line), false);
  FStopManager->UpdateStopAnalysis();
}

void TFrameworkReporter::AddRecord(const TRootMove& move, int score, TScoreBound bound, int line, bool judge) {
  std::vector<std::string> moves;
  moves.reserve(std::max<std::size_t>(move.Pv.size(), 1));
  moves.push_back(move.Text);
  for (std::size_t k = 1; k < move.Pv.size(); ++k) moves.push_back(MoveToText(move.Pv[k]));
  TSubtreeStatus status;
  status.Score = ToReportedScore(static_cast<std::int16_t>(score));
  status.ScoreBound = bound;
  status.MoveCount = static_cast<std::uint8_t>(std::min<std::size_t>(moves.size(), 255));
  status.MultiPv = static_cast<std::uint16_t>(line + 1);
  FInfo->AddAnalysis(status, moves, static_cast<int>(moves.size()) - 1);
  FOutput->DrawAMoves();
  if (judge) FStopManager->UpdateStopAnalysis();
}

void TFrameworkReporter::IterationDone(int depth, const TRootMove& best) {
  // Below the table's hits the search went as deep as the entries say, so the iteration counts as
  // having reached its depth.
  if (FInfo->SelDepth() < depth) FInfo->SetSelDepth(depth);
  if (FPending) Report(best, FPendingScore, FPendingBound, depth >= Mate - FPendingScore);
  FInfo->SetHashUsage(static_cast<std::uint32_t>(FTable->HashFull()), 1000);
}

void TFrameworkReporter::Finish() {
  if (FThreads->Count() > 1) JoinHelperNodes();
  const TWorker& main = *FThreads->Workers().front();
  // A mate still waiting for its iteration is the best there is.
  if (FPending) Report(main.RootMoves().front(), FPendingScore, FPendingBound, true);
  // With helpers, the move of the worker that finished the deepest iteration.
  const TWorker& best = FThreads->Best();
  if (&best != &main && best.RootMoves().front().Move != main.RootMoves().front().Move)
    Report(best.RootMoves().front(), best.RootMoves().front().Score, TScoreBound::sbExact, true);
  FCurrentLine.Clear();
}

}  // namespace strong
