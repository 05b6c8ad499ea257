#include "core/ohodnot.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "core/vahy_ohodnoceni.h"

namespace {

// A set of squares: bit i is board index i (file * 8 + rank), so each file is one byte and a step
// up the board is one bit.
using TMnozina = std::uint64_t;

constexpr int Bila = 0, Cerna = 1;

constexpr std::int32_t V(int index) { return VahyOhodnoceni[index]; }

constexpr TMnozina Pole(int sloupec, int rada) { return TMnozina{1} << (sloupec * 8 + rada); }
constexpr TMnozina Sloupec(int sloupec) { return TMnozina{0xFF} << (sloupec * 8); }
constexpr bool NaDesce(int souradnice) { return souradnice >= 0 && souradnice < 8; }

// The pawn masks of every square, built once at compile time. For a pawn of colour c on square i:
//   vedle[i]          the squares beside it on the same rank;
//   kryti[c][i]       the squares from which an own pawn protects it;
//   volny[c][i]       the squares ahead of it, on its file and the two next to it, up to the enemy's
//                     second rank (rank 7 for White, rank 2 for Black), that must hold no enemy pawn
//                     for it to count as passed;
//   sousedni[file]    the two files next to a file (for isolated pawns).
struct TMaskyPescu {
  TMnozina vedle[64];
  TMnozina kryti[2][64];
  TMnozina volny[2][64];
  TMnozina sousedni[8];
};

constexpr TMaskyPescu SestavMasky() {
  TMaskyPescu masky{};
  for (int x = 0; x < 8; ++x) {
    for (int dx = -1; dx <= 1; dx += 2)
      if (NaDesce(x + dx)) masky.sousedni[x] |= Sloupec(x + dx);
    for (int y = 0; y < 8; ++y) {
      const int i = x * 8 + y;
      for (int dx = -1; dx <= 1; dx += 2) {
        if (!NaDesce(x + dx)) continue;
        masky.vedle[i] |= Pole(x + dx, y);
        if (NaDesce(y - 1)) masky.kryti[Bila][i] |= Pole(x + dx, y - 1);
        if (NaDesce(y + 1)) masky.kryti[Cerna][i] |= Pole(x + dx, y + 1);
      }
      for (int dx = -1; dx <= 1; ++dx) {
        if (!NaDesce(x + dx)) continue;
        for (int rada = y + 1; rada <= 6; ++rada) masky.volny[Bila][i] |= Pole(x + dx, rada);
        for (int rada = y - 1; rada >= 1; --rada) masky.volny[Cerna][i] |= Pole(x + dx, rada);
      }
    }
  }
  return masky;
}

constexpr TMaskyPescu MaskyPescu = SestavMasky();

// What the census knows of one side.
struct TStrana {
  TMnozina pesci, jezdci, strelci, veze, damy, krale;
  int kral;  // board index of its king (the first in scan order)
  int faze;
};

// Distance of a file or rank from the centre line: 3, 2, 1, 0, 0, 1, 2, 3.
constexpr int OdStredu(int souradnice) { return std::abs(7 - 2 * souradnice) / 2; }

// The square read in a square table: White its own, Black the one mirrored across the middle rank.
template <int Barva>
constexpr int ZPohleduBileho(int index) {
  return Barva == Bila ? index : index ^ 7;
}

// The terms of every pawn, piece and king of one side, from that side's point of view. Black's
// terms are White's rules mirrored, which the colour parameter does through the masks and
// ZPohleduBileho; the rules on kings and queens are symmetric under the mirror as they stand.
template <int Barva>
std::int32_t TermyStrany(const TStrana& my, const TStrana& on, bool obeFaze1, TMnozina vsichniPesci) {
  std::int32_t soucet = 0;

  for (TMnozina zbyva = my.pesci; zbyva; zbyva &= zbyva - 1) {
    const int i = std::countr_zero(zbyva);
    const int x = i >> 3;
    const int relativniRada = ZPohleduBileho<Barva>(i) & 7;
    if (obeFaze1) soucet += V(vTabulkaPescu + ZPohleduBileho<Barva>(i));
    if (my.pesci & MaskyPescu.vedle[i]) soucet += V(vPesecVedle);
    const bool kryty = (my.pesci & MaskyPescu.kryti[Barva][i]) != 0;
    const bool volny = (on.pesci & MaskyPescu.volny[Barva][i]) == 0;
    int postup;
    if (volny && kryty) {
      soucet += V(vVolnyKrytyPesec);
      postup = vPostupVolnehoKryteho;
    } else if (volny) {
      soucet += V(vVolnyPesec);
      postup = vPostupVolneho;
    } else if (kryty) {
      soucet += V(vKrytyPesec);
      postup = vPostupKryteho;
    } else {
      postup = vPostup;
    }
    // The advancement entries exist for the 2nd to 7th rank only; a pawn on its first or last rank
    // cannot arise in play and gets none.
    if (!obeFaze1 && relativniRada >= 1 && relativniRada <= 6) soucet += V(postup + relativniRada);
    if ((my.pesci & MaskyPescu.sousedni[x]) == 0) soucet += V(vIzolovanyPesec);
    // Each pawn with another own pawn below it on its file is one of the extra pawns of that file.
    if (my.pesci & Sloupec(x) & ((Pole(0, 0) << i) - 1)) soucet += V(vZdvojenyPesec);
  }

  if (obeFaze1) {
    for (TMnozina zbyva = my.jezdci; zbyva; zbyva &= zbyva - 1)
      soucet += V(vTabulkaJezdcu + ZPohleduBileho<Barva>(std::countr_zero(zbyva)));
    for (TMnozina zbyva = my.strelci; zbyva; zbyva &= zbyva - 1)
      soucet += V(vTabulkaStrelcu + ZPohleduBileho<Barva>(std::countr_zero(zbyva)));
  }

  for (TMnozina zbyva = my.veze; zbyva; zbyva &= zbyva - 1)
    if ((vsichniPesci & Sloupec(std::countr_zero(zbyva) >> 3)) == 0) soucet += V(vVezNaVolnemSloupci);

  const int jehoX = on.kral >> 3, jehoY = on.kral & 7;
  if (on.faze == 3) {
    // A queen on the line next to the edge where the lone enemy king stands.
    for (TMnozina zbyva = my.damy; zbyva; zbyva &= zbyva - 1) {
      const int i = std::countr_zero(zbyva);
      const int x = i >> 3, y = i & 7;
      if ((jehoX == 0 && x == 1) || (jehoX == 7 && x == 6) || (jehoY == 0 && y == 1) || (jehoY == 7 && y == 6))
        soucet += V(vDamaUOkraje);
    }
  }

  for (TMnozina zbyva = my.krale; zbyva; zbyva &= zbyva - 1) {
    const int i = std::countr_zero(zbyva);
    const int x = i >> 3, y = i & 7;
    if (obeFaze1) {
      soucet += V(vTabulkaKrale + ZPohleduBileho<Barva>(i));
    } else if (my.faze == 3) {
      // In its own endgame the king belongs in the centre; against a side with material it
      // should also keep away from the enemy king and avoid being pushed to the edge facing it.
      soucet += (OdStredu(x) + OdStredu(y)) * V(vKralOdStredu);
      if (on.faze != 3) {
        soucet += (std::max(0, std::abs(x - jehoX) - 2) + std::max(0, std::abs(y - jehoY) - 2)) * V(vKralOdKrale);
        if ((x == 7 && jehoX == 5) || (x == 0 && jehoX == 2) || (y == 7 && jehoY == 5) || (y == 0 && jehoY == 2))
          soucet -= 100;
      }
    }
  }
  return soucet;
}

TStrana Strana(const TMnozina (&podleKodu)[16], int znamenko) {
  TStrana strana;
  strana.pesci = podleKodu[6 + znamenko * pesec];
  strana.jezdci = podleKodu[6 + znamenko * kun];
  strana.strelci = podleKodu[6 + znamenko * strelec];
  strana.veze = podleKodu[6 + znamenko * vez];
  strana.damy = podleKodu[6 + znamenko * dama];
  strana.krale = podleKodu[6 + znamenko * kral];
  strana.kral = std::countr_zero(strana.krale);
  strana.faze = FazeStrany(std::popcount(strana.damy), std::popcount(strana.veze),
                           std::popcount(strana.jezdci) + std::popcount(strana.strelci));
  return strana;
}

// The material of the pieces (not the pawns), as a wide sum.
std::int32_t Figury(const TStrana& strana) {
  return std::popcount(strana.jezdci) * V(vKun) + std::popcount(strana.strelci) * V(vStrelec) +
         std::popcount(strana.veze) * V(vVez) + std::popcount(strana.damy) * V(vDama);
}

}  // namespace

int FazeStrany(int damy, int veze, int lehkeFigury) noexcept {
  if ((damy >= 1 && veze + lehkeFigury >= 1) || (veze >= 2 && lehkeFigury >= 1) || (veze >= 1 && lehkeFigury >= 2) ||
      lehkeFigury >= 4)
    return 1;
  if (damy >= 1 || veze >= 1 || lehkeFigury >= 2) return 2;
  return 3;
}

// Step 1. The census: one scan sorts every square into the set of its piece code (codes -6 ... 6
// at 0 ... 12; the mask keeps a code outside the record's range from reaching past the array).
// Step 2. Both phases. Step 3. The terms of every piece, side by side. Steps 4-9. Castling, the
// bishop pair and the material with the trading rule. The sum is kept in 32 bits and limited to
// the evaluation's range at the end; wherever the true sum lies in that range this is the same
// value that 16-bit arithmetic gives.
std::int16_t Ohodnot(const Tpozice& pozice) noexcept {
  TMnozina podleKodu[16] = {};
  for (int i = 0; i < 64; ++i) podleKodu[static_cast<std::uint8_t>(pozice.sch[i] + 6) & 15] |= TMnozina{1} << i;
  if (podleKodu[6 + kral] == 0) return BezBilehoKrale;
  if (podleKodu[6 - kral] == 0) return BezCernehoKrale;

  const TStrana bily = Strana(podleKodu, 1);
  const TStrana cerny = Strana(podleKodu, -1);
  const bool obeFaze1 = bily.faze == 1 && cerny.faze == 1;
  const TMnozina vsichniPesci = bily.pesci | cerny.pesci;

  std::int32_t soucet = TermyStrany<Bila>(bily, cerny, obeFaze1, vsichniPesci) -
                        TermyStrany<Cerna>(cerny, bily, obeFaze1, vsichniPesci);

  if (obeFaze1) {
    if ((pozice.stav.b & (bBileMaleRosada | bBileVelkeRosada)) == 0) soucet += V(vBezRosady);
    if ((pozice.stav.b & (bCerneMaleRosada | bCerneVelkeRosada)) == 0) soucet -= V(vBezRosady);
  }

  if (std::popcount(bily.strelci) >= 2) soucet += V(vDvojiceStrelcu);
  if (std::popcount(cerny.strelci) >= 2) soucet -= V(vDvojiceStrelcu);

  // Trading rule: the side behind by more than this much in pieces has its piece material raised by
  // one hundredth, so that every equal exchange helps the side ahead a little.
  constexpr std::int32_t naskokProVymenu = 2500, delitelVymeny = 100;
  std::int32_t figuryBileho = Figury(bily), figuryCerneho = Figury(cerny);
  if (figuryBileho - figuryCerneho > naskokProVymenu)
    figuryCerneho += figuryCerneho / delitelVymeny;
  else if (figuryCerneho - figuryBileho > naskokProVymenu)
    figuryBileho += figuryBileho / delitelVymeny;
  soucet += (std::popcount(bily.pesci) - std::popcount(cerny.pesci)) * V(vPesec) + figuryBileho - figuryCerneho;

  return static_cast<std::int16_t>(std::clamp(soucet, -MezOhodnoceni, MezOhodnoceni));
}
