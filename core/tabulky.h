// Precomputed square tables and the inline primitives the generators are built from.
//
// Everything here works on board indexes (file * 8 + rank). The target lists keep the order in
// which the generators must offer moves, so a loop over a table gives the moves in list order
// without any bounds test. The primitives are templates on the colour concerned, so the White
// and Black variants are one piece of code and cannot drift apart.
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/coty.h"
#include "core/rosady.h"

namespace tabulky {

// Up to eight target squares of a leaper, in generation order.
struct TCile {
  std::uint8_t pocet;
  std::uint8_t pole[8];
};

// The squares of one ray, walking outward from its origin.
struct TPaprsek {
  std::uint8_t delka;
  std::uint8_t pole[7];
};

// Ray directions: 0-3 diagonal (-1,-1), (-1,+1), (+1,-1), (+1,+1); 4-7 straight (-1,0), (0,-1),
// (0,+1), (+1,0). The full generator walks a bishop 0,1,2,3 and a rook 4,5,6,7.
inline constexpr int SmerX[8] = {-1, -1, 1, 1, -1, 0, 0, 1};
inline constexpr int SmerY[8] = {-1, 1, -1, 1, 0, -1, 1, 0};

constexpr bool NaSachovnici(int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 8; }

constexpr std::array<TCile, 64> VytvorCile(const int (&dx)[8], const int (&dy)[8]) {
  std::array<TCile, 64> cile{};
  for (int pole = 0; pole < 64; ++pole) {
    int x = pole >> 3, y = pole & 7;
    for (int k = 0; k < 8; ++k)
      if (NaSachovnici(x + dx[k], y + dy[k]))
        cile[pole].pole[cile[pole].pocet++] = static_cast<std::uint8_t>((x + dx[k]) * 8 + y + dy[k]);
  }
  return cile;
}

inline constexpr int KunX[8] = {2, 2, 1, 1, -2, -2, -1, -1};
inline constexpr int KunY[8] = {1, -1, 2, -2, 1, -1, 2, -2};
inline constexpr int KralX[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
inline constexpr int KralY[8] = {-1, 0, 1, -1, 1, -1, 0, 1};

inline constexpr std::array<TCile, 64> KunCile = VytvorCile(KunX, KunY);
inline constexpr std::array<TCile, 64> KralCile = VytvorCile(KralX, KralY);

constexpr std::array<std::array<TPaprsek, 8>, 64> VytvorPaprsky() {
  std::array<std::array<TPaprsek, 8>, 64> paprsky{};
  for (int pole = 0; pole < 64; ++pole)
    for (int smer = 0; smer < 8; ++smer) {
      int x = (pole >> 3) + SmerX[smer], y = (pole & 7) + SmerY[smer];
      TPaprsek& paprsek = paprsky[pole][smer];
      for (; NaSachovnici(x, y); x += SmerX[smer], y += SmerY[smer])
        paprsek.pole[paprsek.delka++] = static_cast<std::uint8_t>(x * 8 + y);
    }
  return paprsky;
}
inline constexpr std::array<std::array<TPaprsek, 8>, 64> Paprsky = VytvorPaprsky();

// Masks of every square a knight, king, or slider could reach from a square on an empty board:
// quick exits for the attack test.
constexpr std::array<std::uint64_t, 64> VytvorMasky(const std::array<TCile, 64>& cile) {
  std::array<std::uint64_t, 64> masky{};
  for (int pole = 0; pole < 64; ++pole)
    for (int k = 0; k < cile[pole].pocet; ++k) masky[pole] |= std::uint64_t{1} << cile[pole].pole[k];
  return masky;
}
constexpr std::array<std::uint64_t, 64> VytvorMaskyPaprsku(int odSmeru) {
  std::array<std::uint64_t, 64> masky{};
  for (int pole = 0; pole < 64; ++pole)
    for (int smer = odSmeru; smer < odSmeru + 4; ++smer)
      for (int k = 0; k < Paprsky[pole][smer].delka; ++k)
        masky[pole] |= std::uint64_t{1} << Paprsky[pole][smer].pole[k];
  return masky;
}
inline constexpr std::array<std::uint64_t, 64> KunMaska = VytvorMasky(KunCile);
inline constexpr std::array<std::uint64_t, 64> KralMaska = VytvorMasky(KralCile);
inline constexpr std::array<std::uint64_t, 64> DiagonalyMaska = VytvorMaskyPaprsku(0);
inline constexpr std::array<std::uint64_t, 64> PrimkyMaska = VytvorMaskyPaprsku(4);

// Signed piece code of a kind for a colour.
template <bool Bily>
constexpr std::int8_t Kod(std::int8_t druh) {
  return Bily ? druh : static_cast<std::int8_t>(-druh);
}
template <bool Bily>
constexpr bool Vlastni(std::int8_t kod) {
  return Bily ? kod > 0 : kod < 0;
}
template <bool Bily>
constexpr bool Cizi(std::int8_t kod) {
  return Bily ? kod < 0 : kod > 0;
}

// Ray masks per square and direction (the squares of Paprsky as bits), and the squares from
// which a pawn of each colour (index 1 White, 0 Black) attacks a square.
constexpr std::array<std::array<std::uint64_t, 8>, 64> VytvorMaskySmeru() {
  std::array<std::array<std::uint64_t, 8>, 64> masky{};
  for (int pole = 0; pole < 64; ++pole)
    for (int smer = 0; smer < 8; ++smer)
      for (int k = 0; k < Paprsky[pole][smer].delka; ++k)
        masky[pole][smer] |= std::uint64_t{1} << Paprsky[pole][smer].pole[k];
  return masky;
}
inline constexpr std::array<std::array<std::uint64_t, 8>, 64> PaprsekMaska = VytvorMaskySmeru();

constexpr std::array<std::array<std::uint64_t, 64>, 2> VytvorPesceOdkud() {
  std::array<std::array<std::uint64_t, 64>, 2> masky{};
  for (int bily = 0; bily < 2; ++bily)
    for (int pole = 0; pole < 64; ++pole) {
      const int x = pole >> 3, y = pole & 7, radaPesce = bily ? y - 1 : y + 1;
      for (int dx : {-1, 1})
        if (NaSachovnici(x + dx, radaPesce)) masky[bily][pole] |= std::uint64_t{1} << ((x + dx) * 8 + radaPesce);
    }
  return masky;
}
inline constexpr std::array<std::array<std::uint64_t, 64>, 2> PesecOdkud = VytvorPesceOdkud();

// Directions 2, 3, 6, 7 walk towards higher board indexes.
constexpr bool KVyssim(int smer) { return smer == 2 || smer == 3 || smer == 6 || smer == 7; }

// The nearest of the squares in maska (not empty) along a ray in direction Smer.
template <int Smer>
inline int Nejblizsi(std::uint64_t maska) {
  return KVyssim(Smer) ? std::countr_zero(maska) : 63 - std::countl_zero(maska);
}

// Occupancy masks of a board, as seen by the side Bily: built once per generator call from the
// 64 bytes; valid as long as the board is not changed.
struct TMasky {
  std::uint64_t obsazeno, vlastni;
  std::uint64_t pesci, jezdci, diagonalni, primi, kral;  // the opponent's
};

template <bool Bily>
inline TMasky VytvorMaskyBoardu(const TSch& sch) {
  TMasky masky;
#if defined(__SSE2__)
  __m128i radky[4];
  for (int i = 0; i < 4; ++i) radky[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sch + 16 * i));
  auto maska = [&](auto test) {
    std::uint64_t vysledek = 0;
    for (int i = 0; i < 4; ++i)
      vysledek |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(test(radky[i])))} << (16 * i);
    return vysledek;
  };
  auto kod = [&](std::int8_t hodnota) {
    const __m128i vzor = _mm_set1_epi8(hodnota);
    return maska([&](__m128i radek) { return _mm_cmpeq_epi8(radek, vzor); });
  };
  const std::uint64_t prazdne = kod(0);
  const std::uint64_t cerne = maska([](__m128i radek) { return radek; });
#else
  auto kod = [&](std::int8_t hodnota) {
    std::uint64_t vysledek = 0;
    for (int pole = 0; pole < 64; ++pole) vysledek |= std::uint64_t{sch[pole] == hodnota} << pole;
    return vysledek;
  };
  const std::uint64_t prazdne = kod(0);
  std::uint64_t cerne = 0;
  for (int pole = 0; pole < 64; ++pole) cerne |= std::uint64_t{sch[pole] < 0} << pole;
#endif
  masky.obsazeno = ~prazdne;
  masky.vlastni = Bily ? masky.obsazeno & ~cerne : cerne;
  masky.pesci = kod(Kod<!Bily>(1));
  masky.jezdci = kod(Kod<!Bily>(2));
  const std::uint64_t damy = kod(Kod<!Bily>(5));
  masky.diagonalni = kod(Kod<!Bily>(3)) | damy;
  masky.primi = kod(Kod<!Bily>(4)) | damy;
  masky.kral = kod(Kod<!Bily>(6));
  return masky;
}

// Whether the opponent of Bily attacks pole on the board the masks were built from. The square's
// own contents are not looked at.
template <bool Bily>
inline bool NapadenoMaskami(const TMasky& masky, int pole) {
  if ((KunMaska[pole] & masky.jezdci) | (PesecOdkud[!Bily][pole] & masky.pesci) | (KralMaska[pole] & masky.kral))
    return true;
  const auto& paprsky = PaprsekMaska[pole];
  auto smer = [&]<int Smer>(std::uint64_t utocnici) {
    const std::uint64_t blokujici = paprsky[Smer] & masky.obsazeno;
    return blokujici != 0 && (utocnici >> Nejblizsi<Smer>(blokujici) & 1);
  };
  if (DiagonalyMaska[pole] & masky.diagonalni) {
    const std::uint64_t d = masky.diagonalni;
    if (smer.template operator()<0>(d) || smer.template operator()<1>(d) || smer.template operator()<2>(d) ||
        smer.template operator()<3>(d))
      return true;
  }
  if (PrimkyMaska[pole] & masky.primi) {
    const std::uint64_t p = masky.primi;
    if (smer.template operator()<4>(p) || smer.template operator()<5>(p) || smer.template operator()<6>(p) ||
        smer.template operator()<7>(p))
      return true;
  }
  return false;
}

// Whether the own king on kralPole would be attacked after the move z -> na of a piece other than
// the king, judged from the masks of the board before the move: only the board changes that
// matter to the opponent's attacks are applied (the from-square empties, the to-square fills, a
// captured piece stops attacking, and an en-passant capture, recognised as the making routine
// recognises it, removes the passed pawn). The same answer as making the move and testing.
template <bool Bily>
inline bool KralNapadenPoTahu(const TMasky& masky, const TSch& sch, int kralPole, int z, int na) {
  const std::uint64_t naBit = std::uint64_t{1} << na;
  std::uint64_t odebrane = naBit;
  const int rozdil = (z >> 3) - (na >> 3);
  if (sch[z] == Kod<Bily>(1) && (z & 7) == (Bily ? 4 : 3) && sch[na] == 0 && (rozdil == 1 || rozdil == -1))
    odebrane |= std::uint64_t{1} << ((na & ~7) | (z & 7));
  TMasky po = masky;
  po.obsazeno = (po.obsazeno & ~(std::uint64_t{1} << z) & ~odebrane) | naBit;
  po.pesci &= ~odebrane;
  po.jezdci &= ~odebrane;
  po.diagonalni &= ~odebrane;
  po.primi &= ~odebrane;
  po.kral &= ~odebrane;
  return NapadenoMaskami<Bily>(po, kralPole);
}

// Whether the own king moving from z to na would be attacked there, the king lifted off z.
template <bool Bily>
inline bool KralNapadenNa(const TMasky& masky, int z, int na) {
  TMasky bezKrale = masky;
  bezKrale.obsazeno &= ~(std::uint64_t{1} << z);
  return NapadenoMaskami<Bily>(bezKrale, na);
}

// Pin map: bit i set for each piece of Bily's colour on board index i that stands between the
// king on kralPole and an enemy slider moving along that line. kralPole < 0: no king, no pins.
template <bool Bily>
inline std::uint64_t VazbyMaskami(const TMasky& masky, int kralPole) {
  std::uint64_t vazby = 0;
  if (kralPole < 0) return vazby;
  const auto& paprsky = PaprsekMaska[kralPole];
  auto smer = [&]<int Smer>(std::uint64_t utocnici) {
    if ((paprsky[Smer] & utocnici) == 0) return;
    const std::uint64_t blokujici = paprsky[Smer] & masky.obsazeno;
    const int prvni = Nejblizsi<Smer>(blokujici);
    if (!(masky.vlastni >> prvni & 1)) return;
    const std::uint64_t dalsi = blokujici & PaprsekMaska[prvni][Smer];
    if (dalsi != 0 && (utocnici >> Nejblizsi<Smer>(dalsi) & 1)) vazby |= std::uint64_t{1} << prvni;
  };
  if (DiagonalyMaska[kralPole] & masky.diagonalni) {
    smer.template operator()<0>(masky.diagonalni);
    smer.template operator()<1>(masky.diagonalni);
    smer.template operator()<2>(masky.diagonalni);
    smer.template operator()<3>(masky.diagonalni);
  }
  if (PrimkyMaska[kralPole] & masky.primi) {
    smer.template operator()<4>(masky.primi);
    smer.template operator()<5>(masky.primi);
    smer.template operator()<6>(masky.primi);
    smer.template operator()<7>(masky.primi);
  }
  return vazby;
}

// Proved in a Chess960 game: the rights follow the set-up's files, and a castling is the king
// moving onto its own rook.
template <bool Bily>
[[gnu::noinline]] void Proved960(Tpozice& pozice, int z, int na, std::int8_t promena) {
  TSch& sch = pozice.sch;
  const TRosady& rosady = RosadyPartie;
  std::uint8_t b = pozice.stav.b;
  pozice.stav.mimoch = ZadnyMimochod;
  const int zX = z >> 3, zY = z & 7, naX = na >> 3, naY = na & 7;
  const int zadniRada = Bily ? 0 : 7, ciziZadniRada = Bily ? 7 : 0;
  const std::uint8_t mala = Bily ? bBileMaleRosada : bCerneMaleRosada;
  const std::uint8_t velka = Bily ? bBileVelkeRosada : bCerneVelkeRosada;
  const std::int8_t pesec = Kod<Bily>(1);
  if (naY == ciziZadniRada) {
    if (naX == rosady.MalaVez[!Bily])
      b &= Bily ? ~bCerneMaleRosada : ~bBileMaleRosada;
    else if (naX == rosady.VelkaVez[!Bily])
      b &= Bily ? ~bCerneVelkeRosada : ~bBileVelkeRosada;
  }
  if (sch[z] == pesec) {
    if (zY == (Bily ? 1 : 6) && naY == (Bily ? 3 : 4)) pozice.stav.mimoch = static_cast<std::int8_t>(zX);
    if (zY == (Bily ? 4 : 3) && sch[na] == 0 && (zX - naX == 1 || naX - zX == 1)) sch[naX * 8 + zY] = 0;
  }
  if (zY == zadniRada) {
    if (zX == rosady.Kral[Bily]) {
      b &= static_cast<std::uint8_t>(~(mala | velka));
      if (sch[z] == Kod<Bily>(6) && sch[na] == Kod<Bily>(4)) {
        const bool kralovska = naX > zX;
        sch[z] = 0;
        sch[na] = 0;
        sch[KralPoRosade(kralovska) * 8 + zadniRada] = Kod<Bily>(6);
        sch[VezPoRosade(kralovska) * 8 + zadniRada] = Kod<Bily>(4);
        pozice.stav.b = static_cast<std::uint8_t>(Bily ? b & ~bBilyTahne : b | bBilyTahne);
        return;
      }
    } else if (zX == rosady.MalaVez[Bily]) {
      b &= static_cast<std::uint8_t>(~mala);
    } else if (zX == rosady.VelkaVez[Bily]) {
      b &= static_cast<std::uint8_t>(~velka);
    }
  }
  pozice.stav.b = static_cast<std::uint8_t>(Bily ? b & ~bBilyTahne : b | bBilyTahne);
  sch[na] = promena != 0 ? promena : sch[z];
  sch[z] = 0;
}

// The board changes of a move made by the colour Bily (position's side to move), as the move
// routines describe them: castling and en passant are recognised from the board.
template <bool Bily>
inline void Proved(Tpozice& pozice, int z, int na, std::int8_t promena) {
  if (RosadyPartie.Chess960) [[unlikely]] {
    Proved960<Bily>(pozice, z, na, promena);
    return;
  }
  TSch& sch = pozice.sch;
  std::uint8_t b = pozice.stav.b;
  pozice.stav.mimoch = ZadnyMimochod;
  const int zX = z >> 3, zY = z & 7, naX = na >> 3, naY = na & 7;
  const int zadniRada = Bily ? 0 : 7, ciziZadniRada = Bily ? 7 : 0;
  const std::int8_t pesec = Kod<Bily>(1);
  // A move onto the opponent's rook corner takes that castling right.
  if (naY == ciziZadniRada) {
    if (naX == 0)
      b &= Bily ? ~bCerneVelkeRosada : ~bBileVelkeRosada;
    else if (naX == 7)
      b &= Bily ? ~bCerneMaleRosada : ~bBileMaleRosada;
  }
  if (sch[z] == pesec) {
    if (zY == (Bily ? 1 : 6) && naY == (Bily ? 3 : 4)) pozice.stav.mimoch = static_cast<std::int8_t>(zX);
    if (zY == (Bily ? 4 : 3) && sch[na] == 0 && (zX - naX == 1 || naX - zX == 1)) sch[naX * 8 + zY] = 0;
  }
  if (zY == zadniRada) {
    const std::uint8_t mala = Bily ? bBileMaleRosada : bCerneMaleRosada;
    const std::uint8_t velka = Bily ? bBileVelkeRosada : bCerneVelkeRosada;
    if (zX == 4) {
      b &= static_cast<std::uint8_t>(~(mala | velka));
      if (sch[z] == Kod<Bily>(6)) {
        if (na == 2 * 8 + zadniRada) {
          sch[0 * 8 + zadniRada] = 0;
          sch[3 * 8 + zadniRada] = Kod<Bily>(4);
        } else if (na == 6 * 8 + zadniRada) {
          sch[7 * 8 + zadniRada] = 0;
          sch[5 * 8 + zadniRada] = Kod<Bily>(4);
        }
      }
    } else if (zX == 0) {
      b &= static_cast<std::uint8_t>(~velka);
    } else if (zX == 7) {
      b &= static_cast<std::uint8_t>(~mala);
    }
  }
  pozice.stav.b = static_cast<std::uint8_t>(Bily ? b & ~bBilyTahne : b | bBilyTahne);
  sch[na] = promena != 0 ? promena : sch[z];
  sch[z] = 0;
}

// Takes back a move made by the colour Bily, given the captured code and the state before it.
template <bool Bily>
inline void Vrat(Tpozice& pozice, int z, int na, std::int8_t promena, std::int8_t bere, TStav stav) {
  TSch& sch = pozice.sch;
  const int zX = z >> 3, zY = z & 7, naX = na >> 3;
  const int zadniRada = Bily ? 0 : 7;
  // A Chess960 castling took the own rook: the king and the rook go back to their squares.
  if (bere == Kod<Bily>(4)) [[unlikely]] {
    const bool kralovska = naX > zX;
    sch[KralPoRosade(kralovska) * 8 + zY] = 0;
    sch[VezPoRosade(kralovska) * 8 + zY] = 0;
    sch[z] = Kod<Bily>(6);
    sch[na] = bere;
    pozice.stav = stav;
    return;
  }
  const std::int8_t figura = sch[na];
  if (zY == (Bily ? 4 : 3) && figura == Kod<Bily>(1) && (zX - naX == 1 || naX - zX == 1) && bere == 0)
    sch[naX * 8 + zY] = Kod<!Bily>(1);
  if (zY == zadniRada && zX == 4 && figura == Kod<Bily>(6)) {
    if (naX == 2) {
      sch[0 * 8 + zadniRada] = Kod<Bily>(4);
      sch[3 * 8 + zadniRada] = 0;
    } else if (naX == 6) {
      sch[7 * 8 + zadniRada] = Kod<Bily>(4);
      sch[5 * 8 + zadniRada] = 0;
    }
  }
  sch[z] = promena != 0 ? Kod<Bily>(1) : figura;
  sch[na] = bere;
  pozice.stav = stav;
}

}  // namespace tabulky
