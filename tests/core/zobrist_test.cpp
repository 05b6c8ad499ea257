// Zobrist keys: the key made move by move (ProvedTahSKlicem) is the key from scratch after every
// move and every take-back, and the side to move, each castling right and the en-passant file
// each change it.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "core/rutiny.h"
#include "core/rychle.h"
#include "core/zobrist.h"

namespace {

Tpozice Fen(const std::string& fen) {
  Tpozice position{};
  EXPECT_EQ(CtiFEN(fen, position), "") << fen;
  return position;
}

// Random games from positions rich in castling, en passant and promotions: the key made move by
// move equals the key from scratch after every move and after every take-back.
TEST(Zobrist, IncrementalKeyEqualsKeyFromScratch) {
  const char* const starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  std::mt19937 random(2026);
  int moves = 0;
  for (const char* start : starts) {
    for (int game = 0; game < 40; ++game) {
      Tpozice position = Fen(start);
      std::uint64_t key = ZobristKlic(position);
      for (int ply = 0; ply < 80; ++ply) {
        TTahy list;
        GenerujTahy(position, list);
        if (list.poctah == 0) break;
        const TTah1 move = list.t[1 + random() % list.poctah];
        const Tpozice before = position;
        const std::uint64_t keyBefore = key;
        const TTah2 undo = DoplnTah(move, position);
        ProvedTahSKlicem(position, move, key);
        ++moves;
        ASSERT_EQ(key, ZobristKlic(position)) << PoziceNaFEN(before) << " " << TahNaText(move);
        // Taking back restores the position, so the key of the stack stays right.
        Tpozice back = position;
        VratTah(back, undo);
        ASSERT_TRUE(StejnePozice(back, before));
        ASSERT_EQ(ZobristKlic(back), keyBefore);
      }
    }
  }
  EXPECT_GT(moves, 5000);
}

TEST(Zobrist, KeySeesSideCastlingAndEnPassantFile) {
  const Tpozice base = Fen("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
  std::set<std::uint64_t> keys{ZobristKlic(base)};
  for (const char* fen : {"r3k2r/8/8/3pP3/8/8/8/R3K2R b KQkq - 0 1", "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQk d6 0 1",
                          "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/3pP3/8/8/8/R3K1R1 w Qkq d6 0 1"})
    EXPECT_TRUE(keys.insert(ZobristKlic(Fen(fen))).second) << fen;
}

}  // namespace
