// The parts of the strong search that can be judged on their own: Zobrist keys, the
// transposition table, the static exchange, the move picker and what a worker leaves at the root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "core/ohodnot.h"
#include "core/rutiny.h"
#include "core/rychle.h"
#include "core/zobrist.h"
#include "search/strong/movepicker.h"
#include "search/strong/see.h"
#include "search/strong/transposition.h"
#include "search/strong/worker.h"
#include "tests/search/strong_root_moves.h"

namespace strong {
struct TWorkerProbe {
  static int RootStaticEval(const TWorker& worker) { return worker.FStack[TWorker::StackOffset].StaticEval; }
  static bool RootInCheck(const TWorker& worker) { return worker.FStack[TWorker::StackOffset].InCheck; }
};
}  // namespace strong

namespace {

Tpozice Fen(const std::string& fen) {
  Tpozice pozice{};
  EXPECT_EQ(CtiFEN(fen, pozice), "") << fen;
  return pozice;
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
  using strong::ValueFromTt;
  using strong::ValueToTt;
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
  using strong::TBound;
  using strong::TTtData;
  strong::TTranspositionTable table;
  ASSERT_TRUE(table.Resize(1));
  EXPECT_EQ(table.BucketCount(), strong::TTranspositionTable::MegaByte / 64);
  const std::uint64_t key = 0x1234'5678'9ABC'DEF0ULL;
  const strong::TMove move = strong::MakeMove(12, 28);
  TTtData data;
  EXPECT_FALSE(table.Probe(key, data));
  table.Store(key, TTtData{move, 150, -20, 6, TBound::Exact, true});
  ASSERT_TRUE(table.Probe(key, data));
  EXPECT_EQ(data.Move, move);
  EXPECT_EQ(data.Value, 150);
  EXPECT_EQ(data.Eval, -20);
  EXPECT_EQ(data.Depth, 6);
  EXPECT_EQ(data.Bound, TBound::Exact);
  EXPECT_TRUE(data.Pv);
  // A key that differs in any bit is another position.
  EXPECT_FALSE(table.Probe(key ^ 1, data));
  // A shallow bound of the same search does not overwrite a deep entry, and a store without a
  // move keeps the old one; an exact entry replaces.
  table.Store(key, TTtData{strong::NoMove, 10, 0, 1, TBound::Upper, false});
  ASSERT_TRUE(table.Probe(key, data));
  EXPECT_EQ(data.Depth, 6);
  table.Store(key, TTtData{strong::NoMove, 10, 0, 1, TBound::Exact, false});
  ASSERT_TRUE(table.Probe(key, data));
  EXPECT_EQ(data.Depth, 1);
  EXPECT_EQ(data.Move, move);
  // Negative depths (the capture search) and promotions come back as stored.
  const strong::TMove promotion = strong::MakeMove(52, 60, strong::PromotionMove, strong::Knight);
  table.NewSearch();
  table.Store(key, TTtData{promotion, -32700, 31000, -3, TBound::Lower, false});
  ASSERT_TRUE(table.Probe(key, data));
  EXPECT_EQ(data.Move, promotion);
  EXPECT_EQ(data.Depth, -3);
  EXPECT_EQ(data.Value, -32700);
  // Keys of one bucket: when it is full, the shallowest entry of an old search goes first.
  table.Clear();
  for (std::uint64_t k = 0; k < 4; ++k)
    table.Store(1 + k, TTtData{strong::NoMove, 0, 0, static_cast<std::int8_t>(10 - k), TBound::Lower, false});
  table.NewSearch();
  table.Store(100, TTtData{strong::NoMove, 0, 0, 1, TBound::Lower, false});
  EXPECT_TRUE(table.Probe(100, data));
  for (std::uint64_t k = 0; k < 3; ++k) EXPECT_TRUE(table.Probe(1 + k, data)) << k;
  EXPECT_FALSE(table.Probe(4, data));  // depth 7, the shallowest, replaced
}

TEST(TranspositionTable, RefusedSizeKeepsTheTable) {
  strong::TTranspositionTable table;
  ASSERT_TRUE(table.Resize(2));
  EXPECT_FALSE(table.Resize(0));
  EXPECT_EQ(table.SizeMegaBytes(), 2u);
  // A size whose byte count does not fit in a word. (A size the system refuses is the e2e test's.)
  EXPECT_FALSE(table.Resize(std::size_t{1} << 44));
  EXPECT_EQ(table.SizeMegaBytes(), 2u);
}

strong::TBoard Board(const std::string& fen) {
  strong::TBoard board;
  board.Set(Fen(fen));
  return board;
}

strong::TMove Move(const strong::TBoard& board, const std::string& text) {
  return strong::FromTah1(board, TextNaTah(text, board.SideToMove() == strong::Black));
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
      // A pinned defender cannot take back.
      {"8/4k3/5n2/3p4/7B/8/8/3RK3 w - - 0 1", "d1d5", 1000},
      // The queen behind on the diagonal takes back the rook that took back.
      {"3rk3/8/8/3p4/8/8/8/3RK2Q w - - 0 1", "d1d5", 1000},
  };
  for (const auto& c : cases) {
    const strong::TBoard board = Board(c.fen);
    const strong::TMove move = Move(board, c.move);
    EXPECT_TRUE(strong::SeeAtLeast(board, move, c.gain)) << c.fen << " " << c.move;
    EXPECT_FALSE(strong::SeeAtLeast(board, move, c.gain + 1)) << c.fen << " " << c.move;
  }
}

// Every legal move exactly once (legal after the picker's pseudo-legal list is filtered), the
// table move first, captures that keep their material before quiet moves, and no move the
// position does not have, even with a foreign table move and killer.
TEST(MovePicker, HandsOutEveryLegalMoveOnce) {
  auto history = std::make_unique<strong::THistory>();
  history->Clear();
  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1",
  };
  for (const char* fen : fens) {
    const strong::TBoard board = Board(fen);
    strong::TMoveList legalList;
    strong::GenerateLegal(board, legalList);
    std::multiset<std::string> legal;
    for (int k = 0; k < legalList.Count; ++k) legal.insert(strong::MoveToText(legalList.Moves[k]));
    const strong::TMove foreign = strong::MakeMove(0, 63);
    for (const strong::TMove tableMove : {legalList.Moves[legalList.Count - 1], foreign}) {
      const strong::TMove killers[2] = {legalList.Moves[0], strong::MakeMove(27, 36)};
      strong::TMovePicker picker(board, *history, tableMove, killers, nullptr);
      std::multiset<std::string> handed;
      bool first = true, quietSeen = false;
      while (const strong::TMove move = picker.Next()) {
        if (!board.IsLegal(move)) continue;
        const std::string text = strong::MoveToText(move);
        const bool tactical = board.IsTactical(move);
        EXPECT_TRUE(!first || tableMove == foreign || move == tableMove) << fen;
        EXPECT_TRUE(!quietSeen || !tactical || !strong::SeeAtLeast(board, move, 0)) << fen << " " << text;
        const bool special = first || move == killers[0] || move == killers[1];
        if (!tactical && !special) quietSeen = true;
        first = false;
        handed.insert(text);
      }
      EXPECT_EQ(handed, legal) << fen;
    }
  }
}

// "Improving" two plies below the root compares with the root's static evaluation, so the
// search must leave it there: a side a queen behind (or ahead) is judged against its own level,
// not against an even game. A root in check has none.
TEST(StrongWorker, LeavesTheRootsStaticEvaluationForThePliesBelow) {
  strong::TTranspositionTable table;
  ASSERT_TRUE(table.Resize(1));
  strong::TSharedSearch shared;
  shared.Table = &table;
  shared.MaxDepth = 3;
  for (const char* fen :
       {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1"}) {
    // A worker holds its histories and stack (megabytes): on the heap, as the searcher keeps it.
    const auto worker = std::make_unique<strong::TWorker>(shared);
    const strong::TBoard board = Board(fen);
    worker->Prepare(Fen(fen), AllRootMoves(board));
    strong::TSilentReporter silent;
    worker->IterativeDeepening(silent);
    EXPECT_EQ(worker->CompletedDepth(), 3) << fen;
    strong::TEvaluator evaluator(strong::BuiltInWeights());
    const bool inCheck = board.InCheck();
    EXPECT_EQ(strong::TWorkerProbe::RootInCheck(*worker), inCheck) << fen;
    EXPECT_EQ(strong::TWorkerProbe::RootStaticEval(*worker), inCheck ? -strong::Infinite : evaluator.Evaluate(board))
        << fen;
  }
}

}  // namespace
