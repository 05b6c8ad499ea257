// Endgame knowledge of the strong evaluation: endings with a score of their own (a dead draw, king
// and bishop and knight against king driven to the bishop's corner, a lone king driven to the
// edge), and how drawish other endings are: the scale (0 ... NormalScale) the endgame part of the
// score is multiplied with for the side it favours.
#pragma once

#include "search/strong/board.h"

namespace strong {

// True with the score (White's view, thousandths) when the ending is one that has its own.
bool KnownEndgame(const TBoard& board, int& whiteScore) noexcept;

// The scale for the side the endgame score favours: bishops of opposite colours, a rook pawn with
// the bishop of the wrong colour, a side without pawns only a minor piece ahead, rook endings
// with one pawn more that are known to hold.
int EndgameScale(const TBoard& board, TColor strong) noexcept;
// The part of EndgameScale for the endings that are drawn however the pieces stand (a side without
// pawns at most a minor piece ahead, rook pawns with the wrong bishop and the defending king in
// the corner); NormalScale for every other position. The net's evaluation is scaled by it: the
// net learns the rest from its games, but these endings seldom come up there.
int DrawnEndingScale(const TBoard& board, TColor strong) noexcept;

// Material of a side's knights, bishops, rooks and queens, on the exchange scale.
int NonPawnMaterial(const TBoard& board, TColor color) noexcept;

}  // namespace strong
