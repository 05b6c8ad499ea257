#include "search/strong_search.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/ohodnot.h"
#include "core/partie.h"
#include "core/rutiny.h"
#include "core/rychle.h"
#include "core/zobrist.h"
#include "search/move_picker.h"
#include "search/myslitel.h"
#include "search/strong_eval.h"

namespace {

constexpr int Infinite = 32766;
// Mated at the node; a mate n plies away is Mate - n from the mating side's view.
constexpr int Mate = MateScore;
// A random bonus never exceeds a pawn, so that random play stays sound play.
constexpr int MaxRandomBonus = 1000;

constexpr bool IsMateScore(int v) noexcept { return v > MateBand || v < -MateBand; }

int Evaluate(const Tpozice& pozice) noexcept { return StrongEvaluate(pozice); }

}  // namespace

TSilnyMyslitel::TSilnyMyslitel() {
  // Late-move reductions grow with the logarithms of the depth and of the move's number.
  for (int depth = 1; depth < 64; ++depth)
    for (int number = 1; number < 64; ++number)
      FLmr[depth][number] = static_cast<int>(0.75 + std::log(depth) * std::log(number) / 2.25);
  FHistory.Clear();
}

TSilnyMyslitel::~TSilnyMyslitel() = default;

void TSilnyMyslitel::ClearHash() noexcept {
  FTable.Clear();
  FHistory.Clear();
}

void TSilnyMyslitel::SetPartie(PJednoPartie partie) {
  // The reversible tail of the record as the draw test sees it, and the position before each of
  // its moves, walked back from the position set.
  PJednoPartie kopie = nullptr;
  FHistoryCount = KopirujPartii(FPozice, partie, kopie);
  FKeys.assign(static_cast<std::size_t>(FHistoryCount + MaxPly + 2), 0);
  Tpozice prace = FPozice;
  int index = FHistoryCount;
  for (PJednoPartie uzel = kopie; uzel != nullptr; uzel = uzel->l) {
    VratTah(prace, uzel->t2);
    FKeys[static_cast<std::size_t>(--index)] = ZobristKlic(prace);
  }
  SmazPartii(kopie);
  FPultahuDoRemizy = PultahuDoRemizy.load(std::memory_order_relaxed);
}

void TSilnyMyslitel::EnterNode(int ply) noexcept {
  FAnalysisInfo->NextNode();
  if (ply + 1 > FAnalysisInfo->SelDepth()) {
    FAnalysisInfo->SetSelDepth(ply + 1);
    FEngineOutput->DrawSelDepth();
  }
}

bool TSilnyMyslitel::CheckStop() noexcept {
  if (FStopped) return true;
  if (!FStopManager->Stopped() && FStopManager->NodeTestDue(FAnalysisInfo->Nodes())) FStopManager->UpdateStopNode();
  FStopped = FStopManager->Stopped();
  return FStopped;
}

bool TSilnyMyslitel::KingAttacked(int ply, bool bily) const noexcept {
  const int pole = FStack[ply].KingSquare[bily ? 0 : 1];
  return pole >= 0 && JePoleNapadeno(pole >> 3, pole & 7, !bily, FPozice.sch);
}

bool TSilnyMyslitel::HasPieces(bool bily) const noexcept {
  for (const std::int8_t figura : FPozice.sch) {
    const int druh = bily ? figura : -figura;
    if (druh >= kun && druh <= dama) return true;
  }
  return false;
}

bool TSilnyMyslitel::Generate(TTahy& tahy) noexcept {
  try {
    return GenerujTahy(FPozice, tahy);
  } catch (const std::exception&) {
    // More moves than a list holds (a set-up position with many queens): the first 128 do.
    return false;
  }
}

void TSilnyMyslitel::DoMove(const TTah1& tah, int ply) noexcept {
  const TPly& pred = FStack[ply];
  TPly& po = FStack[ply + 1];
  const int z = PoleNaIndex(tah.p1), na = PoleNaIndex(tah.p2);
  const std::int8_t figura = FPozice.sch[z];
  const bool nevratny = figura == pesec || figura == -pesec || FPozice.sch[na] != 0 || tah.promena != 0;
  po.Key = pred.Key;
  ProvedTahSKlicem(FPozice, tah, po.Key);
  FTable.Prefetch(po.Key);
  po.KingSquare[0] = pred.KingSquare[0];
  po.KingSquare[1] = pred.KingSquare[1];
  if (figura == kral) po.KingSquare[0] = na;
  if (figura == -kral) po.KingSquare[1] = na;
  po.Repeatable = nevratny ? 0 : pred.Repeatable + 1;
  po.Walk = nevratny ? 1 : pred.Walk + 1;
  po.NullMove = false;
  po.MoveTo = na;
  FKeys[static_cast<std::size_t>(FHistoryCount + ply + 1)] = po.Key;
}

void TSilnyMyslitel::DoNullMove(int ply) noexcept {
  const TPly& pred = FStack[ply];
  TPly& po = FStack[ply + 1];
  const TStav stav = FPozice.stav;
  FPozice.stav.b ^= bBilyTahne;
  FPozice.stav.mimoch = ZadnyMimochod;
  po.Key = pred.Key ^ zobrist::Stav(stav) ^ zobrist::Stav(FPozice.stav);
  po.KingSquare[0] = pred.KingSquare[0];
  po.KingSquare[1] = pred.KingSquare[1];
  // Nothing before a null move can be repeated: it is no move of the game.
  po.Repeatable = 0;
  po.Walk = pred.Walk + 1;
  po.NullMove = true;
  po.MoveTo = -1;
  FKeys[static_cast<std::size_t>(FHistoryCount + ply + 1)] = po.Key;
}

// The record's draw test on keys: the fifty-move counter, walked as the record's test walks it
// (every move back to and including the last irreversible one), then a repetition of a position
// of the same side to move within the reversible moves.
bool TSilnyMyslitel::IsDraw(int ply) const noexcept {
  const TPly& s = FStack[ply];
  if (s.Walk >= FPultahuDoRemizy) return true;
  const int index = FHistoryCount + ply;
  for (int zpet = 4; zpet <= s.Repeatable; zpet += 2)
    if (FKeys[static_cast<std::size_t>(index - zpet)] == s.Key) return true;
  return false;
}

void TSilnyMyslitel::UpdatePv(int ply, const TTah1& tah) noexcept {
  FPv[ply][ply] = tah;
  const int konec = std::max(FPvLength[ply + 1], ply + 1);
  for (int k = ply + 1; k < konec; ++k) FPv[ply][k] = FPv[ply + 1][k];
  FPvLength[ply] = konec;
}

int TSilnyMyslitel::QSearch(int alpha, int beta, int ply, int qdepth) {
  // Step 1. Count the node; a stop unwinds.
  FPvLength[ply] = ply;
  EnterNode(ply);
  if (CheckStop()) return 0;
  TPly& s = FStack[ply];
  const bool bily = (FPozice.stav.b & bBilyTahne) != 0;
  // Step 2. Draws and the ply limit.
  if (IsDraw(ply)) return DrawScore(ply);
  if (ply >= MaxPly) return Evaluate(FPozice);
  // Step 3. The table: an entry whose bound settles the window ends the node.
  const bool pvNode = beta - alpha > 1;
  bool found = false;
  TTtEntry* entry = FTable.Probe(s.Key, found);
  const int ttValue = found ? ValueFromTt(entry->Value, ply) : 0;
  if (found && !pvNode &&
      (ttValue >= beta ? (static_cast<int>(entry->Bound()) & 2) : (static_cast<int>(entry->Bound()) & 1)))
    return ttValue;
  // Step 4. Standing pat out of check.
  const bool inCheck = KingAttacked(ply, bily);
  s.InCheck = inCheck;
  int best = -Infinite, eval = 0;
  if (!inCheck) {
    eval = found ? entry->Eval : Evaluate(FPozice);
    s.StaticEval = eval;
    best = eval;
    if (best >= beta) {
      if (!found)
        FTable.Store(entry, s.Key, ValueToTt(best, ply), TTtBound::Lower, 0, 0, static_cast<std::int16_t>(eval));
      return best;
    }
    alpha = std::max(alpha, best);
  }
  // Step 5. Captures and queen promotions, or every evasion in check.
  TTahy tahy;
  GenerujBrani(FPozice, tahy);
  if (inCheck && tahy.poctah == 0) return -(Mate - ply);
  TTah1 ttMove{};
  const bool hasTtMove = found && entry->Move != 0;
  if (hasTtMove) ttMove = UnpackMove(entry->Move, bily);
  TMovePicker picker(FPozice, tahy, hasTtMove ? &ttMove : nullptr, nullptr, FHistory);
  TTah1 tah{}, bestMove{};
  bool improved = false;
  int moveCount = 0;
  const int predchoziCil = ply > 0 ? FStack[ply].MoveTo : -1;
  while (picker.Next(tah)) {
    ++moveCount;
    const bool recapture = PoleNaIndex(tah.p2) == predchoziCil;
    // Step 6. Out of check, captures that lose material by exchange are left out, and so are
    // captures that cannot lift the score near alpha. Deep in the capture search (and after the
    // first few captures of a node) only recaptures go on: a board full of exchanges would
    // otherwise grow without bound.
    if (!inCheck) {
      if (picker.Stage() >= TMovePicker::BadCaptures) break;
      const std::int8_t obet = FPozice.sch[PoleNaIndex(tah.p2)];
      const int obetHodnota = SeeValue[obet < 0 ? -obet : obet];
      if (tah.promena == 0 && eval + obetHodnota + 2000 <= alpha) continue;
      if (!recapture && qdepth < -4) continue;
    } else if (qdepth < -6 && best > -MateBand && !JeTaktickyTah(FPozice, tah)) {
      // Deep evasions: once one move has escaped, only captures are looked at.
      continue;
    }
    const TTah2 tah2 = DoplnTah(tah, FPozice);
    DoMove(tah, ply);
    const int v = -QSearch(-beta, -alpha, ply + 1, qdepth - 1);
    VratTah(FPozice, tah2);
    if (FStopped) return 0;
    if (v > best) {
      best = v;
      if (v > alpha) {
        bestMove = tah;
        improved = true;
        if (pvNode) UpdatePv(ply, tah);
        if (v >= beta) break;
        alpha = v;
      }
    }
  }
  // Step 7. Store.
  FTable.Store(entry, s.Key, ValueToTt(best, ply), best >= beta ? TTtBound::Lower : TTtBound::Upper, 0,
               improved ? PackMove(bestMove) : 0, static_cast<std::int16_t>(inCheck ? 0 : eval));
  return best;
}

int TSilnyMyslitel::Search(int alpha, int beta, int depth, int ply, bool cutNode) {
  // Step 1. The horizon hands over to the capture search.
  if (depth <= 0) return QSearch(alpha, beta, ply, 0);
  // Step 2. Count the node; a stop unwinds.
  FPvLength[ply] = ply;
  EnterNode(ply);
  if (CheckStop()) return 0;
  TPly& s = FStack[ply];
  const bool bily = (FPozice.stav.b & bBilyTahne) != 0;
  const bool pvNode = beta - alpha > 1;
  // Step 3. Draws, the ply limit, and mate distance pruning: no line from here can end sooner
  // than a mate at the next ply or later than being mated here.
  if (IsDraw(ply)) return DrawScore(ply);
  if (ply >= MaxPly) return Evaluate(FPozice);
  alpha = std::max(alpha, -(Mate - ply));
  beta = std::min(beta, Mate - ply - 1);
  if (alpha >= beta) return alpha;
  // Step 4. The table: outside the principal variation an entry deep enough whose bound settles
  // the window ends the node.
  bool found = false;
  TTtEntry* entry = FTable.Probe(s.Key, found);
  const int ttValue = found ? ValueFromTt(entry->Value, ply) : 0;
  TTah1 ttMove{};
  const bool hasTtMove = found && entry->Move != 0;
  if (hasTtMove) ttMove = UnpackMove(entry->Move, bily);
  if (found && !pvNode && entry->Depth() >= depth &&
      (ttValue >= beta ? (static_cast<int>(entry->Bound()) & 2) : (static_cast<int>(entry->Bound()) & 1)))
    return ttValue;
  // Step 5. The static evaluation, improved by the table's bound when it says more.
  const bool inCheck = KingAttacked(ply, bily);
  s.InCheck = inCheck;
  int eval = 0;
  if (inCheck) {
    s.StaticEval = -Infinite;
  } else {
    s.StaticEval = found ? entry->Eval : Evaluate(FPozice);
    eval = s.StaticEval;
    if (found && !IsMateScore(ttValue) && (static_cast<int>(entry->Bound()) & (ttValue > eval ? 2 : 1))) eval = ttValue;
  }
  const bool improving = !inCheck && ply >= 2 && s.StaticEval > FStack[ply - 2].StaticEval;
  if (!pvNode && !inCheck && !IsMateScore(beta)) {
    // Step 6. Reverse futility pruning: far above beta near the horizon, a quiet position holds.
    if (depth <= 7 && eval - 700 * (depth - (improving ? 1 : 0)) >= beta) return eval;
    // Step 7. Null-move pruning: when passing still leaves the opponent below beta, a real move
    // will too. Not after another null move, and not with only king and pawns, where passing
    // may be the one thing a side cannot do (zugzwang).
    if (depth >= 2 && eval >= beta && !s.NullMove && HasPieces(bily)) {
      const int r = 3 + depth / 4 + std::min(3, (eval - beta) / 2000);
      const TStav stav = FPozice.stav;
      DoNullMove(ply);
      const int v = -Search(-beta, -beta + 1, depth - 1 - r, ply + 1, !cutNode);
      UndoNullMove(stav);
      if (FStopped) return 0;
      if (v >= beta) return IsMateScore(v) ? beta : v;
    }
  }
  // Step 8. Internal iterative reduction: a node the table knows nothing about is searched a ply
  // shallower; the next visit finds its move.
  if (depth >= 4 && !hasTtMove && (pvNode || cutNode)) --depth;
  // Step 9. The moves.
  TTahy tahy;
  Generate(tahy);
  if (tahy.poctah == 0) return inCheck ? -(Mate - ply) : 0;
  TMovePicker picker(FPozice, tahy, hasTtMove ? &ttMove : nullptr, FHistory.Killers(ply), FHistory);
  const int delka = FCurrentLine.Length();
  int best = -Infinite, moveCount = 0, quietCount = 0;
  TTah1 tah{}, bestMove{};
  bool improved = false;
  TTah1 quiets[64];
  const TTah1* killers = FHistory.Killers(ply);
  while (picker.Next(tah)) {
    ++moveCount;
    const bool tactical = JeTaktickyTah(FPozice, tah);
    const bool killer = THistory::SameMove(tah, killers[0]) || THistory::SameMove(tah, killers[1]);
    // Step 10. Pruning of late moves near the horizon, once a move has saved the node from a
    // mate: quiet moves beyond a count or far below alpha, captures that lose much by exchange.
    if (!inCheck && best > -MateBand && !IsMateScore(alpha)) {
      if (!tactical) {
        if (depth <= 4 && moveCount > (3 + depth * depth) / (improving ? 1 : 2)) continue;
        if (!pvNode && depth <= 6 && eval + 1000 + 800 * depth <= alpha) continue;
      } else if (!pvNode && depth <= 4 && See(FPozice, tah) < -1000 * depth) {
        continue;
      }
    }
    const TTah2 tah2 = DoplnTah(tah, FPozice);
    DoMove(tah, ply);
    const bool givesCheck = KingAttacked(ply + 1, !bily);
    // Step 11. Check extension for checks that do not give material away, kept from running
    // away by the iteration's depth. The exchange is judged on the board before the move.
    bool extend = false;
    if (givesCheck && ply < 2 * FRootDepth) {
      VratTah(FPozice, tah2);
      extend = See(FPozice, tah) >= 0;
      DoMove(tah, ply);
    }
    if (FShowCurrLine) FCurrentLine.Append(delka, tah);
    const int newDepth = depth - 1 + (extend ? 1 : 0);
    int v;
    if (moveCount == 1) {
      v = -Search(-beta, -alpha, newDepth, ply + 1, !pvNode && !cutNode);
    } else {
      // Step 12. Late-move reductions for quiet moves, then the zero window, widened only when
      // the move beats alpha.
      int r = 0;
      if (depth >= 3 && !tactical && !givesCheck) {
        r = FLmr[std::min(depth, 63)][std::min(moveCount, 63)];
        if (pvNode) --r;
        if (!improving) ++r;
        if (cutNode) ++r;
        if (killer) --r;
        r -= FHistory.Score(bily, tah) / 6000;
        r = std::clamp(r, 0, newDepth - 1);
      }
      // A stopped search enters no node more: the node count stays where the stop came.
      v = -Search(-alpha - 1, -alpha, newDepth - r, ply + 1, true);
      if (!FStopped && v > alpha && r > 0) v = -Search(-alpha - 1, -alpha, newDepth, ply + 1, !cutNode);
      if (!FStopped && v > alpha && v < beta && pvNode) v = -Search(-beta, -alpha, newDepth, ply + 1, false);
    }
    VratTah(FPozice, tah2);
    if (FStopped) {
      FCurrentLine.Truncate(delka);
      return 0;
    }
    if (v > best) {
      best = v;
      if (v > alpha) {
        bestMove = tah;
        improved = true;
        if (pvNode) UpdatePv(ply, tah);
        if (v >= beta) {
          // Step 13. A cut-off by a quiet move: it becomes a killer and gains history; the
          // quiet moves tried before it lose some.
          if (!tactical) {
            FHistory.AddKiller(ply, tah);
            const int bonus = std::min(depth * depth * 16, 1600);
            FHistory.Update(bily, tah, bonus);
            for (int k = 0; k < quietCount; ++k) FHistory.Update(bily, quiets[k], -bonus);
          }
          break;
        }
        alpha = v;
      }
    }
    if (!tactical && quietCount < 64) quiets[quietCount++] = tah;
  }
  FCurrentLine.Truncate(delka);
  // Step 14. Store.
  const TTtBound bound = best >= beta ? TTtBound::Lower : (pvNode && improved ? TTtBound::Exact : TTtBound::Upper);
  FTable.Store(entry, s.Key, ValueToTt(best, ply), bound, depth, improved ? PackMove(bestMove) : 0,
               static_cast<std::int16_t>(inCheck ? 0 : s.StaticEval));
  return best;
}

void TSilnyMyslitel::Report(int score, TScoreBound bound, bool force) {
  if (!force && score > MateBand && FRootDepth < Mate - score) {
    FPending = true;
    FPendingScore = score;
    FPendingBound = bound;
    return;
  }
  FPending = false;
  std::vector<std::string> moves;
  moves.reserve(static_cast<std::size_t>(std::max(FPvLength[0], 1)));
  moves.push_back(FRootMoveList[0].Text);
  for (int k = 1; k < FPvLength[0]; ++k) moves.push_back(TahNaText(FPv[0][k]));
  TSubtreeStatus status;
  status.Score = ToReportedScore(static_cast<std::int16_t>(score));
  status.ScoreBound = bound;
  status.MoveCount = static_cast<std::uint8_t>(std::min<std::size_t>(moves.size(), 255));
  FAnalysisInfo->AddAnalysis(status, moves, static_cast<int>(moves.size()) - 1);
  FEngineOutput->DrawAMoves();
  FStopManager->UpdateStopAnalysis();
}

int TSilnyMyslitel::RootSearch(int alpha, int beta, int depth) {
  const bool bily = (FPozice.stav.b & bBilyTahne) != 0;
  FPvLength[0] = 0;
  int best = -Infinite;
  const int n = static_cast<int>(FRootMoveList.size());
  for (int i = 0; i < n; ++i) {
    // Step 1. The framework learns the move; the option of the current line is followed live.
    FShowCurrLine = FOptions->SearchShowCurrLine();
    FCurrentLine.Clear();
    if (FShowCurrLine) FCurrentLine.Append(0, FRootMoveList[static_cast<std::size_t>(i)].Tah);
    FAnalysisInfo->SetCurrentMove(i, FRootMoveList[static_cast<std::size_t>(i)].Text);
    FEngineOutput->DrawMove1();
    FStopManager->UpdateStopMove();
    if (FStopManager->Stopped()) {
      FStopped = true;
      break;
    }
    if (FEngineOutput->DebugMode())
      FEngineOutput->TellGUIDebug("    Počítám tah " + FRootMoveList[static_cast<std::size_t>(i)].Text);
    // Step 2. Search it: the first move with the whole window, the others with a zero window
    // first. The random bonus shifts the window so that the child sees the unbiased value.
    TRootMove& rootMove = FRootMoveList[static_cast<std::size_t>(i)];
    const int bonus = rootMove.Bonus;
    const TTah2 tah2 = DoplnTah(rootMove.Tah, FPozice);
    DoMove(rootMove.Tah, 0);
    int v;
    FPvLength[1] = 1;
    if (IsDraw(1)) {
      v = FDrawScore;
    } else {
      const bool givesCheck = KingAttacked(1, !bily);
      const int newDepth = depth - 1 + (givesCheck ? 1 : 0);
      if (i == 0) {
        v = -Search(-(beta - bonus), -(alpha - bonus), newDepth, 1, false);
      } else {
        v = -Search(-(alpha - bonus) - 1, -(alpha - bonus), newDepth, 1, true);
        if (!FStopped && v + bonus > alpha && v + bonus < beta)
          v = -Search(-(beta - bonus), -(alpha - bonus), newDepth, 1, false);
      }
    }
    VratTah(FPozice, tah2);
    if (FStopped) break;
    // A bonus never lifts an evaluation past the evaluation's own limit, where it would read as a
    // mate or leave the widest window.
    const int biased = IsMateScore(v) ? v : std::clamp(v + bonus, -MezOhodnoceni, MezOhodnoceni);
    best = std::max(best, biased);
    if (biased <= alpha) continue;
    // Step 3. A new best move goes to the front and is reported: exact inside the window, a
    // lower bound above it (the window is then widened by the caller).
    rootMove.Score = v;
    UpdatePv(0, rootMove.Tah);
    std::rotate(FRootMoveList.begin(), FRootMoveList.begin() + i, FRootMoveList.begin() + i + 1);
    if (i != 0) {
      FAnalysisInfo->SetChangedMove(true);
      if (FEngineOutput->DebugMode()) FEngineOutput->TellGUIDebug("Best move is changed.");
    }
    if (biased >= beta) {
      Report(v, TScoreBound::sbLower, false);
      return biased;
    }
    Report(v, TScoreBound::sbExact, false);
    alpha = biased;
  }
  FCurrentLine.Clear();
  return best;
}

void TSilnyMyslitel::IterativeDeepening() {
  int score = 0;
  for (int depth = 1; depth <= MaxIteration && depth < MaxPly - 10; ++depth) {
    // Step 1. The stop manager may end the search before a new iteration.
    FStopManager->UpdateStopDepth();
    if (FStopManager->Stopped()) break;
    FAnalysisInfo->SetDepth(depth);
    FEngineOutput->DrawDepth();
    FRootDepth = depth;
    // Step 2. Aspiration: from the fourth iteration on, a window around the last score, widened
    // on the side where the score fell out.
    int delta = 200;
    int alpha = -Infinite, beta = Infinite;
    if (depth >= 4 && !IsMateScore(score)) {
      alpha = std::max(score - delta, -Infinite);
      beta = std::min(score + delta, Infinite);
    }
    for (;;) {
      if (FEngineOutput->DebugMode())
        FEngineOutput->TellGUIDebug("  Iteration " + std::to_string(depth) + ", window " + std::to_string(alpha) + " " +
                                    std::to_string(beta));
      const int v = RootSearch(alpha, beta, depth);
      if (FStopped) break;
      // The widest window always gives the score: nothing lies outside it to widen towards.
      if (alpha <= -Infinite && beta >= Infinite) {
        score = v;
        break;
      }
      if (v <= alpha) {
        // Fail low: the best move is in doubt, which gives the clock levels more time.
        FAnalysisInfo->SetBadMove(true);
        beta = (alpha + beta) / 2;
        alpha = std::max(v - delta, -Infinite);
      } else if (v >= beta) {
        beta = std::min(v + delta, Infinite);
      } else {
        score = v;
        break;
      }
      delta += delta / 2;
    }
    if (FStopped) break;
    // Step 3. The iteration is done. Below the table's hits the search went as deep as the
    // entries say, so the iteration counts as having reached its depth.
    if (FAnalysisInfo->SelDepth() < depth) FAnalysisInfo->SetSelDepth(depth);
    if (FPending) Report(FPendingScore, FPendingBound, depth >= Mate - FPendingScore);
    ReportHashUsage();
    // Step 4. A mate proven well within the depth: deeper iterations cannot change it.
    if (IsMateScore(score) && depth >= Mate - std::abs(score) + 4) break;
  }
}

void TSilnyMyslitel::ReportHashUsage() {
  FAnalysisInfo->SetHashUsage(static_cast<std::uint32_t>(FTable.HashFull()), 1000);
}

void TSilnyMyslitel::DejTah() {
  // Step 1.
  if (FEngineOutput->DebugMode()) FEngineOutput->TellGUIDebug("Start");
  const Tpozice koren = FPozice;
  try {
    // Step 2. A book move was reported already.
    if (FAnalysisInfo->AnalysisCount() > 0 && !FStopManager->InfiniteAnalysis()) return;
    FShowCurrLine = FOptions->SearchShowCurrLine();
    FCurrentLine.Clear();
    // Step 3. The root moves that the filter accepts.
    TTahy tahy;
    GenerujTahy(FPozice, tahy);
    const bool bily = (FPozice.stav.b & bBilyTahne) != 0;
    FRootMoveList.clear();
    for (int k = 1; k <= tahy.poctah; ++k) {
      std::string text = TahNaText(tahy.t[k]);
      if (FRootMoves != nullptr && !FRootMoves->AcceptMove(text)) continue;
      FRootMoveList.push_back(TRootMove{tahy.t[k], std::move(text), -Infinite, -Infinite, 0});
    }
    const int n = static_cast<int>(FRootMoveList.size());
    FAnalysisInfo->SetMoveCount(n);
    // Step 4.
    if (n == 0) {
      FEngineOutput->TellGUIInfo("No move available.");
      return;
    }
    const std::int16_t staticka = Ohodnot(FPozice);
    const int rootStatic = bily ? staticka : -staticka;
    // Step 5. Search unless the only legal move needs no thought.
    if (tahy.poctah > 1 || FStopManager->InfiniteAnalysis()) {
      // The draw score from the contempt option, from the side to move's view.
      FDrawScore =
          static_cast<int>(std::clamp<std::int64_t>(10 * FOptions->SearchContempt(), -MezOhodnoceni, MezOhodnoceni));
      // Random play: every root move gets a bonus drawn once for the search from 0 up to the
      // tolerance (at most a pawn), so only moves within that margin of the best can be chosen.
      const int nejvic = std::clamp(FRandomTolerance, 0, MaxRandomBonus);
      const bool nahodne = nejvic > 0;
      for (TRootMove& rootMove : FRootMoveList)
        rootMove.Bonus =
            nejvic > 0 ? static_cast<int>(FRandomGenerator.RangeU4(static_cast<std::uint32_t>(nejvic))) : 0;
      if (nahodne && FEngineOutput->DebugMode())
        FEngineOutput->TellGUIDebug("Random bonus of each root move: 0 ... " + std::to_string(nejvic / 10) + " cp");
      // The root's key and counters.
      TPly& koren0 = FStack[0];
      koren0.Key = ZobristKlic(FPozice);
      koren0.Repeatable = FHistoryCount;
      koren0.Walk = FHistoryCount;
      koren0.NullMove = false;
      koren0.MoveTo = -1;
      koren0.KingSquare[0] = koren0.KingSquare[1] = -1;
      for (int index = 0; index < 64; ++index) {
        if (FPozice.sch[index] == kral) koren0.KingSquare[0] = index;
        if (FPozice.sch[index] == -kral) koren0.KingSquare[1] = index;
      }
      if (FKeys.size() < static_cast<std::size_t>(FHistoryCount + MaxPly + 2))
        FKeys.resize(static_cast<std::size_t>(FHistoryCount + MaxPly + 2));
      FKeys[static_cast<std::size_t>(FHistoryCount)] = koren0.Key;
      if (FTable.BucketCount() == 0 && !FTable.Resize(DefaultHashMegaBytes))
        throw std::runtime_error("Not enough memory for the transposition table.");
      FTable.NewSearch();
      FHistory.NewSearch();
      FStopped = false;
      FPending = false;
      FRootDepth = 0;
      IterativeDeepening();
      // A mate still waiting for its iteration is the best there is.
      if (FPending) Report(FPendingScore, FPendingBound, true);
      FCurrentLine.Clear();
    }
    // Step 6. Nothing reported yet: the first move with the static evaluation.
    if (FAnalysisInfo->AnalysisCount() == 0) {
      FPvLength[0] = 0;
      Report(rootStatic, TScoreBound::sbExact, true);
    }
  } catch (const std::exception& error) {
    // Step 7. An error ends the search with the root position as it was.
    FPozice = koren;
    FCurrentLine.Clear();
    FEngineOutput->TellGUIError(error.what());
  }
}
