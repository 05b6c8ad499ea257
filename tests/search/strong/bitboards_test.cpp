// The strong board's attack tables: the magic bitboards give, for every blocker pattern of every
// square's rays, the attacks a walk along the rays gives.
#include <gtest/gtest.h>

#include "search/strong/bitboards.h"

namespace {

using namespace strong;

TEST(StrongBitboards, MagicsAnswerEveryBlockerPattern) {
  for (const bool rook : {false, true})
    for (int square = 0; square < 64; ++square) {
      const Bitboard mask = SlowSliderAttacks(rook, square, 0) & ~(((RankBB(0) | RankBB(7)) & ~RankBB(RankOf(square))) |
                                                                   ((FileBB(0) | FileBB(7)) & ~FileBB(FileOf(square))));
      Bitboard subset = 0;
      do {
        // The squares off the rays must not matter either.
        const Bitboard occupied = subset | (~mask & 0x8142241818244281ULL);
        const Bitboard attacks = rook ? RookAttacks(square, occupied) : BishopAttacks(square, occupied);
        ASSERT_EQ(attacks, SlowSliderAttacks(rook, square, occupied)) << (rook ? "rook " : "bishop ") << square;
        subset = (subset - mask) & mask;
      } while (subset != 0);
    }
}

}  // namespace
