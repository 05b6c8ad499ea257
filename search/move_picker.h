// The order in which the strong search tries the moves of a node, handed out one at a time so
// that a cut-off early in the list saves the ordering of the rest. The stages: the table's move;
// captures and promotions that do not lose material, most valuable victim by least valuable
// attacker first; the two killer moves of the ply; the other quiet moves by their history; last
// the captures that lose material by static exchange. The moves come from the legal generator,
// so every legal move is handed out exactly once and nothing else is.
#pragma once
#include <cstdint>

#include "core/coty.h"
#include "search/history.h"
#include "search/see.h"

// Whether the move takes a piece (en passant included) or promotes.
inline bool JeTaktickyTah(const Tpozice& pozice, const TTah1& tah) noexcept {
  if (tah.promena != 0) return true;
  const int z = PoleNaIndex(tah.p1), na = PoleNaIndex(tah.p2);
  if (pozice.sch[na] != 0) return true;
  const std::int8_t figura = pozice.sch[z];
  return (figura == pesec || figura == -pesec) && (z >> 3) != (na >> 3);
}

class TMovePicker {
 public:
  enum TStage : std::uint8_t { TableMove, GoodCaptures, Killers, Quiets, BadCaptures, Done };

  // The list is the node's legal moves; tableMove may be any move (it is used only when the list
  // holds it); killers point at two moves or are null (capture search).
  TMovePicker(const Tpozice& pozice, const TTahy& tahy, const TTah1* tableMove, const TTah1* killers,
              const THistory& history) noexcept
      : FPozice(pozice), FHistory(history), FKillers(killers) {
    FCount = tahy.poctah;
    const bool maTah = tableMove != nullptr;
    for (int k = 0; k < FCount; ++k) {
      TPolozka& polozka = FMoves[k];
      polozka.Tah = tahy.t[k + 1];
      polozka.Used = false;
      polozka.Tactical = JeTaktickyTah(pozice, polozka.Tah);
      if (maTah && THistory::SameMove(polozka.Tah, *tableMove)) FTableIndex = k;
    }
  }

  TStage Stage() const noexcept { return FStage; }

  // The next move, false when none is left.
  bool Next(TTah1& tah) noexcept {
    for (;;) {
      switch (FStage) {
        case TableMove:
          FStage = GoodCaptures;
          if (FTableIndex >= 0) {
            FMoves[FTableIndex].Used = true;
            tah = FMoves[FTableIndex].Tah;
            return true;
          }
          break;
        case GoodCaptures:
          if (!FCapturesScored) ScoreCaptures();
          if (PickBest(true, true, tah)) return true;
          FStage = Killers;
          break;
        case Killers:
          if (FKillers != nullptr) {
            for (; FKillerIndex < 2; ++FKillerIndex) {
              for (int k = 0; k < FCount; ++k) {
                TPolozka& polozka = FMoves[k];
                if (!polozka.Used && !polozka.Tactical && THistory::SameMove(polozka.Tah, FKillers[FKillerIndex])) {
                  polozka.Used = true;
                  tah = polozka.Tah;
                  ++FKillerIndex;
                  return true;
                }
              }
            }
          }
          FStage = Quiets;
          break;
        case Quiets:
          if (!FQuietsScored) ScoreQuiets();
          if (PickBest(false, true, tah)) return true;
          FStage = BadCaptures;
          break;
        case BadCaptures:
          if (PickBest(true, false, tah)) return true;
          FStage = Done;
          break;
        case Done: return false;
      }
    }
  }

 private:
  struct TPolozka {
    TTah1 Tah;
    bool Used;
    bool Tactical;
    bool Good;  // captures: the exchange does not lose
    int Score;
  };

  void ScoreCaptures() noexcept {
    FCapturesScored = true;
    for (int k = 0; k < FCount; ++k) {
      TPolozka& polozka = FMoves[k];
      if (!polozka.Tactical || polozka.Used) continue;
      const std::int8_t obet = FPozice.sch[PoleNaIndex(polozka.Tah.p2)];
      const std::int8_t utocnik = FPozice.sch[PoleNaIndex(polozka.Tah.p1)];
      const int obetDruh = obet == 0 ? (polozka.Tah.promena != 0 ? 0 : pesec) : (obet < 0 ? -obet : obet);
      const int utocnikDruh = utocnik < 0 ? -utocnik : utocnik;
      const int promena = polozka.Tah.promena < 0 ? -polozka.Tah.promena : polozka.Tah.promena;
      polozka.Score = 16 * SeeValue[obetDruh] / 100 + SeeValue[promena] / 10 - utocnikDruh;
      // A capture of a more valuable piece wins whatever follows; others need the exchange.
      polozka.Good = SeeValue[obetDruh] >= SeeValue[utocnikDruh] || See(FPozice, polozka.Tah) >= 0;
    }
  }

  void ScoreQuiets() noexcept {
    FQuietsScored = true;
    const bool bily = (FPozice.stav.b & bBilyTahne) != 0;
    for (int k = 0; k < FCount; ++k)
      if (!FMoves[k].Tactical) FMoves[k].Score = FHistory.Score(bily, FMoves[k].Tah);
  }

  // The best unused move of the kind (tactical, and for tactical moves good or bad).
  bool PickBest(bool tactical, bool good, TTah1& tah) noexcept {
    int nejlepsi = -1;
    for (int k = 0; k < FCount; ++k) {
      const TPolozka& polozka = FMoves[k];
      if (polozka.Used || polozka.Tactical != tactical || (tactical && polozka.Good != good)) continue;
      if (nejlepsi < 0 || polozka.Score > FMoves[nejlepsi].Score) nejlepsi = k;
    }
    if (nejlepsi < 0) return false;
    FMoves[nejlepsi].Used = true;
    tah = FMoves[nejlepsi].Tah;
    return true;
  }

  const Tpozice& FPozice;
  const THistory& FHistory;
  const TTah1* FKillers;
  TPolozka FMoves[MaxTahu];
  int FCount = 0;
  int FTableIndex = -1;
  int FKillerIndex = 0;
  TStage FStage = TableMove;
  bool FCapturesScored = false;
  bool FQuietsScored = false;
};
