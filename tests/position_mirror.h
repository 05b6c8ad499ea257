// Positions for evaluation tests: the colour mirror of a position and random positions.
#pragma once
#include <cstdint>
#include <random>

#include "core/coty.h"
#include "core/rychle.h"

// The colour mirror: ranks flipped, colours swapped, castling rights and side to move swapped.
inline Tpozice ZrcadloBarev(const Tpozice& pozice) {
  Tpozice zrcadlo{};
  for (int i = 0; i < 64; ++i) zrcadlo.sch[i ^ 7] = static_cast<std::int8_t>(-pozice.sch[i]);
  const std::uint8_t b = pozice.stav.b;
  zrcadlo.stav.b = static_cast<std::uint8_t>(((b & 3) << 2) | ((b >> 2) & 3) | ((b & bBilyTahne) ^ bBilyTahne));
  zrcadlo.stav.mimoch = pozice.stav.mimoch;
  return zrcadlo;
}

// Two kings and up to 24 other pieces on random squares, pawns never on the first or last rank,
// a random state and no en-passant file.
inline Tpozice NahodnaPozice(std::mt19937& nahoda) {
  Tpozice pozice{};
  int bilyKral = static_cast<int>(nahoda() % 64), cernyKral;
  do cernyKral = static_cast<int>(nahoda() % 64);
  while (cernyKral == bilyKral);
  pozice.sch[bilyKral] = kral;
  pozice.sch[cernyKral] = -kral;
  const int pocet = static_cast<int>(nahoda() % 25);
  for (int k = 0; k < pocet; ++k) {
    const int pole = static_cast<int>(nahoda() % 64);
    if (pozice.sch[pole] != 0) continue;
    const int druh = 1 + static_cast<int>(nahoda() % 5);
    if (druh == pesec && ((pole & 7) == 0 || (pole & 7) == 7)) continue;
    pozice.sch[pole] = static_cast<std::int8_t>(nahoda() % 2 ? druh : -druh);
  }
  pozice.stav.b = static_cast<std::uint8_t>(nahoda() % 32);
  pozice.stav.mimoch = ZadnyMimochod;
  return pozice;
}
