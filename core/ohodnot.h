// The static evaluation of a position.
//
// Ohodnot scores a Tpozice from White's point of view in thousandths of a pawn (a pawn is 1000):
// material, square tables while both sides keep much material, a pawn-structure model, rooks on
// files without pawns, the bishop pair, a penalty for losing both castling rights, king activity
// for a side left with at most one minor piece, and a rule that makes trading attractive for the
// side clearly ahead. The result does not depend on the side to move, the en-passant file or the
// history; apart from the board only the castling flags are read. All weights live in
// VahyOhodnoceni (core/vahy_ohodnoceni.h).
#pragma once
#include <cstdint>

#include "core/coty.h"

// The two reserved scores: a side without a king (White is examined first).
constexpr std::int16_t BezBilehoKrale = -32766;
constexpr std::int16_t BezCernehoKrale = 32766;

// Scores are limited to -MezOhodnoceni ... MezOhodnoceni, below the band of mate scores, so that a
// lopsided position (all White's pieces against a lone king) cannot overflow 16 bits.
constexpr std::int32_t MezOhodnoceni = 32664;

// The phase of one side from its own pieces (pawns do not count): 1 while it keeps much material,
// 2 in between, 3 (its endgame) once it has at most one minor piece and no rook or queen.
constexpr int FazeStrany(int damy, int veze, int lehkeFigury) noexcept {
  if ((damy >= 1 && veze + lehkeFigury >= 1) || (veze >= 2 && lehkeFigury >= 1) || (veze >= 1 && lehkeFigury >= 2) ||
      lehkeFigury >= 4)
    return 1;
  if (damy >= 1 || veze >= 1 || lehkeFigury >= 2) return 2;
  return 3;
}

std::int16_t Ohodnot(const Tpozice& pozice) noexcept;

// The evaluation in its terms, White's point of view, thousandths of a pawn. Celkem is Ohodnot:
// the sum of the terms limited to the evaluation's range, or a reserved score when a side has no
// king (the terms are then 0).
struct TRozpisOhodnoceni {
  std::int32_t Material = 0;        // pawns and pieces
  std::int32_t Vymena = 0;          // the trading rule: the side ahead gains as pieces come off
  std::int32_t Pesci = 0;           // pawn structure: squares, passed, protected, isolated, doubled
  std::int32_t Figury = 0;          // piece squares, rooks on open files, queens, king safety and activity
  std::int32_t Rosada = 0;          // castling rights lost
  std::int32_t DvojiceStrelcu = 0;  // the bishop pair
  std::int16_t Celkem = 0;
  bool BezKrale = false;
};
TRozpisOhodnoceni RozpisOhodnoceni(const Tpozice& pozice) noexcept;
