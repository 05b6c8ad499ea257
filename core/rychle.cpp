#include "core/rychle.h"

#include <bit>

#include "core/rosady.h"
#include "core/tabulky.h"
#include "support/exceptions.h"

using namespace tabulky;

namespace {

enum class TDruh { Obycejny, Kral, Mimochodem };

[[noreturn]] [[gnu::noinline, gnu::cold]] void MocTahu(TTahy& tahy) {
  tahy.poctah = MaxTahu;
  throw Exception(MocTahuVPozici);
}

// Whether a move from z to na keeps a piece pinned to the king on kral on the pin line.
inline bool NaPrimceVazby(int kral, int z, int na) {
  const int kx = kral >> 3, ky = kral & 7;
  return ((na >> 3) - kx) * ((z & 7) - ky) == ((z >> 3) - kx) * ((na & 7) - ky);
}

// Calls emit(z, na, promena, druh) for every candidate move of the own piece figura on board
// index z, in list order; castling is not among them. Always inlined, so that the emitter's state
// stays in registers (an out-of-line copy keeps reloading it after every move it stores).
template <bool Bily, class Emit>
[[gnu::always_inline]] inline void Kandidaty(const Tpozice& pozice, int z, std::int8_t figura, Emit&& emit) {
  const TSch& sch = pozice.sch;
  auto paprsek = [&](int smer) {
    const TPaprsek& p = Paprsky[z][smer];
    for (int k = 0; k < p.delka; ++k) {
      const int na = p.pole[k];
      const std::int8_t cil = sch[na];
      if (Vlastni<Bily>(cil)) break;
      emit(z, na, std::int8_t{0}, TDruh::Obycejny);
      if (cil != 0) break;
    }
  };
  switch (Bily ? figura : -figura) {
    case pesec: {
      const int x = z >> 3, y = z & 7;
      constexpr int vpred = Bily ? 1 : -1;
      const int predposledni = Bily ? 6 : 1;
      if (y == predposledni) {
        for (std::int8_t druh : {dama, vez, strelec, kun}) {
          const std::int8_t promena = Kod<Bily>(druh);
          if (sch[z + vpred] == 0) emit(z, z + vpred, promena, TDruh::Obycejny);
          if (x < 7 && Cizi<Bily>(sch[z + 8 + vpred])) emit(z, z + 8 + vpred, promena, TDruh::Obycejny);
          if (x > 0 && Cizi<Bily>(sch[z - 8 + vpred])) emit(z, z - 8 + vpred, promena, TDruh::Obycejny);
        }
      } else if (Bily ? y < 6 : y > 1) {
        if (y == (Bily ? 1 : 6) && sch[z + vpred] == 0 && sch[z + 2 * vpred] == 0)
          emit(z, z + 2 * vpred, std::int8_t{0}, TDruh::Obycejny);
        if (sch[z + vpred] == 0) emit(z, z + vpred, std::int8_t{0}, TDruh::Obycejny);
        if (x < 7 && Cizi<Bily>(sch[z + 8 + vpred])) emit(z, z + 8 + vpred, std::int8_t{0}, TDruh::Obycejny);
        if (x > 0 && Cizi<Bily>(sch[z - 8 + vpred])) emit(z, z - 8 + vpred, std::int8_t{0}, TDruh::Obycejny);
        const int mimoch = pozice.stav.mimoch;
        if (y == (Bily ? 4 : 3) && (mimoch - x == 1 || x - mimoch == 1)) {
          const int na = mimoch * 8 + y + vpred;
          if (!Vlastni<Bily>(sch[na])) emit(z, na, std::int8_t{0}, TDruh::Mimochodem);
        }
      }
      // A pawn on its last rank cannot arise from play; it has no moves.
      break;
    }
    case kun: {
      const TCile& cile = KunCile[z];
      for (int k = 0; k < cile.pocet; ++k)
        if (!Vlastni<Bily>(sch[cile.pole[k]])) emit(z, int{cile.pole[k]}, std::int8_t{0}, TDruh::Obycejny);
      break;
    }
    case strelec:
      for (int smer = 0; smer < 4; ++smer) paprsek(smer);
      break;
    case vez:
      for (int smer = 4; smer < 8; ++smer) paprsek(smer);
      break;
    case dama:
      // White's queen walks the rook's lines first, Black's the bishop's.
      for (int k = 0; k < 8; ++k) paprsek(Bily ? (k + 4) & 7 : k);
      break;
    case kral: {
      const TCile& cile = KralCile[z];
      for (int k = 0; k < cile.pocet; ++k)
        if (!Vlastni<Bily>(sch[cile.pole[k]])) emit(z, int{cile.pole[k]}, std::int8_t{0}, TDruh::Kral);
      break;
    }
    default: break;
  }
}

// The list of GenerujTahy: captures and queen promotions gather in the front part (the first
// predni entries), each pushing the quiet move it displaces to the end.
struct TPlnySeznam {
  TTahy& tahy;
  int pocet = 0;
  int predni = 0;

  inline void Pridej(int z, int na, std::int8_t promena, bool brani) {
    if (pocet == MaxTahu) MocTahu(tahy);
    const TTah1 tah{IndexNaPole(z), IndexNaPole(na), promena};
    if (promena == dama || promena == -dama || (brani && pocet > 0)) {
      ++predni;
      ++pocet;
      tahy.t[pocet] = tahy.t[predni];
      tahy.t[predni] = tah;
    } else {
      tahy.t[++pocet] = tah;
    }
  }
};

// The first own king in scan order, or -1.
template <bool Bily>
int NajdiKrale(const TSch& sch, std::uint64_t vlastni) {
  for (; vlastni != 0; vlastni &= vlastni - 1) {
    const int pole = std::countr_zero(vlastni);
    if (sch[pole] == Kod<Bily>(kral)) return pole;
  }
  return -1;
}

// With PrvniStaci the list ends after the first piece (in check) that has a move: enough to tell
// whether there is one.
template <bool Bily, bool PrvniStaci = false>
bool GenerujTahyT(const Tpozice& pozice, TTahy& tahy, const TMasky& masky, int kralPole, bool sach) {
  const TSch& sch = pozice.sch;
  TPlnySeznam seznam{tahy};

  if (sach) {
    // Every candidate is judged by the position it leads to: the king's square (or the king's
    // new square, the king lifted) must not be attacked afterwards.
    auto emit = [&](int z, int na, std::int8_t promena, TDruh druh) {
      const bool napaden = druh == TDruh::Kral ? KralNapadenNa<Bily>(masky, z, na)
                                               : KralNapadenPoTahu<Bily>(masky, sch, kralPole, z, na);
      if (!napaden) seznam.Pridej(z, na, promena, sch[na] != 0);
    };
    for (std::uint64_t vlastni = masky.vlastni; vlastni != 0; vlastni &= vlastni - 1) {
      const int z = std::countr_zero(vlastni);
      Kandidaty<Bily>(pozice, z, sch[z], emit);
      if constexpr (PrvniStaci)
        if (seznam.pocet > 0) break;
    }
  } else {
    const std::uint64_t vazby = VazbyMaskami<Bily>(masky, kralPole);
    auto emit = [&](int z, int na, std::int8_t promena, TDruh druh) {
      if (druh == TDruh::Kral) {
        if (NapadenoMaskami<Bily>(masky, na)) return;
      } else {
        if ((vazby >> z & 1) && !NaPrimceVazby(kralPole, z, na)) return;
        // An en-passant capture may uncover a line to the king.
        if (druh == TDruh::Mimochodem && kralPole >= 0 && KralNapadenPoTahu<Bily>(masky, sch, kralPole, z, na)) return;
      }
      seznam.Pridej(z, na, promena, sch[na] != 0);
    };
    for (std::uint64_t vlastni = masky.vlastni; vlastni != 0; vlastni &= vlastni - 1) {
      const int z = std::countr_zero(vlastni);
      const std::int8_t figura = sch[z];
      Kandidaty<Bily>(pozice, z, figura, emit);
      // Castling after the king's ordinary moves: queen-side first. The flags stand for the rooks.
      constexpr int e = 4 * 8 + (Bily ? 0 : 7), d = e - 8, c = e - 16, b = e - 24, f = e + 8, g = e + 16;
      if (figura == Kod<Bily>(kral) && z == e) {
        const std::uint8_t prava = pozice.stav.b;
        if ((prava & (Bily ? bBileVelkeRosada : bCerneVelkeRosada)) && sch[b] == 0 && sch[c] == 0 && sch[d] == 0 &&
            !NapadenoMaskami<Bily>(masky, e) && !NapadenoMaskami<Bily>(masky, d) && !NapadenoMaskami<Bily>(masky, c))
          seznam.Pridej(e, c, 0, false);
        if ((prava & (Bily ? bBileMaleRosada : bCerneMaleRosada)) && sch[f] == 0 && sch[g] == 0 &&
            !NapadenoMaskami<Bily>(masky, e) && !NapadenoMaskami<Bily>(masky, f) && !NapadenoMaskami<Bily>(masky, g))
          seznam.Pridej(e, g, 0, false);
      }
    }
  }
  tahy.poctah = static_cast<std::uint8_t>(seznam.pocet);
  return sach;
}

// Captures, en-passant captures and queen promotions out of check, appended in scan order. With
// PrvniStaci the list ends after the first piece that has one.
template <bool Bily, bool PrvniStaci = false>
void GenerujBraniT(const Tpozice& pozice, TTahy& tahy, const TMasky& masky, int kralPole) {
  const TSch& sch = pozice.sch;
  const std::uint64_t vazby = VazbyMaskami<Bily>(masky, kralPole);
  int pocet = 0;
  auto pridej = [&](int z, int na, std::int8_t promena) {
    if ((vazby >> z & 1) && !NaPrimceVazby(kralPole, z, na)) return;
    if (pocet < MaxTahu) tahy.t[++pocet] = TTah1{IndexNaPole(z), IndexNaPole(na), promena};
  };
  // The first piece along a ray, found from the occupancy mask; a capture when it is the enemy's.
  auto paprsek = [&]<int Smer>(int z) {
    const std::uint64_t blokujici = PaprsekMaska[z][Smer] & masky.obsazeno;
    if (blokujici == 0) return;
    const int na = Nejblizsi<Smer>(blokujici);
    if (Cizi<Bily>(sch[na])) pridej(z, na, 0);
  };
  // The directions in the order of the full generator: diagonals 3, 2, 1, 0, lines 7, 4, 6, 5.
  auto diagonaly = [&](int z) {
    paprsek.template operator()<3>(z);
    paprsek.template operator()<2>(z);
    paprsek.template operator()<1>(z);
    paprsek.template operator()<0>(z);
  };
  auto primky = [&](int z) {
    paprsek.template operator()<7>(z);
    paprsek.template operator()<4>(z);
    paprsek.template operator()<6>(z);
    paprsek.template operator()<5>(z);
  };
  for (std::uint64_t vlastni = masky.vlastni; vlastni != 0; vlastni &= vlastni - 1) {
    const int z = std::countr_zero(vlastni);
    const std::int8_t figura = sch[z];
    switch (Bily ? figura : -figura) {
      case pesec: {
        const int x = z >> 3, y = z & 7;
        constexpr int vpred = Bily ? 1 : -1;
        if (y == (Bily ? 6 : 1)) {
          const std::int8_t promena = Kod<Bily>(dama);
          if (sch[z + vpred] == 0) pridej(z, z + vpred, promena);
          if (x < 7 && Cizi<Bily>(sch[z + 8 + vpred])) pridej(z, z + 8 + vpred, promena);
          if (x > 0 && Cizi<Bily>(sch[z - 8 + vpred])) pridej(z, z - 8 + vpred, promena);
        } else if (Bily ? y < 6 : y > 1) {
          if (x < 7 && Cizi<Bily>(sch[z + 8 + vpred])) pridej(z, z + 8 + vpred, 0);
          if (x > 0 && Cizi<Bily>(sch[z - 8 + vpred])) pridej(z, z - 8 + vpred, 0);
          const int mimoch = pozice.stav.mimoch;
          if (y == (Bily ? 4 : 3) && (mimoch - x == 1 || x - mimoch == 1)) {
            const int na = mimoch * 8 + y + vpred;
            if (Vlastni<Bily>(sch[na])) break;
            if ((vazby >> z & 1) && !NaPrimceVazby(kralPole, z, na)) break;
            if (kralPole < 0 || !KralNapadenPoTahu<Bily>(masky, sch, kralPole, z, na)) pridej(z, na, 0);
          }
        }
        break;
      }
      case kun: {
        const TCile& cile = KunCile[z];
        for (int k = 0; k < cile.pocet; ++k)
          if (Cizi<Bily>(sch[cile.pole[k]])) pridej(z, cile.pole[k], 0);
        break;
      }
      case strelec: diagonaly(z); break;
      case vez: primky(z); break;
      case dama:
        diagonaly(z);
        primky(z);
        break;
      case kral: {
        const TCile& cile = KralCile[z];
        for (int k = 0; k < cile.pocet; ++k) {
          const int na = cile.pole[k];
          if (Cizi<Bily>(sch[na]) && !NapadenoMaskami<Bily>(masky, na) && pocet < MaxTahu)
            tahy.t[++pocet] = TTah1{IndexNaPole(z), IndexNaPole(na), 0};
        }
        break;
      }
      default: break;
    }
    if constexpr (PrvniStaci)
      if (pocet > 0) break;
  }
  tahy.poctah = static_cast<std::uint8_t>(pocet);
}

// Builds the masks, finds the own king and tells whether it is attacked, then runs the generator.
template <bool Bily, bool JenBrani, bool PrvniStaci = false>
bool Generuj(const Tpozice& pozice, TTahy& tahy) {
  const TMasky masky = VytvorMaskyBoardu<Bily>(pozice.sch);
  const int kralPole = NajdiKrale<Bily>(pozice.sch, masky.vlastni);
  const bool sach = kralPole >= 0 && NapadenoMaskami<Bily>(masky, kralPole);
  if (JenBrani && !sach) {
    GenerujBraniT<Bily, PrvniStaci>(pozice, tahy, masky, kralPole);
    return false;
  }
  return GenerujTahyT<Bily, PrvniStaci>(pozice, tahy, masky, kralPole, sach);
}

}  // namespace

bool GenerujTahy(const Tpozice& pozice, TTahy& tahy) {
  tahy.poctah = 0;
  // A Chess960 game: the moves of standard chess without its castling, then the castlings of the
  // game's set-up (never in check). The standard chess path is the one call of the generator.
  const bool chess960 = RosadyPartie.Chess960;
  Tpozice bezRosad;
  const Tpozice* generovana = &pozice;
  if (chess960) [[unlikely]] {
    bezRosad = pozice;
    bezRosad.stav.b &= static_cast<std::uint8_t>(~15);
    generovana = &bezRosad;
  }
  const bool sach =
      (pozice.stav.b & bBilyTahne) ? Generuj<true, false>(*generovana, tahy) : Generuj<false, false>(*generovana, tahy);
  if (chess960 && !sach) [[unlikely]]
    PridejRosady960(pozice, tahy);
  return sach;
}

bool GenerujBrani(const Tpozice& pozice, TTahy& tahy) {
  tahy.poctah = 0;
  return (pozice.stav.b & bBilyTahne) ? Generuj<true, true>(pozice, tahy) : Generuj<false, true>(pozice, tahy);
}

bool MaBrani(const Tpozice& pozice, bool& sach) {
  TTahy tahy;
  tahy.poctah = 0;
  sach =
      (pozice.stav.b & bBilyTahne) ? Generuj<true, true, true>(pozice, tahy) : Generuj<false, true, true>(pozice, tahy);
  return tahy.poctah > 0;
}
