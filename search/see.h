// Static exchange evaluation: what a capture wins once both sides have taken back on its square
// with their least valuable pieces, each side free to stop when going on would lose. The strong
// search orders captures by it and leaves losing ones out of its capture search.
#pragma once
#include <cstdint>

#include "core/coty.h"

// Piece values for the exchange, in thousandths of a pawn, by piece kind (1 pawn ... 6 king).
inline constexpr int SeeValue[7] = {0, 1000, 3250, 3300, 5000, 9750, 100000};

// The gain of the move for the side that makes it (thousandths of a pawn). A quiet move scores
// what the opponent wins by taking the moved piece.
int See(const Tpozice& pozice, const TTah1& tah) noexcept;
