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
