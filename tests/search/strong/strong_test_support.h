// What the strong search's tests share: a position from a FEN (which must read without a
// complaint), the strong board set from one (which must be able to stand for it), a move of the
// board from its coordinate text, positions to judge in bulk, and a Chess960 game.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "core/coty.h"
#include "core/rosady.h"
#include "core/rutiny.h"
#include "search/strong/board.h"
#include "search/strong/movegen.h"
#include "search/strong/root_move.h"
#include "tests/position_mirror.h"

namespace strong_test {

inline Tpozice Position(const std::string& fen) {
  Tpozice position{};
  EXPECT_EQ(CtiFEN(fen, position), "") << fen;
  return position;
}

inline strong::TBoard Board(const Tpozice& position) {
  EXPECT_TRUE(strong::TBoard::Representable(position)) << PoziceNaFEN(position);
  strong::TBoard board;
  board.Set(position);
  return board;
}

inline strong::TBoard Board(const std::string& fen) { return Board(Position(fen)); }

inline strong::TMove Move(const strong::TBoard& board, const std::string& text) {
  return strong::FromTah1(board, TextNaTah(text, board.SideToMove() == strong::Black));
}

// The root moves of a strong search over every legal move of a position, as a test hands them to
// its workers.
inline std::vector<strong::TRootMove> AllRootMoves(const strong::TBoard& board) {
  strong::TMoveList legal;
  strong::GenerateLegal(board, legal);
  std::vector<strong::TRootMove> rootMoves(static_cast<std::size_t>(legal.Count));
  for (int k = 0; k < legal.Count; ++k) rootMoves[static_cast<std::size_t>(k)].Move = legal.Moves[k];
  return rootMoves;
}

// A few real positions, then random ones the board can stand for, the same in every run.
inline std::vector<Tpozice> Positions(int count) {
  std::vector<Tpozice> positions;
  for (const char* fen :
       {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r1bq1rk1/pp3ppp/2n2n2/3p4/3P4/2N2N2/PP3PPP/R1BQ1RK1 b - - 0 9",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "8/p4kpp/8/8/8/8/5PPP/6K1 w - - 0 1"})
    positions.push_back(Position(fen));
  std::mt19937 random(20261216);
  while (static_cast<int>(positions.size()) < count) {
    const Tpozice position = NahodnaPozice(random);
    if (strong::TBoard::Representable(position)) positions.push_back(position);
  }
  return positions;
}

// A Chess960 game for the object's lifetime: the FEN read as a Chess960 game's (its castling field
// as Shredder-FEN or X-FEN), its castling set-up made the game's, and the standard set-up put back
// at the end, also when an assertion leaves the test early. Boards set meanwhile castle by it.
class TChess960Game {
 public:
  explicit TChess960Game(const std::string& fen) {
    TRosady rosady = StandardniRosady;
    rosady.Chess960 = true;
    EXPECT_EQ(CtiFEN(fen, FPosition, rosady), "") << fen;
    RosadyPartie = rosady;
  }
  ~TChess960Game() { RosadyPartie = StandardniRosady; }
  TChess960Game(const TChess960Game&) = delete;
  TChess960Game& operator=(const TChess960Game&) = delete;

  const Tpozice& Position() const noexcept { return FPosition; }
  strong::TBoard Board() const { return strong_test::Board(FPosition); }

 private:
  Tpozice FPosition{};
};

}  // namespace strong_test
