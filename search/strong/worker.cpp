#include "search/strong/worker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "core/partie.h"
#include "search/strong/draw_rules.h"
#include "search/strong/movepicker.h"
#include "search/strong/search_params.h"
#include "search/strong/see.h"

namespace strong {

namespace {

// The reporter of a worker outside its iterative deepening (the quiet line of the tools).
TSilentReporter NoReporter;

int HistoryBonus(int depth) noexcept {
  return std::min(HistoryBonusQuadratic * depth * depth + HistoryBonusLinear * depth, HistoryBonusMax);
}

}  // namespace

TWorker::TWorker(TSharedSearch& shared) : FShared(shared), FReporter(&NoReporter), FEvaluator(shared.Eval) {
  // Late-move reductions grow with the logarithms of the depth and of the move's number.
  for (int depth = 1; depth < LmrSize; ++depth)
    for (int number = 1; number < LmrSize; ++number)
      FLmr[depth][number] = static_cast<int>(LmrBase + std::log(depth) * std::log(number) / LmrDivisor);
  FHistory.Clear();
}

void TWorker::Clear() noexcept {
  FHistory.Clear();
  FEvaluator.Clear();
}

void TWorker::Prepare(const Tpozice& pozice, const std::vector<TRootMove>& rootMoves) {
  FEvaluator.SetSource(FShared.Eval);
  FBoard.Set(pozice);
  FEvaluator.Reset(FBoard);
  FRootMoves = rootMoves;
  FCompletedLines.clear();
  FHistoryCount = static_cast<int>(FShared.GameKeys.size());
  FKeys.assign(static_cast<std::size_t>(FHistoryCount + MaxPly + 4), 0);
  std::copy(FShared.GameKeys.begin(), FShared.GameKeys.end(), FKeys.begin());
  FKeys[static_cast<std::size_t>(FHistoryCount)] = FBoard.Key();
  for (TStack& s : FStack) s = TStack{};
  TStack& root = FStack[StackOffset];
  root.Repeatable = FHistoryCount;
  root.Walk = FHistoryCount;
  FNodes.store(0, std::memory_order_relaxed);
  FRootDepth = 0;
  FCompletedDepth = 0;
  FStopped = false;
  FHistory.NewSearch();
}

bool TWorker::EnterNode(int ply) noexcept {
  FNodes.store(FNodes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  if (FStopped) return true;
  FStopped = FReporter->Node(ply) || FShared.Stop.load(std::memory_order_relaxed) ||
             (FShared.NodeLimit != 0 && FNodes.load(std::memory_order_relaxed) >= FShared.NodeLimit);
  // While the main worker holds the search to a node rate, the others wait (the main worker never
  // sees its own throttle: it is inside the stop manager meanwhile).
  if (!FStopped && (FNodes.load(std::memory_order_relaxed) & (ThrottleCheckNodes - 1)) == 0 &&
      FShared.StopManager != nullptr && FShared.StopManager->Throttling())
    WaitWhileThrottled();
  return FStopped;
}

void TWorker::WaitWhileThrottled() noexcept {
  while (FShared.StopManager->Throttling() && !FShared.Stop.load(std::memory_order_relaxed))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool TWorker::IsDraw(int ply) const noexcept {
  // Inside the search a position met once before is as good as drawn.
  const TStack& s = FStack[ply + StackOffset];
  const std::size_t index = static_cast<std::size_t>(FHistoryCount + ply);
  const std::span<const std::uint64_t> earlier(FKeys.data() + index - static_cast<std::size_t>(s.Repeatable),
                                               static_cast<std::size_t>(s.Repeatable));
  return DrawByRules(FBoard, earlier, s.Walk, FShared.MovesToDraw, 1) != TRuleDraw::None;
}

void TWorker::DoMove(TMove move, int ply) noexcept {
  TStack& s = FStack[ply + StackOffset];
  TStack& next = FStack[ply + 1 + StackOffset];
  const TPiece piece = FBoard.MovedPiece(move);
  const bool irreversible = TypeOf(piece) == Pawn || FBoard.IsCapture(move);
  s.Move = move;
  s.Continuation = &FHistory.Continuation(piece, ToSquare(move));
  if (FAudit != nullptr) next.ArrivedBy = KindOfMove(move);
  FEvaluator.Push(FBoard, move);
  FBoard.DoMove(move);
  next.Repeatable = irreversible ? 0 : s.Repeatable + 1;
  next.Walk = irreversible ? 1 : s.Walk + 1;
  next.DoubleExtensions = s.DoubleExtensions;
  FKeys[static_cast<std::size_t>(FHistoryCount + ply + 1)] = FBoard.Key();
}

void TWorker::DoNullMove(int ply) noexcept {
  TStack& s = FStack[ply + StackOffset];
  TStack& next = FStack[ply + 1 + StackOffset];
  s.Move = NullMove;
  s.Continuation = &FHistory.Continuation(0, 0);
  next.ArrivedBy = TAccumulatorAudit::NullMove;
  FEvaluator.PushNull();
  FBoard.DoNullMove();
  FShared.Table->Prefetch(FBoard.Key());
  // Nothing before a null move can be repeated: it is no move of the game.
  next.Repeatable = 0;
  next.Walk = s.Walk + 1;
  next.DoubleExtensions = s.DoubleExtensions;
  FKeys[static_cast<std::size_t>(FHistoryCount + ply + 1)] = FBoard.Key();
}

TAccumulatorAudit::TKind TWorker::KindOfMove(TMove move) const noexcept {
  switch (KindOf(move)) {
    case CastlingMove: return TAccumulatorAudit::Castling;
    case EnPassantMove: return TAccumulatorAudit::EnPassant;
    case PromotionMove:
      return PromotionType(move) == Queen ? TAccumulatorAudit::Promotion : TAccumulatorAudit::UnderPromotion;
    default: break;
  }
  if (FBoard.IsCapture(move)) return TAccumulatorAudit::Capture;
  return TypeOf(FBoard.MovedPiece(move)) == King ? TAccumulatorAudit::KingMove : TAccumulatorAudit::Quiet;
}

void TWorker::Audit(TAccumulatorAudit::TKind kind) noexcept {
  ++FAudit->Checks[kind];
  if (!FEvaluator.AccumulatorsExact(FBoard)) ++FAudit->Mismatches;
}

void TWorker::UpdatePv(int ply, TMove move) noexcept {
  FPv[ply][ply] = move;
  const int end = std::max(FPvLength[ply + 1], ply + 1);
  for (int k = ply + 1; k < end; ++k) FPv[ply][k] = FPv[ply + 1][k];
  FPvLength[ply] = end;
}

bool TWorker::Weigh(int value, TMove move, int ply, bool pvNode, int beta, int& best, int& alpha,
                    TMove& bestMove) noexcept {
  if (value <= best) return false;
  best = value;
  if (value <= alpha) return false;
  bestMove = move;
  if (pvNode) UpdatePv(ply, move);
  if (value >= beta) return true;
  alpha = value;
  return false;
}

int TWorker::QuietScore(int ply, TMove move) const noexcept {
  const TPiece piece = FBoard.MovedPiece(move);
  const int to = ToSquare(move);
  int score = FHistory.Main(FBoard.SideToMove(), move);
  for (int back = 1; back <= 2; ++back)
    if (const TContinuation* table = FStack[ply - back + StackOffset].Continuation) score += (*table)[piece][to];
  return score;
}

void TWorker::UpdateContinuations(int ply, TPiece piece, int to, int bonus) noexcept {
  for (int back = 1; back <= 2; ++back)
    if (TContinuation* table = FStack[ply - back + StackOffset].Continuation)
      THistory::Update((*table)[piece][to], bonus);
}

void TWorker::UpdateQuietStats(int ply, TMove best, int bonus, const TMove* quiets, int quietCount) noexcept {
  const TColor side = FBoard.SideToMove();
  FHistory.AddKiller(ply, best);
  THistory::Update(FHistory.Main(side, best), bonus);
  UpdateContinuations(ply, FBoard.MovedPiece(best), ToSquare(best), bonus);
  for (int k = 0; k < quietCount; ++k) {
    THistory::Update(FHistory.Main(side, quiets[k]), -bonus);
    UpdateContinuations(ply, FBoard.MovedPiece(quiets[k]), ToSquare(quiets[k]), -bonus);
  }
}

int TWorker::QSearch(int alpha, int beta, int ply, int qdepth) {
  // Step 1. Count the node; a stop unwinds.
  FPvLength[ply] = ply;
  if (EnterNode(ply)) return 0;
  TStack& s = FStack[ply + StackOffset];
  // Step 2. Draws and the ply limit.
  if (IsDraw(ply)) return DrawScore(ply);
  const bool inCheck = FBoard.InCheck();
  s.InCheck = inCheck;
  if (ply >= MaxPly) return inCheck ? 0 : Evaluate(ply);
  // Step 3. The table: an entry whose bound settles the window ends the node.
  const bool pvNode = beta - alpha > 1;
  TTtData tt;
  const bool found = FShared.Table->Probe(FBoard.Key(), tt);
  const int ttValue = found ? ValueFromTt(tt.Value, ply) : 0;
  if (found && !pvNode && BoundHolds(tt.Bound, ttValue >= beta)) return ttValue;
  // Step 4. Standing pat out of check.
  int best = -Infinite, eval = -Infinite, futilityBase = -Infinite;
  if (!inCheck) {
    eval = found ? tt.Eval : Evaluate(ply);
    s.StaticEval = eval;
    best = eval;
    // The table's bound may say more than the evaluation.
    if (found && !IsMateScore(ttValue) && BoundHolds(tt.Bound, ttValue > eval)) best = ttValue;
    if (best >= beta) {
      if (!found)
        FShared.Table->Store(FBoard.Key(), TTtData{NoMove, ValueToTt(best, ply), static_cast<std::int16_t>(eval), 0,
                                                   TBound::Lower, false});
      return best;
    }
    alpha = std::max(alpha, best);
    futilityBase = eval + QSearchFutilityMargin;
  }
  // Step 5. Noisy moves, or every evasion in check.
  TMovePicker picker(FBoard, FHistory, found ? tt.Move : NoMove);
  TMove bestMove = NoMove;
  int legalCount = 0;
  const TMove previous = FStack[ply - 1 + StackOffset].Move;
  const int recaptureSquare = previous != NoMove && previous != NullMove ? ToSquare(previous) : -1;
  while (const TMove move = picker.Next()) {
    if (!FBoard.IsLegal(move)) continue;
    ++legalCount;
    // Step 6. Out of check: captures that cannot lift the score near alpha, and captures that
    // lose material by exchange, are left out; deeper than four plies of captures only recaptures
    // go on, as a board full of exchanges would otherwise grow without bound. In check, once one
    // evasion has saved the king, quiet evasions that do not check are left out.
    if (!inCheck) {
      if (qdepth < -QSearchRecaptureDepth && ToSquare(move) != recaptureSquare) continue;
      if (!FBoard.GivesCheck(move) && KindOf(move) != PromotionMove &&
          futilityBase + SeeValue[FBoard.CapturedType(move)] <= alpha) {
        best = std::max(best, futilityBase + SeeValue[FBoard.CapturedType(move)]);
        continue;
      }
      if (!SeeAtLeast(FBoard, move, 0)) continue;
    } else if (best > -MateBand && !FBoard.IsTactical(move) && !FBoard.GivesCheck(move) &&
               legalCount > QSearchEvasionsTried) {
      continue;
    }
    FShared.Table->Prefetch(FBoard.KeyAfter(move));
    DoMove(move, ply);
    const int value = -QSearch(-beta, -alpha, ply + 1, qdepth - 1);
    UndoMove(move);
    if (FStopped) return 0;
    if (Weigh(value, move, ply, pvNode, beta, best, alpha, bestMove)) break;
  }
  // Step 7. Mated, and the store.
  if (inCheck && legalCount == 0) return -(Mate - ply);
  FShared.Table->Store(FBoard.Key(),
                       TTtData{bestMove, ValueToTt(best, ply), static_cast<std::int16_t>(inCheck ? 0 : eval), 0,
                               best >= beta ? TBound::Lower : TBound::Upper, false});
  return best;
}

int TWorker::Search(int alpha, int beta, int depth, int ply, bool cutNode) {
  // Step 1. The horizon hands over to the capture search.
  if (depth <= 0) return QSearch(alpha, beta, ply, 0);
  // Step 2. Count the node; a stop unwinds.
  FPvLength[ply] = ply;
  if (EnterNode(ply)) return 0;
  TStack& s = FStack[ply + StackOffset];
  const TColor us = FBoard.SideToMove();
  const bool pvNode = beta - alpha > 1;
  const TMove excluded = s.Excluded;
  // Step 3. Draws, the ply limit, and mate distance pruning: no line from here can end sooner
  // than a mate at the next ply or later than being mated here.
  if (IsDraw(ply)) return DrawScore(ply);
  const bool inCheck = FBoard.InCheck();
  s.InCheck = inCheck;
  if (ply >= MaxPly) return inCheck ? 0 : Evaluate(ply);
  alpha = std::max(alpha, -(Mate - ply));
  beta = std::min(beta, Mate - ply - 1);
  if (alpha >= beta) return alpha;
  FStack[ply + 1 + StackOffset].Excluded = NoMove;
  FHistory.ClearKillers(ply + 1);
  // Step 4. The table: outside the principal variation an entry deep enough whose bound settles
  // the window ends the node. A singular test (a move excluded) neither reads nor writes it.
  TTtData tt;
  const bool found = excluded == NoMove && FShared.Table->Probe(FBoard.Key(), tt);
  const int ttValue = found ? ValueFromTt(tt.Value, ply) : 0;
  const TMove ttMove = found ? tt.Move : NoMove;
  s.TtPv = excluded != NoMove ? s.TtPv : (pvNode || (found && tt.Pv));
  if (found && !pvNode && tt.Depth >= depth && BoundHolds(tt.Bound, ttValue >= beta)) {
    // A quiet move that cuts again earns its history.
    if (ttMove != NoMove && ttValue >= beta && FBoard.IsPseudoLegal(ttMove) && !FBoard.IsTactical(ttMove))
      THistory::Update(FHistory.Main(us, ttMove), HistoryBonus(depth));
    return ttValue;
  }
  // Step 5. The static evaluation, improved by the table's bound when it says more. "Improving":
  // better than two plies ago (four when that ply was in check).
  int eval = -Infinite;
  if (inCheck) {
    s.StaticEval = -Infinite;
  } else if (excluded != NoMove) {
    eval = s.StaticEval;
  } else {
    s.StaticEval = found ? tt.Eval : Evaluate(ply);
    eval = s.StaticEval;
    if (found && !IsMateScore(ttValue) && BoundHolds(tt.Bound, ttValue > eval)) eval = ttValue;
  }
  bool improving = false;
  if (!inCheck) {
    const TStack& twoBack = FStack[ply - 2 + StackOffset];
    const TStack& fourBack = FStack[ply - 4 + StackOffset];
    if (ply >= 2 && !twoBack.InCheck)
      improving = s.StaticEval > twoBack.StaticEval;
    else if (ply >= 4 && !fourBack.InCheck)
      improving = s.StaticEval > fourBack.StaticEval;
    else
      improving = true;
  }
  const bool hasPieces = FBoard.HasPieces(us);
  if (!pvNode && !inCheck && excluded == NoMove && !IsMateScore(beta)) {
    // Step 6. Reverse futility pruning: far above beta near the horizon, a quiet position holds.
    // Not with king and pawns alone, where a tempo can decide.
    if (hasPieces && depth <= ReverseFutilityDepth &&
        eval - ReverseFutilityMargin * (depth - (improving ? 1 : 0)) >= beta)
      return eval;
    // Step 7. Razoring: far below alpha near the horizon, only captures can help.
    if (depth <= RazoringDepth && eval + RazoringMargin * depth <= alpha) {
      const int value = QSearch(alpha, alpha + 1, ply, 0);
      if (FStopped) return 0;
      if (value <= alpha) return value;
    }
    // Step 8. Null-move pruning: when passing still leaves the opponent below beta, a real move
    // will too. Not after another null move, and not with only king and pawns (zugzwang).
    if (depth >= NullMoveDepth && eval >= beta && s.StaticEval >= beta - NullMoveEvalMargin * depth &&
        FStack[ply - 1 + StackOffset].Move != NullMove && hasPieces) {
      const int reduction = NullMoveReduction + depth / NullMoveDepthDivisor +
                            std::min(NullMoveEvalReductionMax, (eval - beta) / NullMoveEvalDivisor);
      DoNullMove(ply);
      const int value = -Search(-beta, -beta + 1, depth - reduction, ply + 1, !cutNode);
      UndoNullMove();
      if (FAudit != nullptr) Audit(TAccumulatorAudit::AfterNullMoveSearch);
      if (FStopped) return 0;
      if (value >= beta) return IsMateScore(value) ? beta : value;
    }
  }
  // Step 9. Internal iterative reduction: a node the table knows nothing about is searched a
  // ply shallower; the next visit finds its move.
  if (depth >= IirDepth && ttMove == NoMove && (pvNode || cutNode)) --depth;
  // Step 10. The moves.
  const TContinuation* continuations[2] = {FStack[ply - 1 + StackOffset].Continuation,
                                           FStack[ply - 2 + StackOffset].Continuation};
  TMovePicker picker(FBoard, FHistory, ttMove, FHistory.Killers(ply), continuations);
  const TMove* killers = FHistory.Killers(ply);
  const int lineLength = FReporter->LineLength();
  int best = -Infinite, moveCount = 0, quietCount = 0;
  TMove bestMove = NoMove;
  TMove quiets[QuietsRemembered];
  const bool ttCapture = ttMove != NoMove && FBoard.IsPseudoLegal(ttMove) && FBoard.IsTactical(ttMove);
  while (const TMove move = picker.Next()) {
    if (move == excluded || !FBoard.IsLegal(move)) continue;
    // The child's entry is fetched while the move is judged.
    FShared.Table->Prefetch(FBoard.KeyAfter(move));
    ++moveCount;
    const bool tactical = FBoard.IsTactical(move);
    const bool givesCheck = FBoard.GivesCheck(move);
    const int quietScore = tactical ? 0 : QuietScore(ply, move);
    const int lmrDepth = std::max(0, depth - 1 - Lmr(depth, moveCount));
    // Step 11. Pruning near the horizon once a move has saved the node from a mate, with pieces
    // on the board. Quiet checks are never pruned here.
    if (best > -MateBand && hasPieces && ply > 0) {
      if (!tactical && !givesCheck) {
        // Late-move pruning: enough quiet moves were tried.
        if (depth <= LmpDepth && moveCount >= (LmpBase + depth * depth) / (improving ? 1 : 2)) {
          picker.SkipQuiets();
          continue;
        }
        // Futility pruning: far below alpha, a quiet move will not lift the score.
        if (!inCheck && lmrDepth <= FutilityDepth && s.StaticEval + FutilityBase + FutilityMargin * lmrDepth <= alpha) {
          picker.SkipQuiets();
          continue;
        }
        if (!SeeAtLeast(FBoard, move, -SeeQuietMargin * lmrDepth * lmrDepth)) continue;
      } else if (tactical && depth <= SeeTacticalDepth && !SeeAtLeast(FBoard, move, -SeeTacticalMargin * depth)) {
        continue;
      }
    }
    // Step 12. Extensions: a table move much better than every other (singular) gets a ply, or
    // two when far better; when even the others beat beta, the node is cut at once (multi-cut).
    // Checks that keep their material get a ply too.
    int extension = 0;
    if (ply > 0 && ply < ExtensionPlyFactor * FRootDepth) {
      if (depth >= SingularDepth && move == ttMove && excluded == NoMove && tt.Depth >= depth - SingularTtDepth &&
          BoundHolds(tt.Bound, true) && !IsMateScore(ttValue)) {
        const int singularBeta = ttValue - SingularMargin * depth;
        s.Excluded = move;
        const int value = Search(singularBeta - 1, singularBeta, (depth - 1) / 2, ply, cutNode);
        s.Excluded = NoMove;
        if (FAudit != nullptr) Audit(TAccumulatorAudit::AfterSingularSearch);
        if (FStopped) return 0;
        if (value < singularBeta) {
          extension = 1;
          if (!pvNode && value < singularBeta - DoubleExtensionMargin && s.DoubleExtensions < DoubleExtensionsMax)
            extension = 2;
        } else if (singularBeta >= beta) {
          return singularBeta;
        } else if (ttValue >= beta) {
          extension = -1;
        }
      } else if (givesCheck && SeeAtLeast(FBoard, move, 0)) {
        extension = 1;
      }
    }
    DoMove(move, ply);
    if (extension == 2) FStack[ply + 1 + StackOffset].DoubleExtensions = s.DoubleExtensions + 1;
    FReporter->ExtendLine(lineLength, move, us);
    const int newDepth = depth - 1 + extension;
    int value;
    if (moveCount == 1) {
      value = -Search(-beta, -alpha, newDepth, ply + 1, !pvNode && !cutNode);
    } else {
      // Step 13. Late-move reductions, then the zero window, widened only when the move beats
      // alpha.
      int reduction = 0;
      if (depth >= LmrDepth && moveCount > 1 + (pvNode ? 1 : 0) &&
          (!tactical || picker.Stage() == TMovePicker::BadNoisy)) {
        reduction = Lmr(depth, moveCount);
        if (pvNode) --reduction;
        if (s.TtPv) --reduction;
        if (!improving) ++reduction;
        if (cutNode) reduction += LmrCutNode;
        if (ttCapture && !tactical) ++reduction;
        if (givesCheck) --reduction;
        if (!tactical) {
          if (move == killers[0] || move == killers[1]) --reduction;
          reduction -= quietScore / LmrHistoryDivisor;
        }
        reduction = std::clamp(reduction, 0, newDepth - 1);
      }
      // A stopped search enters no node more: the node count stays where the stop came.
      value = -Search(-alpha - 1, -alpha, newDepth - reduction, ply + 1, true);
      if (!FStopped && value > alpha && reduction > 0) value = -Search(-alpha - 1, -alpha, newDepth, ply + 1, !cutNode);
      if (!FStopped && value > alpha && value < beta && pvNode)
        value = -Search(-beta, -alpha, newDepth, ply + 1, false);
    }
    UndoMove(move);
    if (FStopped) {
      FReporter->CutLine(lineLength);
      return 0;
    }
    if (Weigh(value, move, ply, pvNode, beta, best, alpha, bestMove)) break;
    if (move != bestMove && !tactical && quietCount < QuietsRemembered) quiets[quietCount++] = move;
  }
  FReporter->CutLine(lineLength);
  // Step 14. No legal move: mated, or stalemate, which is a draw like any other.
  if (moveCount == 0) return excluded != NoMove ? alpha : (inCheck ? -(Mate - ply) : DrawScore(ply));
  // Step 15. A quiet move's cut-off teaches the histories: the move gains, the quiet moves tried
  // before it lose.
  if (best >= beta && !FBoard.IsTactical(bestMove))
    UpdateQuietStats(ply, bestMove, HistoryBonus(depth), quiets, quietCount);
  // Step 16. Store.
  if (excluded == NoMove) {
    const TBound bound = best >= beta ? TBound::Lower : (pvNode && bestMove != NoMove ? TBound::Exact : TBound::Upper);
    FShared.Table->Store(FBoard.Key(),
                         TTtData{bestMove, ValueToTt(best, ply), static_cast<std::int16_t>(inCheck ? 0 : s.StaticEval),
                                 static_cast<std::int8_t>(depth), bound, s.TtPv});
  }
  return best;
}

void TWorker::AddExpectedReply(std::vector<TMove>& line) {
  FBoard.DoMove(line.front());
  TTtData tt;
  if (FShared.Table->Probe(FBoard.Key(), tt) && tt.Move != NoMove && FBoard.IsPseudoLegal(tt.Move) &&
      FBoard.IsLegal(tt.Move))
    line.push_back(tt.Move);
  FBoard.UndoMove(line.front());
}

int TWorker::RootSearch(int alpha, int beta, int depth, int pvIndex) {
  FPvLength[0] = 0;
  int best = -Infinite;
  const int count = static_cast<int>(FRootMoves.size());
  FStack[StackOffset].Excluded = NoMove;
  FHistory.ClearKillers(1);
  for (int i = pvIndex; i < count; ++i) {
    TRootMove& rootMove = FRootMoves[static_cast<std::size_t>(i)];
    // Step 1. The framework learns the move.
    if (FReporter->RootMoveStarted(i, rootMove)) {
      FStopped = true;
      break;
    }
    // Step 2. Search it: the first move with the whole window, the others with a zero window
    // first. The random bonus shifts the window so that the child sees the unbiased value.
    const int bonus = rootMove.Bonus;
    const TMove move = rootMove.Move;
    const bool givesCheck = FBoard.GivesCheck(move);
    DoMove(move, 0);
    FPvLength[1] = 1;
    int value;
    if (IsDraw(1)) {
      value = FShared.DrawScore;
    } else {
      const int newDepth = depth - 1 + (givesCheck ? 1 : 0);
      if (i == pvIndex) {
        value = -Search(-(beta - bonus), -(alpha - bonus), newDepth, 1, false);
      } else {
        value = -Search(-(alpha - bonus) - 1, -(alpha - bonus), newDepth, 1, true);
        if (!FStopped && value + bonus > alpha && value + bonus < beta)
          value = -Search(-(beta - bonus), -(alpha - bonus), newDepth, 1, false);
      }
    }
    UndoMove(move);
    if (FStopped) break;
    // A bonus never lifts an evaluation past the evaluation's own limit, where it would read as a
    // mate or leave the widest window.
    const int biased = IsMateScore(value) ? value : std::clamp(value + bonus, -EvalLimit, EvalLimit);
    best = std::max(best, biased);
    if (biased <= alpha) {
      // Only the line's first move keeps its bound; the others sort after the lines found.
      rootMove.Score = i == pvIndex ? value : -Infinite;
      continue;
    }
    // Step 3. A new best move goes to the front of the lines still open and is reported: exact
    // inside the window, a lower bound above it (the window is then widened by the caller).
    rootMove.Score = value;
    UpdatePv(0, move);
    rootMove.Pv.assign(FPv[0], FPv[0] + FPvLength[0]);
    if (rootMove.Pv.size() == 1) AddExpectedReply(rootMove.Pv);
    std::rotate(FRootMoves.begin() + pvIndex, FRootMoves.begin() + i, FRootMoves.begin() + i + 1);
    // With one line every new best move is reported at once; several lines are reported together
    // when the iteration has them.
    if (pvIndex == 0 && i != pvIndex) FReporter->BestMoveChanged();
    if (FShared.MultiPv == 1)
      FReporter->BestLine(FRootMoves.front(), value, biased >= beta ? TScoreBound::sbLower : TScoreBound::sbExact);
    if (biased >= beta) return biased;
    alpha = biased;
  }
  return best;
}

int TWorker::QuietLine(std::vector<TMove>& pv) {
  FStopped = false;
  const int score = QSearch(-Infinite, Infinite, 0, 0);
  pv.assign(FPv[0], FPv[0] + FPvLength[0]);
  return score;
}

void TWorker::IterativeDeepening(TReporter& reporter) {
  FReporter = &reporter;
  int score = 0;
  TStack& root = FStack[StackOffset];
  // The root's static evaluation, which "improving" two plies on compares with.
  root.InCheck = FBoard.InCheck();
  root.StaticEval = root.InCheck ? -Infinite : Evaluate(0);
  const int lines = std::min<int>(FShared.MultiPv, static_cast<int>(FRootMoves.size()));
  for (int depth = 1; depth <= FShared.MaxDepth && depth < MaxPly - IterationPlyReserve; ++depth) {
    // Step 1. The main worker asks the stop manager before each iteration. Helpers search every
    // depth too: what each finds in the shared table first sends them down different moves, and
    // the main worker's iteration finds their results there.
    if (reporter.BeforeIteration(depth) || FShared.Stop.load(std::memory_order_relaxed) || FStopped) break;
    FRootDepth = depth;
    int finished = 0;
    for (int pvIndex = 0; pvIndex < lines && !FStopped; ++pvIndex) {
      // Step 2. Aspiration: from the fourth iteration on, a window around the line's last score,
      // widened on the side where the score fell out.
      const int previous = FRootMoves[static_cast<std::size_t>(pvIndex)].Score;
      int delta = AspirationDelta;
      int alpha = -Infinite, beta = Infinite;
      if (depth >= AspirationDepth && !IsMateScore(previous) && previous > -Infinite) {
        alpha = std::max(previous - delta, -Infinite);
        beta = std::min(previous + delta, Infinite);
      }
      for (;;) {
        reporter.AspirationWindow(depth, alpha, beta);
        const int value = RootSearch(alpha, beta, depth, pvIndex);
        if (FStopped) break;
        // The widest window always gives the score: nothing lies outside it to widen towards.
        if (alpha <= -Infinite && beta >= Infinite) {
          score = value;
          break;
        }
        if (value <= alpha) {
          // Fail low: the best move is in doubt, which gives the clock levels more time.
          if (pvIndex == 0) reporter.FailedLow();
          beta = (alpha + beta) / 2;
          alpha = std::max(value - delta, -Infinite);
        } else if (value >= beta) {
          beta = std::min(value + delta, Infinite);
        } else {
          score = value;
          break;
        }
        delta += delta / 2;
      }
      // The moves left stay in order of score, and so do the lines found so far.
      const auto byScore = [](const TRootMove& a, const TRootMove& b) { return a.Score > b.Score; };
      std::stable_sort(FRootMoves.begin() + pvIndex, FRootMoves.end(), byScore);
      if (!FStopped && lines > 1) {
        std::stable_sort(FRootMoves.begin(), FRootMoves.begin() + pvIndex + 1, byScore);
        score = FRootMoves.front().Score;
        finished = pvIndex + 1;
      }
    }
    // Several lines are reported together, also the finished ones of an iteration a stop cut short.
    if (lines > 1 && finished > 0)
      reporter.Lines(std::span<const TRootMove>(FRootMoves.data(), static_cast<std::size_t>(finished)));
    if (FStopped) break;
    FCompletedDepth = depth;
    if (lines > 1) FCompletedLines.assign(FRootMoves.begin(), FRootMoves.begin() + lines);
    // Step 3. The iteration is done.
    reporter.IterationDone(depth, FRootMoves.front());
    // Step 4. A mate proven well within the depth: deeper iterations cannot change it (with
    // several lines, the others are still open).
    if (lines == 1 && IsMateScore(score) && depth >= Mate - std::abs(score) + MateDepthMargin) break;
  }
  FReporter = &NoReporter;
}

}  // namespace strong
