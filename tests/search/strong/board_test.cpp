// The strong engine's board against the chess core: the published perft counts of standard chess
// and Chess960, and along random games (Chess960 ones too) the same legal moves as GenerujTahy,
// the same keys as ZobristKlic, the same position after every move as ProvedTah, a check test that
// agrees with making the move, a pseudo-legality test that accepts exactly the generated moves,
// and take-back that restores everything. Chess960 castling and the loss of castling rights,
// case by case.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/rosady.h"
#include "core/rutiny.h"
#include "core/rychle.h"
#include "core/zobrist.h"
#include "search/strong/board.h"
#include "search/strong/movegen.h"
#include "tests/search/strong/strong_test_support.h"

namespace {

using namespace strong;
using strong_test::Board;
using strong_test::TChess960Game;

struct TPerftCase {
  std::string Fen;
  int Depth;
  std::uint64_t Leaves;
};

// A perft table of the core's ("FEN; depth; count" lines, '#' comments), beside this folder's data.
std::vector<TPerftCase> PerftTable(const std::string& file) {
  const std::string data = QUORLIN_TEST_DATA;
  std::ifstream input(data.substr(0, data.rfind("/search/")) + "/core/data/" + file);
  EXPECT_TRUE(input.is_open()) << file;
  std::vector<TPerftCase> cases;
  std::string line;
  while (std::getline(input, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream parts(line);
    std::string fen, depth, leaves;
    std::getline(parts, fen, ';');
    std::getline(parts, depth, ';');
    std::getline(parts, leaves);
    cases.push_back({fen, std::stoi(depth), std::stoull(leaves)});
  }
  return cases;
}

// Walks a table as standard chess or as Chess960 (each castling field read as a Chess960 game's).
void ExpectPerftCounts(const std::string& file, bool chess960) {
  const std::vector<TPerftCase> cases = PerftTable(file);
  ASSERT_GT(cases.size(), 10u) << file;
  for (const TPerftCase& c : cases) {
    if (chess960) {
      const TChess960Game game(c.Fen);
      TBoard board = game.Board();
      EXPECT_EQ(Perft(board, c.Depth), c.Leaves) << c.Fen << " depth " << c.Depth;
    } else {
      TBoard board = Board(c.Fen);
      EXPECT_EQ(Perft(board, c.Depth), c.Leaves) << c.Fen << " depth " << c.Depth;
    }
  }
}

TEST(StrongBoard, PerftMatchesThePublishedCounts) { ExpectPerftCounts("perft.txt", false); }

// Start positions, middle-game positions and every castling case (king on b or g, the rook beside
// the king or on its target, king and rook swapping, castling through or into check, a castling
// rook that shields its king), as Stockfish counts them.
TEST(StrongBoard, Chess960PerftMatchesTheTables) { ExpectPerftCounts("perft960.txt", true); }

// All 960 start positions and the cases above to depth 6.
TEST(SlowStrongBoard, Chess960PerftMatchesTheTablesDeep) { ExpectPerftCounts("perft960_slow.txt", true); }

std::set<std::string> CoreMoves(const Tpozice& position) {
  TTahy list;
  GenerujTahy(position, list);
  std::set<std::string> moves;
  for (int k = 1; k <= list.poctah; ++k) moves.insert(TahNaText(list.t[k]));
  return moves;
}

// What the random games have met: positions, and castlings to either side.
struct TWalked {
  int Positions = 0;
  int KingSideCastlings = 0;
  int QueenSideCastlings = 0;
};

// Random games from the board, checking every position on the way against the core.
void WalkRandomGames(const TBoard& initial, int games, std::mt19937& random, TWalked& walked) {
  for (int game = 0; game < games; ++game) {
    TBoard board = initial;
    std::vector<TMove> played;
    for (int ply = 0; ply < 120; ++ply) {
      const Tpozice position = board.ToPozice();
      const std::string fen = board.Fen();
      ++walked.Positions;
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
      // The core's form and back, the core's position after the move, checks, and take-back.
      for (int k = 0; k < legal.Count; ++k) {
        const TMove move = legal.Moves[k];
        const TTah1 coreMove = ToTah1(move, board.SideToMove());
        ASSERT_EQ(FromTah1(board, coreMove), move) << fen << " " << MoveToText(move);
        if (KindOf(move) == CastlingMove) {
          ++(ToSquare(move) > FromSquare(move) ? walked.KingSideCastlings : walked.QueenSideCastlings);
          ASSERT_FALSE(board.IsTactical(move)) << fen << " " << MoveToText(move);
        }
        Tpozice coreAfter = position;
        ProvedTah(coreAfter, coreMove);
        const bool givesCheck = board.GivesCheck(move);
        const std::uint64_t keyAfter = board.KeyAfter(move);
        board.DoMove(move);
        ASSERT_TRUE(StejnePozice(board.ToPozice(), coreAfter))
            << fen << " " << MoveToText(move) << ": " << board.Fen() << " against " << PoziceNaFEN(coreAfter);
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
    ASSERT_EQ(board.Fen(), initial.Fen());
  }
}

// Random games from each start, in a standard game or a Chess960 one; they must meet castling
// to both sides.
void ExpectAgreementAlongRandomGames(std::initializer_list<const char*> starts, bool chess960, int games,
                                     unsigned seed) {
  std::mt19937 random(seed);
  TWalked walked;
  for (const char* start : starts) {
    std::optional<TChess960Game> game;
    if (chess960) game.emplace(start);
    WalkRandomGames(game ? game->Board() : Board(start), games, random, walked);
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(walked.Positions, 5000);
  EXPECT_GT(walked.KingSideCastlings, 0);
  EXPECT_GT(walked.QueenSideCastlings, 0);
}

TEST(StrongBoard, AgreesWithTheCoreAlongRandomGames) {
  ExpectAgreementAlongRandomGames({"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                                   "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                                   "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                                   "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1"},
                                  false, 40, 20261216);
}

// The same in Chess960 games: start positions (the king on b, on g, between rooks on b and g),
// a middle-game position, and the castling cases: the king on its target already, the rook on
// the king's target, king and rook swapping squares, the rook's target held by the other rook, a
// castling rook that shields its king, a third rook.
TEST(StrongBoard, AgreesWithTheCoreAlongRandomChess960Games) {
  ExpectAgreementAlongRandomGames(
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1",
       "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1",
       "nrbbqknr/pppppppp/8/8/8/8/PPPPPPPP/NRBBQKNR w HBhb - 0 1",
       "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
       "r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1", "r4kr1/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w GAga - 0 1",
       "2rk3r/pppppppp/8/8/8/8/PPPPPPPP/2RK3R w HChc - 0 1", "1rkr4/8/8/8/8/8/8/1RKR4 w DBdb - 0 1",
       "4k3/8/8/8/8/8/8/qRK4R w HB - 0 1", "rr2k2r/8/8/8/8/8/8/RR2K2R w HBhb - 0 1"},
      true, 12, 20261217);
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

// Chess960 castling case by case, written as the king taking its rook: where the king and the
// rook end (the FEN after it), that the board takes it back, and the castlings the rules forbid,
// which the board neither generates nor accepts from a table.
TEST(StrongBoard, Chess960CastlingMovesTheKingAndTheRook) {
  const struct {
    const char* what;
    const char* fen;
    const char* move;
    const char* after;  // the board's FEN after the move; empty: the rules forbid it
  } cases[] = {
      {"the king from b to g", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1", "b1h1",
       "rk5r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 b kq -"},
      {"the king from b to c, the rook from a to d", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1", "b1a1",
       "rk5r/pppppppp/8/8/8/8/PPPPPPPP/2KR3R b kq -"},
      {"the king stays on g", "r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1", "g1h1",
       "r5kr/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 b kq -"},
      {"king and rook swap squares", "r4kr1/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w GAga - 0 1", "f1g1",
       "r4kr1/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 b kq -"},
      {"Black swaps queen-side", "2rk3r/pppppppp/8/8/8/8/PPPPPPPP/2RK3R b HChc - 0 1", "d8c8",
       "2kr3r/pppppppp/8/8/8/8/PPPPPPPP/2RK3R w KQ -"},
      {"the king passes its own rook", "4k3/8/8/8/8/8/8/1RKR4 w DB - 0 1", "c1d1", "4k3/8/8/8/8/8/8/1R3RK1 b - -"},
      {"the rook's square is on an attacked path", "1rkr4/8/8/8/8/8/8/1RKR4 w DBdb - 0 1", "c1d1", ""},
      {"the queen-side rook's target holds the other rook", "1rkr4/8/8/8/8/8/8/1RKR4 w DBdb - 0 1", "c1b1", ""},
      {"through check", "1k5r/4r3/8/8/8/8/8/1K5R w H - 0 1", "b1h1", ""},
      {"into check", "1k5r/6r1/8/8/8/8/8/1K5R w H - 0 1", "b1h1", ""},
      {"the rook shields its king", "4k3/8/8/8/8/8/8/qRK4R w HB - 0 1", "c1b1", ""},
      {"the rook shields its king's target", "4k3/8/8/8/8/8/8/qR1K3R w HB - 0 1", "d1b1", ""},
      {"a knight on the rook's path", "4k3/8/8/8/8/8/8/RN3K1R w HA - 0 1", "f1a1", ""},
      {"the king passes the knight's file", "4k3/8/8/8/8/8/8/RN3K1R w HA - 0 1", "f1h1",
       "4k3/8/8/8/8/8/8/RN3RK1 b - -"},
      {"in check", "r3k1r1/pppp1ppp/8/8/4r3/8/PPPP1PPP/R3K1R1 w KQq - 0 1", "e1g1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TChess960Game game(c.fen);
    TBoard board = game.Board();
    const TMove move = strong_test::Move(board, c.move);
    ASSERT_EQ(KindOf(move), CastlingMove) << c.move;
    EXPECT_EQ(MoveToText(move), c.move);
    TMoveList legal;
    GenerateLegal(board, legal);
    const bool generated = std::find(legal.Moves, legal.Moves + legal.Count, move) != legal.Moves + legal.Count;
    if (*c.after == '\0') {
      EXPECT_FALSE(generated);
      EXPECT_FALSE(board.IsPseudoLegal(move) && board.IsLegal(move));
      continue;
    }
    ASSERT_TRUE(generated);
    EXPECT_TRUE(board.IsPseudoLegal(move) && board.IsLegal(move));
    EXPECT_FALSE(board.IsTactical(move));
    const std::string before = board.Fen();
    board.DoMove(move);
    EXPECT_EQ(board.Fen(), c.after);
    EXPECT_EQ(board.Key(), ZobristKlic(board.ToPozice()));
    board.UndoMove(move);
    EXPECT_EQ(board.Fen(), before);
    EXPECT_EQ(board.Key(), ZobristKlic(game.Position()));
  }
}

// In standard chess castling stays the king's two-file move: the same board in a Chess960 game
// castles as the king taking its rook, and neither game takes the other's form for castling (a
// table move from the other kind of game is refused).
TEST(StrongBoard, CastlingIsWrittenAsTheGameWritesIt) {
  const std::string fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  auto expectCastlings = [](const TBoard& board, const std::set<std::string>& castlings,
                            std::initializer_list<int> otherGamesTargets) {
    TMoveList legal;
    GenerateLegal(board, legal);
    std::set<std::string> found;
    for (int k = 0; k < legal.Count; ++k)
      if (KindOf(legal.Moves[k]) == CastlingMove) found.insert(MoveToText(legal.Moves[k]));
    EXPECT_EQ(found, castlings);
    for (const int to : otherGamesTargets) {
      const TMove other = MakeMove(E1, to, CastlingMove);
      EXPECT_FALSE(board.IsPseudoLegal(other)) << MoveToText(other);
      EXPECT_NE(KindOf(FromTah1(board, ToTah1(other, White))), CastlingMove) << MoveToText(other);
    }
  };
  expectCastlings(Board(fen), {"e1c1", "e1g1"}, {A1, H1});
  const TChess960Game game(fen);
  expectCastlings(game.Board(), {"e1a1", "e1h1"}, {C1, G1});
}

// Castling rights in a Chess960 game: lost by the king's move and by the castling rook's (not by
// another rook of the side), and by a capture on a castling rook's square; the board agrees with
// the core's move. X-FEN names the inner of two rooks on a side by its file.
TEST(StrongBoard, Chess960RightsLostByKingAndRookMovesAndCaptures) {
  const struct {
    const char* fen;
    const char* move;
    const char* after;
  } cases[] = {
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "g1g8", "1r2k1R1/8/8/8/8/8/8/1R2K3 b Qq -"},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "b1b8", "1R2k1r1/8/8/8/8/8/8/4K1R1 b Kk -"},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "g1h1", "1r2k1r1/8/8/8/8/8/8/1R2K2R b Qkq -"},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "e1f1", "1r2k1r1/8/8/8/8/8/8/1R3KR1 b kq -"},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 b GBgb - 0 1", "e8d7", "1r4r1/3k4/8/8/8/8/8/1R2K1R1 w KQ -"},
      // A rook beyond the castling one moves: the rights stay (the remaining rook is outermost now).
      {"4k3/8/8/8/8/8/8/RR2K2R w HB - 0 1", "a1a2", "4k3/8/8/8/8/8/R7/1R2K2R b KQ -"},
      {"4k3/8/8/8/8/8/8/RR2K2R w HB - 0 1", "b1b8", "1R2k3/8/8/8/8/8/8/R3K2R b K -"},
      {"4k3/8/8/8/8/8/8/RR2K2R w HB - 0 1", "h1h8", "4k2R/8/8/8/8/8/8/RR2K3 b B -"},
      // A bishop takes the king-side rook on its square.
      {"4k3/8/8/8/8/8/7b/1R2K1R1 b GB - 0 1", "h2g1", "4k3/8/8/8/8/8/8/1R2K1b1 w Q -"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.move);
    const TChess960Game game(c.fen);
    TBoard board = game.Board();
    const TMove move = strong_test::Move(board, c.move);
    ASSERT_TRUE(board.IsPseudoLegal(move) && board.IsLegal(move));
    Tpozice coreAfter = game.Position();
    ProvedTah(coreAfter, ToTah1(move, board.SideToMove()));
    board.DoMove(move);
    EXPECT_EQ(board.Fen(), c.after);
    EXPECT_TRUE(StejnePozice(board.ToPozice(), coreAfter)) << PoziceNaFEN(coreAfter);
    EXPECT_EQ(board.Key(), ZobristKlic(coreAfter));
  }
}

}  // namespace
