#include "core/zobrist.h"

#include "core/rosady.h"
#include "core/rutiny.h"

namespace zobrist {

namespace {

// SplitMix64: a small generator with good mixing, enough for fixed key tables.
constexpr std::uint64_t Dalsi(std::uint64_t& stav) noexcept {
  stav += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = stav;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

constexpr TTabulky Vytvor() noexcept {
  TTabulky tabulky{};
  std::uint64_t stav = 0x51A4C0DE2026ULL;
  for (std::size_t figura = 0; figura < 13; ++figura)
    for (std::size_t index = 0; index < 64; ++index) tabulky.Figura[figura][index] = figura == 6 ? 0 : Dalsi(stav);
  // The castling rights combine as the XOR of one number per right, so that losing one right
  // changes the key by that right's number whatever the others are.
  std::uint64_t pravo[4] = {Dalsi(stav), Dalsi(stav), Dalsi(stav), Dalsi(stav)};
  for (std::size_t b = 0; b < 16; ++b)
    for (std::size_t bit = 0; bit < 4; ++bit)
      if (b >> bit & 1) tabulky.Rosady[b] ^= pravo[bit];
  for (std::size_t soubor = 0; soubor < 8; ++soubor) tabulky.Mimochod[soubor] = Dalsi(stav);
  tabulky.Mimochod[8] = 0;
  tabulky.BilyTahne = Dalsi(stav);
  return tabulky;
}

}  // namespace

constinit const TTabulky Tabulky = Vytvor();

}  // namespace zobrist

std::uint64_t ZobristKlic(const Tpozice& pozice) noexcept {
  std::uint64_t klic = zobrist::Stav(pozice.stav);
  for (int index = 0; index < 64; ++index)
    if (const std::int8_t figura = pozice.sch[index]; figura >= -kral && figura <= kral)
      klic ^= zobrist::Pole(figura, index);
  return klic;
}

void ProvedTahSKlicem(Tpozice& pozice, const TTah1& tah, std::uint64_t& klic) noexcept {
  const int z = PoleNaIndex(tah.p1), na = PoleNaIndex(tah.p2);
  const std::int8_t figura = pozice.sch[z];
  // The squares that can change: the move's own two, the square of a pawn taken en passant, and
  // the rook's corner and landing square when the king castles.
  int pole[4] = {z, na, -1, -1};
  int pocet = 2;
  const int zX = z >> 3, zY = z & 7, naX = na >> 3;
  if ((figura == pesec || figura == -pesec) && zX != naX && pozice.sch[na] == 0) pole[pocet++] = naX * 8 + zY;
  if (JeRosada960(pozice.sch, z, na)) {
    // The king's and the rook's targets, each listed once: either may be the other's start.
    const bool kralovska = naX > zX;
    for (const int cil : {KralPoRosade(kralovska) * 8 + zY, VezPoRosade(kralovska) * 8 + zY})
      if (cil != z && cil != na) pole[pocet++] = cil;
  } else if (!RosadyPartie.Chess960 && (figura == kral || figura == -kral) && zX == 4 && (naX == 2 || naX == 6)) {
    pole[pocet++] = (naX == 2 ? 0 : 7) * 8 + zY;
    pole[pocet++] = (naX == 2 ? 3 : 5) * 8 + zY;
  }
  std::int8_t pred[4];
  for (int k = 0; k < pocet; ++k) pred[k] = pozice.sch[pole[k]];
  const TStav stavPred = pozice.stav;
  ProvedTah(pozice, tah);
  for (int k = 0; k < pocet; ++k) klic ^= zobrist::Pole(pred[k], pole[k]) ^ zobrist::Pole(pozice.sch[pole[k]], pole[k]);
  klic ^= zobrist::Stav(stavPred) ^ zobrist::Stav(pozice.stav);
}
