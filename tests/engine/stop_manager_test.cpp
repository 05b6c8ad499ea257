#include "engine/stop_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/fake_engine_output.h"

namespace {

TTimeSpan Ms(std::int64_t milliseconds) { return MillisecondsToTimeSpan(milliseconds); }

using Lines = std::vector<std::string>;

// A stop manager wired as the engine wires it, with a recording output.
struct StopManagerFixture : ::testing::Test {
  TAnalysisInfo info;
  TLevelManager levels;
  TFakeEngineOutput output;
  TStopManager stop;

  StopManagerFixture() {
    stop.SetLevelManager(&levels);
    stop.SetAnalysisInfo(&info);
    stop.SetEngineOutput(&output);
    info.Clear();
    info.FixElapsedTime(0);
  }
  void SetLevel(std::shared_ptr<TCustomLevel> level) { levels.SetMyLevel(std::move(level)); }
  // The iteration just finished: depth, selective depth, legal root moves and the nodes it
  // searched.
  void Iteration(int depth, int selDepth, int moveCount = 20, std::uint64_t nodes = 1000) {
    info.SetDepth(depth);
    info.SetNodes(info.Nodes() + nodes);
    info.SetSelDepth(selDepth);
    info.SetMoveCount(moveCount);
  }
  // A record of the line (1 the best) with its score.
  void Record(std::int16_t score, std::uint16_t line = 1) {
    TSubtreeStatus status;
    status.Score = score;
    status.ScoreBound = TScoreBound::sbExact;
    status.MoveCount = 1;
    status.MultiPv = line;
    std::vector<std::string> moves = {"e2e4"};
    info.AddAnalysis(status, moves, 0);
  }
};

}  // namespace

TEST_F(StopManagerFixture, MateScoreLimitsTheDepthAndStops) {
  SetLevel(std::make_shared<TInfiniteLevel>());
  stop.Start();
  Iteration(1, 1);
  Record(32764);  // mate in 3 plies
  stop.UpdateStopAnalysis();
  EXPECT_EQ(stop.MaxDepth(), 1);
  EXPECT_EQ(stop.Cause(), TStopCause::scWinScore);
  EXPECT_EQ(output.Infos(), (Lines{"Maximal Depth: 1", "Stop Cause: Win Score"}));
}

TEST_F(StopManagerFixture, MateScoreInInfiniteAnalysisStopsOnlyPastTheMateDepth) {
  levels.SetInfiniteAnalysis(true);
  stop.Start();
  Iteration(1, 1);
  Record(32762);  // mate in 5 plies: depth limit 3
  stop.UpdateStopAnalysis();
  EXPECT_EQ(stop.Cause(), TStopCause::scNone);
  EXPECT_EQ(output.Infos(), (Lines{"Maximal Depth: 3"}));
  Iteration(4, 4);
  stop.UpdateStopAnalysis();
  EXPECT_EQ(stop.Cause(), TStopCause::scWinScore);
  // The depth limit alone also ends infinite analysis before the next iteration.
  stop.Start();
  output.ClearCalls();
  Iteration(3, 3);
  stop.UpdateStopAnalysis();
  stop.UpdateStopDepth();
  EXPECT_EQ(stop.Cause(), TStopCause::scLevelOnDepth);
}

// Several lines report one after another. Once the first line's mate has stopped the search, the
// lines after it set and tell nothing more; the maximal depth is told once however many lines
// carry the mate. In an infinite analysis of several lines the mate leaves the other lines open.
TEST_F(StopManagerFixture, MateInSeveralLinesIsToldOnce) {
  SetLevel(std::make_shared<TInfiniteLevel>());
  stop.Start();
  Iteration(1, 1);
  Record(32764);
  stop.UpdateStopAnalysis();
  for (std::uint16_t line = 2; line <= 5; ++line) {
    Record(32760, line);
    stop.UpdateStopAnalysis();
  }
  EXPECT_EQ(stop.Cause(), TStopCause::scWinScore);
  EXPECT_EQ(output.Infos(), (Lines{"Maximal Depth: 1", "Stop Cause: Win Score"}));

  // Single line in infinite analysis: the mate ends it past its depth.
  levels.SetInfiniteAnalysis(true);
  output.ClearCalls();
  stop.Start();
  Iteration(4, 4);
  Record(32764);
  stop.UpdateStopAnalysis();
  stop.UpdateStopAnalysis();
  EXPECT_EQ(stop.Cause(), TStopCause::scWinScore);
  EXPECT_EQ(output.Infos(), (Lines{"Maximal Depth: 1", "Stop Cause: Win Score"}));

  // Several lines: neither the mate (found in the second iteration) nor its depth ends the
  // analysis.
  output.ClearCalls();
  stop.Start();
  for (int depth = 1; depth <= 6; ++depth) {
    Iteration(depth, depth);
    for (std::uint16_t line = 1; line <= 3; ++line) {
      Record(line == 1 && depth > 1 ? 32764 : 30, line);
      stop.UpdateStopAnalysis();
    }
    stop.UpdateStopDepth();
  }
  EXPECT_EQ(stop.Cause(), TStopCause::scNone);
  EXPECT_EQ(stop.MaxDepth(), 99);
}

// An iteration that searched no node (the root judged at once, as a dead draw is) ends the search,
// also an infinite analysis: every deeper one would do the same.
TEST_F(StopManagerFixture, AnIterationWithoutNodesEndsTheSearch) {
  levels.SetInfiniteAnalysis(true);
  stop.Start();
  Iteration(1, 1, 20, 0);
  stop.UpdateStopDepth();
  EXPECT_EQ(stop.Cause(), TStopCause::scNoIncrement);
  // An iteration with nodes goes on.
  stop.Start();
  Iteration(2, 2, 20, 1);
  stop.UpdateStopDepth();
  EXPECT_EQ(stop.Cause(), TStopCause::scNone);
}

TEST_F(StopManagerFixture, OneLegalMoveStopsOutsideInfiniteAnalysis) {
  SetLevel(std::make_shared<TInfiniteLevel>());
  levels.SetInfiniteAnalysis(true);
  stop.Start();
  Iteration(1, 1, 1);
  stop.UpdateStopDepth();
  EXPECT_EQ(stop.Cause(), TStopCause::scNone);

  // Outside it the move is searched a few plies deep, for its score, and then played.
  levels.SetInfiniteAnalysis(false);
  info.Clear();
  info.SetMoveCount(1);
  for (int depth = 0; depth < TStopManager::NoChoiceDepth; ++depth) {
    stop.Start();
    Iteration(depth, depth, 1);
    stop.UpdateStopDepth();
    EXPECT_EQ(stop.Cause(), TStopCause::scNone) << depth;
  }
  Iteration(TStopManager::NoChoiceDepth, TStopManager::NoChoiceDepth, 1);
  stop.UpdateStopDepth();
  EXPECT_EQ(stop.Cause(), TStopCause::scNoChoise);
  EXPECT_EQ(output.Infos(), (Lines{"Stop Cause: No Choise"}));
}

TEST_F(StopManagerFixture, DepthRulesInTheirOrder) {
  auto depthLevel = std::make_shared<TMaximalDepthLevel>();
  depthLevel->SetValue(6);
  SetLevel(depthLevel);
  stop.Start();
  EXPECT_EQ(stop.MaxDepth(), 99);

  Iteration(3, 2);  // never reached its own depth
  stop.UpdateStopDepth();
  EXPECT_EQ(stop.Cause(), TStopCause::scNoIncrement);

  stop.Start();
  Iteration(4, 9);
  Record(ScoreNone);  // no score is not a lost position
  stop.UpdateStopDepth();
  EXPECT_EQ(stop.Cause(), TStopCause::scNone);
  Record(-32001);
  stop.UpdateStopDepth();
  EXPECT_EQ(stop.Cause(), TStopCause::scLoseScore);

  stop.Start();
  Record(50);
  Iteration(5, 9);
  stop.UpdateStopDepth();
  EXPECT_EQ(stop.Cause(), TStopCause::scNone);
  Iteration(6, 9);
  stop.UpdateStopDepth();
  EXPECT_EQ(stop.Cause(), TStopCause::scLevelOnDepth);
  EXPECT_EQ(output.Infos(),
            (Lines{"Stop Cause: No Increment", "Stop Cause: Lose Score", "Stop Cause: Level On Depth"}));
}

TEST_F(StopManagerFixture, DepthLimitNinetyNineEndsEvenInfiniteAnalysis) {
  levels.SetInfiniteAnalysis(true);
  stop.Start();
  Iteration(98, 98);
  stop.UpdateStopDepth();
  EXPECT_EQ(stop.Cause(), TStopCause::scNone);
  Iteration(99, 99);
  stop.UpdateStopDepth();
  EXPECT_EQ(stop.Cause(), TStopCause::scLevelOnDepth);

  // A limit set from outside applies from the next start.
  stop.SetLevelMaxDepth(5);
  EXPECT_EQ(stop.MaxDepth(), 99);
  stop.Start();
  EXPECT_EQ(stop.MaxDepth(), 5);
  Iteration(5, 5);
  stop.UpdateStopDepth();
  EXPECT_EQ(stop.Cause(), TStopCause::scLevelOnDepth);
}

TEST_F(StopManagerFixture, AbortReportsOnceAndStartClearsIt) {
  stop.Start();
  stop.Abort();
  stop.Abort();
  EXPECT_EQ(stop.Cause(), TStopCause::scUserAbort);
  EXPECT_EQ(output.Infos(), (Lines{"Stop Cause: User Abort"}));
  stop.Start();
  EXPECT_EQ(stop.Cause(), TStopCause::scNone);
  EXPECT_FALSE(stop.Stopped());
  // A search that has ended by itself has nothing left to abort.
  stop.Finish();
  stop.Abort();
  EXPECT_EQ(stop.Cause(), TStopCause::scNone);
  EXPECT_EQ(output.Infos(), (Lines{"Stop Cause: User Abort"}));
}

TEST_F(StopManagerFixture, LevelTestsAskedAtNodeMoveAndAnalysis) {
  auto moveTime = std::make_shared<TMoveTimeLevel>();
  moveTime->SetValue(Ms(1000));
  SetLevel(moveTime);
  stop.Start();
  Iteration(3, 3);
  info.FixElapsedTime(Ms(5000));
  stop.UpdateStopMove();
  stop.UpdateStopAnalysis();
  stop.UpdateStopDepth();
  EXPECT_EQ(stop.Cause(), TStopCause::scNone);  // an exact move time stops only at a node

  levels.SetInfiniteAnalysis(true);
  stop.UpdateStopNode();
  EXPECT_EQ(stop.Cause(), TStopCause::scNone);
  levels.SetInfiniteAnalysis(false);
  stop.UpdateStopNode();
  EXPECT_EQ(stop.Cause(), TStopCause::scLevelOnNode);

  stop.Start();
  moveTime->SetValueType(TLevelValueType::lvtMaximal);
  stop.UpdateStopMove();
  EXPECT_EQ(stop.Cause(), TStopCause::scLevelOnMove);
  EXPECT_EQ(output.Infos(), (Lines{"Stop Cause: Level On Node", "Stop Cause: Level On Move"}));
}

// A ponder search is judged as an infinite analysis (no level, no single-move rule) until the hit;
// then the level's node test is planned again from the count reached.
TEST_F(StopManagerFixture, APonderSearchHearsNoLevelUntilTheHit) {
  auto nodes = std::make_shared<TNodesLevel>();
  nodes->SetValue(1000);
  SetLevel(nodes);
  stop.Start();
  stop.SetPondering(true);
  EXPECT_TRUE(stop.InfiniteAnalysis());
  EXPECT_FALSE(stop.NodeTestDue(1000000));
  info.SetNodes(5000);
  Iteration(3, 3, 1);
  stop.UpdateStopNode();
  stop.UpdateStopDepth();
  EXPECT_EQ(stop.Cause(), TStopCause::scNone);
  stop.PonderHit();
  EXPECT_FALSE(stop.Pondering());
  EXPECT_FALSE(stop.InfiniteAnalysis());
  EXPECT_TRUE(stop.NodeTestDue(info.Nodes() + 1));
  stop.UpdateStopNode();
  EXPECT_EQ(stop.Cause(), TStopCause::scLevelOnNode);
  // The next search ponders only when told so.
  stop.SetPondering(true);
  stop.Start();
  EXPECT_FALSE(stop.Pondering());
}

TEST_F(StopManagerFixture, RunningSearchKeepsItsLevelWhenACommandReplacesIt) {
  auto first = std::make_shared<TNodesLevel>();
  first->SetValue(100);
  std::weak_ptr<TCustomLevel> watch = first;
  SetLevel(std::move(first));
  stop.Start();
  // A command replaces the level while the search runs; the search still judges by the old one.
  SetLevel(std::make_shared<TInfiniteLevel>());
  EXPECT_FALSE(watch.expired());
  info.SetNodes(100);
  stop.UpdateStopNode();
  EXPECT_EQ(stop.Cause(), TStopCause::scLevelOnNode);
  // The next search takes the new level, and the old one is freed.
  stop.Start();
  EXPECT_TRUE(watch.expired());
  stop.UpdateStopNode();
  EXPECT_EQ(stop.Cause(), TStopCause::scNone);
}

TEST_F(StopManagerFixture, LevelSetAfterTheAnalysisInformationLearnsIt) {
  auto depthLevel = std::make_shared<TMaximalDepthLevel>();
  depthLevel->SetValue(2);
  SetLevel(depthLevel);
  EXPECT_EQ(depthLevel->AnalysisInfo(), nullptr);
  stop.Start();
  EXPECT_EQ(depthLevel->AnalysisInfo(), &info);
}

TEST_F(StopManagerFixture, NodeRateLimit) {
  stop.SetLimitNodesPerSecond(6000);
  EXPECT_EQ(stop.SleepAfterNodes(), 101u);
  stop.SetLimitNodesPerSecond(59.5);
  EXPECT_EQ(stop.SleepAfterNodes(), 1u);
  stop.SetLimitNodesPerSecond(0);
  EXPECT_EQ(stop.SleepAfterNodes(), 0u);

  // 3003 nodes at 60 000 per second should take 50 ms: the search is held back that long.
  stop.SetLimitNodesPerSecond(60000);
  ASSERT_EQ(stop.SleepAfterNodes(), 1001u);
  SetLevel(std::make_shared<TInfiniteLevel>());
  stop.Start();
  info.FixElapsedTime(-1);
  info.ElapsedTimeStopwatch().Start();
  info.SetNodes(3003);
  stop.UpdateStopNode();
  EXPECT_GE(info.ElapsedTime(), Ms(49));
  EXPECT_EQ(stop.Cause(), TStopCause::scNone);

  // A level that fires meanwhile ends the wait.
  auto moveTime = std::make_shared<TMoveTimeLevel>();
  moveTime->SetValue(Ms(1));
  SetLevel(moveTime);
  stop.Start();
  info.SetNodes(info.Nodes() + 60060);  // one more second's worth
  stop.UpdateStopNode();
  EXPECT_EQ(stop.Cause(), TStopCause::scLevelOnNode);
  EXPECT_LT(info.ElapsedTime(), Ms(900));
  // A clock that stands still cannot hold the search for ever.
  info.FixElapsedTime(0);
  SetLevel(std::make_shared<TInfiniteLevel>());
  stop.Start();
  info.SetNodes(2002);
  stop.UpdateStopNode();
  EXPECT_EQ(stop.Cause(), TStopCause::scNone);
}

// The count reaches the rate's step in a lump (helper threads' nodes are added a thousand at a
// time), past a multiple of it: the search is still held back, and the helpers are told to wait
// (Throttling) exactly as long.
TEST_F(StopManagerFixture, NodeRateHoldsNodesThatArriveInLumps) {
  // A level that never stops and notes whether the helpers were told to wait while it was asked
  // (the wait asks the level after every step).
  struct TWatchingLevel : TCustomLevel {
    const TStopManager* Stop = nullptr;
    int Asked = 0, AskedWhileThrottling = 0;
    bool GetStopNode() override {
      ++Asked;
      if (Stop->Throttling()) ++AskedWhileThrottling;
      return false;
    }
    std::string GetAsString() const override { return "Watching"; }
  };
  auto level = std::make_shared<TWatchingLevel>();
  level->Stop = &stop;
  stop.SetLimitNodesPerSecond(60000);
  ASSERT_EQ(stop.SleepAfterNodes(), 1001u);
  SetLevel(level);
  stop.Start();
  info.FixElapsedTime(-1);
  info.ElapsedTimeStopwatch().Start();
  info.SetNodes(3500);  // 3500 nodes at 60 000 a second take 58 ms
  ASSERT_TRUE(stop.NodeTestDue(3500));
  stop.UpdateStopNode();
  EXPECT_GE(info.ElapsedTime(), Ms(57));
  EXPECT_EQ(stop.Cause(), TStopCause::scNone);
  // Every step of the wait but the last test after it was taken with the helpers held.
  EXPECT_GE(level->Asked, 3);
  EXPECT_EQ(level->AskedWhileThrottling, level->Asked - 1);
  EXPECT_FALSE(stop.Throttling());
}

// The command thread aborts while the search thread counts nodes and asks at each one.
TEST(StopManagerThread, AbortFromTheCommandThreadEndsTheSearchLoop) {
  TAnalysisInfo info;
  TLevelManager levels;
  TFakeEngineOutput output;
  TStopManager stop;
  stop.SetLevelManager(&levels);
  stop.SetAnalysisInfo(&info);
  stop.SetEngineOutput(&output);
  auto budget = std::make_shared<TNodesLevel>();
  budget->SetValue(UINT64_MAX);
  levels.SetMyLevel(budget);
  info.Clear();
  info.ElapsedTimeStopwatch().Start();
  stop.Start();

  std::thread search([&] {
    while (!stop.Stopped()) {
      info.NextNode();
      stop.UpdateStopNode();
    }
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (info.Nodes() < 10000 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  stop.Abort();
  search.join();
  EXPECT_GE(info.Nodes(), 10000u);
  EXPECT_EQ(stop.Cause(), TStopCause::scUserAbort);
  EXPECT_EQ(output.Infos(), (Lines{"Stop Cause: User Abort"}));
}
