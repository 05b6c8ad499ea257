// Zobrist keys: a 64-bit fingerprint of a position (board, castling rights, en-passant file and
// side to move), the XOR of one fixed random number per fact. Two positions that PorovnejPozice
// calls equal get the same key; the en-passant file counts as it is stored, like the byte
// comparison of the draw test. A move changes a few facts only, so the strong search updates the
// key as it makes the move instead of computing it again.
#pragma once
#include <array>
#include <cstdint>

#include "core/coty.h"

namespace zobrist {

struct TTabulky {
  std::array<std::array<std::uint64_t, 64>, 13> Figura;  // [piece code + 6][board index]
  std::array<std::uint64_t, 16> Rosady;                  // [castling bits 0-3]
  std::array<std::uint64_t, 9> Mimochod;                 // [file 0-7], 8: none
  std::uint64_t BilyTahne;
};

// The tables, filled from a fixed seed: the keys are the same in every run.
extern const TTabulky Tabulky;

inline std::uint64_t Pole(std::int8_t figura, int index) noexcept {
  return Tabulky.Figura[static_cast<std::size_t>(figura + 6)][static_cast<std::size_t>(index)];
}

// The part of the key that the state carries: castling rights, en-passant file and side to move.
inline std::uint64_t Stav(TStav stav) noexcept {
  const int soubor = stav.mimoch >= 0 && stav.mimoch <= 7 ? stav.mimoch : 8;
  return Tabulky.Rosady[stav.b & 15] ^ Tabulky.Mimochod[static_cast<std::size_t>(soubor)] ^
         ((stav.b & bBilyTahne) ? Tabulky.BilyTahne : 0);
}

}  // namespace zobrist

// The key from scratch.
std::uint64_t ZobristKlic(const Tpozice& pozice) noexcept;

// Makes the move like ProvedTah and updates the key on the way: only the squares the move can
// touch (its two squares, the pawn taken en passant, the castling rook's two squares) and the
// state are looked at.
void ProvedTahSKlicem(Tpozice& pozice, const TTah1& tah, std::uint64_t& klic) noexcept;
