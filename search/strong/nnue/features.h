// The net's inputs: one feature per piece, numbered from a perspective (White's or Black's), so
// that both perspectives share one set of weights. From a perspective, a piece is its own or the
// enemy's, of a kind, on a square seen from that side (Black's squares flipped rank by rank):
//   feature = (enemy * 6 + kind - 1) * 64 + relative square       (0 ... 767)
// with enemy 0 for the perspective's own pieces, kind 1 pawn ... 6 king, and squares a1 = 0 ...
// h8 = 63 as the bitboards number them.
#pragma once

#include "search/strong/bitboards.h"

namespace strong::nnue {

constexpr int FeatureIndex(TColor perspective, TPiece piece, int square) noexcept {
  const int enemy = ColorOf(piece) != perspective ? 1 : 0;
  return (enemy * 6 + TypeOf(piece) - 1) * 64 + (perspective == White ? square : square ^ 56);
}

}  // namespace strong::nnue
