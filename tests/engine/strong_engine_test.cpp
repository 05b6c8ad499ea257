// The engine with the strong searcher: searches stopped from another thread while the command
// thread reads the search's state and changes the table between searches. Run under
// ThreadSanitizer, these show that the table, the current line and the records are shared safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "engine/quorlin_engine.h"
#include "tests/engine/fake_engine_output.h"

namespace {

class StrongEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto fake = std::make_unique<TFakeEngineOutput>();
    output = fake.get();
    engine.SetOutput(std::move(fake));
    engine.CommonOptions().OwnBook().SetValue(false);
    engine.CommonOptions().ShowCurrLine().SetValue(true);
    engine.SearchKind().SetValue(TQuorlinEngine::SearchStrong);
    engine.LevelManager().SetMyLevel(std::make_shared<TInfiniteLevel>());
    engine.LevelManager().SetInfiniteAnalysis(true);
    engine.SetPositionFromString("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8");
  }

  std::size_t Count(const std::string& call) const {
    std::vector<std::string> calls = output->Calls();
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
  }

  TQuorlinEngine engine;
  TFakeEngineOutput* output = nullptr;
};

TEST_F(StrongEngineTest, SearchesStoppedFromAnotherThreadEndWithTheirMove) {
  for (int search = 1; search <= 3; ++search) {
    const std::size_t reported = Count("DrawAMoves");
    engine.Start();
    // Another thread stops the search once it has reported a line; meanwhile this one reads what
    // the interface reads.
    std::thread stopper([this, reported] {
      EXPECT_TRUE(output->WaitForCalls("DrawAMoves", reported + 1, std::chrono::seconds(10)));
      engine.Stop();
    });
    std::string line;
    while (!engine.WaitForCalculationDone(1)) {
      line = engine.GetCurrentLine();
      (void)engine.AnalysisInfo().ActualAnalysisToString("--");
    }
    stopper.join();
    EXPECT_EQ(Count("ShowBestMove"), static_cast<std::size_t>(search));
    EXPECT_FALSE(engine.AnalysisInfo().BestMove().empty());
    // Between searches a new game empties the table and a new size takes its place.
    engine.NewGame();
    engine.Hash().SetValue(search + 1);
    EXPECT_EQ(engine.SilnyMyslitel().Table().SizeMegaBytes(), static_cast<std::size_t>(search + 1));
  }
  // A size asked for while a search runs waits for the next search.
  engine.Start();
  engine.Hash().SetValue(7);
  EXPECT_EQ(engine.SilnyMyslitel().Table().SizeMegaBytes(), 4u);
  engine.Stop();
  EXPECT_TRUE(engine.WaitForCalculationDone(10000));
  engine.Start();
  engine.Stop();
  EXPECT_TRUE(engine.WaitForCalculationDone(10000));
  EXPECT_EQ(engine.SilnyMyslitel().Table().SizeMegaBytes(), 7u);
}

}  // namespace

namespace {

// Plays knight moves there and back: legal from the start position, as many plies as asked.
void PlayKnightShuffle(TQuorlinEngine& engine, int plies) {
  const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int ply = 0; ply < plies; ++ply) engine.DoMove(moves[ply % 4]);
}

}  // namespace

// Choosing the strong search switches random play off, each time the option becomes Strong; a
// user who then switches it on keeps it, and the classic search leaves it alone.
TEST(StrongEngineOptions, ChoosingTheStrongSearchSwitchesRandomPlayOff) {
  TQuorlinEngine engine;
  TSwitchArgument& randomPlay = engine.CommonOptions().RandomPlay();
  ASSERT_TRUE(randomPlay.GetValue());
  engine.SearchKind().SetValueFromString("Strong");
  EXPECT_FALSE(randomPlay.GetValue());
  randomPlay.SetValue(true);
  engine.SearchKind().SetValueFromString("Strong");  // no change of the search
  EXPECT_TRUE(randomPlay.GetValue());
  engine.SearchKind().SetValueFromString("Classic");
  EXPECT_TRUE(randomPlay.GetValue());
  engine.SearchKind().SetValueFromString("Strong");
  EXPECT_FALSE(randomPlay.GetValue());
}

// Random play varies the strong search's move only in the first ten moves of each side, counted
// from the game's start or from the move number of the position set, within "Random Value" (at
// most a pawn) of the best; the engine hands that tolerance to the searcher at the start.
TEST_F(StrongEngineTest, RandomPlayOnlyInTheOpening) {
  TSwitchArgument& randomPlay = engine.CommonOptions().RandomPlay();
  TNumericalIntervalArgument& randomValue = engine.CommonOptions().RandomValue();
  const struct {
    const char* position;  // "startpos" or a FEN
    int plies;             // knight moves played after it
    bool on;
    std::int64_t value;
    std::int32_t tolerance;
  } cases[] = {
      {"startpos", 0, true, 20, 200},
      {"startpos", 18, true, 20, 200},  // White's tenth move
      {"startpos", 19, true, 20, 200},  // Black's tenth move
      {"startpos", 20, true, 20, 0},    // White's eleventh
      {"startpos", 0, false, 20, 0},
      {"startpos", 0, true, 500, 1000},  // five pawns: at most one
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 8", 4, true, 20, 200},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 8", 6, true, 20, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 10", 0, true, 20, 200},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 11", 0, true, 20, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 x", 0, true, 20, 200},  // no number: 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.position) + " and " + std::to_string(c.plies) + " plies");
    if (std::string(c.position) == "startpos")
      engine.SetStartPos();
    else
      engine.SetPositionFromString(c.position);
    PlayKnightShuffle(engine, c.plies);
    randomPlay.SetValue(c.on);
    randomValue.SetValue(c.value);
    EXPECT_EQ(engine.StrongRandomTolerance(), c.tolerance);
  }
  // The searcher gets it when the search starts.
  engine.SetStartPos();
  randomPlay.SetValue(true);
  randomValue.SetValue(30);
  engine.Start();
  engine.Stop();
  ASSERT_TRUE(engine.WaitForCalculationDone(10000));
  EXPECT_EQ(engine.SilnyMyslitel().RandomTolerance(), 300);
}

// A clock is planned with the strong search's own plan exactly when the strong search runs; the
// engine announces the plan after the clock.
TEST_F(StrongEngineTest, TheStrongSearchPlansTheClockItself) {
  engine.LevelManager().SetInfiniteAnalysis(false);
  for (const char* search : {"Strong", "Classic"}) {
    SCOPED_TRACE(search);
    engine.SearchKind().SetValueFromString(search);
    engine.SetStartPos();
    PlayKnightShuffle(engine, 4);
    auto clock = std::make_shared<TTimeControlLevel>();
    clock->SetMoveCount(40);
    clock->SetTimeUsage(50);
    clock->SetAnalysisInfo(&engine.AnalysisInfo());
    engine.LevelManager().SetMyLevel(clock);
    engine.LevelManager().SetMyRemainTime(MillisecondsToTimeSpan(500));
    const std::size_t infos = output->Infos().size();
    engine.Start();
    ASSERT_TRUE(engine.WaitForCalculationDone(10000));
    const bool strong = std::string(search) == "Strong";
    EXPECT_EQ(clock->StrongPlan(), strong);
    EXPECT_EQ(clock->MoveNumber(), 3u);
    const std::vector<std::string> told = output->Infos();
    ASSERT_GT(told.size(), infos + 1);
    EXPECT_EQ(told[infos].rfind("Time Control: ", 0), 0u) << told[infos];
    EXPECT_EQ(told[infos + 1].rfind("Strong Clock: Share: ", 0) == 0, strong) << told[infos + 1];
  }
}
