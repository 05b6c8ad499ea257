// The strength limit through the engine's options: a limited search plays the same moves for a
// seed, weaker levels search fewer nodes than their budget allows and never more, the move played
// is a legal one the root-move filter accepts, and the options leave a full-strength search as it
// was.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/rutiny.h"
#include "core/rychle.h"
#include "engine/quorlin_engine.h"
#include "search/strong/evaluate.h"
#include "tests/engine/fake_engine_output.h"

namespace {

const char* const Positions[] = {
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

class StrengthLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto fake = std::make_unique<TFakeEngineOutput>();
    engine.SetOutput(std::move(fake));
    engine.CommonOptions().OwnBook().SetValue(false);
    engine.CommonOptions().RandomPlay().SetValue(false);
    engine.StrongOptions().Search.SetValue(TStrongOptions::SearchStrong);
    // A depth no limited level reaches: the node budget ends these searches.
    auto level = std::make_shared<TMaximalDepthLevel>();
    level->SetValue(30);
    level->SetAnalysisInfo(&engine.AnalysisInfo());
    engine.LevelManager().SetMyLevel(level);
    engine.LevelManager().SetInfiniteAnalysis(false);
  }

  void Limit(int elo, int seed) {
    engine.StrongOptions().LimitStrength.SetValue(true);
    engine.StrongOptions().Elo.SetValue(elo);
    engine.StrongOptions().StrengthSeed.SetValue(seed);
  }

  struct TResult {
    std::string Move;
    std::uint64_t Nodes = 0;
  };
  // A search of the position in a new game (empty table and histories), of the root moves given
  // (none: every move).
  TResult Search(const char* fen, std::initializer_list<const char*> rootMoves = {}) {
    engine.NewGame();
    engine.SetPositionFromString(fen);
    if (rootMoves.size() != 0) {
      engine.RootMoves().ExcludeAll();
      for (const char* move : rootMoves) engine.RootMoves().Include(move);
    }
    engine.Start();
    EXPECT_TRUE(engine.WaitForCalculationDone(60000)) << fen;
    return {engine.AnalysisInfo().BestMove(), engine.AnalysisInfo().Nodes()};
  }

  TQuorlinEngine engine;
};

TEST_F(StrengthLimitTest, ASeedGivesTheSameMovesAndOtherSeedsOtherOnes) {
  for (const char* fen : Positions) {
    Limit(1600, 99);
    const TResult first = Search(fen);
    const TResult again = Search(fen);
    EXPECT_EQ(first.Move, again.Move) << fen;
    EXPECT_EQ(first.Nodes, again.Nodes) << fen;
  }
  // After 1. e4 many replies are about equal: at a weak level the seed decides among them.
  std::set<std::string> replies;
  for (int seed = 1; seed <= 8; ++seed) {
    Limit(1400, seed);
    replies.insert(Search(Positions[0]).Move);
  }
  EXPECT_GE(replies.size(), 2u);
}

TEST_F(StrengthLimitTest, WeakerLevelsSearchFewerNodesWithinTheirBudget) {
  for (const char* fen : {Positions[1], Positions[2]}) {
    std::uint64_t previous = 0;
    for (const int elo : {1320, 1800, 2300}) {
      Limit(elo, 5);
      const std::uint64_t nodes = Search(fen).Nodes;
      EXPECT_GT(nodes, previous) << fen << " at " << elo;
      EXPECT_LE(nodes, strong::TStrengthLimit(elo, 5).NodeBudget()) << fen << " at " << elo;
      previous = nodes;
    }
  }
}

TEST_F(StrengthLimitTest, TheMovePlayedIsLegalAndAcceptedByTheFilter) {
  for (const char* fen : Positions) {
    for (int seed = 1; seed <= 6; ++seed) {
      Limit(1320, seed);
      const std::string move = Search(fen).Move;
      TTahy legal{};
      GenerujTahy(engine.Pozice(), legal);
      std::set<std::string> moves;
      for (int k = 1; k <= legal.poctah; ++k) moves.insert(TahNaText(legal.t[k]));
      EXPECT_EQ(moves.count(move), 1u) << fen << " seed " << seed << ": " << move;
    }
  }
  // Two moves allowed: the limited search chooses between them only.
  std::set<std::string> chosen;
  for (int seed = 1; seed <= 6; ++seed) {
    Limit(1320, seed);
    const std::string move = Search(Positions[1], {"a2a3", "h2h3"}).Move;
    EXPECT_TRUE(move == "a2a3" || move == "h2h3") << move;
    chosen.insert(move);
  }
  engine.RootMoves().Clear();
  // Both are quiet moves of about equal value: the lowest level plays each of them sometimes.
  EXPECT_EQ(chosen.size(), 2u);
}

TEST_F(StrengthLimitTest, TheLimitSearchesOnOneThreadAndOffChangesNothing) {
  engine.StrongOptions().Threads.SetValue(3);
  Limit(2000, 1);
  Search(Positions[1]);
  EXPECT_EQ(engine.SilnyMyslitel().ThreadCount(), 1);
  EXPECT_TRUE(engine.SilnyMyslitel().Strength().Active());
  // The levels were measured with the tuned terms, so a limited search evaluates with them.
  EXPECT_FALSE(engine.SilnyMyslitel().Eval().UsesNetwork());
  // Off, the level and the seed are ignored: the same search at any of them.
  engine.StrongOptions().Threads.SetValue(1);
  engine.StrongOptions().LimitStrength.SetValue(false);
  auto level = std::make_shared<TMaximalDepthLevel>();
  level->SetValue(8);
  level->SetAnalysisInfo(&engine.AnalysisInfo());
  engine.LevelManager().SetMyLevel(level);
  const TResult full = Search(Positions[2]);
  EXPECT_FALSE(engine.SilnyMyslitel().Strength().Active());
  EXPECT_EQ(engine.SilnyMyslitel().Eval().UsesNetwork(), strong::BuiltInNetwork() != nullptr);
  engine.StrongOptions().Elo.SetValue(1320);
  engine.StrongOptions().StrengthSeed.SetValue(77);
  const TResult again = Search(Positions[2]);
  EXPECT_EQ(full.Move, again.Move);
  EXPECT_EQ(full.Nodes, again.Nodes);
  EXPECT_GT(full.Nodes, strong::TStrengthLimit(1320, 1).NodeBudget());
}

}  // namespace
