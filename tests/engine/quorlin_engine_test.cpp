// The engine from the outside of its interface: positions and moves, the start and end of
// searches on the search thread, the refusals, the keep-awake count and the one-second tick.
#include "engine/quorlin_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/rutiny.h"
#include "support/exceptions.h"
#include "tests/engine/fake_engine_output.h"

namespace {

class QuorlinEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto fake = std::make_unique<TFakeEngineOutput>();
    output = fake.get();
    engine.SetOutput(std::move(fake));
    engine.CommonOptions().OwnBook().SetValue(false);
    engine.CommonOptions().RandomPlay().SetValue(false);
    engine.SetStartPos();
  }

  void SetDepthLevel(int depth) {
    auto level = std::make_shared<TMaximalDepthLevel>();
    level->SetValue(depth);
    level->SetAnalysisInfo(&engine.AnalysisInfo());
    engine.LevelManager().SetMyLevel(level);
  }

  std::size_t Count(const std::string& call) const {
    std::vector<std::string> calls = output->Calls();
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
  }

  TQuorlinEngine engine;
  TFakeEngineOutput* output = nullptr;
};

std::string Fen(const Tpozice& pozice) {
  // The board bytes and the state are all a test needs to compare.
  return std::string(reinterpret_cast<const char*>(&pozice), sizeof pozice);
}

}  // namespace

TEST_F(QuorlinEngineTest, MovesAreCheckedAndUndone) {
  const std::string start = Fen(engine.Pozice());
  engine.DoMoves("e2e4 e7e5");
  EXPECT_EQ(engine.SideToMove(), 0);
  EXPECT_EQ(engine.MovesPlayed(), 2);
  // The second move is illegal: the first stays played and the message says where it failed.
  try {
    engine.DoMoves("g1f3 e7e5 b1c3");
    FAIL() << "an illegal move was played";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "(MoveIndex: 2, StringIndex: 10): Illegal move: e7e5");
  }
  EXPECT_EQ(engine.MovesPlayed(), 3);
  EXPECT_EQ(engine.SideToMove(), 1);
  // Unreadable moves leave the board alone too.
  for (const char* bad : {"e2", "z9z9", "e7e8x", "e1g1"}) EXPECT_ANY_THROW(engine.DoMove(bad)) << bad;
  EXPECT_EQ(engine.MovesPlayed(), 3);
  engine.Undo();
  engine.Undo();
  engine.Undo();
  EXPECT_EQ(Fen(engine.Pozice()), start);
  EXPECT_EQ(engine.SideToMove(), 0);
  engine.Undo();
  EXPECT_EQ(output->ArgumentsOf("TellGUIError"), std::vector<std::string>{"No move for undo available."});
  EXPECT_EQ(Fen(engine.Pozice()), start);
}

TEST_F(QuorlinEngineTest, PromotionsTakeTheColourOfTheSideToMove) {
  engine.SetPositionFromString("8/1P4k1/8/8/8/8/1p4K1/8 w - - 0 1");
  engine.DoMoves("b7b8n b2b1q");
  EXPECT_EQ(engine.Pozice().sch[PoleNaIndex(0x71)], 2);   // b8: a White knight
  EXPECT_EQ(engine.Pozice().sch[PoleNaIndex(0x01)], -5);  // b1: a Black queen
}

TEST_F(QuorlinEngineTest, ASearchReportsItsBestMoveOnceAndReleasesTheKeepAwakeRequest) {
  SetDepthLevel(3);
  engine.Start();
  EXPECT_TRUE(engine.WaitForCalculationDone(10000));
  EXPECT_EQ(Count("ShowBestMove"), 1u);
  EXPECT_EQ(engine.PowerRequest().Count(), 0u);
  EXPECT_EQ(engine.AnalysisInfo().Depth(), 3);
  EXPECT_FALSE(engine.AnalysisInfo().BestMove().empty());
  // Under UCI the engine only reports; its board is unchanged.
  EXPECT_EQ(engine.MovesPlayed(), 0);
}

TEST_F(QuorlinEngineTest, AStartWhileSearchingIsRefusedAndTheSearchGoesOn) {
  engine.LevelManager().SetMyLevel(std::make_shared<TInfiniteLevel>());
  engine.LevelManager().SetInfiniteAnalysis(true);
  engine.Start();
  try {
    engine.Start();
    FAIL() << "a second search started";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Engine is running.");
  }
  EXPECT_EQ(engine.PowerRequest().Count(), 1u);
  EXPECT_FALSE(engine.WaitForCalculationDone(50));
  engine.Stop();
  EXPECT_TRUE(engine.WaitForCalculationDone(10000));
  EXPECT_EQ(Count("ShowBestMove"), 1u);
  EXPECT_EQ(engine.PowerRequest().Count(), 0u);
}

TEST_F(QuorlinEngineTest, WithoutALevelTheStartReportsAnEmptyBestMoveAndFails) {
  engine.LevelManager().SetMyLevel(nullptr);
  EXPECT_THROW(engine.Start(), EInvalidOperation);
  EXPECT_EQ(Count("ShowBestMove"), 1u);
  EXPECT_EQ(engine.PowerRequest().Count(), 0u);
  EXPECT_FALSE(engine.Searching());
}

TEST_F(QuorlinEngineTest, AClockWithoutMovesToGoIsPlannedForThirtyFiveMoves) {
  auto clock = std::make_shared<TTimeControlLevel>();
  clock->SetAnalysisInfo(&engine.AnalysisInfo());
  engine.LevelManager().SetMyLevel(clock);
  engine.LevelManager().SetMyRemainTime(MillisecondsToTimeSpan(60000));
  engine.Start();
  EXPECT_EQ(clock->MoveCount(), 35u);
  EXPECT_EQ(clock->IncrementTime(), MillisecondsToTimeSpan(60000));
  EXPECT_GT(clock->MaximalTime(), 0);
  engine.Stop();
  EXPECT_TRUE(engine.WaitForCalculationDone(10000));
}

TEST_F(QuorlinEngineTest, APeriodicClockIsPlannedForTheRestOfItsPeriod) {
  // 44 knight moves: each side has played 22, so with 20 moves a period the engine is at the
  // third move of its second period; a clock that gives its moves to go starts at index 0.
  for (int k = 0; k < 11; ++k)
    for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8"}) engine.DoMove(move);
  struct TCase {
    bool Periodic;
    std::uint32_t MoveCount, Index;
  };
  for (const TCase& c : {TCase{true, 20, 2}, TCase{true, 40, 22}, TCase{false, 20, 0}}) {
    auto clock = std::make_shared<TTimeControlLevel>();
    clock->SetMoveCount(c.MoveCount);
    clock->SetPeriodic(c.Periodic);
    clock->SetAnalysisInfo(&engine.AnalysisInfo());
    engine.LevelManager().SetMyLevel(clock);
    engine.LevelManager().SetMyRemainTime(MillisecondsToTimeSpan(60000));
    engine.Start();
    EXPECT_EQ(clock->MoveIndex(), c.Index) << c.MoveCount;
    // The time left is shared among the moves left in the period (Time Usage 100).
    EXPECT_NEAR(clock->AverageTime(), MillisecondsToTimeSpan(60000) / (c.MoveCount - c.Index), 1) << c.MoveCount;
    engine.Stop();
    ASSERT_TRUE(engine.WaitForCalculationDone(10000));
  }
}

// A position set by FEN brings its move number: the period counts from it, whichever side is to
// move, and the moves played since.
TEST_F(QuorlinEngineTest, APeriodCountsFromTheMoveNumberOfThePositionSet) {
  const struct {
    const char* fen;
    int plies;
    std::uint32_t index;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 6", 0, 5},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 1 6", 0, 5},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 6", 2, 6},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 10", 0, 9},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 11", 0, 0},
  };
  for (const auto& c : cases) {
    engine.SetPositionFromString(c.fen);
    const char* shuffle[] = {"g1f3", "g8f6"};
    for (int ply = 0; ply < c.plies; ++ply) engine.DoMove(shuffle[ply % 2]);
    auto clock = std::make_shared<TTimeControlLevel>();
    clock->SetMoveCount(10);
    clock->SetPeriodic(true);
    clock->SetAnalysisInfo(&engine.AnalysisInfo());
    engine.LevelManager().SetMyLevel(clock);
    engine.LevelManager().SetMyRemainTime(MillisecondsToTimeSpan(30000));
    engine.Start();
    EXPECT_EQ(clock->MoveIndex(), c.index) << c.fen << " +" << c.plies;
    EXPECT_EQ(clock->MovesLeft(), 10 - c.index) << c.fen << " +" << c.plies;
    engine.Stop();
    ASSERT_TRUE(engine.WaitForCalculationDone(10000));
  }
}

// Nobody tells the engine its clock: each search plans the clock the engine keeps, and the move it
// plays is charged to it.
TEST_F(QuorlinEngineTest, AClockNobodyTellsIsKeptByTheEngine) {
  auto clock = std::make_shared<TTimeControlLevel>();
  clock->SetMoveCount(40);
  clock->SetPeriodic(true);
  clock->SetPeriodTime(MillisecondsToTimeSpan(300000));
  clock->SetAnalysisInfo(&engine.AnalysisInfo());
  engine.LevelManager().SetMyLevel(clock);
  engine.LevelManager().ResetLevels();
  engine.SetDoMoveAfterStop(true);
  engine.Start();
  EXPECT_EQ(clock->IncrementTime(), MillisecondsToTimeSpan(300000));
  engine.Stop();
  ASSERT_TRUE(engine.WaitForCalculationDone(10000));
  EXPECT_EQ(engine.MovesPlayed(), 1);
  const TTimeSpan kept = clock->KeptClock();
  EXPECT_LT(kept, MillisecondsToTimeSpan(300000));
  EXPECT_GT(kept, MillisecondsToTimeSpan(290000));
  // The next search of the engine's starts from that clock.
  engine.DoMove("e7e5");
  engine.Start();
  EXPECT_EQ(clock->IncrementTime(), kept);
  engine.Stop();
  ASSERT_TRUE(engine.WaitForCalculationDone(10000));
}

TEST_F(QuorlinEngineTest, PlayingAloneTheEngineMakesItsMoveAfterTheSearch) {
  SetDepthLevel(2);
  engine.SetDoMoveAfterStop(true);
  engine.Start();
  ASSERT_TRUE(engine.WaitForCalculationDone(10000));
  EXPECT_EQ(engine.MovesPlayed(), 1);
  EXPECT_EQ(engine.SideToMove(), 1);
  EXPECT_EQ(Count("DoImportMove"), 1u);
  // The opponent's reply is checked against the new position.
  EXPECT_NO_THROW(engine.DoMove("e7e5"));
}

TEST_F(QuorlinEngineTest, ACancelledSearchNeitherReportsNorPlaysItsMove) {
  engine.LevelManager().SetMyLevel(std::make_shared<TInfiniteLevel>());
  engine.LevelManager().SetInfiniteAnalysis(true);
  engine.SetDoMoveAfterStop(true);
  engine.Start();
  engine.CancelSearch();
  EXPECT_EQ(Count("ShowBestMove"), 0u);
  EXPECT_EQ(engine.MovesPlayed(), 0);
  EXPECT_EQ(engine.PowerRequest().Count(), 0u);
}

TEST_F(QuorlinEngineTest, AnInfiniteSearchThatEndsByItselfHoldsItsMoveUntilStop) {
  engine.SetHoldInfiniteBestMove(true);
  engine.LevelManager().SetMyLevel(std::make_shared<TInfiniteLevel>());
  engine.LevelManager().SetInfiniteAnalysis(true);
  // Mate in one: the search ends by itself.
  engine.SetPositionFromString("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  engine.Start();
  ASSERT_TRUE(engine.WaitForCalculationDone(10000));
  EXPECT_EQ(Count("ShowBestMove"), 0u);
  EXPECT_TRUE(engine.BestMoveHeld());
  engine.Stop();
  engine.Stop();
  EXPECT_EQ(Count("ShowBestMove"), 1u);
  EXPECT_EQ(engine.AnalysisInfo().BestMove(), "d1d8");
  // A search that ended without a stop cause (no legal move) is not reported as aborted by a
  // later stop or cancel either: it was no longer running.
  engine.SetPositionFromString("8/8/8/8/8/4k3/4p3/4K3 w - - 0 1");
  engine.Start();
  ASSERT_TRUE(engine.WaitForCalculationDone(10000));
  EXPECT_TRUE(engine.BestMoveHeld());
  engine.Stop();
  engine.CancelSearch();
  EXPECT_EQ(Count("ShowBestMove"), 2u);
  for (const std::string& info : output->Infos()) EXPECT_NE(info, "Stop Cause: User Abort");
}

TEST_F(QuorlinEngineTest, DestructionDuringASearchEndsItWithItsBestMove) {
  // An output that counts best moves where the test can still see them after the engine is gone.
  struct TCountingOutput : TFakeEngineOutput {
    std::atomic<int>* shown;
    void ShowBestMove() override { ++*shown; }
  };
  std::atomic<int> shown{0};
  auto other = std::make_unique<TQuorlinEngine>();
  auto counting = std::make_unique<TCountingOutput>();
  counting->shown = &shown;
  other->SetOutput(std::move(counting));
  other->CommonOptions().OwnBook().SetValue(false);
  other->LevelManager().SetMyLevel(std::make_shared<TInfiniteLevel>());
  other->LevelManager().SetInfiniteAnalysis(true);
  other->Start();
  other.reset();
  EXPECT_EQ(shown, 1);
}

TEST_F(QuorlinEngineTest, TheOneSecondTickShowsTheCurrentLineWhileTheCommandThreadReads) {
  engine.CommonOptions().ShowCurrLine().SetValue(true);
  engine.LevelManager().SetMyLevel(std::make_shared<TInfiniteLevel>());
  engine.LevelManager().SetInfiniteAnalysis(true);
  engine.SetPositionFromString("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8");
  engine.Start();
  // The timer ticks at once when enabled and then every second; wait for its second tick while
  // reading the engine's state.
  std::string line;
  for (int k = 0; k < 1000; ++k) {
    line = engine.GetCurrentLine();
    (void)engine.AnalysisInfo().ActualAnalysisToString("--");
  }
  ASSERT_TRUE(output->WaitForCalls("DrawCurrLine", 2, std::chrono::seconds(10)));
  engine.Stop();
  EXPECT_TRUE(engine.WaitForCalculationDone(10000));
  EXPECT_GE(Count("OneSecond"), 2u);
  EXPECT_EQ(Count("ShowBestMove"), 1u);
}

TEST_F(QuorlinEngineTest, EngineStateShowsTheModes) {
  engine.SetDoMoveAfterStop(true);
  SetDepthLevel(4);
  engine.EngineStateToConsole();
  const std::vector<std::string> infos = output->Infos();
  EXPECT_EQ(infos,
            (std::vector<std::string>{"Analyze Mode: false", "Infinite Analysis: false", "Level: Maximal Depth: 4"}));
}

TEST(KeepAwakeRequest, EveryReleasePairsWithAnAcquire) {
  TKeepAwakeRequest request;
  request.Increment();
  request.Increment();
  request.Decrement();
  request.Decrement();
  EXPECT_EQ(request.Count(), 0u);
  try {
    request.Decrement();
    FAIL() << "a release without an acquire";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Can not decrement request which hasn't been incremented.");
  }
}

// What borrows the board (the benchmark) puts the game back whole: board, record, side to move
// and the fifty-move counter, so that repetitions and the clock count on as before.
TEST_F(QuorlinEngineTest, ASavedGameComesBackWhole) {
  engine.SetPositionFromString("4k3/8/8/8/8/8/8/R3K3 w Q - 37 20");
  engine.DoMoves("a1a2 e8d8 a2a1 d8e8");
  const std::string fen = engine.FenOfPosition();
  const std::unique_ptr<TGameSnapshot> game = engine.SaveGame();
  engine.SetPositionFromString("4k3/3pp3/8/8/8/8/3PP3/4K3 b - - 0 1");
  EXPECT_EQ(engine.SideToMove(), 1);
  engine.RestoreGame(*game);
  EXPECT_EQ(engine.FenOfPosition(), fen);
  EXPECT_EQ(engine.MovesPlayed(), 4);
  EXPECT_EQ(engine.SideToMove(), 0);
  EXPECT_EQ(engine.Clocks().Halfmoves, 41);
  // The record is the game's own: taking the moves back leads to the position set first.
  for (int k = 0; k < 4; ++k) engine.Undo();
  EXPECT_EQ(engine.FenOfPosition(), "4k3/8/8/8/8/8/8/R3K3 w Q - 37 20");
}
