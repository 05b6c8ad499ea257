// The strong evaluation: colour symmetry, the trace that the tuner fits (its coefficients times
// the weights give the evaluation back), weights handed to each evaluator, and judgement of
// positions whose outcome is known.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "search/strong/endgame.h"
#include "search/strong/evaluate.h"
#include "search/strong/quick_search.h"
#include "tests/search/strong/strong_test_support.h"

namespace {

using namespace strong;

// Every term must look at both colours alike (pawn directions, the king's cover, outposts).
TEST(StrongEvaluation, ColourMirrorScoresTheSame) {
  TEvaluator evaluator(BuiltInWeights());
  for (const Tpozice& position : strong_test::Positions(20000)) {
    const TBoard board = strong_test::Board(position), mirror = strong_test::Board(ZrcadloBarev(position));
    const int score = evaluator.Evaluate(board);
    ASSERT_EQ(evaluator.Evaluate(mirror), score) << board.Fen();
    ASSERT_LE(std::abs(score), 32000) << board.Fen();
  }
}

// The tuner's premise: the evaluation is the trace's coefficients times the weights, blended by
// the phase and the endgame scale the trace records (up to the rounding of the king's scaled
// terms). The cached evaluation agrees with the traced one.
TEST(StrongEvaluation, TraceTimesWeightsIsTheEvaluation) {
  TEvaluator evaluator(BuiltInWeights());
  int traced = 0;
  for (const Tpozice& position : strong_test::Positions(5000)) {
    const TBoard board = strong_test::Board(position);
    TTrace trace;
    const int white = evaluator.Trace(board, trace);
    const int plain = evaluator.Evaluate(board);
    ASSERT_EQ(board.SideToMove() == White ? white : -white, plain) << board.Fen();
    if (trace.Fixed) {
      EXPECT_EQ(trace.FixedScore, white);
      continue;
    }
    double mg = 0, eg = 0;
    for (int k = 0; k < ParameterCount; ++k) {
      mg += trace.Coefficient[k] * DefaultWeights[k].Mg;
      eg += trace.Coefficient[k] * DefaultWeights[k].Eg;
    }
    const double blended = (mg * trace.Phase + eg * (MaxPhase - trace.Phase) * trace.Scale / NormalScale) / MaxPhase;
    if (std::abs(white) < 32000) {
      ASSERT_NEAR(blended, white, 3.0) << board.Fen();
    }
    ++traced;
  }
  EXPECT_GT(traced, 4000);
}

// Weights are handed to each evaluator, never shared through a global: evaluators of two sets
// judge side by side, and one handed another set forgets the pawn scores it cached under the old
// one (the pawn terms come from the cache whenever the pawns and kings are the same).
TEST(StrongEvaluation, EachEvaluatorJudgesWithTheWeightsItWasHanded) {
  std::vector<TScore> changed(std::begin(DefaultWeights), std::end(DefaultWeights));
  changed[Tempo] = TScore(500, 0);
  for (int square = 0; square < 64; ++square) changed[PawnSquare + square] = TScore(square * 10, square * 10);
  const auto other = std::make_shared<const TEvalWeights>(changed.data());
  const TBoard start =
      strong_test::Board(strong_test::Position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
  TEvaluator builtIn(BuiltInWeights()), mine(other);
  EXPECT_EQ(mine.Evaluate(start), 500);
  EXPECT_EQ(builtIn.Evaluate(start), DefaultWeights[Tempo].Mg);
  EXPECT_EQ(mine.Evaluate(start), 500);

  const TBoard pawns = strong_test::Board(strong_test::Position("4k3/pp6/8/8/8/8/4PPPP/4K3 w - - 0 1"));
  const int before = builtIn.Evaluate(pawns);
  builtIn.SetSource(other);
  TEvaluator fresh(other);
  EXPECT_EQ(builtIn.Evaluate(pawns), fresh.Evaluate(pawns));
  EXPECT_NE(builtIn.Evaluate(pawns), before);
}

// Won endings without pawns are driven home: the lone king is worse off at the edge, and against
// bishop and knight in a corner of the bishop's colour.
TEST(StrongEvaluation, DrivesTheLoneKing) {
  TEvaluator evaluator(BuiltInWeights());
  auto score = [&](const char* fen) { return evaluator.Evaluate(strong_test::Board(strong_test::Position(fen))); };
  EXPECT_GT(score("8/8/8/8/8/8/RK6/7k w - - 0 1"), score("8/8/8/3k4/8/8/RK6/8 w - - 0 1"));
  // Light-squared bishop (f1... here e2): h1 and a8 are the corners to mate in.
  EXPECT_GT(score("8/8/8/8/8/4KN2/4B3/7k w - - 0 1"), score("7k/8/8/8/8/4KN2/4B3/8 w - - 0 1"));
  EXPECT_GT(score("8/8/8/8/8/4KN2/4B3/7k w - - 0 1"), 3000);
}

// Positions whose outcome is known, searched a little: dead draws and drawn endings near zero, a
// decisive outside passed pawn as decisive, a queen's mate found. By the tuned terms all of them;
// by the built-in net those that its endgame layer settles (the net's own judgement of the others
// is for matches to measure).
TEST(StrongEvaluation, JudgesKnownEndingsSensibly) {
  const struct {
    const char* fen;
    int low, high;  // the search's score, side to move's view, thousandths
    bool byTheNet;
  } cases[] = {
      {"8/8/4k3/8/8/3NK3/8/8 w - - 0 1", 0, 0, true},                     // king and knight: dead draw
      {"8/8/4k3/8/8/3NK3/5N2/8 w - - 0 1", 0, 0, true},                   // two knights
      {"k7/8/8/8/8/8/P7/2B3K1 w - - 0 1", -300, 300, true},               // the bishop of the wrong colour
      {"8/p4kpp/8/8/8/8/5PPP/6K1 w - - 0 1", -30000, -1500, false},       // Black's outside passed pawn
      {"4k3/5p2/3b2p1/7p/P6P/5PP1/4B3/4K3 w - - 0 1", -800, 800, false},  // opposite bishops, a pawn up
      {"8/8/8/4k3/8/8/8/KQ6 w - - 0 1", 5000, 32765, true},               // a queen mates
  };
  std::vector<TEvalSource> sources{TEvalSource(BuiltInWeights())};
  if (BuiltInNetwork() != nullptr) sources.emplace_back(BuiltInWeights(), BuiltInNetwork());
  for (const TEvalSource& source : sources) {
    TQuickSearch search(4, source);
    for (const auto& c : cases) {
      if (source.UsesNetwork() && !c.byTheNet) continue;
      search.NewGame();
      const TQuickSearch::TResult result = search.Search(strong_test::Position(c.fen), {}, 0, 0, 10);
      EXPECT_GE(result.Score, c.low) << c.fen << (source.UsesNetwork() ? " by the net" : " by the terms");
      EXPECT_LE(result.Score, c.high) << c.fen << (source.UsesNetwork() ? " by the net" : " by the terms");
    }
  }
  // The queens leave the board: a king in the middle, in check from a rook, is in real danger
  // with them and none without, but not four pawns' worth. Stockfish's 18-ply search: -2.18 and
  // 0.00 for these two.
  TEvaluator evaluator(BuiltInWeights());
  const int withQueens =
      evaluator.Evaluate(strong_test::Board(strong_test::Position("3qr1k1/5ppp/8/8/8/4K3/5PPP/3QR3 w - - 0 1")));
  const int without =
      evaluator.Evaluate(strong_test::Board(strong_test::Position("4r1k1/5ppp/8/8/8/4K3/5PPP/4R3 w - - 0 1")));
  EXPECT_GE(without - withQueens, 1000) << withQueens << " " << without;
  EXPECT_LE(without - withQueens, 3000) << withQueens << " " << without;
}

}  // namespace
