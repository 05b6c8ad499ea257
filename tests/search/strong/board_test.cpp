// The strong engine's board against the chess core: the published perft counts, and along random
// games the same legal moves as GenerujTahy, the same keys as ZobristKlic, a check test that
// agrees with making the move, a pseudo-legality test that accepts exactly the generated moves,
// and take-back that restores everything.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/rutiny.h"
#include "core/rychle.h"
#include "core/zobrist.h"
#include "search/strong/board.h"
#include "search/strong/movegen.h"
#include "tests/search/strong/strong_test_support.h"

namespace {

using namespace strong;
using strong_test::Board;

TEST(StrongBoard, PerftMatchesThePublishedCounts) {
  // The core's perft table, beside this folder's data.
  const std::string data = QUORLIN_TEST_DATA;
  std::ifstream input(data.substr(0, data.rfind("/search/")) + "/core/data/perft.txt");
  ASSERT_TRUE(input.is_open());
  std::string line;
  int cases = 0;
  while (std::getline(input, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream parts(line);
    std::string fen, depth, leaves;
    std::getline(parts, fen, ';');
    std::getline(parts, depth, ';');
    std::getline(parts, leaves);
    TBoard board = Board(fen);
    EXPECT_EQ(Perft(board, std::stoi(depth)), std::stoull(leaves)) << fen;
    ++cases;
  }
  EXPECT_GT(cases, 10);
}

std::set<std::string> CoreMoves(const Tpozice& position) {
  TTahy list;
  GenerujTahy(position, list);
  std::set<std::string> moves;
  for (int k = 1; k <= list.poctah; ++k) moves.insert(TahNaText(list.t[k]));
  return moves;
}

// Random games from a few starting points, checking every position on the way.
TEST(StrongBoard, AgreesWithTheCoreAlongRandomGames) {
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",
  };
  std::mt19937 random(20261216);
  int positions = 0;
  for (const char* start : starts) {
    for (int game = 0; game < 40; ++game) {
      TBoard board = Board(start);
      std::vector<TMove> played;
      for (int ply = 0; ply < 120; ++ply) {
        const Tpozice position = board.ToPozice();
        const std::string fen = board.Fen();
        ++positions;
        ASSERT_EQ(board.Key(), ZobristKlic(position)) << fen;
        TMoveList noisy, quiet, legal;
        GenerateNoisy(board, noisy);
        GenerateQuiet(board, quiet);
        GenerateLegal(board, legal);
        std::set<std::string> ours;
        for (int k = 0; k < legal.Count; ++k) ours.insert(MoveToText(legal.Moves[k]));
        ASSERT_EQ(ours, CoreMoves(position)) << fen;
        ASSERT_EQ(legal.Count, static_cast<int>(ours.size())) << fen << ": a move generated twice";
        // Pseudo-legality: every generated move passes, random move words pass only when generated.
        std::set<TMove> generated(noisy.Moves, noisy.Moves + noisy.Count);
        generated.insert(quiet.Moves, quiet.Moves + quiet.Count);
        for (const TMove move : generated) ASSERT_TRUE(board.IsPseudoLegal(move)) << fen << " " << MoveToText(move);
        for (int k = 0; k < 200; ++k) {
          const TMove move = static_cast<TMove>(random());
          ASSERT_EQ(board.IsPseudoLegal(move), generated.count(move) == 1) << fen << " " << MoveToText(move);
        }
        // Checks, and take-back.
        for (int k = 0; k < legal.Count; ++k) {
          const TMove move = legal.Moves[k];
          const bool givesCheck = board.GivesCheck(move);
          const std::uint64_t keyAfter = board.KeyAfter(move);
          board.DoMove(move);
          ASSERT_EQ(keyAfter, board.Key()) << fen << " " << MoveToText(move);
          ASSERT_EQ(givesCheck, board.InCheck()) << fen << " " << MoveToText(move);
          board.UndoMove(move);
          ASSERT_EQ(board.Fen(), fen);
          ASSERT_EQ(board.Key(), ZobristKlic(position));
        }
        if (legal.Count == 0) break;
        const TMove move = legal.Moves[random() % static_cast<unsigned>(legal.Count)];
        board.DoMove(move);
        played.push_back(move);
      }
      // Back to the start by taking every move back.
      for (auto it = played.rbegin(); it != played.rend(); ++it) board.UndoMove(*it);
      EXPECT_EQ(board.Fen(), Board(start).Fen());
    }
  }
  EXPECT_GT(positions, 5000);
}

TEST(StrongBoard, RefusesPositionsItCannotStandFor) {
  const std::pair<const char*, bool> cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true},
      {"8/8/8/8/8/8/8/4K3 w - - 0 1", false},   // no black king
      {"k7/8/8/8/8/8/8/KK6 w - - 0 1", false},  // two white kings
      {"k6P/8/8/8/8/8/8/K7 w - - 0 1", false},  // a pawn on the last rank
      {"k7/8/8/8/8/8/8/K6r w - - 0 1", true},   // in check, to move
      {"k6R/8/8/8/8/8/8/K7 w - - 0 1", false},  // the side not to move in check
  };
  for (const auto& [fen, representable] : cases) {
    Tpozice position{};
    CtiFEN(fen, position);
    EXPECT_EQ(TBoard::Representable(position), representable) << fen;
  }
}

TEST(StrongBoard, MovesConvertToAndFromTheCore) {
  TBoard board = Board("r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
  TMoveList legal;
  GenerateLegal(board, legal);
  for (int k = 0; k < legal.Count; ++k) {
    const TMove move = legal.Moves[k];
    const TTah1 coreMove = ToTah1(move, White);
    EXPECT_EQ(TahNaText(coreMove), MoveToText(move));
    EXPECT_EQ(FromTah1(board, coreMove), move) << MoveToText(move);
  }
}

}  // namespace
