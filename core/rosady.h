// The castling set-up of a game: the files the kings and their castling rooks start on.
//
// The four castling bits of stav.b say which rights remain; which rook each right stands for is
// fixed for a whole game, so it lives here and not in the 66 bytes of Tpozice (whose layout the
// opening book stores). Standard chess has the king on e and the rooks on a and h, and writes
// castling as the king's two-square move (e1g1). Chess960 may start the king on any file between
// its rooks; there a castling move is written as the king taking its own rook (e1h1, b8a8), and
// the king and the rook end on the usual squares (g and f, or c and d).
//
// The generators and the move routines read the game's set-up, RosadyPartie. It is set when a
// game or a position is set and never while a search runs, so the searching threads only read
// it.
#pragma once
#include <cstdint>

#include "core/coty.h"

struct TRosady {
  // Castling moves are the king taking its own rook; the files below may be any.
  bool Chess960;
  // Indexed by colour, [1] White and [0] Black: the king's file, the file of the king-side
  // (h-side) rook and that of the queen-side (a-side) rook; -1 where the colour has no such right.
  std::int8_t Kral[2];
  std::int8_t MalaVez[2];
  std::int8_t VelkaVez[2];

  friend bool operator==(const TRosady&, const TRosady&) = default;
};

inline constexpr TRosady StandardniRosady{false, {4, 4}, {7, 7}, {0, 0}};

// The set-up of the game being played; StandardniRosady until a game says otherwise.
extern TRosady RosadyPartie;

// Where the king and the rook end: file 6 and 5 king-side, 2 and 3 queen-side.
constexpr int KralPoRosade(bool kralovska) { return kralovska ? 6 : 2; }
constexpr int VezPoRosade(bool kralovska) { return kralovska ? 5 : 3; }

// Whether a move of the side to move is a Chess960 castling: its king onto its own rook.
inline bool JeRosada960(const TSch& sch, int z, int na) noexcept {
  return (sch[z] == kral && sch[na] == vez) || (sch[z] == -kral && sch[na] == -vez);
}

// Appends the Chess960 castlings of the side to move (not in check) to the list, queen-side first,
// written as the king taking its rook: the generator's last step in a Chess960 game. Every square
// between the king and its target and between the rook and its target is empty but for these two;
// no square from the king's to its target is attacked, judged with the king and the rook lifted (a
// rook that shields its king's square or target counts as gone). A 129th move raises "Moc tahů v
// pozici".
void PridejRosady960(const Tpozice& pozice, TTahy& tahy);
