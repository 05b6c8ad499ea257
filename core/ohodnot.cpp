#include "core/ohodnot.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "core/vahy_ohodnoceni.h"

namespace {

// A set of squares: bit i is board index i (file * 8 + rank), so each file is one byte, a step up
// the board is one bit and a step to the next file is eight.
using TMnozina = std::uint64_t;

constexpr int Bila = 0, Cerna = 1;

constexpr std::int32_t V(int index) { return VahyOhodnoceni[index]; }

constexpr TMnozina Rada(int rada) { return TMnozina{0x0101010101010101} << rada; }
constexpr TMnozina Sloupec(int sloupec) { return TMnozina{0xFF} << (sloupec * 8); }
constexpr TMnozina RadyOd(int rada) { return TMnozina{0x0101010101010101} * (0xFFu << rada & 0xFF); }

// Members of a set of pieces: such sets are small, so clearing the lowest member in a loop is
// quicker than a population count on processors without the instruction.
constexpr int PocetFigur(TMnozina mnozina) {
  int pocet = 0;
  for (; mnozina; mnozina &= mnozina - 1) ++pocet;
  return pocet;
}

// Members of a set of pawns, counted in parallel without a branch or a library call.
constexpr int PocetPescu(TMnozina mnozina) {
  mnozina -= (mnozina >> 1) & 0x5555555555555555;
  mnozina = (mnozina & 0x3333333333333333) + ((mnozina >> 2) & 0x3333333333333333);
  mnozina = (mnozina + (mnozina >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<int>((mnozina * 0x0101010101010101) >> 56);
}

// Every square below a member on the member's file, the members themselves excluded.
constexpr TMnozina PodNimi(TMnozina mnozina) {
  TMnozina pod = (mnozina >> 1) & ~RadyOd(7);
  pod |= (pod >> 1) & ~RadyOd(7);
  pod |= (pod >> 2) & ~RadyOd(6);
  pod |= (pod >> 4) & ~RadyOd(4);
  return pod;
}

// Every square above a member on the member's file, the members themselves excluded.
constexpr TMnozina NadNimi(TMnozina mnozina) {
  TMnozina nad = (mnozina << 1) & RadyOd(1);
  nad |= (nad << 1) & RadyOd(1);
  nad |= (nad << 2) & RadyOd(2);
  nad |= (nad << 4) & RadyOd(4);
  return nad;
}

// The whole files that hold a member.
constexpr TMnozina Soubory(TMnozina mnozina) { return ((mnozina | PodNimi(mnozina)) & Rada(0)) * 0xFF; }

// The set with its two neighbouring files added (shifts off the board fall away).
constexpr TMnozina SouSousedy(TMnozina mnozina) { return mnozina | mnozina << 8 | mnozina >> 8; }

// The square read in a square table: White its own, Black the one mirrored across the middle rank.
template <int Barva>
constexpr int ZPohleduBileho(int index) {
  return Barva == Bila ? index : index ^ 7;
}

// What a pawn earns for its square and kind. Kind 0: neither passed nor protected; 1: passed;
// 2: protected; 3: passed and protected. Index [colour][both phases 1][kind][square]: while both
// sides keep much material the pawn square table, otherwise the advancement entry of its relative
// rank (the 2nd to 7th; a pawn on its first or last rank cannot arise in play and gets none), and
// in both cases the bonus of its kind.
using TTabulkaPescu = std::int32_t[2][2][4][64];

constexpr void VyplnTabulkuPescu(TTabulkaPescu& tabulka) {
  constexpr int bonus[4] = {0, vVolnyPesec, vKrytyPesec, vVolnyKrytyPesec};
  constexpr int postup[4] = {vPostup, vPostupVolneho, vPostupKryteho, vPostupVolnehoKryteho};
  for (int barva = Bila; barva <= Cerna; ++barva)
    for (int druh = 0; druh < 4; ++druh)
      for (int i = 0; i < 64; ++i) {
        const int zPohleduBileho = barva == Bila ? i : i ^ 7;
        const int rada = zPohleduBileho & 7;
        const std::int32_t zaDruh = druh == 0 ? 0 : V(bonus[druh]);
        tabulka[barva][1][druh][i] = zaDruh + V(vTabulkaPescu + zPohleduBileho);
        tabulka[barva][0][druh][i] = zaDruh + (rada >= 1 && rada <= 6 ? V(postup[druh] + rada) : 0);
      }
}

struct THodnotyPescu {
  TTabulkaPescu tabulka;
  constexpr THodnotyPescu() : tabulka{} { VyplnTabulkuPescu(tabulka); }
};
constexpr THodnotyPescu HodnotyPescu;

// Trading rule: the side behind by more than this much in pieces has its piece material raised by
// one hundredth, so that every equal exchange helps the side ahead a little. The helpers below are
// always inlined: Ohodnot must stay one function on the search's hot path although the breakdown
// uses them too.
constexpr std::int32_t NaskokProVymenu = 2500, DelitelVymeny = 100;

// Distance of a file or rank from the centre line: 3, 2, 1, 0, 0, 1, 2, 3.
constexpr int OdStredu(int souradnice) { return std::abs(7 - 2 * souradnice) / 2; }

// The census of one side: its pieces by kind and what follows from their number.
struct TStrana {
  TMnozina pesci, jezdci, strelci, veze, damy, krale;
  int kral;  // board index of its king (the first in scan order)
  int pocetPescu;
  std::int32_t figury;  // material of the pieces, pawns not included
  int faze;
};

// The census takes the board one file (eight bytes) at a time and splits every byte into bit
// planes: the sign and the three low bits identify each piece code (a negative code keeps its two's
// complement low bits, so -2 is 110 and 6 is 110 with the sign clear). The plane of a bit is
// gathered from the eight bytes of a file by one multiplication: once the bit is isolated at the
// bottom of each byte, the multiplier 0x0102040810204080 moves the bit of byte k to bit 56 + k,
// and no two partial products meet, so nothing carries.
struct TRoviny {
  TMnozina znamenko, bit[3];
};

[[gnu::always_inline]] inline TRoviny RozlozNaRoviny(const TSch& sch) {
  static_assert(std::endian::native == std::endian::little, "a file's eight bytes are read as one word");
  constexpr TMnozina nejnizsiBity = 0x0101010101010101, sber = 0x0102040810204080;
  TRoviny roviny{};
  for (int sloupec = 0; sloupec < 8; ++sloupec) {
    std::uint64_t slovo;
    std::memcpy(&slovo, &sch[sloupec * 8], sizeof slovo);
    const auto rovina = [&](int bit) { return (((slovo >> bit) & nejnizsiBity) * sber >> 56) << (sloupec * 8); };
    roviny.bit[0] |= rovina(0);
    roviny.bit[1] |= rovina(1);
    roviny.bit[2] |= rovina(2);
    roviny.znamenko |= rovina(7);
  }
  return roviny;
}

// The squares holding one piece code.
template <int Kod>
TMnozina KusySKodem(const TRoviny& roviny) {
  return (Kod < 0 ? roviny.znamenko : ~roviny.znamenko) & (Kod & 1 ? roviny.bit[0] : ~roviny.bit[0]) &
         (Kod & 2 ? roviny.bit[1] : ~roviny.bit[1]) & (Kod & 4 ? roviny.bit[2] : ~roviny.bit[2]);
}

template <int Barva>
[[gnu::always_inline]] inline TStrana Strana(const TRoviny& roviny) {
  constexpr int znamenko = Barva == Bila ? 1 : -1;
  TStrana strana;
  strana.pesci = KusySKodem<znamenko * pesec>(roviny);
  strana.jezdci = KusySKodem<znamenko * kun>(roviny);
  strana.strelci = KusySKodem<znamenko * strelec>(roviny);
  strana.veze = KusySKodem<znamenko * vez>(roviny);
  strana.damy = KusySKodem<znamenko * dama>(roviny);
  strana.krale = KusySKodem<znamenko * kral>(roviny);
  strana.kral = std::countr_zero(strana.krale);
  strana.pocetPescu = PocetPescu(strana.pesci);
  const int jezdcu = PocetFigur(strana.jezdci), strelcu = PocetFigur(strana.strelci);
  const int vezi = PocetFigur(strana.veze), dam = PocetFigur(strana.damy);
  strana.figury = jezdcu * V(vKun) + strelcu * V(vStrelec) + vezi * V(vVez) + dam * V(vDama);
  strana.faze = FazeStrany(dam, vezi, jezdcu + strelcu);
  return strana;
}

// The pawn structure of one side, from its own point of view: every pawn's square and kind (the
// table above), pawns beside each other, isolated pawns and the extra pawns of each file.
template <int Barva>
[[gnu::always_inline]] inline std::int32_t PesciStrany(const TStrana& my, TMnozina nepratelsti, bool obeFaze1) {
  const TMnozina pesci = my.pesci;
  // Protected: an own pawn diagonally behind. Passed: no enemy pawn ahead on its own or a
  // neighbouring file, counting up to the enemy's second rank.
  TMnozina kryti, volni;
  if constexpr (Barva == Bila) {
    kryti = pesci & ((pesci << 9) | (pesci >> 7)) & ~Rada(0);
    volni = pesci & ~SouSousedy(PodNimi(nepratelsti & ~Rada(7)));
  } else {
    kryti = pesci & ((pesci << 7) | (pesci >> 9)) & ~Rada(7);
    volni = pesci & ~SouSousedy(NadNimi(nepratelsti & ~Rada(0)));
  }
  const TMnozina podleDruhu[4] = {pesci & ~volni & ~kryti, volni & ~kryti, kryti & ~volni, volni & kryti};
  const auto& tabulka = HodnotyPescu.tabulka[Barva][obeFaze1];

  std::int32_t soucet = 0;
  for (int druh = 0; druh < 4; ++druh)
    for (TMnozina zbyva = podleDruhu[druh]; zbyva; zbyva &= zbyva - 1) soucet += tabulka[druh][std::countr_zero(zbyva)];

  const TMnozina soubory = Soubory(pesci);
  soucet += PocetPescu(pesci & ((pesci << 8) | (pesci >> 8))) * V(vPesecVedle);
  soucet += PocetPescu(pesci & ~((soubory << 8) | (soubory >> 8))) * V(vIzolovanyPesec);
  soucet += (my.pocetPescu - PocetPescu(soubory & Rada(0))) * V(vZdvojenyPesec);
  return soucet;
}

// The terms of one side's pieces and king, from its own point of view. The rules on queens and
// kings read the same for Black once mirrored, so only the square tables need the colour.
template <int Barva>
[[gnu::always_inline]] inline std::int32_t FigurySStrany(const TStrana& my, const TStrana& on, bool obeFaze1,
                                                         TMnozina souboryPescu) {
  std::int32_t soucet = 0;
  if (obeFaze1) {
    for (TMnozina zbyva = my.jezdci; zbyva; zbyva &= zbyva - 1)
      soucet += V(vTabulkaJezdcu + ZPohleduBileho<Barva>(std::countr_zero(zbyva)));
    for (TMnozina zbyva = my.strelci; zbyva; zbyva &= zbyva - 1)
      soucet += V(vTabulkaStrelcu + ZPohleduBileho<Barva>(std::countr_zero(zbyva)));
  }

  if (my.veze) soucet += PocetFigur(my.veze & ~souboryPescu) * V(vVezNaVolnemSloupci);

  const int jehoX = on.kral >> 3, jehoY = on.kral & 7;
  if (on.faze == 3 && my.damy) {
    // Queens on the line next to the edge where the lone enemy king stands.
    const TMnozina uOkraje = (jehoX == 0 ? Sloupec(1) : 0) | (jehoX == 7 ? Sloupec(6) : 0) |
                             (jehoY == 0 ? Rada(1) : 0) | (jehoY == 7 ? Rada(6) : 0);
    soucet += PocetFigur(my.damy & uOkraje) * V(vDamaUOkraje);
  }

  for (TMnozina zbyva = my.krale; zbyva; zbyva &= zbyva - 1) {
    const int i = std::countr_zero(zbyva);
    const int x = i >> 3, y = i & 7;
    if (obeFaze1) {
      soucet += V(vTabulkaKrale + ZPohleduBileho<Barva>(i));
    } else if (my.faze == 3) {
      // In its own endgame the king belongs in the centre; against a side with material it
      // should also keep away from the enemy king and not be pushed to the edge facing it.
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

}  // namespace

// Step 1. The census, and the two reserved scores for a side without a king.
// Step 2. Both phases.
// Step 3. The terms of the pawns, pieces and kings, White's added and Black's subtracted.
// Steps 4-8. Castling, the bishop pair, and the material with the trading rule.
// The sum is kept in 32 bits and limited to the evaluation's range at the end; wherever the true
// sum lies in that range this is the value 16-bit arithmetic gives.
std::int16_t Ohodnot(const Tpozice& pozice) noexcept {
  const TRoviny roviny = RozlozNaRoviny(pozice.sch);
  const TStrana bily = Strana<Bila>(roviny);
  const TStrana cerny = Strana<Cerna>(roviny);
  if (bily.krale == 0) return BezBilehoKrale;
  if (cerny.krale == 0) return BezCernehoKrale;
  const bool obeFaze1 = bily.faze == 1 && cerny.faze == 1;

  const TMnozina souboryPescu = Soubory(bily.pesci | cerny.pesci);
  std::int32_t soucet = PesciStrany<Bila>(bily, cerny.pesci, obeFaze1) -
                        PesciStrany<Cerna>(cerny, bily.pesci, obeFaze1) +
                        FigurySStrany<Bila>(bily, cerny, obeFaze1, souboryPescu) -
                        FigurySStrany<Cerna>(cerny, bily, obeFaze1, souboryPescu);

  if (obeFaze1) {
    if ((pozice.stav.b & (bBileMaleRosada | bBileVelkeRosada)) == 0) soucet += V(vBezRosady);
    if ((pozice.stav.b & (bCerneMaleRosada | bCerneVelkeRosada)) == 0) soucet -= V(vBezRosady);
  }

  if (bily.strelci & (bily.strelci - 1)) soucet += V(vDvojiceStrelcu);
  if (cerny.strelci & (cerny.strelci - 1)) soucet -= V(vDvojiceStrelcu);

  // Trading rule.
  std::int32_t figuryBileho = bily.figury, figuryCerneho = cerny.figury;
  if (figuryBileho - figuryCerneho > NaskokProVymenu)
    figuryCerneho += figuryCerneho / DelitelVymeny;
  else if (figuryCerneho - figuryBileho > NaskokProVymenu)
    figuryBileho += figuryBileho / DelitelVymeny;
  soucet += (bily.pocetPescu - cerny.pocetPescu) * V(vPesec) + figuryBileho - figuryCerneho;

  return static_cast<std::int16_t>(std::clamp(soucet, -MezOhodnoceni, MezOhodnoceni));
}

// The same terms as Ohodnot, kept apart. Ohodnot stays one tight function on the search's hot path;
// a test compares the two sums over many positions.
TRozpisOhodnoceni RozpisOhodnoceni(const Tpozice& pozice) noexcept {
  TRozpisOhodnoceni rozpis{};
  rozpis.Celkem = Ohodnot(pozice);
  const TRoviny roviny = RozlozNaRoviny(pozice.sch);
  const TStrana bily = Strana<Bila>(roviny);
  const TStrana cerny = Strana<Cerna>(roviny);
  if (bily.krale == 0 || cerny.krale == 0) {
    rozpis.BezKrale = true;
    return rozpis;
  }
  const bool obeFaze1 = bily.faze == 1 && cerny.faze == 1;
  const TMnozina souboryPescu = Soubory(bily.pesci | cerny.pesci);
  rozpis.Pesci = PesciStrany<Bila>(bily, cerny.pesci, obeFaze1) - PesciStrany<Cerna>(cerny, bily.pesci, obeFaze1);
  rozpis.Figury = FigurySStrany<Bila>(bily, cerny, obeFaze1, souboryPescu) -
                  FigurySStrany<Cerna>(cerny, bily, obeFaze1, souboryPescu);
  if (obeFaze1) {
    if ((pozice.stav.b & (bBileMaleRosada | bBileVelkeRosada)) == 0) rozpis.Rosada += V(vBezRosady);
    if ((pozice.stav.b & (bCerneMaleRosada | bCerneVelkeRosada)) == 0) rozpis.Rosada -= V(vBezRosady);
  }
  if (bily.strelci & (bily.strelci - 1)) rozpis.DvojiceStrelcu += V(vDvojiceStrelcu);
  if (cerny.strelci & (cerny.strelci - 1)) rozpis.DvojiceStrelcu -= V(vDvojiceStrelcu);
  rozpis.Material = (bily.pocetPescu - cerny.pocetPescu) * V(vPesec) + bily.figury - cerny.figury;
  // What the trading rule adds to the side behind (a negative share when White is ahead).
  if (bily.figury - cerny.figury > NaskokProVymenu)
    rozpis.Vymena = -(cerny.figury / DelitelVymeny);
  else if (cerny.figury - bily.figury > NaskokProVymenu)
    rozpis.Vymena = bily.figury / DelitelVymeny;
  return rozpis;
}
