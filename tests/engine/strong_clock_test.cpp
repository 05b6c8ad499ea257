// The strong search's clock plan: its figures for a table of clocks, the decisions it takes from a
// search's records, and whole periods and games played against a fake clock by a synthetic search.
// No real time passes: the search time is frozen and moved by hand.
#include "engine/strong_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/levels.h"
#include "engine/stop_manager.h"
#include "support/main_timer.h"

namespace {

TTimeSpan Ms(std::int64_t milliseconds) { return MillisecondsToTimeSpan(milliseconds); }
TTimeSpan Us(std::int64_t microseconds) {
  return DivideRoundHalfUp(static_cast<__int128>(microseconds) * MainTimer().Frequency(), 1000000);
}
// The synthetic search's time step.
constexpr std::int64_t StepUs = 50;
double ToMs(TTimeSpan span) { return 1000.0 * TimeSpanToSeconds(span); }

struct TPlanCase {
  const char* name;
  std::int64_t clockMs, incrementMs;
  std::uint32_t movesToGo;
  bool suddenDeath;
  std::uint32_t moveNumber, timeUsage;
  std::int64_t lagMs, reserveMs;
  double share, soft, hard;       // milliseconds
  double lag = -1, reserve = -1;  // as scaled down, milliseconds (-1: not checked)
};

TStrongClockFigures Figures(const TPlanCase& c) {
  TStrongClockFigures figures;
  figures.Clock = Ms(c.clockMs);
  figures.Increment = Ms(c.incrementMs);
  figures.MovesToGo = c.movesToGo;
  figures.SuddenDeath = c.suddenDeath;
  figures.MoveNumber = c.moveNumber;
  figures.TimeUsage = c.timeUsage;
  figures.Lag = Ms(c.lagMs);
  figures.Reserve = Ms(c.reserveMs);
  return figures;
}

}  // namespace

// Worked out by hand. Lag = min(lag, clock / moves / 2 + increment * 3 / 4); reserve =
// min(reserve, max(clock / 10, 5 lags)); budget = max(0, clock - reserve + (moves - 1) *
// increment - moves * lag); share = budget * weight(this move) / the weights of the moves to go
// (2.5 up to move 15, falling by 0.075 a move to 1 at move 35), without a period at most (clock -
// reserve) / 8; soft = share * 1.5 * usage / 50; hard = min(fraction * (clock - reserve - lag -
// (moves - 1) * max(0, lag - increment)), max(soft, 5 shares)), fraction 0.9 for a period's last
// move, else 0.8.
TEST(StrongClock, PlanFigures) {
  const TPlanCase cases[] = {
      // 40 moves in a minute, first move: weights 15 * 2.5 + 33.25 + 6 = 76.75, budget 53.5 s.
      {"40/1 move 1", 60000, 0, 40, false, 1, 50, 100, 2500, 1742.67, 2614.01, 8713.36, 100, 2500},
      // Move 26 with 15 to go and 20 s left: the reserve a tenth of the clock; weight 1.675 of
      // 18.375, budget 16.5 s.
      {"40/1 move 26", 20000, 0, 15, false, 26, 50, 100, 2500, 1504.08, 2256.12, 7520.41, 100, 2000},
      // The period's last move: the whole budget is its share, but nine tenths at most.
      {"40/1 move 40", 5000, 0, 1, false, 40, 50, 100, 2500, 4400, 3960, 3960, 100, 500},
      {"2 s, moves to go 1", 2000, 0, 1, false, 1, 50, 30, 2500, 1770, 1593, 1593, 30, 200},
      // 2 minutes + 1 s: a horizon of 35 moves with their increments (weights 71.75).
      {"2+1 move 1", 120000, 1000, 35, true, 1, 50, 100, 2500, 5156.79, 7735.19, 25783.97},
      // Sudden death late in the game: every move weighs 1.
      {"5 min, move 50", 300000, 0, 35, true, 50, 50, 100, 2500, 8400, 12600, 42000},
      // The increment carries a low clock: the share an eighth of the clock above the reserve,
      // the increments pay the lag of the moves to come.
      {"2+1 low clock", 9000, 1000, 35, true, 60, 50, 100, 2500, 1012.5, 1518.75, 5062.5, 100, 900},
      // Short clocks: the lag within half a move's time and three quarters of the increment, the
      // reserve within a tenth of the clock or five lags.
      {"10 s + 0.1 s", 10000, 100, 35, true, 1, 50, 30, 2500, 395.47, 593.21, 1977.35, 30, 1000},
      {"3 s + 0.03 s", 3000, 30, 35, true, 1, 50, 30, 2500, 93.03, 139.55, 465.16, 30, 300},
      {"1 s + 0.01 s", 1000, 10, 35, true, 1, 50, 30, 2500, 16.33, 24.49, 81.63, 21.79, 108.93},
      {"1 s + 0.01 s, a lag of a second", 1000, 10, 35, true, 1, 50, 1000, 2500, 16.33, 24.49, 81.63, 21.79, 108.93},
      {"1 s + 0.01 s, 0.2 s left", 200, 10, 35, true, 60, 50, 30, 2500, 3.59, 5.39, 17.96, 10.36, 51.79},
      {"40 moves in 10 s", 10000, 0, 40, false, 1, 50, 30, 2500, 254.07, 381.11, 1270.36, 30, 1000},
      // An increment as large as the clock: an eighth of the clock above the reserve.
      {"1 s + 1 s", 1000, 1000, 35, true, 1, 50, 30, 2500, 106.25, 159.38, 531.25, 30, 150},
      // Time usage scales the soft target; the hard limit stays, or rises to the target within
      // the part of the clock.
      {"usage 100", 60000, 0, 40, false, 1, 100, 100, 2500, 1742.67, 5228.01, 8713.36},
      {"usage 1000", 60000, 0, 40, false, 1, 1000, 100, 2500, 1742.67, 42800, 42800},
      // A reserve smaller than five lags stays as the user set it.
      {"recommended", 60000, 0, 40, false, 1, 100, 30, 60, 1913.36, 5740.07, 9566.78, 30, 60},
      {"recommended, last move", 1000, 0, 1, false, 40, 100, 30, 60, 910, 819, 819, 30, 60},
      // Nothing on the clock, or a fallen flag: nothing to spend.
      {"nothing left", 0, 0, 35, true, 1, 50, 100, 2500, 0, 0, 0, 0, 0},
      {"flag fallen", -500, 1000, 35, true, 10, 50, 100, 2500, 0, 0, 0},
  };
  for (const TPlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    TStrongClock clock;
    clock.Plan(Figures(c));
    EXPECT_NEAR(ToMs(clock.Share()), c.share, 0.01);
    EXPECT_NEAR(ToMs(clock.SoftTarget()), c.soft, 0.01);
    EXPECT_NEAR(ToMs(clock.HardLimit()), c.hard, 0.01);
    if (c.lag >= 0) {
      EXPECT_NEAR(ToMs(clock.Lag()), c.lag, 0.01);
    }
    if (c.reserve >= 0) {
      EXPECT_NEAR(ToMs(clock.Reserve()), c.reserve, 0.01);
    }
    EXPECT_EQ(clock.Target(), clock.SoftTarget());
  }
}

// Figures an interface may send at their extremes: no hang, no overflow, and the limits stay
// within the clock above the reserve.
TEST(StrongClock, ExtremeFiguresStayWithinTheClock) {
  const TPlanCase cases[] = {
      {"moves to go 2^32 - 1", 60000, 0, UINT32_MAX, false, 1, 50, 100, 2500, 0, 0, 0},
      {"a ten-year increment", 300000, 315360000000, 40, false, 1, 50, 100, 2500, 0, 0, 0},
      {"a ten-year clock", 315360000000, 0, 1, false, UINT32_MAX, 1000, 0, 0, 0, 0, 0},
      {"time usage 0", 60000, 0, 40, false, 1, 0, 100, 2500, 0, 0, 0},
  };
  for (const TPlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    TStrongClock clock;
    clock.Plan(Figures(c));
    EXPECT_GE(clock.SoftTarget(), 0);
    EXPECT_LE(clock.SoftTarget(), clock.HardLimit());
    EXPECT_LE(clock.HardLimit(), std::max<TTimeSpan>(0, Ms(c.clockMs) - clock.Reserve()));
    EXPECT_LE(clock.Reserve(), Ms(c.reserveMs));
  }
}

namespace {

// A search as the plan sees it: iterations that begin and end at given times and leave a record
// with a best move and a score. The plan: five moves to go with five seconds, each move weighing
// 1 (move 40 on): share 1 s, soft target 1.5 s, hard limit four fifths of the clock.
struct StrongClockDecisions : ::testing::Test {
  TAnalysisInfo info;
  TStrongClock clock;

  void SetUp() override {
    clock.Plan(TStrongClockFigures{Ms(5000), 0, 5, false, 40, 50, 0, 0});
    ASSERT_NEAR(ToMs(clock.SoftTarget()), 1500, 0.01);
    ASSERT_NEAR(ToMs(clock.HardLimit()), 4000, 0.01);
    info.FixElapsedTime(0);
  }

  void Record(const std::string& move, std::int16_t score) {
    TSubtreeStatus status;
    status.Score = score;
    status.ScoreBound = TScoreBound::sbExact;
    const std::vector<std::string> moves{move};
    info.AddAnalysis(status, moves, 0);
  }

  // Iteration `depth` begins now and ends at `endMs` with the best move and score; then the test
  // before the next iteration.
  bool Iteration(int depth, std::int64_t endMs, const std::string& move, std::int16_t score) {
    info.SetDepth(depth);
    info.FixElapsedTime(Ms(endMs));
    Record(move, score);
    return clock.StopBeforeIteration(info);
  }
};

}  // namespace

// A new iteration begins only when its estimate (the last one's time, grown as it grew on the
// one before) ends before the target.
TEST_F(StrongClockDecisions, AnIterationBeginsOnlyWhenItCanEndBeforeTheTarget) {
  EXPECT_FALSE(clock.StopBeforeIteration(info));  // before the first iteration
  EXPECT_FALSE(Iteration(1, 100, "e2e4", 20));    // the next: 200 ms
  EXPECT_FALSE(Iteration(2, 300, "e2e4", 25));    // 200 ms after 100: the next 400 ms
  // Iteration 3 from 300 ms: ending at 700 ms it took 400 ms, and the next is expected to take
  // 400 * 400 / 200 = 800 ms, which ends at the target of 1500 ms; ending a millisecond later it
  // would end after it.
  info.SetDepth(3);
  info.FixElapsedTime(Ms(700));
  EXPECT_FALSE(clock.StopBeforeIteration(info));
  EXPECT_EQ(clock.StopReason(), "");
  info.FixElapsedTime(Ms(701));
  EXPECT_TRUE(clock.StopBeforeIteration(info));
  EXPECT_EQ(clock.StopReason(), "next iteration would end past the target 1.500");
  // Past the target no iteration begins, however quick the last one was.
  info.SetDepth(4);
  info.FixElapsedTime(Ms(1500));
  EXPECT_TRUE(clock.StopBeforeIteration(info));
  EXPECT_EQ(clock.StopReason(), "target 1.500 reached");
  // A new plan has stopped nothing yet.
  clock.Plan(TStrongClockFigures{Ms(5000), 0, 5, false, 40, 50, 0, 0});
  EXPECT_EQ(clock.StopReason(), "");
}

// The first iteration's time carries the search's start (a fresh table's pages, the threads, a
// loaded machine) and foretells nothing: after it only the target stops the search, however long
// it took; after the second the estimate counts again.
TEST_F(StrongClockDecisions, TheFirstIterationForetellsNothing) {
  EXPECT_FALSE(Iteration(1, 700, "e2e4", 20));  // by its own time the next would end at 2100 ms
  EXPECT_EQ(clock.StopReason(), "");
  EXPECT_TRUE(Iteration(2, 1400, "e2e4", 25));  // 700 ms as the first: the next would end at 2100
  EXPECT_EQ(clock.StopReason(), "next iteration would end past the target 1.500");
}

// The target follows the search: a change of the best move raises it by half, a move long
// settled lowers it, a falling score raises it; never past the hard limit.
TEST_F(StrongClockDecisions, TheTargetFollowsTheBestMoveAndTheScore) {
  int depth = 0;
  auto factor = [&](const std::string& move, std::int16_t score) {
    ++depth;
    Iteration(depth, depth, move, score);
    return ToMs(clock.Target()) / ToMs(clock.SoftTarget());
  };
  EXPECT_NEAR(factor("e2e4", 30), 1, 1e-5);
  EXPECT_NEAR(factor("d2d4", 30), 1.5, 1e-5);   // changed just now
  EXPECT_NEAR(factor("d2d4", 30), 1.25, 1e-5);  // the change recedes
  for (int stable = 2; stable < TStrongClock::StableIterations; ++stable) factor("d2d4", 30);
  EXPECT_NEAR(factor("d2d4", 30), (1 + 1.0 / 512) * TStrongClock::StableCut, 1e-5);
  // A fall of half a pawn against the two iterations before: half as long again.
  EXPECT_NEAR(factor("d2d4", -20), (1 + 1.0 / 1024) * TStrongClock::StableCut * 1.5, 1e-5);
  // A change and a fall of more than a pawn at once: three times the soft target, which the
  // hard limit holds back.
  factor("g1f3", -900);
  EXPECT_EQ(clock.Target(), clock.HardLimit());
  // A new plan forgets it all.
  clock.Plan(TStrongClockFigures{Ms(5000), 0, 5, false, 40, 50, 0, 0});
  depth = 0;
  EXPECT_NEAR(factor("e2e4", 30), 1, 1e-5);
}

// Past the target the search stops at the next root move, unless the best move is in doubt in
// this iteration; at the hard limit it stops at a node once it has a move.
TEST_F(StrongClockDecisions, RootMovesAndNodes) {
  info.SetDepth(1);
  info.FixElapsedTime(Ms(4000));
  EXPECT_FALSE(clock.StopAtNode(info));      // no move yet
  EXPECT_FALSE(clock.StopAtRootMove(info));  // the first iteration always ends
  Record("e2e4", 20);
  EXPECT_TRUE(clock.StopAtNode(info));
  EXPECT_EQ(clock.StopReason(), "hard limit 4.000 reached");
  info.FixElapsedTime(Ms(3999));
  EXPECT_FALSE(clock.StopAtNode(info));
  info.SetDepth(2);
  info.FixElapsedTime(Ms(1499));
  EXPECT_FALSE(clock.StopAtRootMove(info));
  info.FixElapsedTime(Ms(1500));
  EXPECT_TRUE(clock.StopAtRootMove(info));
  EXPECT_EQ(clock.StopReason(), "target 1.500 passed");
  info.SetChangedMove(true);
  EXPECT_FALSE(clock.StopAtRootMove(info));
  info.SetChangedMove(false);
  info.SetBadMove(true);
  EXPECT_FALSE(clock.StopAtRootMove(info));
}

namespace {

// Deterministic numbers for the synthetic search.
class TLcg {
 public:
  explicit TLcg(std::uint64_t seed) : FState(seed * 2862933555777941757ull + 3037000493ull) {}
  double Next() {
    FState = FState * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(FState >> 11) / 9007199254740992.0;
  }

 private:
  std::uint64_t FState;
};

// A game played by a synthetic search against a fake clock, through a stop manager that makes the
// search complete its first iteration, as the strong search's does: asked before each iteration,
// before each of 10 root moves (the first takes 40 % of an iteration), and at every millisecond
// as the node test. Each iteration takes 1.3 to 2.3 times the one before, the first 2 ms; the
// best move changes in a quarter of the iterations below depth 8 and a tenth after; the score
// wanders. The interface's real delay is given a move.
struct TGameResult {
  std::vector<double> used;   // seconds per move, the delay included
  double lowestClock = 1e18;  // seconds, after a move and before its increment
};

struct TClockSettings {
  std::int64_t baseMs, incrementMs;
  std::uint32_t periodMoves;  // 0: the whole game
  std::uint32_t timeUsage = 50;
  std::int64_t lagMs = 30, reserveMs = 2500;
  int bookMoves = 0;  // played at once from a book
  std::int64_t delayMs = 10;
};

TGameResult PlayGame(const TClockSettings& settings, int moves, std::uint64_t seed) {
  TGameResult result;
  TAnalysisInfo info;
  auto level = std::make_shared<TTimeControlLevel>();
  level->SetAnalysisInfo(&info);
  level->SetMoveCount(settings.periodMoves);
  level->SetMoveIncrementTime(Ms(settings.incrementMs));
  level->SetTimeUsage(settings.timeUsage);
  level->SetMaximalMoveOverhead(Ms(settings.reserveMs));
  level->SetPeriodic(settings.periodMoves > 0);
  if (settings.periodMoves == 0) {
    level->SetMoveCount(35);  // the engine's default horizon
    level->SetSuddenDeath(true);
  }
  level->SetStrongPlan(true);
  level->SetStrongLag(Ms(settings.lagMs));
  TLevelManager levels;
  levels.SetMyLevel(level);
  TStopManager stop;
  stop.SetLevelManager(&levels);
  stop.SetAnalysisInfo(&info);
  stop.SetCompleteFirstIteration(true);
  TLcg random(seed);
  double clockMs = static_cast<double>(settings.baseMs);
  for (int move = 0; move < moves; ++move) {
    double thinkMs = 0;
    if (move >= settings.bookMoves) {
      level->SetIncrementTime(Us(std::llround(clockMs * 1000)));
      level->SetMoveNumber(static_cast<std::uint32_t>(move + 1));
      level->SetMoveIndex(settings.periodMoves > 0 ? static_cast<std::uint32_t>(move) % settings.periodMoves : 0);
      info.Clear();
      info.SetMoveCount(10);
      stop.Start();
      std::int64_t now = 0;  // microseconds
      double iterationUs = 500;
      int bestMove = 0;
      std::int16_t score = 0;
      for (int depth = 1; !stop.Stopped() && depth < 64; ++depth) {
        info.FixElapsedTime(Us(now));
        stop.UpdateStopDepth();
        if (stop.Stopped()) break;
        info.SetDepth(depth);
        info.SetSelDepth(depth);
        if (depth > 1) iterationUs *= 1.3 + random.Next();
        const bool change = depth > 1 && random.Next() < (depth < 8 ? 0.25 : 0.1);
        for (int rootMove = 0; rootMove < 10 && !stop.Stopped(); ++rootMove) {
          info.FixElapsedTime(Us(now));
          stop.UpdateStopMove();
          if (stop.Stopped()) break;
          const auto pieceSteps =
              static_cast<std::int64_t>(std::ceil(iterationUs * (rootMove == 0 ? 0.4 : 1.0 / 15) / StepUs));
          // A node a step: an iteration that searched nothing would end the search.
          for (std::int64_t step = 0; step < pieceSteps && !stop.Stopped(); ++step) {
            now += StepUs;
            info.SetNodes(info.Nodes() + 1);
            info.FixElapsedTime(Us(now));
            stop.UpdateStopNode();
          }
          // The first root move confirms the best move; a change comes with a later one.
          if (stop.Stopped() || (rootMove != 0 && !(change && rootMove == 5))) continue;
          if (rootMove == 5) {
            ++bestMove;
            info.SetChangedMove(true);
          }
          score = static_cast<std::int16_t>(score + static_cast<int>(random.Next() * 40) - 20);
          TSubtreeStatus status;
          status.Score = score;
          status.ScoreBound = TScoreBound::sbExact;
          const std::vector<std::string> pv{"m" + std::to_string(bestMove)};
          info.AddAnalysis(status, pv, 0);
        }
      }
      thinkMs = static_cast<double>(now) / 1000;
    }
    const double usedMs = thinkMs + static_cast<double>(settings.delayMs);
    clockMs -= usedMs;
    result.used.push_back(usedMs / 1000);
    result.lowestClock = std::min(result.lowestClock, clockMs / 1000);
    clockMs += static_cast<double>(settings.incrementMs);
    if (settings.periodMoves > 0 && (move + 1) % settings.periodMoves == 0)
      clockMs += static_cast<double>(settings.baseMs);
  }
  return result;
}

double Sum(const std::vector<double>& used, int from, int to) {
  double sum = 0;
  for (int move = from; move < to; ++move) sum += used[static_cast<std::size_t>(move)];
  return sum;
}

}  // namespace

// With the default options, 40 moves in a minute: the period uses at least 55 seconds and its first
// 25 moves at least their fair share (37.5 seconds; after six moves from the book, which cost
// nothing, 19 of the 34 moves left share the minute); at the period's end the clock keeps the
// reserve of five lags (0.15 s) that a tenth of the low clock would not give.
TEST(StrongClockGames, ConventionalClockWithDefaults) {
  for (int bookMoves : {0, 6}) {
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE("book moves " + std::to_string(bookMoves) + ", seed " + std::to_string(seed));
      TGameResult game = PlayGame({60000, 0, 40, 50, 30, 2500, bookMoves}, 40, seed);
      EXPECT_GE(Sum(game.used, 0, 40), 55);
      EXPECT_GE(Sum(game.used, 0, 25), 60.0 * (25 - bookMoves) / (40 - bookMoves));
      EXPECT_GE(game.lowestClock, 0.15);
    }
  }
}

// No clock runs out, in long games with the default options unless said otherwise: the clock
// keeps at least a figure of its own, the first 40 moves use at least three fifths of what the clock
// gave them (its base and 40 increments), and every move thinks at least 2 ms beyond the
// interface's delay (a few iterations, not the first alone).
TEST(StrongClockGames, NoClockRunsOut) {
  const struct {
    const char* name;
    TClockSettings settings;
    int moves;
    double lowest;  // seconds the clock keeps at least
  } cases[] = {
      // The reserve the user set, the lags of the moves to come aside.
      {"40/1, usage 100, overheads 30 and 60 ms", {60000, 0, 40, 100, 30, 60}, 80, 0.06},
      {"2+1", {120000, 1000, 0}, 120, 2.5},
      {"5 min", {300000, 0, 0}, 120, 2.5},
      // A game that lives on its increment keeps four increments.
      {"0.5 s + 0.1 s", {500, 100, 0}, 60, 0.1},
      {"10 s + 0.1 s, 5 ms delay", {10000, 100, 0, 50, 30, 2500, 0, 5}, 200, 0.4},
      {"3 s + 0.03 s, 5 ms delay", {3000, 30, 0, 50, 30, 2500, 0, 5}, 200, 0.12},
      {"1 s + 0.01 s, 3 ms delay", {1000, 10, 0, 50, 30, 2500, 0, 3}, 200, 0.04},
      {"1 s + 0.01 s, 5 ms delay", {1000, 10, 0, 50, 30, 2500, 0, 5}, 200, 0.04},
      {"1 s + 0.01 s, a lag of a second set", {1000, 10, 0, 50, 1000, 2500, 0, 5}, 200, 0.04},
      {"1 s + 1 s", {1000, 1000, 0, 50, 30, 2500, 0, 5}, 100, 0.5},
      // The end of every period keeps five lags, less the delay.
      {"40 moves in 10 s, 10 ms delay", {10000, 0, 40, 50, 30, 2500, 0, 10}, 200, 0.14},
  };
  for (const auto& c : cases) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      TGameResult game = PlayGame(c.settings, c.moves, seed);
      EXPECT_GE(game.lowestClock, c.lowest);
      const double given = static_cast<double>(c.settings.baseMs + 40 * c.settings.incrementMs) / 1000 *
                           (c.settings.periodMoves > 0 ? std::min(1.0, 40.0 / c.settings.periodMoves) : 1.0);
      EXPECT_GE(Sum(game.used, 0, 40), given * 3 / 5);
      const double delay = static_cast<double>(c.settings.delayMs) / 1000;
      EXPECT_GE(*std::min_element(game.used.begin(), game.used.end()) - delay, 0.002);
    }
  }
}
