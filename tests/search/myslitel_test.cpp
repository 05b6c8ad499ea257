#include "search/myslitel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/ohodnot.h"
#include "core/partie.h"
#include "core/rutiny.h"
#include "core/rychle.h"
#include "tests/search/search_fakes.h"

namespace {

Tpozice Fen(const char* fen) {
  Tpozice pozice{};
  EXPECT_EQ(CtiFEN(fen, pozice), "") << fen;
  return pozice;
}

// A searcher wired to the fakes.
class MyslitelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stop.Analysis = &info;
    myslitel.SetAnalysisInfo(&info);
    myslitel.SetEngineOutput(&output);
    myslitel.SetOptions(&options);
    myslitel.SetRootMoves(&rootMoves);
    myslitel.SetStopManager(&stop);
  }
  void TearDown() override { SmazPartii(partie); }

  void SetPosition(const char* fen) {
    myslitel.SetPozice(Fen(fen));
    myslitel.SetPartie(partie);
  }
  // Plays coordinate moves from the FEN into the test's game record and hands both over.
  void SetGame(const char* fen, std::initializer_list<const char*> moves) {
    Tpozice pozice = Fen(fen);
    for (const char* text : moves) {
      const TTah1 tah = TextNaTah(text, (pozice.stav.b & bBilyTahne) == 0);
      PridejDoPartie(partie, DoplnTah(tah, pozice));
      ProvedTah(pozice, tah);
    }
    myslitel.SetPozice(pozice);
    myslitel.SetPartie(partie);
  }
  // A full-window search of the position as it is.
  std::int16_t Search(int depth, bool& complete, TRadek& line) {
    return myslitel.AlphaBeta(-32765, 32765, depth, complete, 1, line, TRadek::Kapacita);
  }

  TFakeAnalysisInfo info;
  TFakeSearchOutput output;
  TFakeStopManager stop;
  TFakeOptions options;
  TFakeRootMoves rootMoves;
  TMyslitel myslitel;
  PJednoPartie partie = nullptr;
};

// Black to move with a bare king in the corner: Kh8-g8 is its only move; White then has five king
// moves, and no position below has a capture.
constexpr const char* KingInTheCorner = "7k/8/6K1/8/8/8/8/8 b - - 0 1";

}  // namespace

TEST_F(MyslitelTest, MateAndStalemateAtAnyDepth) {
  const struct {
    const char* fen;
    std::int16_t value;
  } cases[] = {
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", -32765},  // White is mated
      {"3R2k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 32765},                              // Black is mated
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},                                      // stalemate
  };
  // The draw score is not the score of a stalemate.
  myslitel.SetRemisValue(777);
  for (const auto& c : cases) {
    SetPosition(c.fen);
    // At depth 0 the capture search decides: it knows a mate, but scores a quiet position.
    for (int depth = c.value == 0 ? 1 : 0; depth <= 3; ++depth) {
      bool complete = false;
      TRadek line;
      EXPECT_EQ(Search(depth, complete, line), c.value) << c.fen << " depth " << depth;
      EXPECT_TRUE(complete) << c.fen << " depth " << depth;
    }
  }
}

// Worked by hand from the node routine. Depth 1: the node (1), its only move's child at depth 0
// (2) and that child's capture search in the same position (3), which has no capture and returns
// the evaluation. Depth 2: the node (1); pass 0 as above (2 nodes); pass 1 searches the child at
// depth 1: the child (1) and, for each of White's five moves, a frontier node and its capture
// search (10). The value is White's best evaluation after its five replies, the line h8g8 and
// that reply.
TEST_F(MyslitelTest, HandWorkedNodeCountsOfTheKingInTheCorner) {
  SetPosition(KingInTheCorner);
  bool complete = true;
  TRadek line;
  Tpozice afterKg8 = Fen("6k1/8/6K1/8/8/8/8/8 w - - 1 2");
  EXPECT_EQ(Search(1, complete, line), Ohodnot(afterKg8));
  EXPECT_EQ(info.Nodes(), 3u);
  EXPECT_EQ(info.SelDepth(), 3);
  EXPECT_FALSE(complete);
  EXPECT_EQ(line.Text(), " h8g8");

  TTahy replies;
  GenerujTahy(afterKg8, replies);
  ASSERT_EQ(replies.poctah, 5);
  std::int16_t best = -32768;
  std::string bestReply;
  for (int k = 1; k <= replies.poctah; ++k) {
    Tpozice after = afterKg8;
    ProvedTah(after, replies.t[k]);
    if (Ohodnot(after) > best) {
      best = Ohodnot(after);
      bestReply = TahNaText(replies.t[k]);
    }
  }
  info.ResetNodes();
  line.Smaz();
  EXPECT_EQ(Search(2, complete, line), best);
  EXPECT_EQ(info.Nodes(), 14u);
  EXPECT_EQ(line.Text(), " h8g8 " + bestReply);
}

TEST_F(MyslitelTest, ARepetitionScoresTheDrawValueAndIsComplete) {
  // From Kg5/Kf8 the kings walk round until Black's only move, Kh8-g8, repeats the position after
  // Kf8-g8: the node is resolved without a single child search, whatever the depth.
  SetGame("5k2/8/8/6K1/8/8/8/8 w - - 0 1", {"g5g6", "f8g8", "g6f6", "g8h8", "f6g6"});
  ASSERT_TRUE(StejnePozice(myslitel.Pozice(), Fen(KingInTheCorner)));
  myslitel.SetRemisValue(123);
  for (int depth = 1; depth <= 3; ++depth) {
    info.ResetNodes();
    bool complete = false;
    TRadek line;
    EXPECT_EQ(Search(depth, complete, line), 123);
    EXPECT_TRUE(complete);
    EXPECT_EQ(info.Nodes(), 1u) << "depth " << depth;
  }
}

TEST_F(MyslitelTest, DepthOneSendsEveryChildStraightToTheCaptureSearch) {
  SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  bool complete = false;
  TRadek line;
  Search(1, complete, line);
  // The node, then per move a frontier node and its capture search (no captures after any move).
  EXPECT_EQ(info.Nodes(), 1u + 20 * 2);
  EXPECT_EQ(info.SelDepth(), 3);
}

TEST_F(MyslitelTest, AStopInMidSearchLeavesPositionRecordAndLineAsBefore) {
  SetGame("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {"g1f3", "g8f6", "f3g1", "f6g8", "e2e4"});
  for (bool showLine : {true, false}) {
    options.SetSearchShowCurrLine(showLine);
    const Tpozice before = myslitel.Pozice();
    const PJednoPartie record = myslitel.Partie();
    std::set<std::string> linesSeen;
    stop.Reset();
    stop.OnNode = [&] { linesSeen.insert(myslitel.CurrentLine()); };
    stop.StopAtNode = 5000;
    bool complete = true;
    TRadek line;
    EXPECT_EQ(Search(4, complete, line), NoScore);
    EXPECT_EQ(stop.NodeTests, 5000u);
    EXPECT_TRUE(StejnePozice(myslitel.Pozice(), before));
    EXPECT_EQ(myslitel.Partie(), record);
    EXPECT_EQ(myslitel.CurrentLine(), "");
    if (showLine) {
      // The line grows and shrinks with the search: many different lines, all of whole moves.
      EXPECT_GT(linesSeen.size(), 10u);
      for (const std::string& seen : linesSeen) EXPECT_EQ(seen.size() % 5, 0u) << seen;
    } else {
      EXPECT_EQ(linesSeen, std::set<std::string>{""});
    }
  }
}

TEST_F(MyslitelTest, MateInOneIsReportedAs32766AndEndsTheSearch) {
  SetPosition("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  myslitel.DejTah();
  ASSERT_FALSE(info.Records.empty());
  const TFakeRecord& best = info.Records.back();
  EXPECT_EQ(best.Moves.front(), "d1d8");
  EXPECT_EQ(best.Score, 32766);
  EXPECT_EQ(best.Bound, TScoreBound::sbExact);
  // Depth 2 sees that no shorter mate exists and the search ends by itself, far below the limit.
  EXPECT_EQ(info.Depths, (std::vector<int>{1, 2}));
  EXPECT_FALSE(stop.Stopped());
}

TEST_F(MyslitelTest, ASingleLegalMoveIsReportedWithoutSearch) {
  SetPosition(KingInTheCorner);
  myslitel.DejTah();
  EXPECT_EQ(info.Nodes(), 0u);
  ASSERT_EQ(info.Records.size(), 1u);
  EXPECT_EQ(info.Records[0].Moves, std::vector<std::string>{"h8g8"});
  // The static evaluation, from Black's side.
  EXPECT_EQ(info.Records[0].Score, ToReportedScore(static_cast<std::int16_t>(-Ohodnot(Fen(KingInTheCorner)))));
  EXPECT_EQ(info.Records[0].Bound, TScoreBound::sbExact);

  // In infinite analysis the single move is searched until the depth limit.
  info.Records.clear();
  stop.Infinite = true;
  stop.MaxDepth = 3;
  SetPosition(KingInTheCorner);
  myslitel.DejTah();
  EXPECT_EQ(info.Depths, (std::vector<int>{1, 2, 3}));
  EXPECT_GT(info.Nodes(), 0u);
}

TEST_F(MyslitelTest, NoLegalMoveIsReportedAsInformation) {
  SetPosition("8/8/8/8/8/4k3/4p3/4K3 w - - 0 1");
  myslitel.DejTah();
  EXPECT_EQ(output.Messages(), std::vector<std::string>{"info: No move available."});
  EXPECT_TRUE(info.Records.empty());
}

TEST_F(MyslitelTest, RejectedRootMovesAreNeverSearchedNorReported) {
  rootMoves.Accepted = {"b1c3", "g2g3"};
  stop.MaxDepth = 3;
  SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  myslitel.DejTah();
  // The count is that of the legal moves: the stop manager's rule for a single legal move must
  // not end a search that the filter restricts.
  EXPECT_EQ(info.MoveCount, 20);
  ASSERT_FALSE(info.CurrentMoves.empty());
  for (const std::string& current : info.CurrentMoves)
    EXPECT_TRUE(current.ends_with("b1c3") || current.ends_with("g2g3")) << current;
  ASSERT_FALSE(info.Records.empty());
  for (const TFakeRecord& record : info.Records)
    EXPECT_TRUE(record.Moves.front() == "b1c3" || record.Moves.front() == "g2g3") << record.Moves.front();
}

// Whether the moves can be played one after another from the position.
bool IsLegalLine(Tpozice pozice, const std::vector<std::string>& moves) {
  for (const std::string& text : moves) {
    TTahy legal;
    GenerujTahy(pozice, legal);
    bool found = false;
    for (int k = 1; k <= legal.poctah && !found; ++k) found = TahNaText(legal.t[k]) == text;
    if (!found) return false;
    ProvedTah(pozice, TextNaTah(text, (pozice.stav.b & bBilyTahne) == 0));
  }
  return true;
}

// A root move that repeats the position is scored as a draw without a search; it must not be
// reported with the line an earlier root move's search left behind.
TEST_F(MyslitelTest, ARootMoveScoredAsADrawIsReportedWithoutAnotherMovesLine) {
  options.Contempt = 10;
  stop.MaxDepth = 2;
  SetGame("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {"g1f3", "g8f6", "f3g1", "f6g8"});
  const Tpozice root = myslitel.Pozice();
  myslitel.DejTah();
  ASSERT_FALSE(info.Records.empty());
  bool drawReported = false;
  for (const TFakeRecord& record : info.Records) {
    EXPECT_TRUE(IsLegalLine(root, record.Moves)) << testing::PrintToString(record.Moves);
    // The draw is worth the contempt, 10 centipawns, to the side to move.
    if (record.Moves.front() == "g1f3" && record.Score == 10) {
      drawReported = true;
      EXPECT_EQ(record.Moves.size(), 1u) << testing::PrintToString(record.Moves);
    }
  }
  EXPECT_TRUE(drawReported) << "the contempt makes the repetition the best move";
}

// The filter may leave one move of many: that move is searched to the level like any other.
TEST_F(MyslitelTest, ASingleMoveLeftByTheFilterIsSearched) {
  rootMoves.Accepted = {"b8c6"};
  stop.MaxDepth = 3;
  SetGame("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {"e2e4", "e7e5", "g1f3"});
  myslitel.DejTah();
  EXPECT_EQ(info.Depths, (std::vector<int>{1, 2, 3}));
  EXPECT_GT(info.Nodes(), 1000u);
  ASSERT_FALSE(info.Records.empty());
  EXPECT_EQ(info.Records.back().Moves.front(), "b8c6");
  EXPECT_GT(info.Records.back().Moves.size(), 1u);
}

// The option switched on in the middle of a search shows whole lines from the root at once.
TEST_F(MyslitelTest, TheCurrentLineFollowsTheOptionDuringTheSearch) {
  SetPosition("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  const Tpozice root = myslitel.Pozice();
  options.SetSearchShowCurrLine(false);
  std::vector<std::string> seen;
  stop.OnNode = [&] {
    if (stop.NodeTests == 2000) options.SetSearchShowCurrLine(true);
    if (stop.NodeTests > 2000 && stop.NodeTests % 97 == 0) seen.push_back(myslitel.CurrentLine());
    if (stop.NodeTests < 2000) {
      EXPECT_EQ(myslitel.CurrentLine(), "");
    }
  };
  stop.StopAtNode = 30000;
  bool complete = true;
  TRadek line;
  Search(5, complete, line);
  // The line appears at the search's next step in the full-width tree.
  seen.erase(seen.begin(),
             std::find_if(seen.begin(), seen.end(), [](const std::string& text) { return !text.empty(); }));
  ASSERT_GT(seen.size(), 100u);
  for (const std::string& text : seen) {
    ASSERT_FALSE(text.empty());
    std::vector<std::string> moves;
    for (std::size_t at = 0; at < text.size(); at += 5) moves.push_back(text.substr(at, 4));
    EXPECT_TRUE(IsLegalLine(root, moves)) << text;
  }
}

// A root state prepared as the iteration would find it.
TMeziData RootState(TMyslitel& myslitel, std::int16_t alfa, std::int16_t beta) {
  TMeziData stav;
  myslitel.MeziVypocet().DejInfo(myslitel.Pozice(), stav);
  stav.Alfa = alfa;
  stav.Beta = beta;
  return stav;
}

TEST_F(MyslitelTest, RootFailHighRestartsAboveTheWindow) {
  // White takes the queen with its first (capturing) move, far above the window.
  SetPosition("4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1");
  TMeziData white = RootState(myslitel, -1000, -500);
  TRadek line;
  myslitel.RootPassWhite(white, 0, line, TRadek::Kapacita);
  ASSERT_EQ(info.Records.size(), 1u);
  EXPECT_EQ(info.Records[0].Moves, std::vector<std::string>{"d2d5"});
  EXPECT_EQ(info.Records[0].Bound, TScoreBound::sbLower);
  EXPECT_EQ(white.I, 1);
  EXPECT_EQ(white.Alfa, -501);
  EXPECT_EQ(white.Beta, 32765);
  EXPECT_EQ(white.Hloubka, 0);
  EXPECT_TRUE(info.BadMove);

  // The mirror: Black takes the queen, below its window.
  info.Records.clear();
  SetPosition("4k3/3r4/8/3Q4/8/8/8/4K3 b - - 0 1");
  TMeziData black = RootState(myslitel, 500, 1000);
  myslitel.RootPassBlack(black, 0, line, TRadek::Kapacita);
  ASSERT_EQ(info.Records.size(), 1u);
  EXPECT_EQ(info.Records[0].Moves, std::vector<std::string>{"d7d5"});
  EXPECT_EQ(info.Records[0].Bound, TScoreBound::sbLower);
  // Scores are reported from the side to move's view: Black is a rook up.
  EXPECT_GT(info.Records[0].Score, 300);
  EXPECT_EQ(black.I, 1);
  EXPECT_EQ(black.Alfa, -32765);
  EXPECT_EQ(black.Beta, 501);
}

TEST_F(MyslitelTest, RootFailLowSearchesTheSameDepthAgainBelowTheWindow) {
  SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  TMeziData white = RootState(myslitel, 5000, 6000);
  TRadek line;
  myslitel.RootPassWhite(white, 0, line, TRadek::Kapacita);
  EXPECT_TRUE(info.Records.empty());
  EXPECT_EQ(white.Alfa, -32765);
  EXPECT_EQ(white.Beta, white.Hodnoty[1] + 1);
  EXPECT_EQ(white.I, 1);
  EXPECT_EQ(white.Hloubka, 0);

  SetPosition("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  TMeziData black = RootState(myslitel, -6000, -5000);
  myslitel.RootPassBlack(black, 0, line, TRadek::Kapacita);
  EXPECT_TRUE(info.Records.empty());
  EXPECT_EQ(black.Beta, 32765);
  EXPECT_EQ(black.Alfa, black.Hodnoty[1] - 1);
  EXPECT_EQ(black.I, 1);
}

TEST_F(MyslitelTest, ANewBestMoveForBlackIsReportedAsAChange) {
  // The capture comes first in the list, the mate later in the same pass.
  output.SetDebugMode(true);
  stop.MaxDepth = 4;
  SetPosition("r5k1/8/8/2b5/3P4/8/5PPP/6K1 b - - 0 1");
  myslitel.DejTah();
  ASSERT_FALSE(info.Records.empty());
  EXPECT_EQ(info.Records.back().Moves.front(), "a8a1");
  EXPECT_EQ(info.Records.back().Score, 32766);
  EXPECT_TRUE(info.ChangedMove);
  const std::vector<std::string> messages = output.Messages();
  EXPECT_NE(std::find(messages.begin(), messages.end(), "debug: Best move is changed."), messages.end());
  // The trace of the first iteration, byte for byte.
  ASSERT_GE(messages.size(), 4u);
  EXPECT_EQ(messages[0], "debug: Start");
  EXPECT_EQ(messages[1], "debug:   Začínám iteraci do hloubky 1");
  EXPECT_TRUE(messages[2].starts_with("debug:   Alfa=")) << messages[2];
  EXPECT_EQ(messages[3], "debug:     Počítám tah c5d4");
  EXPECT_NE(std::find(messages.begin(), messages.end(), "debug:    Tah a8a1 je zlepšující"), messages.end());
}

TEST_F(MyslitelTest, RandomChoiceAmongMovesWithinTheTolerance) {
  SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  options.RandomPlay = true;
  options.RandomValue = 20;  // 200 thousandths
  const struct {
    std::int16_t third;
    int good;
  } cases[] = {{2850, 2}, {2900, 3}};
  for (const auto& c : cases) {
    std::set<std::string> played;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      TMeziData stav = RootState(myslitel, 0, 0);
      stav.Hodnoty[1] = 3100;
      stav.Hodnoty[2] = 3000;
      stav.Hodnoty[3] = c.third;
      stav.Hodnoty[4] = 2000;
      stav.Platnych = 4;
      info.Records.clear();
      myslitel.RandomGenerator().SetSeed(seed);
      TFakeSearchOutput seen;
      myslitel.SetEngineOutput(&seen);
      myslitel.ChooseRandomMove(stav, true);
      myslitel.SetEngineOutput(&output);
      const std::vector<std::string> messages = seen.Messages();
      ASSERT_GE(messages.size(), 1u + c.good);
      EXPECT_EQ(messages[0], "info: Good moves: " + std::to_string(c.good) + " / 4 / 20");
      EXPECT_EQ(messages[1], "info: " + TahNaText(stav.Tahy.t[1]) + " (cp 310)");
      if (info.Records.empty()) {
        played.insert(TahNaText(stav.Tahy.t[1]));
        EXPECT_EQ(messages.size(), 1u + c.good);
      } else {
        played.insert(info.Records[0].Moves.front());
        EXPECT_TRUE(messages.back().starts_with("info: I play ")) << messages.back();
      }
    }
    EXPECT_EQ(played.size(), static_cast<std::size_t>(c.good)) << c.third;
  }
  // Without random play no choice is made.
  options.RandomPlay = false;
  TMeziData stav = RootState(myslitel, 0, 0);
  stav.Platnych = 4;
  TFakeSearchOutput seen;
  myslitel.SetEngineOutput(&seen);
  myslitel.ChooseRandomMove(stav, true);
  myslitel.SetEngineOutput(&output);
  EXPECT_TRUE(seen.Messages().empty());
}
