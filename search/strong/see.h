// Static exchange evaluation on bitboards: whether a move wins at least a threshold once both
// sides have taken back on its square with their least valuable pieces, each free to stop when
// going on would lose. Sliders behind the pieces taken (x-rays) join the exchange as the line
// opens. The strong search orders captures by it and prunes losing ones.
#pragma once

#include "search/strong/board.h"

namespace strong {

// Piece values for the exchange, in thousandths of a pawn, by piece kind (1 pawn ... 6 king).
inline constexpr int SeeValue[7] = {0, 1000, 3250, 3300, 5000, 9750, 100000};

// True when the move gains at least the threshold for the side that makes it. Castling counts
// as gaining nothing; a promotion counts the piece it brings.
bool SeeAtLeast(const TBoard& board, TMove move, int threshold) noexcept;

}  // namespace strong
