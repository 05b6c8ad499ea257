/*
 * Appends the castlings of a Chess960 game to a move list that may already hold other moves. The
 * colour to move selects the template, which then tests the right, the pieces, the path and the
 * attacks for each wing. The castling bits are read from the given position, so GenerujTahy passes
 * its original and not the copy with those bits cleared.
 */
#include "core/rosady.h"

#include <algorithm>
#include <bit>

#include "core/rychle.h"
#include "core/tabulky.h"
#include "support/exceptions.h"

using namespace tabulky;

TRosady RosadyPartie = StandardniRosady;

namespace {

// The castlings of the side Bily, queen-side first; see PridejRosady960.
template <bool Bily>
void PridejRosady(const Tpozice& pozice, TTahy& tahy) {
  const TRosady& rosady = RosadyPartie;
  constexpr int rada = Bily ? 0 : 7;
  const int kralX = rosady.Kral[Bily];
  if (kralX < 0 || pozice.sch[kralX * 8 + rada] != Kod<Bily>(kral)) return;
  const int kralPole = kralX * 8 + rada;
  const TMasky masky = VytvorMaskyBoardu<Bily>(pozice.sch);
  auto radaMezi = [](int od, int po) {
    std::uint64_t maska = 0;
    for (int x = std::min(od, po); x <= std::max(od, po); ++x) maska |= std::uint64_t{1} << (x * 8 + rada);
    return maska;
  };
  auto zkus = [&](std::uint8_t pravo, int vezX, bool kralovska) {
    if (!(pozice.stav.b & pravo) || vezX < 0) return;
    const int vezPole = vezX * 8 + rada;
    if (pozice.sch[vezPole] != Kod<Bily>(vez)) return;
    const std::uint64_t zvednute = (std::uint64_t{1} << kralPole) | (std::uint64_t{1} << vezPole);
    const std::uint64_t cesta = radaMezi(kralX, KralPoRosade(kralovska));
    // King b1 with rook a1: the paths cover a1 to d1, and with both pieces lifted only c1 and d1
    // must be empty.
    if (masky.obsazeno & ~zvednute & (cesta | radaMezi(vezX, VezPoRosade(kralovska)))) return;
    // King c1, rook b1, enemy rook a1: the king stays put, but lifting b1 opens the line, so
    // castling is refused.
    TMasky bezNich = masky;
    bezNich.obsazeno &= ~zvednute;
    for (std::uint64_t pole = cesta; pole != 0; pole &= pole - 1)
      if (NapadenoMaskami<Bily>(bezNich, std::countr_zero(pole))) return;
    // Moves are stored from t[1], so the list is full when poctah equals MaxTahu.
    if (tahy.poctah == MaxTahu) throw Exception(MocTahuVPozici);
    tahy.t[++tahy.poctah] = TTah1{IndexNaPole(kralPole), IndexNaPole(vezPole), 0};
  };
  zkus(Bily ? bBileVelkeRosada : bCerneVelkeRosada, rosady.VelkaVez[Bily], false);
  zkus(Bily ? bBileMaleRosada : bCerneMaleRosada, rosady.MalaVez[Bily], true);
}

}  // namespace

void PridejRosady960(const Tpozice& pozice, TTahy& tahy) {
  if (pozice.stav.b & bBilyTahne)
    PridejRosady<true>(pozice, tahy);
  else
    PridejRosady<false>(pozice, tahy);
}
