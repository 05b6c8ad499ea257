// The parts of the strong search that can be judged on their own: Zobrist keys, the
// transposition table, the static exchange and the move picker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "core/ohodnot.h"
#include "core/rutiny.h"
#include "core/rychle.h"
#include "core/zobrist.h"
#include "search/history.h"
#include "search/move_picker.h"
#include "search/see.h"
#include "search/strong_eval.h"
#include "search/transposition.h"
#include "tests/position_mirror.h"

namespace {

Tpozice Fen(const std::string& fen) {
  Tpozice pozice{};
  EXPECT_EQ(CtiFEN(fen, pozice), "") << fen;
  return pozice;
}

TTah1 Tah(const Tpozice& pozice, const std::string& text) { return TextNaTah(text, (pozice.stav.b & bBilyTahne) == 0); }

// Random games from positions rich in castling, en passant and promotions: the key made move by
// move equals the key from scratch after every move and after every take-back.
TEST(Zobrist, IncrementalKeyEqualsKeyFromScratch) {
  const char* const starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  std::mt19937 nahoda(2026);
  int tahu = 0;
  for (const char* start : starts) {
    for (int hra = 0; hra < 40; ++hra) {
      Tpozice pozice = Fen(start);
      std::uint64_t klic = ZobristKlic(pozice);
      for (int ply = 0; ply < 80; ++ply) {
        TTahy tahy;
        GenerujTahy(pozice, tahy);
        if (tahy.poctah == 0) break;
        const TTah1 tah = tahy.t[1 + nahoda() % tahy.poctah];
        const Tpozice pred = pozice;
        const std::uint64_t klicPred = klic;
        const TTah2 tah2 = DoplnTah(tah, pozice);
        ProvedTahSKlicem(pozice, tah, klic);
        ++tahu;
        ASSERT_EQ(klic, ZobristKlic(pozice)) << PoziceNaFEN(pred) << " " << TahNaText(tah);
        // Taking back restores the position, so the key of the stack stays right.
        Tpozice zpet = pozice;
        VratTah(zpet, tah2);
        ASSERT_TRUE(StejnePozice(zpet, pred));
        ASSERT_EQ(ZobristKlic(zpet), klicPred);
      }
    }
  }
  EXPECT_GT(tahu, 5000);
}

TEST(Zobrist, KeySeesSideCastlingAndEnPassantFile) {
  const Tpozice zaklad = Fen("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
  std::set<std::uint64_t> klice{ZobristKlic(zaklad)};
  for (const char* fen : {"r3k2r/8/8/3pP3/8/8/8/R3K2R b KQkq - 0 1", "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQk d6 0 1",
                          "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/3pP3/8/8/8/R3K1R1 w Qkq d6 0 1"})
    EXPECT_TRUE(klice.insert(ZobristKlic(Fen(fen))).second) << fen;
}

TEST(TranspositionTable, MateScoresTravelRelativeToTheNode) {
  // A mate found 3 plies below a node at ply 5 (8 plies from that root) is stored as a mate in 3
  // and read at ply 2 of another search as a mate 5 plies from its root.
  const int mateIn8FromRoot = 32765 - 8;
  const std::int16_t stored = ValueToTt(mateIn8FromRoot, 5);
  EXPECT_EQ(stored, 32765 - 3);
  EXPECT_EQ(ValueFromTt(stored, 2), 32765 - 5);
  EXPECT_EQ(ValueFromTt(ValueToTt(-(32765 - 8), 5), 2), -(32765 - 5));
  // Ordinary scores pass unchanged.
  EXPECT_EQ(ValueFromTt(ValueToTt(1234, 7), 3), 1234);
  EXPECT_EQ(ValueFromTt(ValueToTt(-32600, 7), 3), -32600);
}

TEST(TranspositionTable, StoresFindsAndReplaces) {
  TTranspositionTable table;
  ASSERT_TRUE(table.Resize(1));
  EXPECT_EQ(table.BucketCount(), TTranspositionTable::MegaByte / sizeof(TTtBucket));
  const TTah1 tah{0x14, 0x34, 0};
  bool found = true;
  TTtEntry* entry = table.Probe(0x1234'5678'9ABC'DEF0ULL, found);
  EXPECT_FALSE(found);
  table.Store(entry, 0x1234'5678'9ABC'DEF0ULL, 150, TTtBound::Exact, 6, PackMove(tah), -20);
  entry = table.Probe(0x1234'5678'9ABC'DEF0ULL, found);
  ASSERT_TRUE(found);
  EXPECT_EQ(entry->Value, 150);
  EXPECT_EQ(entry->Eval, -20);
  EXPECT_EQ(entry->Depth(), 6);
  EXPECT_EQ(entry->Bound(), TTtBound::Exact);
  const TTah1 zpet = UnpackMove(entry->Move, true);
  EXPECT_TRUE(zpet.p1 == tah.p1 && zpet.p2 == tah.p2 && zpet.promena == 0);
  // A shallow bound of the same search does not overwrite a deep entry; an exact one does.
  table.Store(entry, 0x1234'5678'9ABC'DEF0ULL, 10, TTtBound::Upper, 1, 0, 0);
  EXPECT_EQ(table.Probe(0x1234'5678'9ABC'DEF0ULL, found)->Depth(), 6);
  EXPECT_EQ(entry->Move, PackMove(tah));
  table.Store(entry, 0x1234'5678'9ABC'DEF0ULL, 10, TTtBound::Exact, 1, 0, 0);
  EXPECT_EQ(table.Probe(0x1234'5678'9ABC'DEF0ULL, found)->Depth(), 1);
  // Keys of one bucket: when it is full, the shallowest entry of an old search goes first.
  table.Clear();
  const std::uint64_t bucketKey = 0x0000'0000'0000'0001ULL;  // bucket 0 for every low key
  for (int k = 0; k < TTtBucket::Entries; ++k) {
    TTtEntry* slot = table.Probe(bucketKey + static_cast<std::uint64_t>(k), found);
    ASSERT_FALSE(found);
    table.Store(slot, bucketKey + static_cast<std::uint64_t>(k), 0, TTtBound::Lower, 10 - k, 0, 0);
  }
  table.NewSearch();
  TTtEntry* slot = table.Probe(bucketKey + 10, found);
  EXPECT_FALSE(found);
  table.Store(slot, bucketKey + 10, 0, TTtBound::Lower, 1, 0, 0);
  EXPECT_TRUE(table.Probe(bucketKey + 10, found) && found);
  EXPECT_TRUE(table.Probe(bucketKey, found) && found);      // depth 10 kept
  EXPECT_TRUE(table.Probe(bucketKey + 1, found) && found);  // depth 9 kept
  table.Probe(bucketKey + 2, found);                        // depth 8, the shallowest, replaced
  EXPECT_FALSE(found);
  // Promotions keep their piece.
  const TTah1 promena{0x66, 0x77, -dama};
  const TTah1 back = UnpackMove(PackMove(promena), false);
  EXPECT_EQ(back.promena, -dama);
  EXPECT_EQ(back.p2, 0x77);
}

TEST(TranspositionTable, RefusedSizeKeepsTheTable) {
  TTranspositionTable table;
  ASSERT_TRUE(table.Resize(2));
  EXPECT_FALSE(table.Resize(0));
  EXPECT_EQ(table.SizeMegaBytes(), 2u);
  // A size whose byte count does not fit in a word. (A size the system refuses is the e2e test's.)
  EXPECT_FALSE(table.Resize(std::size_t{1} << 44));
  EXPECT_EQ(table.SizeMegaBytes(), 2u);
}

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
  };
  for (const auto& c : cases) {
    const Tpozice pozice = Fen(c.fen);
    EXPECT_EQ(See(pozice, Tah(pozice, c.move)), c.gain) << c.fen << " " << c.move;
  }
}

// Every legal move exactly once, the table move first, captures before quiet moves unless they
// lose material, and no move the position does not have, even with a foreign table move.
TEST(MovePicker, HandsOutEveryLegalMoveOnce) {
  THistory history;
  history.Clear();
  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1",
  };
  for (const char* fen : fens) {
    const Tpozice pozice = Fen(fen);
    TTahy tahy;
    GenerujTahy(pozice, tahy);
    std::multiset<std::string> legal;
    for (int k = 1; k <= tahy.poctah; ++k) legal.insert(TahNaText(tahy.t[k]));
    for (const TTah1 tableMove : {tahy.t[tahy.poctah], TTah1{0x00, 0x77, 0}}) {
      TTah1 killers[2] = {tahy.t[1], TTah1{0x33, 0x44, 0}};
      TMovePicker picker(pozice, tahy, &tableMove, killers, history);
      std::multiset<std::string> handed;
      TTah1 tah{};
      bool first = true, quietSeen = false;
      while (picker.Next(tah)) {
        const std::string text = TahNaText(tah);
        const bool tactical = JeTaktickyTah(pozice, tah);
        EXPECT_TRUE(!first || legal.count(TahNaText(tableMove)) == 0 || text == TahNaText(tableMove)) << fen;
        // No capture that keeps its material comes after an ordinary quiet move.
        EXPECT_TRUE(!quietSeen || !tactical || See(pozice, tah) < 0) << fen << " " << text;
        const bool special = first || THistory::SameMove(tah, killers[0]) || THistory::SameMove(tah, killers[1]);
        if (!tactical && !special) quietSeen = true;
        first = false;
        handed.insert(text);
      }
      EXPECT_EQ(handed, legal) << fen;
    }
  }
}

// The strong evaluation scores from the side to move's view, so a position and its colour mirror
// score the same: every term must look at both colours alike (pawn directions, king cover).
TEST(StrongEvaluate, ColourMirrorScoresTheSame) {
  std::mt19937 nahoda(20261216);
  for (int pokus = 0; pokus < 20000; ++pokus) {
    const Tpozice pozice = NahodnaPozice(nahoda);
    const int skore = StrongEvaluate(pozice);
    ASSERT_EQ(StrongEvaluate(ZrcadloBarev(pozice)), skore) << pokus;
    ASSERT_LE(std::abs(skore), MezOhodnoceni) << pokus;
  }
  // From the start position and a castled one, for either side.
  for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                          "r1bq1rk1/pp3ppp/2n2n2/3p4/3P4/2N2N2/PP3PPP/R1BQ1RK1 b - - 0 9"}) {
    const Tpozice pozice = Fen(fen);
    EXPECT_EQ(StrongEvaluate(ZrcadloBarev(pozice)), StrongEvaluate(pozice)) << fen;
  }
}

}  // namespace
