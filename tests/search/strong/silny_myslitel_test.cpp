// The strong searcher itself, without the engine around it: a table of positions searched to a
// fixed depth, each with the move it must play and, where the position has one, the score it
// must report (a mate with its distance, or a draw by the rules of the game it is handed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/partie.h"
#include "core/rutiny.h"
#include "core/rychle.h"
#include "search/strong/silny_myslitel.h"
#include "tests/search/search_fakes.h"
#include "tests/search/strong/strong_test_support.h"

namespace {

// A reported score as a UCI interface shows it: "mate 2", "mate -1", "cp 35".
std::string ScoreText(int reported) {
  if (std::abs(reported) > 32000) {
    const int plies = 32767 - std::abs(reported);
    return "mate " + std::to_string(reported > 0 ? (plies + 1) / 2 : -(plies + 1) / 2);
  }
  return "cp " + std::to_string(reported);
}

struct TSearchCase {
  const char* what;
  const char* fen;
  const char* moves;   // played from the FEN: the game's record
  int pliesLeft;       // before the fifty-move rule draws
  int depth;           // the last iteration the search reports
  const char* best;    // empty: any move
  const char* score;   // empty: any score
  bool terms = false;  // evaluated by the tuned terms instead of the built-in net
};

// Searches the case's game, which starts from the position (the FEN as its game reads it).
void ExpectFound(const TSearchCase& c, Tpozice position) {
  SCOPED_TRACE(c.what);
  // The game: the position, then the moves into a record, newest first.
  PJednoPartie record = nullptr;
  std::istringstream moves(c.moves);
  for (std::string text; moves >> text;) {
    const TTah1 move = TextNaTah(text, (position.stav.b & bBilyTahne) == 0);
    PridejDoPartie(record, DoplnTah(move, position));
    ProvedTah(position, move);
  }
  TFakeAnalysisInfo info;
  TFakeSearchOutput output;
  TFakeOptions options;
  TFakeRootMoves rootMoves;
  TFakeStopManager stopManager;
  stopManager.Analysis = &info;
  stopManager.MaxDepth = c.depth;
  TSilnyMyslitel searcher;
  if (c.terms) searcher.SetEval(strong::TEvalSource(strong::BuiltInWeights()));
  searcher.Connect(TSearchLinks{&info, &output, &options, &rootMoves, &stopManager});
  searcher.SetGame(position, record, c.pliesLeft);
  SmazPartii(record);
  searcher.DejTah();

  ASSERT_FALSE(info.Records.empty()) << c.fen;
  const TFakeRecord& last = info.Records.back();
  ASSERT_FALSE(info.Depths.empty()) << c.fen;
  EXPECT_EQ(info.Depths.back(), c.depth) << c.fen;
  if (*c.best != '\0') {
    EXPECT_EQ(last.Moves.front(), c.best) << c.fen;
  }
  if (*c.score != '\0') {
    EXPECT_EQ(ScoreText(last.Score), c.score) << c.fen;
  }
  const std::vector<std::string> messages = output.Messages();
  EXPECT_TRUE(messages.empty()) << c.fen << ": " << messages.front();
}

TEST(StrongSearcher, FindsTheMovesOfATableOfPositions) {
  const TSearchCase cases[] = {
      {"a back-rank mate", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "", 100, 4, "d1d8", "mate 1"},
      {"the scholar's mate", "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "", 100, 3, "h5f7",
       "mate 1"},
      {"a queen sacrifice mates in two", "5rk1/1p1q2bp/p2pN1p1/2pP2Bn/2P3P1/1P6/P4QKP/5R2 w - - 0 1", "", 100, 6,
       "f2f8", "mate 2"},
      {"Black mates in two", "6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", "", 100, 6, "g2g1", "mate 2"},
      {"a quiet rook move mates in three", "r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", "", 100, 7, "f6a6", "mate 3"},
      {"a hanging queen is taken", "4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1", "", 100, 4, "d2d5", ""},
      // Kg6 loses the race that g6 draws (the search must not prune the pawn's quiet move). The
      // net's search sees it two plies later: below depth 11 the queen's checks after both sides
      // promote lie past its horizon.
      {"a pawn race", "8/8/8/6PK/8/4p3/1k6/8 w - - 0 1", "", 100, 10, "g5g6", "", true},
      {"a pawn race by the net", "8/8/8/6PK/8/4p3/1k6/8 w - - 0 1", "", 100, 12, "g5g6", ""},
      // A queen behind, Black takes the draw that repeating a position of the game gives.
      {"a repetition of the game", "6k1/8/8/8/8/8/8/KQ6 b - - 0 1", "g8f8 a1a2 f8g8 a2a1", 100, 5, "g8f8", "cp 0"},
      // A queen ahead with one ply left before the fifty-move rule: no move can win any more.
      {"the fifty-move rule", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "", 1, 4, "", "cp 0"},
      // But a mate on that last ply is a mate.
      {"a mate on the fifty-move rule's last ply", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "", 1, 4, "d1d8", "mate 1"},
  };
  for (const TSearchCase& c : cases) ExpectFound(c, strong_test::Position(c.fen));
}

// Chess960 positions, castling written as the king taking its rook: a castling that mates (the
// king staying on its square, or stepping to c while the rook lands on d) and a castling that is
// the only legal move.
TEST(StrongSearcher, FindsChess960Castlings) {
  const TSearchCase cases[] = {
      {"castling mates, the king staying on g", "4rkr1/4p1p1/8/8/8/8/8/6KR w H - 0 1", "", 100, 3, "g1h1", "mate 1"},
      {"a queen-side castling mates", "2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1", "", 100, 3, "b1a1", "mate 1"},
      {"Black castles into a mate", "rk6/8/8/8/8/8/2P1P3/2RKR3 b a - 0 1", "", 100, 3, "b8a8", "mate 1"},
      {"castling is the only move", "1k3r2/8/8/8/8/7p/7P/6KR w H - 0 1", "", 100, 2, "g1h1", ""},
  };
  for (const TSearchCase& c : cases) {
    const strong_test::TChess960Game game(c.fen);
    ExpectFound(c, game.Position());
  }
}

}  // namespace
