// The static exchange on one square: what a move wins once both sides have taken back with their
// least valuable pieces, x-rays, pins, en passant and the king's last word included.
#include <gtest/gtest.h>

#include "search/strong/see.h"
#include "tests/search/strong/strong_test_support.h"

namespace {

TEST(See, ExchangesOnOneSquare) {
  const struct {
    const char* fen;
    const char* move;
    int gain;
  } cases[] = {
      // A pawn defended by a pawn: the rook is lost for it.
      {"4k3/8/2p5/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", 1000 - 5000},
      // An undefended pawn.
      {"4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", 1000},
      // The queen takes a pawn that a rook defends: the rook behind her wins only the rook back.
      {"3rk3/8/8/3p4/8/8/3Q4/3RK3 w - - 0 1", "d2d5", 1000 - 9750 + 5000},
      // Two rooks against one: the rook behind the first counts (x-ray), so the pawn is won.
      {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 1000},
      // Knight takes a defended knight: even.
      {"4k3/8/2p5/3n4/8/4N3/8/4K3 w - - 0 1", "e3d5", 0},
      // A quiet move onto a square a pawn attacks loses the piece.
      {"4k3/8/2p5/8/8/8/8/3QK3 w - - 0 1", "d1d5", -9750},
      // En passant wins a pawn.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 1000},
      // The king takes back only a piece nothing else defends.
      {"8/8/3k4/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", 1000 - 5000},
      {"8/8/3k4/3p4/8/8/8/3RK2B w - - 0 1", "d1d5", 1000},
      // A pinned defender cannot take back.
      {"8/4k3/5n2/3p4/7B/8/8/3RK3 w - - 0 1", "d1d5", 1000},
      // The queen behind on the diagonal takes back the rook that took back.
      {"3rk3/8/8/3p4/8/8/8/3RK2Q w - - 0 1", "d1d5", 1000},
  };
  for (const auto& c : cases) {
    const strong::TBoard board = strong_test::Board(c.fen);
    const strong::TMove move = strong_test::Move(board, c.move);
    EXPECT_TRUE(strong::SeeAtLeast(board, move, c.gain)) << c.fen << " " << c.move;
    EXPECT_FALSE(strong::SeeAtLeast(board, move, c.gain + 1)) << c.fen << " " << c.move;
  }
}

}  // namespace
