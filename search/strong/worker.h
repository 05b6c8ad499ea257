// One thread of the strong search: its own board, histories, stack and root moves, searching by
// iterative deepening into the table that all threads share, and telling its reporter
// (reporter.h) what it finds. The main worker runs on the engine's search thread and reports to
// the framework; helper workers search the same root, every depth, to a silent reporter: the
// table's entries each of them meets first send them down different moves, so that they fill the
// table with what the main worker will want next. They stop when the searcher raises the shared
// stop flag.
//
// The search is negamax principal-variation search on scores from the side to move's point of
// view (see score.h), its steps numbered as they run in Search.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/coty.h"
#include "search/search_link.h"
#include "search/strong/board.h"
#include "search/strong/evaluate.h"
#include "search/strong/history.h"
#include "search/strong/reporter.h"
#include "search/strong/root_move.h"
#include "search/strong/score.h"
#include "search/strong/transposition.h"

namespace strong {

// What every worker of one search shares: set by the searcher before the workers start.
struct TSharedSearch {
  TTranspositionTable* Table = nullptr;
  // What the evaluation evaluates with; each worker's evaluation takes it when it is prepared.
  TEvalSource Eval;
  // Raised once the main worker's search has ended (TSearchThreads::StopHelpers), read by every
  // worker at every node.
  std::atomic<bool> Stop{false};
  // The keys of the game's reversible tail (oldest first) and the fifty-move allowance.
  std::vector<std::uint64_t> GameKeys;
  std::int64_t MovesToDraw = 100;
  int DrawScore = 0;  // thousandths, the root side's view
  int MultiPv = 1;
  int MaxDepth = 100;
  // Every worker stops by itself after this many nodes of its own (0: no limit).
  std::uint64_t NodeLimit = 0;
  // The main worker's stop manager: while it holds the search to a node rate, the helpers wait.
  const TSearchStopManager* StopManager = nullptr;
};

// Tests: a worker that audits its net's accumulators checks them against a sum from scratch at
// every evaluation of the search, and at a node once its null-move search and its singular search
// are done, counting the checks by the kind of the move that led to the position.
struct TAccumulatorAudit {
  enum TKind : int {
    Root,
    Quiet,
    KingMove,
    Capture,
    EnPassant,
    Castling,
    Promotion,
    UnderPromotion,
    NullMove,
    AfterNullMoveSearch,
    AfterSingularSearch,
    KindCount
  };
  std::uint64_t Checks[KindCount]{};
  std::uint64_t Mismatches = 0;
};

class TWorker {
 public:
  explicit TWorker(TSharedSearch& shared);
  TWorker(const TWorker&) = delete;
  TWorker& operator=(const TWorker&) = delete;

  // Forgets everything learned (a new game).
  void Clear() noexcept;
  // Prepares a search of the position with these root moves.
  void Prepare(const Tpozice& pozice, const std::vector<TRootMove>& rootMoves);
  // The iterative deepening loop, reporting to the reporter.
  void IterativeDeepening(TReporter& reporter);

  std::uint64_t Nodes() const noexcept { return FNodes.load(std::memory_order_relaxed); }
  int CompletedDepth() const noexcept { return FCompletedDepth; }
  const std::vector<TRootMove>& RootMoves() const noexcept { return FRootMoves; }
  // With several lines: the lines as the last finished iteration left them, best first (empty
  // before the first one). A stop within an iteration leaves the root moves' scores half new.
  const std::vector<TRootMove>& CompletedLines() const noexcept { return FCompletedLines; }
  const TBoard& Board() const noexcept { return FBoard; }

  // The capture search from the root with the widest window: its score, and its principal
  // variation into pv (tools: the quiet position at its end).
  int QuietLine(std::vector<TMove>& pv);

  // Tests: audits the accumulators from the next search on (slow), or no more (null).
  void SetAudit(TAccumulatorAudit* audit) noexcept { FAudit = audit; }

 private:
  friend struct TWorkerProbe;  // tests: what the search left at the root

  struct TStack {
    TMove Move;      // the move made from this ply
    TMove Excluded;  // the move a singular test leaves out
    int StaticEval;
    bool InCheck;
    bool TtPv;
    int Repeatable;               // plies back over which the position may repeat
    int Walk;                     // plies the game record's draw test would walk for the fifty-move counter
    TContinuation* Continuation;  // the table of the moves that follow this ply's move
    int DoubleExtensions;
    TAccumulatorAudit::TKind ArrivedBy;  // the kind of the move to this ply, kept while auditing
  };
  // The stack holds a few plies before the root, so that ply - 2 is always there.
  static constexpr int StackOffset = 4;

  int Search(int alpha, int beta, int depth, int ply, bool cutNode);
  // The capture search; qdepth counts its plies (0, -1, ...).
  int QSearch(int alpha, int beta, int ply, int qdepth);
  int RootSearch(int alpha, int beta, int depth, int pvIndex);
  // A line of the root move alone (cut short by a cut-off or a table hit) gets the reply the
  // table expects, so that the move played comes with a move to ponder on.
  void AddExpectedReply(std::vector<TMove>& line);
  bool IsDraw(int ply) const noexcept;
  int DrawScore(int ply) const noexcept { return (ply & 1) ? -FShared.DrawScore : FShared.DrawScore; }
  // Moves on the board with the evaluation's accumulators told.
  void DoMove(TMove move, int ply) noexcept;
  void UndoMove(TMove move) noexcept {
    FBoard.UndoMove(move);
    FEvaluator.Pop();
  }
  void DoNullMove(int ply) noexcept;
  void UndoNullMove() noexcept {
    FBoard.UndoNullMove();
    FEvaluator.Pop();
  }
  // The static evaluation of the position at the ply.
  int Evaluate(int ply) noexcept {
    if (FAudit != nullptr) Audit(FStack[ply + StackOffset].ArrivedBy);
    return FEvaluator.Evaluate(FBoard);
  }
  void Audit(TAccumulatorAudit::TKind kind) noexcept;
  TAccumulatorAudit::TKind KindOfMove(TMove move) const noexcept;
  // Counts the node; true when the search must unwind. A helper waits, looking every
  // ThrottleCheckNodes of its nodes, while the main worker waits for a node-rate limit.
  bool EnterNode(int ply) noexcept;
  static constexpr std::uint64_t ThrottleCheckNodes = 256;
  void WaitWhileThrottled() noexcept;
  void UpdatePv(int ply, TMove move) noexcept;
  // A move's value weighed at its node: a better value raises best; beating alpha, the move becomes
  // the best (its line the principal variation's) and raises alpha. True when it cuts the node off.
  bool Weigh(int value, TMove move, int ply, bool pvNode, int beta, int& best, int& alpha, TMove& bestMove) noexcept;
  void UpdateQuietStats(int ply, TMove best, int bonus, const TMove* quiets, int quietCount) noexcept;
  void UpdateContinuations(int ply, TPiece piece, int to, int bonus) noexcept;
  int QuietScore(int ply, TMove move) const noexcept;

  TSharedSearch& FShared;
  TReporter* FReporter;
  TBoard FBoard;
  THistory FHistory;
  TEvaluator FEvaluator;
  std::vector<TRootMove> FRootMoves;
  std::vector<TRootMove> FCompletedLines;
  std::vector<std::uint64_t> FKeys;  // the game's keys, then one per ply of the search
  int FHistoryCount = 0;
  TStack FStack[MaxPly + StackOffset + 4]{};
  TMove FPv[MaxPly + 2][MaxPly + 2]{};
  int FPvLength[MaxPly + 2]{};
  std::atomic<std::uint64_t> FNodes{0};
  int FRootDepth = 0;
  int FCompletedDepth = 0;
  bool FStopped = false;
  TAccumulatorAudit* FAudit = nullptr;
  // The late-move reduction of a move number at a depth (both counted up to LmrSize - 1).
  static constexpr int LmrSize = 64;
  int Lmr(int depth, int moveNumber) const noexcept {
    return FLmr[std::min(depth, LmrSize - 1)][std::min(moveNumber, LmrSize - 1)];
  }
  int FLmr[LmrSize][LmrSize]{};
};

}  // namespace strong
