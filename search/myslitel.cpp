#include "search/myslitel.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/ohodnot.h"
#include "core/partie.h"
#include "core/rutiny.h"
#include "core/rychle.h"
#include "search/knihovna.h"

namespace {

// "Unknown" in a node's value slots: outside the 16-bit score range, so never a stored value.
constexpr std::int32_t Neznamo = INT32_MIN;

// The first value of the evaluation's weights: a new best root move raises the bound to its own
// value.
constexpr std::int16_t RootAlphaMargin = 0;

constexpr bool JeMat(std::int32_t v) noexcept { return v > MateBand || v < -MateBand; }

std::int16_t S16(std::int32_t v) noexcept { return static_cast<std::int16_t>(v); }

// The draw score from the contempt option (centipawns, the side to move's view): thousandths of a
// pawn from White's view, kept below the mate band.
std::int16_t RemisZContemptu(std::int64_t contempt, bool bilyTahne) {
  std::int64_t remis = std::clamp<std::int64_t>(10 * contempt, -MezOhodnoceni, MezOhodnoceni);
  return S16(static_cast<std::int32_t>(bilyTahne ? remis : -remis));
}

}  // namespace

TMyslitel::TMyslitel() : FUzlyHledani(static_cast<std::size_t>(MaxPly) + 2) {
  FMeziVypocet.SetAspirationWindowSize(FAspirationWindowSize);
}

TMyslitel::~TMyslitel() { SmazPartii(FPartie); }

void TMyslitel::SetAspirationWindowSize(std::int16_t value) noexcept {
  FAspirationWindowSize = value;
  FMeziVypocet.SetAspirationWindowSize(value);
}

void TMyslitel::Connect(const TSearchLinks& links) {
  SetAnalysisInfo(links.AnalysisInfo);
  SetEngineOutput(links.Output);
  SetOptions(links.Options);
  SetRootMoves(links.RootMoves);
  SetStopManager(links.StopManager);
}

void TMyslitel::SetGame(const Tpozice& pozice, PJednoPartie partie, std::int64_t movesToDraw) {
  SetPozice(pozice);
  SetPartie(partie, movesToDraw);
}

void TMyslitel::SetPartie(PJednoPartie partie) { SetPartie(partie, PultahuDoRemizy.load(std::memory_order_relaxed)); }

void TMyslitel::SetPartie(PJednoPartie partie, std::int64_t pultahuDoRemizy) {
  SmazPartii(FPartie);
  KopirujPartii(FPozice, partie, FPartie);
  FPultahuDoRemizy = pultahuDoRemizy;
}

void TMyslitel::EnterNode(int ply) {
  FAnalysisInfo->NextNode();
  if (ply > FAnalysisInfo->SelDepth()) {
    FAnalysisInfo->SetSelDepth(ply);
    FEngineOutput->DrawSelDepth();
  }
}

bool TMyslitel::CheckStop() {
  if (FStopManager->Stopped()) return true;
  if (!FStopManager->NodeTestDue(FAnalysisInfo->Nodes())) return false;
  FStopManager->UpdateStopNode();
  return FStopManager->Stopped();
}

std::int16_t TMyslitel::AlphaBeta(std::int16_t alfa, std::int16_t beta, int depth, bool& complete, int ply,
                                  TRadek& line, int maxLen) {
  return (FPozice.stav.b & bBilyTahne) ? AlphaBetaT<true>(alfa, beta, depth, complete, ply, line, maxLen)
                                       : AlphaBetaT<false>(alfa, beta, depth, complete, ply, line, maxLen);
}

std::int16_t TMyslitel::Quiescence(std::int16_t alfa, std::int16_t beta, int passes, bool& complete, int ply) {
  return (FPozice.stav.b & bBilyTahne) ? QuiescenceT<true>(alfa, beta, passes, complete, ply)
                                       : QuiescenceT<false>(alfa, beta, passes, complete, ply);
}

// The full-width node. Written for White to move; Black's mirror is in the other side of each
// conditional (Bily false): White raises alfa, Black lowers beta.
template <bool Bily>
std::int16_t TMyslitel::AlphaBetaT(std::int16_t alfa, std::int16_t beta, int depth, bool& complete, int ply,
                                   TRadek& line, int maxLen) {
  // Step 1. Count the node.
  EnterNode(ply);
  // Step 2. A child's mate score loses a point on the way up, so the child sees a window one point
  // wider in the mate band.
  if (-32765 <= alfa && alfa < -MateBand) --alfa;
  if (MateBand < beta && beta <= 32765) ++beta;
  // Step 3. The current line returns to this length on every exit.
  const int delka = pocitam.Length();
  // Step 4. Interrupted: unwind.
  if (CheckStop()) return NoScore;
  // Step 5.
  complete = false;
  if (ply >= MaxPly) return Ohodnot(FPozice);
  // Step 6. The frontier hands over to the capture search; a mate it finds in this very position
  // stays a mate at this node.
  if (depth == 0) {
    bool capturesComplete = false;
    std::int16_t v = AdjustMateDistance(QuiescenceT<Bily>(alfa, beta, ply + 1, capturesComplete, ply + 1));
    if (v == 32764) v = MateScore;
    if (v == -32764) v = -MateScore;
    complete = v == MateScore || v == -MateScore;
    return v;
  }
  // Step 7. No legal move: mate or stalemate.
  TTahy tahy;
  const bool sach = GenerujTahy(FPozice, tahy);
  const int n = tahy.poctah;
  if (n == 0) {
    complete = true;
    if (!sach) return 0;
    return Bily ? -MateScore : MateScore;
  }
  // Step 8. Value slots and the window of every pass.
  std::int32_t hodnoty[MaxTahu + 1];
  std::fill_n(hodnoty + 1, n, Neznamo);
  const std::int16_t a0 = alfa, b0 = beta;
  std::int16_t vysledek = Bily ? alfa : beta;
  TRadek childLine;
  // Step 9. Passes with child depths 0 ... depth - 1.
  for (int i = 0; i < depth; ++i) {
    const bool posledni = i == depth - 1;
    // Step 9.1.
    pocitam.Truncate(delka);
    complete = true;
    alfa = a0;
    beta = b0;
    // Step 9.2. The moves in the order the last pass left.
    for (int k = 1; k <= n; ++k) {
      const TTah1 tah = tahy.t[k];
      AppendCurrentLine(tah, delka);
      std::int16_t v;
      if (hodnoty[k] == Neznamo) {
        // Step 9.2.2. Search the move.
        const TTah2 tah2 = DoplnTah(tah, FPozice);
        ProvedTah(FPozice, tah);
        PushMove(tah2, ply);
        bool childComplete = true;
        childLine.Smaz();
        if (JeRemiza(FPartie, FPozice, FPultahuDoRemizy)) {
          v = FRemisValue;
        } else {
          v = AdjustMateDistance(AlphaBetaT<!Bily>(alfa, beta, i, childComplete, ply + 1, childLine, TRadek::Kapacita));
        }
        PopMove();
        VratTah(FPozice, tah2);
        if (v == NoScore) {
          pocitam.Truncate(delka);
          return NoScore;
        }
        if (childComplete) {
          hodnoty[k] = v;
        } else {
          complete = false;
        }
      } else {
        // Step 9.2.3. A resolved move keeps its value.
        v = S16(hodnoty[k]);
        childLine.Smaz();
      }
      // Step 9.2.4. An improvement.
      if (Bily ? v > alfa : v < beta) {
        (Bily ? alfa : beta) = v;
        if (alfa >= beta) {
          // Before the last pass the move keeps its place and the pass ends; in the last pass the
          // node fails hard.
          if (!posledni) break;
          pocitam.Truncate(delka);
          complete = false;
          return Bily ? beta : alfa;
        }
        std::swap(tahy.t[k], tahy.t[1]);
        std::swap(hodnoty[k], hodnoty[1]);
        if (posledni && ply <= FAnalysisInfo->Depth() + 2) {
          char tahText[6];
          const int tahDelka = TahNaZnaky(tah, tahText);
          line.Smaz();
          line.Pridej(' ');
          line.Pridej(std::string_view(tahText, std::min(tahDelka, 11)));
          line.Pridej(childLine.Text());
          line.Zkrat(maxLen);
        }
      }
    }
    // Step 9.3. No further pass when every move was resolved.
    vysledek = Bily ? alfa : beta;
    if (complete) break;
  }
  // Step 10.
  pocitam.Truncate(delka);
  return vysledek;
}

// The capture search, for White to move with Black's mirror as in AlphaBetaT. It never touches
// the current line.
template <bool Bily>
std::int16_t TMyslitel::QuiescenceT(std::int16_t alfa, std::int16_t beta, int passes, bool& complete, int ply) {
  // Step 1.
  EnterNode(ply);
  // Step 2.
  complete = false;
  if (-32765 <= alfa && alfa < -MateBand) --alfa;
  if (MateBand < beta && beta <= 32765) ++beta;
  // Step 3.
  if (CheckStop()) return NoScore;
  if (ply >= MaxPly) return Ohodnot(FPozice);
  // Steps 4-6 for a node without passes: the moves are not searched, so only whether there is
  // one matters (mated, quiet and complete, or the evaluation).
  if (passes == 0) {
    bool vSachu = false;
    if (MaBrani(FPozice, vSachu)) return Ohodnot(FPozice);
    complete = true;
    if (vSachu) return Bily ? -MateScore : MateScore;
    return Ohodnot(FPozice);
  }
  // Step 4. Evasions in check, else captures and queen promotions.
  TTahy tahy;
  const bool sach = GenerujBrani(FPozice, tahy);
  const int n = tahy.poctah;
  // Step 5. Mated, or quiet.
  if (n == 0) {
    complete = true;
    if (sach) return Bily ? -MateScore : MateScore;
    return Ohodnot(FPozice);
  }
  // Step 7. Stand pat out of check.
  std::int16_t a0 = alfa, b0 = beta;
  if (!sach) {
    const std::int16_t e = Ohodnot(FPozice);
    if (Bily ? e >= b0 : e <= a0) {
      complete = true;
      return e;
    }
    if (Bily ? e > a0 : e < b0) (Bily ? a0 : b0) = e;
  }
  // Step 8. Passes with 0 ... passes - 1 passes for the children.
  std::int32_t hodnoty[MaxTahu + 1];
  std::fill_n(hodnoty + 1, n, Neznamo);
  std::int16_t vysledek = Bily ? a0 : b0;
  for (int i = 0; i < passes; ++i) {
    const bool posledni = i == passes - 1;
    complete = true;
    alfa = a0;
    beta = b0;
    for (int k = 1; k <= n; ++k) {
      std::int16_t v;
      if (hodnoty[k] == Neznamo) {
        const TTah1 tah = tahy.t[k];
        const TTah2 tah2 = DoplnTah(tah, FPozice);
        ProvedTah(FPozice, tah);
        PushMove(tah2, ply);
        bool childComplete = true;
        if (JeRemiza(FPartie, FPozice, FPultahuDoRemizy)) {
          v = FRemisValue;
        } else {
          v = AdjustMateDistance(QuiescenceT<!Bily>(alfa, beta, i, childComplete, ply + 1));
        }
        PopMove();
        VratTah(FPozice, tah2);
        if (v == NoScore) return NoScore;
        if (childComplete) {
          hodnoty[k] = v;
        } else {
          complete = false;
        }
      } else {
        v = S16(hodnoty[k]);
      }
      if (Bily ? v > alfa : v < beta) {
        (Bily ? alfa : beta) = v;
        if (alfa >= beta) {
          if (!posledni) break;
          // The capture search fails soft.
          complete = false;
          return v;
        }
        std::swap(tahy.t[k], tahy.t[1]);
        std::swap(hodnoty[k], hodnoty[1]);
      }
    }
    vysledek = Bily ? alfa : beta;
    if (complete) break;
  }
  return vysledek;
}

void TMyslitel::ReportAnalysis(const TTah1& tah, std::string_view line, std::int16_t score, TScoreBound bound) {
  TSubtreeStatus status;
  status.Score = ToReportedScore(score);
  status.ScoreBound = bound;
  status.VariationCut = TVariationCut::vcNone;
  std::vector<std::string> moves{TahNaText(tah)};
  // The line begins with a blank and separates its moves by blanks.
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    if (end > start) moves.emplace_back(line.substr(start, end - start));
    start = end + 1;
  }
  status.MoveCount = static_cast<std::uint8_t>(std::min<std::size_t>(moves.size(), 255));
  FAnalysisInfo->AddAnalysis(status, moves, static_cast<int>(moves.size()) - 1);
  FEngineOutput->DrawAMoves();
  FStopManager->UpdateStopAnalysis();
}

void TMyslitel::TraceIterationStart(const TMeziData& stav) {
  FEngineOutput->TellGUIDebug("  Začínám iteraci do hloubky " + std::to_string(stav.Hloubka + 1));
  FEngineOutput->TellGUIDebug("  Alfa=" + ScoreToText(stav.Alfa) + " Beta=" + ScoreToText(stav.Beta));
}

void TMyslitel::TraceImprovement(const TMeziData& stav) {
  FEngineOutput->TellGUIDebug("   Tah " + TahNaText(stav.Tahy.t[1]) + " je zlepšující");
  FEngineOutput->TellGUIDebug("   Alfa=" + ScoreToText(stav.Alfa) + " Beta=" + ScoreToText(stav.Beta));
}

void TMyslitel::TraceRootMove(const TMeziData& stav, int odsazeni) {
  FEngineOutput->TellGUIDebug(std::string(static_cast<std::size_t>(odsazeni), ' ') + "Počítám tah " +
                              TahNaText(stav.Tahy.t[stav.I]));
}

void TMyslitel::RootPassWhite(TMeziData& stav, std::int16_t margin, TRadek& line, int maxLen) {
  RootPass<true>(stav, margin, line, maxLen);
}

void TMyslitel::RootPassBlack(TMeziData& stav, std::int16_t margin, TRadek& line, int maxLen) {
  RootPass<false>(stav, margin, line, maxLen);
}

// One pass over the root moves from I on, for White (Bily) or its mirror for Black. The values
// stay sorted best first; a new best move is reported at once.
template <bool Bily>
void TMyslitel::RootPass(TMeziData& stav, std::int16_t margin, TRadek& line, int maxLen) {
  if (stav.Dojeto) return;
  // Step 1. Dojeto stays set only if every root move's subtree is complete.
  const int delka = pocitam.Length();
  line.Smaz();
  if (Debug()) TraceIterationStart(stav);
  stav.Dojeto = true;
  bool improved = false;
  if (stav.I == 1) stav.Platnych = 1;
  const int n = stav.Tahy.poctah;
  auto lepsi = [](std::int32_t a, std::int32_t b) { return Bily ? a > b : a < b; };
  // Step 2.
  for (int i = stav.I; i <= n; ++i) {
    // Step 2.1. The filter.
    const std::string text = TahNaText(stav.Tahy.t[i]);
    if (FRootMoves != nullptr && !FRootMoves->AcceptMove(text)) continue;
    // Step 2.2.
    stav.I = i;
    AppendCurrentLine(stav.Tahy.t[i], delka);
    FAnalysisInfo->SetCurrentMove(i - 1, text);
    FEngineOutput->DrawMove1();
    FStopManager->UpdateStopMove();
    if (Debug()) TraceRootMove(stav, 4);
    // Step 2.3. Search the move. The line is emptied first, so a child that writes none (also a
    // move scored as a draw without a search) does not pass on another move's line.
    const TTah2 tah2 = DoplnTah(stav.Tahy.t[i], FPozice);
    ProvedTah(FPozice, stav.Tahy.t[i]);
    PushMove(tah2, 1);
    line.Smaz();
    if (JeRemiza(FPartie, FPozice, FPultahuDoRemizy)) {
      stav.Hodnoty[i] = FRemisValue;
    } else {
      bool childComplete = false;
      stav.Hodnoty[i] =
          AdjustMateDistance(AlphaBetaT<!Bily>(stav.Alfa, stav.Beta, stav.Hloubka, childComplete, 2, line, maxLen));
      if (!childComplete) stav.Dojeto = false;
    }
    PopMove();
    VratTah(FPozice, tah2);
    // Step 2.4. Interrupted: the next pass continues with this move.
    if (stav.Hodnoty[i] == NoScore) {
      stav.Dojeto = false;
      pocitam.Truncate(delka);
      return;
    }
    // Step 2.5. An improvement.
    if (!lepsi(stav.Hodnoty[i], Bily ? stav.Alfa : stav.Beta)) continue;
    // Step 2.5.1. Insertion towards the front.
    int j = i;
    while (j > 1 && lepsi(stav.Hodnoty[j], stav.Hodnoty[j - 1])) {
      std::swap(stav.Tahy.t[j], stav.Tahy.t[j - 1]);
      std::swap(stav.Hodnoty[j], stav.Hodnoty[j - 1]);
      --j;
    }
    const std::int16_t prvni = stav.Hodnoty[1];
    // Step 2.5.2. Fail high: restart at the first move with the window beyond the bound.
    if (Bily ? prvni >= stav.Beta : stav.Alfa >= prvni) {
      if (Debug())
        FEngineOutput->TellGUIDebug(std::string(Bily ? "  Neúspěch iterace, přelezl jsem okénko tahem "
                                                     : "  Neúspěch iterace, podlezl jsem okénko tahem ") +
                                    TahNaText(stav.Tahy.t[1]));
      ReportAnalysis(stav.Tahy.t[1], {}, Bily ? prvni : S16(-prvni), TScoreBound::sbLower);
      stav.I = 1;
      if (Bily) {
        stav.Alfa = S16(stav.Beta - 1);
        stav.Beta = MateScore;
      } else {
        stav.Beta = S16(stav.Alfa + 1);
        stav.Alfa = -MateScore;
      }
      pocitam.Truncate(delka);
      FAnalysisInfo->SetBadMove(true);
      return;
    }
    // Step 2.5.3.
    improved = true;
    if (i != 1) ++stav.Platnych;
    // Step 2.5.4. A new best move moves the bound to its value and is reported.
    if (j == 1) {
      if (Bily) {
        if (JeMat(prvni)) {
          stav.Alfa = prvni;
        } else if (stav.Alfa < prvni - margin) {
          stav.Alfa = S16(prvni - margin);
        }
      } else {
        if (JeMat(prvni)) {
          stav.Beta = prvni;
        } else if (prvni + margin < stav.Beta) {
          stav.Beta = S16(prvni + margin);
        }
      }
      if (i != 1) {
        FAnalysisInfo->SetChangedMove(true);
        if (Debug()) FEngineOutput->TellGUIDebug("Best move is changed.");
      }
      ReportAnalysis(stav.Tahy.t[1], line.Text(), Bily ? prvni : S16(-prvni), TScoreBound::sbExact);
      if (Debug()) TraceImprovement(stav);
    }
    // Step 2.5.5. A mate within the searched depth ends the search of the position.
    if (Bily ? stav.Alfa >= 32765 - stav.Hloubka : stav.Beta <= stav.Hloubka - 32765) {
      stav.Dojeto = true;
      pocitam.Truncate(delka);
      return;
    }
  }
  // Step 3. The next iteration, or the same depth again below (fail low) the window.
  if (improved) {
    if (Bily ? stav.Alfa > stav.Hloubka - 32765 : stav.Beta < 32765 - stav.Hloubka) {
      stav.I = 1;
      const std::int32_t h = stav.Hodnoty[1], w = FAspirationWindowSize;
      stav.Alfa = S16(h < w - 32765 ? h - 1 : h - w);
      stav.Beta = S16(h > 32765 - w ? h + 1 : h + w);
      ++stav.Hloubka;
    } else {
      stav.Dojeto = true;
    }
  } else {
    if (Debug())
      FEngineOutput->TellGUIDebug(Bily ? "  Neúspěch iterace, všechny tahy byly pod okénkem"
                                       : "  Neúspěch iterace, Všechny tahy byly nad okénkem");
    if (Bily) {
      stav.Alfa = -MateScore;
      stav.Beta = S16(stav.Hodnoty[1] + 1);
    } else {
      stav.Beta = MateScore;
      stav.Alfa = S16(stav.Hodnoty[1] - 1);
    }
    stav.I = 1;
  }
  pocitam.Truncate(delka);
}

void TMyslitel::IterateRoot(TMeziData& stav, bool bilyTahne) {
  TRadek line;
  while (!FStopManager->Stopped() && !stav.Dojeto) {
    // Step 1. A new depth: the stop manager may end the search before it.
    if (stav.Hloubka + 1 != FAnalysisInfo->Depth()) {
      FStopManager->UpdateStopDepth();
      if (FStopManager->Stopped()) return;
      FAnalysisInfo->SetDepth(stav.Hloubka + 1);
      FEngineOutput->DrawDepth();
    }
    // Step 2. One root pass.
    if (bilyTahne) {
      RootPassWhite(stav, RootAlphaMargin, line, TRadek::Kapacita);
    } else {
      RootPassBlack(stav, RootAlphaMargin, line, TRadek::Kapacita);
    }
  }
  SmazPartii(FPartie);
}

void TMyslitel::ChooseRandomMove(TMeziData& stav, bool bilyTahne) {
  // Step 1. The tolerance in thousandths of a pawn.
  const std::int64_t t = FOptions->SearchRandomPlay() ? 10 * FOptions->SearchRandomValue() : 0;
  const int n = stav.Tahy.poctah;
  if (t <= 0 || n <= 1 || stav.Platnych <= 1) return;
  // Step 2. The first move and the exactly valued moves right behind it within t of it.
  const std::int64_t prvni = stav.Hodnoty[1];
  int g = 0;
  for (;;) {
    ++g;
    if (g == n || g == stav.Platnych || JeMat(prvni)) break;
    const std::int64_t dalsi = stav.Hodnoty[g + 1];
    if (dalsi < prvni - t || dalsi > prvni + t) break;
  }
  if (g <= 1) return;
  // Step 3. Draw one of them.
  FEngineOutput->TellGUIInfo("Good moves: " + std::to_string(g) + " / " + std::to_string(stav.Platnych) + " / " +
                             std::to_string(n));
  for (int k = 1; k <= g; ++k)
    FEngineOutput->TellGUIInfo(TahNaText(stav.Tahy.t[k]) + " (" +
                               FEngineOutput->ScoreToStr(ToReportedScore(stav.Hodnoty[k]), TScoreBound::sbExact) + ")");
  const int b = static_cast<int>(FRandomGenerator.RangeU4(static_cast<std::uint32_t>(g - 1))) + 1;
  if (b > 1) {
    ReportAnalysis(stav.Tahy.t[b], {}, bilyTahne ? stav.Hodnoty[b] : S16(-stav.Hodnoty[b]), TScoreBound::sbExact);
    FEngineOutput->TellGUIInfo("I play " + std::to_string(b) + ". best move.");
  }
}

void TMyslitel::DejTah() {
  // Step 1.
  if (Debug()) FEngineOutput->TellGUIDebug("Start");
  const Tpozice koren = FPozice;
  const PJednoPartie korenPartie = FPartie;
  try {
    // Step 2. A book move was reported already.
    if (FAnalysisInfo->AnalysisCount() > 0 && !FStopManager->InfiniteAnalysis()) return;
    // Step 3. The root state; the moves the filter rejects leave the list, so they are neither
    // searched nor reported.
    pocitam.Clear();
    TMeziData stav;
    FMeziVypocet.DejInfo(FPozice, stav);
    const int legalnich = stav.Tahy.poctah;
    if (FRootMoves != nullptr) {
      int kept = 0;
      for (int k = 1; k <= stav.Tahy.poctah; ++k)
        if (FRootMoves->AcceptMove(TahNaText(stav.Tahy.t[k]))) stav.Tahy.t[++kept] = stav.Tahy.t[k];
      stav.Tahy.poctah = static_cast<std::uint8_t>(kept);
    }
    const int n = stav.Tahy.poctah;
    // The stop manager's rule for a single legal move must not see the filter's choice.
    FAnalysisInfo->SetMoveCount(legalnich);
    // Step 4.
    if (n == 0) {
      FEngineOutput->TellGUIInfo("No move available.");
      return;
    }
    const bool bilyTahne = (FPozice.stav.b & bBilyTahne) != 0;
    // Step 5. Search unless the position leaves a single legal move: a move that the filter
    // alone leaves is searched to the level like any other.
    if (legalnich > 1 || FStopManager->InfiniteAnalysis()) {
      FRemisValue = RemisZContemptu(FOptions->SearchContempt(), bilyTahne);
      IterateRoot(stav, bilyTahne);
      ChooseRandomMove(stav, bilyTahne);
    }
    // Step 6. Nothing reported yet: the first move with its stored value; a search stopped
    // before it searched a move reports nothing it did not search, and only names a move to play.
    if (FAnalysisInfo->AnalysisCount() == 0 && FStopManager->Stopped()) {
      FAnalysisInfo->SetCurrentMove(0, TahNaText(stav.Tahy.t[1]));
    } else if (FAnalysisInfo->AnalysisCount() == 0) {
      ReportAnalysis(stav.Tahy.t[1], {}, bilyTahne ? stav.Hodnoty[1] : S16(-stav.Hodnoty[1]), TScoreBound::sbExact);
    }
  } catch (const std::exception& error) {
    // Step 7. The search ends; an error deep in the tree leaves the root position and the game
    // record as they were before the search.
    FPozice = koren;
    if (FPartie != korenPartie && FPartie != nullptr) FPartie = korenPartie;
    pocitam.Clear();
    FEngineOutput->TellGUIError(error.what());
  }
}
