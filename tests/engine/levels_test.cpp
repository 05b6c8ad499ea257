#include "engine/levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

TTimeSpan Ms(std::int64_t milliseconds) { return MillisecondsToTimeSpan(milliseconds); }

struct TClockCase {
  std::int64_t remainMs;
  std::uint32_t movesToGo;
  std::uint32_t moveIndex;
  std::int64_t incrementMs;
  std::uint32_t timeUsage;
  std::int64_t overheadMs;
  TTimeSpan maximal;  // ticks (nanoseconds)
  TTimeSpan average;
};

std::unique_ptr<TTimeControlLevel> Clock(const TClockCase& c) {
  auto level = std::make_unique<TTimeControlLevel>();
  level->SetIncrementTime(Ms(c.remainMs));
  level->SetMoveCount(c.movesToGo);
  level->SetMoveIncrementTime(Ms(c.incrementMs));
  level->SetTimeUsage(c.timeUsage);
  level->SetMaximalMoveOverhead(Ms(c.overheadMs));
  level->SetMoveIndex(c.moveIndex);
  return level;
}

// Search state for the time rules: depth, nodes and a frozen search time.
struct LevelFixture : ::testing::Test {
  TAnalysisInfo info;
  void At(int depth, std::int64_t elapsedMs, std::uint64_t nodes = 1) {
    info.FixElapsedTime(0);
    info.SetDepth(depth);
    info.FixElapsedTime(Ms(elapsedMs));
    info.SetNodes(nodes);
  }
};

}  // namespace

// Expected figures worked out by hand: a = max(1, round((moves to go - index) * 100 / usage)),
// b = max(0, clock - overhead), maximal = min(b, round(3 * (b + (a - 1) * increment) / a)),
// average = the uncapped maximal div 3.
TEST(TimeControlLevel, ClockAllocation) {
  const std::vector<TClockCase> cases = {
      // 60 s, 35 moves planned for 70 with usage 50: maximal 2464 ms.
      {60000, 35, 0, 0, 50, 2500, 2'464'285'714, 821'428'571},
      // The last move of a control with usage 100: the whole clock less the overhead.
      {60000, 1, 0, 0, 100, 2500, 57'500'000'000, 57'500'000'000},
      // No moves to go, or an index past them: planned for one move.
      {10000, 0, 0, 2000, 50, 2500, 7'500'000'000, 7'500'000'000},
      {5000, 5, 10, 0, 100, 100, 4'900'000'000, 4'900'000'000},
      // Increments of the other planned moves count.
      {300000, 40, 0, 2000, 100, 100, 28'342'500'000, 9'447'500'000},
      {120000, 40, 15, 0, 50, 2500, 7'050'000'000, 2'350'000'000},
      // Less time than the overhead, none at all, or a flag already fallen: nothing to spend.
      {2000, 35, 0, 0, 50, 2500, 0, 0},
      {0, 35, 0, 0, 50, 2500, 0, 0},
      {-500, 35, 0, 0, 50, 2500, 0, 0},
      {0, 35, 0, 1000, 50, 2500, 0, 985'714'285},
  };
  for (const TClockCase& c : cases) {
    std::unique_ptr<TTimeControlLevel> level = Clock(c);
    SCOPED_TRACE("clock " + std::to_string(c.remainMs) + " ms, moves " + std::to_string(c.movesToGo) + ", index " +
                 std::to_string(c.moveIndex) + ", increment " + std::to_string(c.incrementMs));
    EXPECT_EQ(level->MaximalTime(), c.maximal);
    EXPECT_EQ(level->AverageTime(), c.average);
    EXPECT_EQ(level->MinimalTime(), Ms(50));
    EXPECT_GE(level->MaximalTime(), 0);
    EXPECT_LE(level->MaximalTime(), std::max<TTimeSpan>(0, Ms(c.remainMs - c.overheadMs)));
  }
  EXPECT_EQ(TimeSpanToMilliseconds(Clock(cases[0])->MaximalTime()), 2464);
  // A time usage of 0 cannot come from the option; it is taken as 1 rather than divided by.
  EXPECT_EQ(Clock({60000, 35, 0, 0, 0, 2500, 0, 0})->MaximalTime(), Ms(57500) * 3 / 3500);
}

TEST(Levels, Texts) {
  std::unique_ptr<TTimeControlLevel> owned = Clock({60000, 35, 0, 1500, 50, 2500, 0, 0});
  TTimeControlLevel& clock = *owned;
  clock.SetFreeTime(Ms(250));
  EXPECT_EQ(clock.GetAsString(),
            "Time Control: Total Time: 60.000, Move Increment: 1.500, Free Time: 0.250, Remain Moves: 35");
  TTimeLevel& times = clock;
  EXPECT_EQ(times.TTimeLevel::GetAsString(), "Time Limits: Min: 0.050 | Avg: 2.300 | Max: 6.900");
  TMoveTimeLevel moveTime;
  moveTime.SetValue(Ms(1500));
  EXPECT_EQ(moveTime.GetAsString(), "Move Time: 1.500");
  TNodesLevel nodes;
  nodes.SetValue(5000);
  EXPECT_EQ(nodes.GetAsString(), "Nodes 5000");
  TMaximalDepthLevel depth;
  depth.SetValue(7);
  EXPECT_EQ(depth.GetAsString(), "Maximal Depth: 7");
  TWinInLevel winIn;
  winIn.SetValue(6);
  EXPECT_EQ(winIn.GetAsString(), "WinIn 6");
  EXPECT_EQ(TInfiniteLevel().GetAsString(), "Infinite");
}

TEST_F(LevelFixture, TimeLevelRules) {
  TTimeLevel level;
  level.SetAnalysisInfo(&info);
  level.SetMinimalTime(Ms(50));
  level.SetAverageTime(Ms(1000));
  level.SetMaximalTime(Ms(3000));
  info.SetAverageMoveOverhead(Ms(100));

  // New depth: not before the first iteration; then once half the average is used (with overhead).
  At(0, 10000);
  EXPECT_FALSE(level.GetStopDepth());
  At(1, 399);
  EXPECT_FALSE(level.GetStopDepth());
  At(1, 401);
  EXPECT_TRUE(level.GetStopDepth());
  level.SetMinimalTime(Ms(5000));  // the minimal time holds the average back, not the maximum
  EXPECT_FALSE(level.GetStopDepth());
  At(1, 2900);
  EXPECT_TRUE(level.GetStopDepth());
  level.SetMinimalTime(Ms(50));

  // Root move: from depth 2, past twice the average without overhead, unless the best move is in doubt.
  At(2, 2000);
  EXPECT_FALSE(level.GetStopMove());
  At(2, 2001);
  EXPECT_TRUE(level.GetStopMove());
  info.SetChangedMove(true);
  EXPECT_FALSE(level.GetStopMove());
  info.SetChangedMove(false);
  info.SetBadMove(true);
  EXPECT_FALSE(level.GetStopMove());
  At(1, 2500);
  EXPECT_FALSE(level.GetStopMove());

  // Node: every 1000th node from depth 2, at the maximal time with overhead.
  At(2, 2900, 5000);
  EXPECT_TRUE(level.GetStopNode());
  At(2, 2899, 5000);
  EXPECT_FALSE(level.GetStopNode());
  At(2, 2900, 5001);
  EXPECT_FALSE(level.GetStopNode());
  At(1, 2900, 5000);
  EXPECT_FALSE(level.GetStopNode());
}

TEST_F(LevelFixture, MoveTimeEqualStopsOnlyAtANode) {
  TMoveTimeLevel level;
  level.SetAnalysisInfo(&info);
  level.SetValue(Ms(1000));
  ASSERT_EQ(level.ValueType(), TLevelValueType::lvtEqual);
  info.SetAverageMoveOverhead(Ms(100));
  At(5, 899, 7);
  EXPECT_FALSE(level.GetStopNode());
  At(5, 900, 7);
  EXPECT_TRUE(level.GetStopNode());  // exactly when the time with overhead reaches the value
  At(5, 100000, 7);
  EXPECT_FALSE(level.GetStopMove());
  EXPECT_FALSE(level.GetStopDepth());
}

// With the strong plan an exact time per move is used less the lag ("Move Overhead"), which takes
// at most a tenth of it; the average move overhead is not counted. No iteration begins once the
// time is used.
TEST_F(LevelFixture, MoveTimeWithTheStrongPlan) {
  const struct {
    std::int64_t valueMs, lagMs;
    double stopMs;
  } cases[] = {
      {1000, 30, 970},  // the lag as set
      {100, 30, 90},    // a tenth of the time at most
      {100, 0, 100},   {1, 30, 0.9}, {0, 30, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.valueMs) + " ms, lag " + std::to_string(c.lagMs));
    TMoveTimeLevel level;
    level.SetAnalysisInfo(&info);
    level.SetValue(Ms(c.valueMs));
    level.SetStrongPlan(true);
    level.SetStrongLag(Ms(c.lagMs));
    info.SetAverageMoveOverhead(Ms(500));
    const auto stop = static_cast<TTimeSpan>(std::llround(c.stopMs * static_cast<double>(Ms(1000)) / 1000));
    EXPECT_EQ(level.StrongStopTime(), stop);
    At(5, 0, 7);
    if (stop > 0) {
      info.FixElapsedTime(stop - 1);
      EXPECT_FALSE(level.GetStopNode());
      EXPECT_FALSE(level.GetStopDepth());
    }
    info.FixElapsedTime(stop);
    EXPECT_TRUE(level.GetStopNode());
    EXPECT_TRUE(level.GetStopDepth());
    EXPECT_FALSE(level.GetStopMove());
  }
}

TEST_F(LevelFixture, MoveTimeOtherTypes) {
  TMoveTimeLevel level;
  level.SetAnalysisInfo(&info);
  level.SetValue(Ms(1000));
  // Previous iteration 100 ms, last 200 ms at depth 2: the next is expected to take 361 ms.
  info.FixElapsedTime(0);
  info.SetDepth(1);
  info.FixElapsedTime(Ms(100));
  info.SetDepth(2);
  info.FixElapsedTime(Ms(300));
  info.SetDepth(3);
  ASSERT_EQ(info.EstimateNextDepthElapsedTime(), Ms(361));

  level.SetValueType(TLevelValueType::lvtMaximal);
  info.FixElapsedTime(Ms(639));
  EXPECT_FALSE(level.GetStopDepth());
  EXPECT_FALSE(level.GetStopNode());
  info.FixElapsedTime(Ms(640));
  EXPECT_TRUE(level.GetStopDepth());
  info.FixElapsedTime(Ms(1000));
  EXPECT_TRUE(level.GetStopNode());

  level.SetValueType(TLevelValueType::lvlAverage);
  info.FixElapsedTime(Ms(1639));
  EXPECT_FALSE(level.GetStopDepth());
  info.FixElapsedTime(Ms(1640));
  EXPECT_TRUE(level.GetStopDepth());
  EXPECT_FALSE(level.GetStopNode());

  level.SetValueType(TLevelValueType::lvtMinimal);
  info.FixElapsedTime(Ms(999));
  EXPECT_FALSE(level.GetStopDepth());
  EXPECT_FALSE(level.GetStopMove());  // the root-move test keeps to the value as well
  info.FixElapsedTime(Ms(1000));
  EXPECT_TRUE(level.GetStopDepth());
  EXPECT_FALSE(level.GetStopNode());
  info.FixElapsedTime(Ms(2001));
  EXPECT_TRUE(level.GetStopMove());
}

TEST_F(LevelFixture, NodeBudgets) {
  TNodesLevel level;
  level.SetAnalysisInfo(&info);
  level.SetValue(10000);
  // Iterations of 500 then 2000 nodes: the next is expected to end at 2500 + 8000 nodes.
  info.FixElapsedTime(0);
  info.SetNodes(500);
  info.SetDepth(1);
  info.SetNodes(2500);
  info.SetDepth(2);
  ASSERT_EQ(info.EstimateNextDepthNodes(), 10500u);

  EXPECT_FALSE(level.GetStopDepth());  // lvtEqual: only at a node
  EXPECT_FALSE(level.GetStopNode());
  info.SetNodes(10000);
  EXPECT_TRUE(level.GetStopNode());
  info.SetNodes(2500);

  level.SetValueType(TLevelValueType::lvtMaximal);
  EXPECT_TRUE(level.GetStopDepth());
  level.SetValue(10500);
  EXPECT_FALSE(level.GetStopDepth());
  level.SetValueType(TLevelValueType::lvlAverage);
  level.SetValue(5249);
  EXPECT_TRUE(level.GetStopDepth());
  level.SetValue(5250);
  EXPECT_FALSE(level.GetStopDepth());
  EXPECT_FALSE(level.GetStopNode());
  level.SetValueType(TLevelValueType::lvtMinimal);
  level.SetValue(2500);
  EXPECT_TRUE(level.GetStopDepth());
  level.SetValue(2501);
  EXPECT_FALSE(level.GetStopDepth());
}

TEST_F(LevelFixture, DepthLimitsAndInfinite) {
  TMaximalDepthLevel depth;
  TWinInLevel winIn;
  TInfiniteLevel infinite;
  depth.SetValue(4);
  winIn.SetValue(6);
  for (TCustomLevel* level : std::vector<TCustomLevel*>{&depth, &winIn, &infinite}) level->SetAnalysisInfo(&info);
  At(3, 0);
  EXPECT_FALSE(depth.GetStopDepth());
  At(4, 0);
  EXPECT_TRUE(depth.GetStopDepth());
  EXPECT_FALSE(winIn.GetStopDepth());
  At(6, 1000000, 1000);
  EXPECT_TRUE(winIn.GetStopDepth());
  EXPECT_FALSE(infinite.GetStopDepth() || infinite.GetStopNode() || infinite.GetStopMove() ||
               infinite.GetStopAnalysis());
  // A level without analysis information never fires.
  TMaximalDepthLevel unbound;
  EXPECT_FALSE(unbound.GetStopDepth());
}

TEST(LevelManager, SharesReplacedLevelsWithTheirUsers) {
  TLevelManager manager;
  manager.SetMyRemainTime(Ms(5000));
  manager.SetOpponentRemainTime(Ms(6000));
  manager.ResetLevels();
  EXPECT_EQ(manager.MyRemainTime(), 0);
  EXPECT_EQ(manager.OpponentRemainTime(), 0);

  auto first = std::make_shared<TMaximalDepthLevel>();
  std::weak_ptr<TCustomLevel> watch = first;
  manager.SetMyLevel(first);
  std::shared_ptr<TCustomLevel> inUse = manager.MyLevel();  // as a running search holds it
  first.reset();
  manager.SetMyLevel(std::make_shared<TInfiniteLevel>());
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(inUse->GetAsString(), "Maximal Depth: 0");
  inUse.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(manager.MyLevel()->GetAsString(), "Infinite");
  EXPECT_EQ(manager.OpponentLevel(), nullptr);
}

// The clock's text counts the moves left in the period from the move being searched; a clock that
// gives no number of moves (sudden death, planned over a default horizon) shows none.
TEST(Levels, TheTextShowsTheMovesLeftInThePeriod) {
  const struct {
    std::uint32_t moveCount, moveIndex;
    bool suddenDeath;
    const char* remain;
  } cases[] = {{40, 0, false, "40"}, {10, 9, false, "1"}, {10, 5, false, "5"}, {35, 0, true, "0"}, {0, 0, false, "0"}};
  for (const auto& c : cases) {
    TTimeControlLevel clock;
    clock.SetIncrementTime(Ms(30000));
    clock.SetMoveCount(c.moveCount);
    clock.SetSuddenDeath(c.suddenDeath);
    clock.SetMoveIndex(c.moveIndex);
    const std::string text = clock.GetAsString();
    EXPECT_EQ(text.substr(text.rfind(": ") + 2), c.remain) << c.moveCount << " " << c.moveIndex;
  }
}

// A clock the interface never tells: the engine keeps it as the interface's would run, its own
// searches charged, the increment given after each move and the next period's time after a
// period's last move. A new game (ResetLevels) starts it again; a told clock is the interface's.
TEST(LevelManager, KeepsTheClockTheInterfaceDoesNotTell) {
  TLevelManager manager;
  auto clock = std::make_shared<TTimeControlLevel>();
  clock->SetMoveCount(2);
  clock->SetPeriodic(true);
  clock->SetPeriodTime(Ms(60000));
  clock->SetMoveIncrementTime(Ms(1000));
  manager.SetMyLevel(clock);
  EXPECT_FALSE(manager.MyClockTold());
  EXPECT_EQ(clock->KeptClock(), Ms(60000));
  clock->SetMoveNumber(1);
  clock->ChargeMove(Ms(10000));
  EXPECT_EQ(clock->KeptClock(), Ms(51000));
  clock->SetMoveNumber(2);  // the period's last move: its time comes again
  clock->ChargeMove(Ms(20000));
  EXPECT_EQ(clock->KeptClock(), Ms(92000));
  clock->SetMoveNumber(3);
  clock->ChargeMove(Ms(95000));  // overrun: the clock may fall below zero, as a flag would
  EXPECT_EQ(clock->KeptClock(), Ms(-2000));
  manager.ResetLevels();
  EXPECT_EQ(clock->KeptClock(), Ms(60000));
  manager.SetMyRemainTime(Ms(4000));
  EXPECT_TRUE(manager.MyClockTold());
  manager.ResetLevels();
  EXPECT_FALSE(manager.MyClockTold());
}
