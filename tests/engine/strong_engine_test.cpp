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
