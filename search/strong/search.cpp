#include "search/strong/search.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "core/partie.h"
#include "core/rosady.h"
#include "core/rutiny.h"
#include "core/zobrist.h"
#include "search/myslitel.h"
#include "search/strong/movegen.h"

using namespace strong;

namespace {

// A random bonus never exceeds a pawn, so that random play stays sound play.
constexpr int MaxRandomBonus = 1000;
// How often (in the main worker's nodes) the helpers' nodes join the count.
constexpr std::uint64_t HelperNodeInterval = 1024;

}  // namespace

TSilnyMyslitel::TSilnyMyslitel() { ResizeWorkers(1); }

TSilnyMyslitel::~TSilnyMyslitel() { ResizeWorkers(0); }

bool TSilnyMyslitel::CanSearch(const Tpozice& pozice) noexcept {
  // The board castles as standard chess does: a Chess960 game that may still castle goes to the
  // classic search.
  if (RosadyPartie.Chess960 && (pozice.stav.b & 15) != 0) return false;
  return TBoard::Representable(pozice);
}

void TSilnyMyslitel::ResizeWorkers(int count) {
  if (count == static_cast<int>(FWorkers.size())) return;
  // The helper threads end and are made again for the new count; the main worker stays.
  {
    std::lock_guard lock(FLock);
    FQuit = true;
  }
  FWake.notify_all();
  for (std::thread& thread : FThreads) thread.join();
  FThreads.clear();
  FQuit = false;
  while (static_cast<int>(FWorkers.size()) > count) FWorkers.pop_back();
  while (static_cast<int>(FWorkers.size()) < count) FWorkers.push_back(std::make_unique<TWorker>(FShared));
  // A new thread waits for the search after the current one, whenever it gets to run.
  for (std::size_t index = 1; index < FWorkers.size(); ++index)
    FThreads.emplace_back([this, index, seen = FSearchNumber] { HelperLoop(index, seen); });
}

void TSilnyMyslitel::HelperLoop(std::size_t index, std::uint64_t seen) {
  std::unique_lock lock(FLock);
  for (;;) {
    FWake.wait(lock, [&] { return FQuit || FSearchNumber != seen; });
    if (FQuit) return;
    seen = FSearchNumber;
    lock.unlock();
    FWorkers[index]->IterativeDeepening(nullptr);
    lock.lock();
    if (--FBusyHelpers == 0) FIdle.notify_all();
  }
}

void TSilnyMyslitel::StartHelpers() {
  if (FWorkers.size() < 2) return;
  {
    std::lock_guard lock(FLock);
    FBusyHelpers = static_cast<int>(FWorkers.size()) - 1;
    ++FSearchNumber;
  }
  FWake.notify_all();
}

void TSilnyMyslitel::StopHelpers() {
  FShared.Stop.store(true, std::memory_order_relaxed);
  if (FWorkers.size() < 2) return;
  std::unique_lock lock(FLock);
  FIdle.wait(lock, [this] { return FBusyHelpers == 0; });
}

void TSilnyMyslitel::ClearHash() noexcept {
  FTable.Clear();
  for (auto& worker : FWorkers) worker->Clear();
}

void TSilnyMyslitel::SetPartie(PJednoPartie partie) {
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
  FShared.MovesToDraw = PultahuDoRemizy.load(std::memory_order_relaxed);
}

void TSilnyMyslitel::CollectHelperNodes() noexcept {
  std::uint64_t helpers = 0;
  for (std::size_t k = 1; k < FWorkers.size(); ++k) helpers += FWorkers[k]->Nodes();
  if (helpers > FHelperNodesCounted) {
    FAnalysisInfo->AddNodes(helpers - FHelperNodesCounted);
    FHelperNodesCounted = helpers;
  }
}

bool TSilnyMyslitel::MainNode(int ply) noexcept {
  FAnalysisInfo->NextNode();
  if (ply + 1 > FAnalysisInfo->SelDepth()) {
    FAnalysisInfo->SetSelDepth(ply + 1);
    FEngineOutput->DrawSelDepth();
  }
  const std::uint64_t nodes = FAnalysisInfo->Nodes();
  if (FWorkers.size() > 1 && nodes >= FNextHelperCount) {
    CollectHelperNodes();
    FNextHelperCount = FAnalysisInfo->Nodes() + HelperNodeInterval;
  }
  if (!FStopManager->Stopped() && FStopManager->NodeTestDue(FAnalysisInfo->Nodes())) FStopManager->UpdateStopNode();
  return FStopManager->Stopped();
}

bool TSilnyMyslitel::BeforeIteration(int depth) {
  FStopManager->UpdateStopDepth();
  if (FStopManager->Stopped()) return true;
  FAnalysisInfo->SetDepth(depth);
  FEngineOutput->DrawDepth();
  FRootDepth = depth;
  return false;
}

bool TSilnyMyslitel::RootMoveStarted(int index, const TRootMove& move) {
  // The option of the current line is followed live.
  FShowCurrLine = FOptions->SearchShowCurrLine();
  FCurrentLine.Clear();
  if (FShowCurrLine) FCurrentLine.Append(0, ToTah1(move.Move, FWorkers[0]->Board().SideToMove()));
  FAnalysisInfo->SetCurrentMove(index, move.Text);
  FEngineOutput->DrawMove1();
  FStopManager->UpdateStopMove();
  if (FStopManager->Stopped()) return true;
  if (FEngineOutput->DebugMode()) FEngineOutput->TellGUIDebug("    Počítám tah " + move.Text);
  return false;
}

void TSilnyMyslitel::AspirationWindow(int depth, int alpha, int beta) {
  if (FEngineOutput->DebugMode())
    FEngineOutput->TellGUIDebug("  Iteration " + std::to_string(depth) + ", window " + std::to_string(alpha) + " " +
                                std::to_string(beta));
}

void TSilnyMyslitel::BestMoveChanged() {
  FAnalysisInfo->SetChangedMove(true);
  if (FEngineOutput->DebugMode()) FEngineOutput->TellGUIDebug("Best move is changed.");
}

void TSilnyMyslitel::FailedLow() { FAnalysisInfo->SetBadMove(true); }

void TSilnyMyslitel::Report(const TWorker& worker, int score, TScoreBound bound, bool force) {
  // A mate for the side to move waits for an iteration as deep as the mate unless forced, so that
  // a longer mate seen early through an extension is not announced before the shorter one is
  // looked for.
  if (!force && score > strong::MateBand && FRootDepth < Mate - score) {
    FPending = true;
    FPendingScore = score;
    FPendingBound = bound;
    return;
  }
  FPending = false;
  AddRecord(worker.RootMoves().front(), score, bound, 0);
}

void TSilnyMyslitel::ReportLines(const TWorker& worker, int count) {
  for (int line = 0; line < count; ++line) {
    const TRootMove& move = worker.RootMoves()[static_cast<std::size_t>(line)];
    AddRecord(move, move.Score, TScoreBound::sbExact, line);
  }
}

void TSilnyMyslitel::AddRecord(const TRootMove& move, int score, TScoreBound bound, int line) {
  std::vector<std::string> moves;
  moves.reserve(std::max<std::size_t>(move.Pv.size(), 1));
  moves.push_back(move.Text);
  for (std::size_t k = 1; k < move.Pv.size(); ++k) moves.push_back(MoveToText(move.Pv[k]));
  TSubtreeStatus status;
  status.Score = ToReportedScore(static_cast<std::int16_t>(score));
  status.ScoreBound = bound;
  status.MoveCount = static_cast<std::uint8_t>(std::min<std::size_t>(moves.size(), 255));
  status.MultiPv = static_cast<std::uint16_t>(line + 1);
  FAnalysisInfo->AddAnalysis(status, moves, static_cast<int>(moves.size()) - 1);
  FEngineOutput->DrawAMoves();
  FStopManager->UpdateStopAnalysis();
}

void TSilnyMyslitel::IterationDone(const TWorker& worker, int depth, int score) {
  (void)score;
  // Below the table's hits the search went as deep as the entries say, so the iteration counts as
  // having reached its depth.
  if (FAnalysisInfo->SelDepth() < depth) FAnalysisInfo->SetSelDepth(depth);
  if (FPending) Report(worker, FPendingScore, FPendingBound, depth >= Mate - FPendingScore);
  ReportHashUsage();
}

void TSilnyMyslitel::ReportHashUsage() {
  FAnalysisInfo->SetHashUsage(static_cast<std::uint32_t>(FTable.HashFull()), 1000);
}

void TSilnyMyslitel::DejTah() {
  // Step 1.
  if (FEngineOutput->DebugMode()) FEngineOutput->TellGUIDebug("Start");
  try {
    // Step 2. A book move was reported already.
    if (FAnalysisInfo->AnalysisCount() > 0 && !FStopManager->InfiniteAnalysis()) return;
    FShowCurrLine = FOptions->SearchShowCurrLine();
    FCurrentLine.Clear();
    if (!CanSearch(FPozice)) {
      FEngineOutput->TellGUIError("The strong search cannot search this position.");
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
      if (FRootMoves != nullptr && !FRootMoves->AcceptMove(text)) continue;
      TRootMove rootMove;
      rootMove.Move = legal.Moves[k];
      rootMove.Text = std::move(text);
      rootMoves.push_back(std::move(rootMove));
    }
    const int n = static_cast<int>(rootMoves.size());
    // The stop manager's rule for a single legal move must not see the filter's choice: a search
    // of one chosen move still goes as deep as its level says.
    FAnalysisInfo->SetMoveCount(legal.Count);
    FShared.MultiPv = std::min(FMultiPv, std::max(n, 1));
    // Step 4.
    if (n == 0) {
      FEngineOutput->TellGUIInfo("No move available.");
      return;
    }
    TWorker& main = *FWorkers[0];
    // Step 5. Search unless the only legal move needs no thought.
    if (legal.Count > 1 || FStopManager->InfiniteAnalysis()) {
      // The draw score from the contempt option, from the side to move's view.
      FShared.DrawScore =
          static_cast<int>(std::clamp<std::int64_t>(10 * FOptions->SearchContempt(), -EvalLimit, EvalLimit));
      // Random play: every root move gets a bonus drawn once for the search from 0 up to the
      // tolerance (at most a pawn), so only moves within that margin of the best can be chosen.
      // Several lines are an analysis, each with its true value: no bonus then.
      const int most = FShared.MultiPv == 1 ? std::clamp(FRandomTolerance, 0, MaxRandomBonus) : 0;
      for (TRootMove& rootMove : rootMoves)
        rootMove.Bonus = most > 0 ? static_cast<int>(FRandomGenerator.RangeU4(static_cast<std::uint32_t>(most))) : 0;
      if (most > 0 && FEngineOutput->DebugMode())
        FEngineOutput->TellGUIDebug("Random bonus of each root move: 0 ... " + std::to_string(most / 10) + " cp");
      if (FTable.BucketCount() == 0 && !FTable.Resize(DefaultHashMegaBytes))
        throw std::runtime_error("Not enough memory for the transposition table.");
      FShared.Table = &FTable;
      FTable.NewSearch();
      for (auto& worker : FWorkers) worker->Prepare(FPozice, rootMoves);
      FShared.Stop.store(false, std::memory_order_relaxed);
      FPending = false;
      FRootDepth = 0;
      FHelperNodesCounted = 0;
      FNextHelperCount = HelperNodeInterval;
      StartHelpers();
      try {
        main.IterativeDeepening(this);
      } catch (...) {
        StopHelpers();
        throw;
      }
      StopHelpers();
      if (FWorkers.size() > 1) CollectHelperNodes();
      // A mate still waiting for its iteration is the best there is.
      if (FPending) Report(main, FPendingScore, FPendingBound, true);
      // With helpers, the move of the worker that finished the deepest iteration.
      const TWorker* best = &main;
      for (const auto& worker : FWorkers)
        if (worker->CompletedDepth() > best->CompletedDepth() ||
            (worker->CompletedDepth() == best->CompletedDepth() && worker->CompletedDepth() > 0 &&
             worker->RootMoves().front().Score > best->RootMoves().front().Score))
          best = worker.get();
      if (best != &main && best->RootMoves().front().Move != main.RootMoves().front().Move)
        Report(*best, best->RootMoves().front().Score, TScoreBound::sbExact, true);
      FCurrentLine.Clear();
    }
    // Step 6. Nothing reported yet: the first move with the static evaluation.
    if (FAnalysisInfo->AnalysisCount() == 0) {
      main.Prepare(FPozice, rootMoves);
      TEvaluator evaluator;
      Report(main, evaluator.Evaluate(main.Board()), TScoreBound::sbExact, true);
    }
  } catch (const std::exception& error) {
    // Step 7. An error ends the search.
    FShared.Stop.store(true, std::memory_order_relaxed);
    FCurrentLine.Clear();
    FEngineOutput->TellGUIError(error.what());
  }
}
