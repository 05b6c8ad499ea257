#include "search/strong/silny_myslitel.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "core/partie.h"
#include "core/rutiny.h"
#include "core/zobrist.h"
#include "search/search_scores.h"
#include "search/strong/movegen.h"

using namespace strong;

namespace {

// A random bonus never exceeds a pawn, so that random play stays sound play.
constexpr int MaxRandomBonus = 1000;

}  // namespace

TSilnyMyslitel::TSilnyMyslitel() {
  FShared.Eval = DefaultEvalSource();
  FThreads.Resize(1);
}

TSilnyMyslitel::~TSilnyMyslitel() = default;

bool TSilnyMyslitel::CanSearch(const Tpozice& pozice) noexcept { return TBoard::Representable(pozice); }

void TSilnyMyslitel::ClearHash() noexcept {
  FTable.Clear();
  for (const auto& worker : FThreads.Workers()) worker->Clear();
}

void TSilnyMyslitel::SetEval(TEvalSource eval) {
  if (eval == FShared.Eval) return;
  FShared.Eval = std::move(eval);
  ClearHash();
}

void TSilnyMyslitel::SetGame(const Tpozice& pozice, PJednoPartie partie, std::int64_t movesToDraw) {
  FPozice = pozice;
  // The reversible tail of the record as the draw test sees it, and the position before each of
  // its moves, walked back from the position set.
  PJednoPartie kopie = nullptr;
  const int count = KopirujPartii(FPozice, partie, kopie);
  FShared.GameKeys.assign(static_cast<std::size_t>(count), 0);
  Tpozice prace = FPozice;
  int index = count;
  for (PJednoPartie uzel = kopie; uzel != nullptr; uzel = uzel->l) {
    VratTah(prace, uzel->t2);
    FShared.GameKeys[static_cast<std::size_t>(--index)] = ZobristKlic(prace);
  }
  SmazPartii(kopie);
  FShared.MovesToDraw = movesToDraw;
}

void TSilnyMyslitel::DejTah() {
  // Step 1.
  if (FLinks.Output->DebugMode()) FLinks.Output->TellGUIDebug("Start");
  try {
    // Step 2. A book move was reported already.
    if (FLinks.AnalysisInfo->AnalysisCount() > 0 && !FLinks.StopManager->InfiniteAnalysis()) return;
    FReporter.Begin((FPozice.stav.b & bBilyTahne) ? White : Black, FLinks, FTable, FThreads);
    if (!CanSearch(FPozice)) {
      FLinks.Output->TellGUIError("The strong search cannot search this position.");
      return;
    }
    // Step 3. The root moves that the filter accepts.
    TBoard board;
    board.Set(FPozice);
    TMoveList legal;
    GenerateLegal(board, legal);
    std::vector<TRootMove> rootMoves;
    for (int k = 0; k < legal.Count; ++k) {
      std::string text = MoveToText(legal.Moves[k]);
      if (FLinks.RootMoves != nullptr && !FLinks.RootMoves->AcceptMove(text)) continue;
      TRootMove rootMove;
      rootMove.Move = legal.Moves[k];
      rootMove.Text = std::move(text);
      rootMoves.push_back(std::move(rootMove));
    }
    const int n = static_cast<int>(rootMoves.size());
    // The stop manager's rule for a single legal move must not see the filter's choice: a search
    // of one chosen move still goes as deep as its level says.
    FLinks.AnalysisInfo->SetMoveCount(legal.Count);
    // A limited strength chooses among several lines within its node budget.
    const int lines = FStrength.Active() ? std::max(FMultiPv, TStrengthLimit::LimitLines) : FMultiPv;
    FShared.MultiPv = std::min(lines, std::max(n, 1));
    FShared.NodeLimit = FStrength.Active() ? FStrength.NodeBudget() : 0;
    // Step 4. No move to search. When the position has none at all, the game is over, and the
    // interface learns how: a record without moves whose score is the result, mated (a mate in no
    // plies) or stalemated (a draw).
    if (n == 0) {
      FLinks.Output->TellGUIInfo("No move available.");
      if (legal.Count == 0) {
        TSubtreeStatus status;
        status.Score = ToReportedScore(static_cast<std::int16_t>(board.InCheck() ? -Mate : 0));
        status.ScoreBound = TScoreBound::sbExact;
        status.VariationCut = TVariationCut::vcGameFinished;
        FLinks.AnalysisInfo->AddAnalysis(status, {}, -1);
        FLinks.Output->DrawAMoves();
      }
      return;
    }
    TWorker& main = FThreads.Main();
    // Step 5. The search. A single legal move is searched too, so that it is reported with its
    // true score rather than the static evaluation of a position it changes (the stop manager
    // ends such a search a few plies deep, unless it is an analysis).
    // The draw score from the contempt option, from the side to move's view.
    FShared.DrawScore =
        static_cast<int>(std::clamp<std::int64_t>(10 * FLinks.Options->SearchContempt(), -EvalLimit, EvalLimit));
    // Random play: every root move gets a bonus drawn once for the search from 0 up to the
    // tolerance (at most a pawn), so only moves within that margin of the best can be chosen.
    // Several lines are an analysis, each with its true value, and a limited strength draws its
    // own error: no bonus then.
    const int most = FShared.MultiPv == 1 && !FStrength.Active() ? std::clamp(FRandomTolerance, 0, MaxRandomBonus) : 0;
    for (TRootMove& rootMove : rootMoves)
      rootMove.Bonus = most > 0 ? static_cast<int>(FRandomGenerator.RangeU4(static_cast<std::uint32_t>(most))) : 0;
    if (most > 0 && FLinks.Output->DebugMode())
      FLinks.Output->TellGUIDebug("Random bonus of each root move: 0 ... " + std::to_string(most / 10) + " cp");
    if (FTable.BucketCount() == 0 && !FTable.Resize(DefaultHashMegaBytes))
      throw std::runtime_error("Not enough memory for the transposition table.");
    FShared.Table = &FTable;
    FShared.StopManager = FLinks.StopManager;
    FTable.NewSearch();
    for (const auto& worker : FThreads.Workers()) worker->Prepare(FPozice, rootMoves);
    FShared.Stop.store(false, std::memory_order_relaxed);
    FThreads.StartHelpers();
    try {
      main.IterativeDeepening(FReporter);
    } catch (...) {
      FThreads.StopHelpers();
      throw;
    }
    FThreads.StopHelpers();
    FReporter.Finish();
    if (FStrength.Active()) PlayLimitedLine();
    // Step 6. Nothing reported yet: the first move with the static evaluation; a search stopped
    // before it searched a move reports nothing it did not search, and only names a move to play.
    if (FLinks.AnalysisInfo->AnalysisCount() == 0 && FLinks.StopManager->Stopped()) {
      FLinks.AnalysisInfo->SetCurrentMove(0, rootMoves.front().Text);
    } else if (FLinks.AnalysisInfo->AnalysisCount() == 0) {
      main.Prepare(FPozice, rootMoves);
      TEvaluator evaluator(FShared.Eval);
      FReporter.Announce(main.RootMoves().front(), evaluator.EvaluateAlone(main.Board()), TScoreBound::sbExact);
    }
  } catch (const std::exception& error) {
    // Step 7. An error ends the search.
    FShared.Stop.store(true, std::memory_order_relaxed);
    FReporter.ClearCurrentLine();
    FLinks.Output->TellGUIError(error.what());
  }
}

void TSilnyMyslitel::PlayLimitedLine() {
  // The lines of the worker whose move would be played, as its last finished iteration left them
  // (a single line needs no choice).
  const std::vector<TRootMove>& lines = FThreads.Best().CompletedLines();
  if (lines.empty()) return;
  const int chosen = FStrength.ChooseLine(lines, ZobristKlic(FPozice));
  if (FLinks.Output->DebugMode())
    FLinks.Output->TellGUIDebug("Strength " + std::to_string(FStrength.Elo()) + ": line " + std::to_string(chosen + 1) +
                                " of " + std::to_string(lines.size()) + " played");
  // Announced also when it is line 1: a stop within the next iteration may have reported lines
  // that this choice was not made among.
  const TRootMove& line = lines[static_cast<std::size_t>(chosen)];
  FReporter.Announce(line, line.Score, TScoreBound::sbExact);
}
