/*
 * Runs one worker on the caller's thread with a table of its own. The worker is built on FShared,
 * so each call fills in the history, limits and stop flag there before Prepare and the search.
 * These fields persist between calls, and calls on one object must not overlap.
 */
#include "search/strong/quick_search.h"

#include <stdexcept>

#include "search/strong/movegen.h"

namespace strong {

TQuickSearch::TQuickSearch(std::size_t hashMegaBytes, TEvalSource eval) {
  if (!FTable.Resize(hashMegaBytes)) throw std::runtime_error("Not enough memory for the transposition table.");
  FShared.Table = &FTable;
  FShared.Eval = std::move(eval);
  FWorker = std::make_unique<TWorker>(FShared);
}

TQuickSearch::~TQuickSearch() = default;

void TQuickSearch::NewGame() noexcept {
  FTable.Clear();
  FWorker->Clear();
}

TQuickSearch::TResult TQuickSearch::Search(const Tpozice& pozice, const std::vector<std::uint64_t>& earlier,
                                           int halfmoves, std::uint64_t nodes, int depth) {
  TBoard board;
  board.Set(pozice);
  TMoveList legal;
  GenerateLegal(board, legal);
  TResult result;
  // Mate and stalemate leave here; front() below needs at least one root move.
  if (legal.Count == 0) return result;
  std::vector<TRootMove> rootMoves(static_cast<std::size_t>(legal.Count));
  for (int k = 0; k < legal.Count; ++k) rootMoves[static_cast<std::size_t>(k)].Move = legal.Moves[k];
  FShared.GameKeys = earlier;
  // Counts from the oldest key in earlier, not from the position: halfmoves 30 with 10 keys gives
  // 80, as that oldest position stood at 20.
  FShared.MovesToDraw = 100 - halfmoves + static_cast<std::int64_t>(earlier.size());
  FShared.DrawScore = 0;
  FShared.MultiPv = 1;
  FShared.MaxDepth = depth;
  FShared.NodeLimit = nodes;
  FShared.Stop.store(false, std::memory_order_relaxed);
  FTable.NewSearch();
  FWorker->Prepare(pozice, rootMoves);
  FWorker->IterativeDeepening(FSilent);
  const TRootMove& best = FWorker->RootMoves().front();
  result.Move = best.Move;
  result.Score = best.Score;
  result.Depth = FWorker->CompletedDepth();
  result.Nodes = FWorker->Nodes();
  return result;
}

int TQuickSearch::QuietLine(const Tpozice& pozice, std::vector<TMove>& pv) {
  // Drops the history an earlier Search left behind.
  FShared.GameKeys.clear();
  FShared.MovesToDraw = 100;
  FShared.NodeLimit = 0;
  FShared.Stop.store(false, std::memory_order_relaxed);
  FWorker->Prepare(pozice, {});
  return FWorker->QuietLine(pv);
}

}  // namespace strong
