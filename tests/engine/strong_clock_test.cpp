// The strong search's clock plan: its figures for a table of clocks, the decisions it takes from a
// search's records, and whole periods and games played against a fake clock by a synthetic search.
// No real time passes: the search time is frozen and moved by hand.
#include "engine/strong_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/levels.h"

namespace {

TTimeSpan Ms(std::int64_t milliseconds) { return MillisecondsToTimeSpan(milliseconds); }
double ToMs(TTimeSpan span) { return 1000.0 * TimeSpanToSeconds(span); }

struct TPlanCase {
  const char* name;
  std::int64_t clockMs, incrementMs;
  std::uint32_t movesToGo;
  bool suddenDeath;
  std::uint32_t moveNumber, timeUsage;
  std::int64_t lagMs, reserveMs;
  double share, soft, hard;  // milliseconds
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

// Worked out by hand. Budget = max(0, clock - reserve + (moves - 1) * increment - moves * lag);
// share = budget * weight(this move) / the weights of the moves to go (2.5 up to move 15, falling
// by 0.075 a move to 1 at move 35); soft = share * 1.5 * usage / 50; hard = min(fraction * (clock -
// reserve - moves * lag), max(soft, 5 shares)), fraction 0.9 for a period's last move, else 0.8.
TEST(StrongClock, PlanFigures) {
  const TPlanCase cases[] = {
      // 40 moves in a minute, first move: weights 15 * 2.5 + 33.25 + 6 = 76.75, budget 53.5 s.
      {"40/1 move 1", 60000, 0, 40, false, 1, 50, 100, 2500, 1742.67, 2614.01, 8713.36},
      // Move 26 with 15 to go and 20 s left: weight 1.675 of 18.375, budget 16 s.
      {"40/1 move 26", 20000, 0, 15, false, 26, 50, 100, 2500, 1458.50, 2187.76, 7292.52},
      // The period's last move: the whole budget is its share, but nine tenths at most.
      {"40/1 move 40", 5000, 0, 1, false, 40, 50, 100, 2500, 2400, 2160, 2160},
      // 2 minutes + 1 s: a horizon of 35 moves with their increments (weights 71.75).
      {"2+1 move 1", 120000, 1000, 35, true, 1, 50, 100, 2500, 5156.79, 7735.19, 25783.97},
      // Sudden death late in the game: every move weighs 1.
      {"5 min, move 50", 300000, 0, 35, true, 50, 50, 100, 2500, 8400, 12600, 42000},
      // The increment alone carries a low clock; the hard limit keeps the lag of the horizon.
      {"2+1 low clock", 9000, 1000, 35, true, 60, 50, 100, 2500, 1057.14, 1585.71, 2400},
      // Time usage scales the soft target; the hard limit stays, or rises to the target within
      // the part of the clock.
      {"usage 100", 60000, 0, 40, false, 1, 100, 100, 2500, 1742.67, 5228.01, 8713.36},
      {"usage 1000", 60000, 0, 40, false, 1, 1000, 100, 2500, 1742.67, 42800, 42800},
      {"recommended", 60000, 0, 40, false, 1, 100, 30, 60, 1913.36, 5740.07, 9566.78},
      {"recommended, last move", 1000, 0, 1, false, 40, 100, 30, 60, 910, 819, 819},
      // Nothing above the reserve, or the lag larger than what is left: nothing to spend (a
      // fallen flag still shares out the increments to come, but may spend none of them now).
      {"clock below the reserve", 2000, 0, 35, true, 1, 50, 100, 2500, 0, 0, 0},
      {"overheads above the clock", 3000, 0, 1, false, 40, 50, 1000, 2500, 0, 0, 0},
      {"flag fallen", -500, 1000, 35, true, 10, 50, 100, 2500, 1309.01, 0, 0},
  };
  for (const TPlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    TStrongClock clock;
    clock.Plan(Figures(c));
    EXPECT_NEAR(ToMs(clock.Share()), c.share, 0.01);
    EXPECT_NEAR(ToMs(clock.SoftTarget()), c.soft, 0.01);
    EXPECT_NEAR(ToMs(clock.HardLimit()), c.hard, 0.01);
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
    EXPECT_LE(clock.HardLimit(), std::max<TTimeSpan>(0, Ms(c.clockMs - c.reserveMs)));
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
  info.FixElapsedTime(Ms(701));
  EXPECT_TRUE(clock.StopBeforeIteration(info));
  // Past the target no iteration begins, however quick the last one was.
  info.SetDepth(4);
  info.FixElapsedTime(Ms(1500));
  EXPECT_TRUE(clock.StopBeforeIteration(info));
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
  info.FixElapsedTime(Ms(3999));
  EXPECT_FALSE(clock.StopAtNode(info));
  info.SetDepth(2);
  info.FixElapsedTime(Ms(1499));
  EXPECT_FALSE(clock.StopAtRootMove(info));
  info.FixElapsedTime(Ms(1500));
  EXPECT_TRUE(clock.StopAtRootMove(info));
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

// A game played by a synthetic search against a fake clock, through the level as the stop
// manager asks it: before each iteration, before each of 10 root moves (the first takes 40 % of
// an iteration), and at every millisecond as the node test. Each iteration takes 1.3 to 2.3
// times the one before; the best move changes in a quarter of the iterations below depth 8 and a
// tenth after; the score wanders. The interface's real delay is 10 ms a move.
struct TGameResult {
  std::vector<double> used;   // seconds per move, the delay included
  double lowestClock = 1e18;  // seconds, after a move and before its increment
};

struct TClockSettings {
  std::int64_t baseMs, incrementMs;
  std::uint32_t periodMoves;  // 0: the whole game
  std::uint32_t timeUsage = 50;
  std::int64_t lagMs = 100, reserveMs = 2500;
  int bookMoves = 0;  // played at once from a book
};

TGameResult PlayGame(const TClockSettings& settings, int moves, std::uint64_t seed) {
  TGameResult result;
  TAnalysisInfo info;
  info.SetAverageMoveOverhead(Ms(settings.lagMs));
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
  TLcg random(seed);
  std::int64_t clockMs = settings.baseMs;
  const std::int64_t delayMs = 10;
  for (int move = 0; move < moves; ++move) {
    std::int64_t thinkMs = 0;
    if (move >= settings.bookMoves) {
      level->SetIncrementTime(Ms(clockMs));
      level->SetMoveNumber(static_cast<std::uint32_t>(move + 1));
      level->SetMoveIndex(settings.periodMoves > 0 ? static_cast<std::uint32_t>(move) % settings.periodMoves : 0);
      info.Clear();
      std::int64_t now = 0;
      double iterationMs = 2;
      int bestMove = 0;
      std::int16_t score = 0;
      bool stopped = false;
      for (int depth = 1; !stopped && depth < 64; ++depth) {
        info.FixElapsedTime(Ms(now));
        if (level->GetStopDepth()) break;
        info.SetDepth(depth);
        if (depth > 1) iterationMs *= 1.3 + random.Next();
        const bool change = depth > 1 && random.Next() < (depth < 8 ? 0.25 : 0.1);
        for (int rootMove = 0; rootMove < 10 && !stopped; ++rootMove) {
          info.FixElapsedTime(Ms(now));
          if (level->GetStopMove()) break;
          const auto pieceMs = static_cast<std::int64_t>(std::ceil(iterationMs * (rootMove == 0 ? 0.4 : 1.0 / 15)));
          for (std::int64_t step = 0; step < pieceMs && !stopped; ++step) {
            info.FixElapsedTime(Ms(++now));
            stopped = level->GetStopNode();
          }
          // The first root move confirms the best move; a change comes with a later one.
          if (stopped || (rootMove != 0 && !(change && rootMove == 5))) continue;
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
      thinkMs = now;
    }
    const std::int64_t usedMs = thinkMs + delayMs;
    clockMs -= usedMs;
    result.used.push_back(static_cast<double>(usedMs) / 1000);
    result.lowestClock = std::min(result.lowestClock, static_cast<double>(clockMs) / 1000);
    clockMs += settings.incrementMs;
    if (settings.periodMoves > 0 && (move + 1) % settings.periodMoves == 0) clockMs += settings.baseMs;
  }
  return result;
}

double Sum(const std::vector<double>& used, int from, int to) {
  double sum = 0;
  for (int move = from; move < to; ++move) sum += used[static_cast<std::size_t>(move)];
  return sum;
}

}  // namespace

// With the default options, 40 moves in a minute: the period uses 50 to 58 seconds and its first
// 25 moves at least their fair share (37.5 seconds; after six moves from the book, which cost
// nothing, 19 of the 34 moves left share the minute); the clock never falls below the reserve.
TEST(StrongClockGames, ConventionalClockWithDefaults) {
  for (int bookMoves : {0, 6}) {
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE("book moves " + std::to_string(bookMoves) + ", seed " + std::to_string(seed));
      TGameResult game = PlayGame({60000, 0, 40, 50, 100, 2500, bookMoves}, 40, seed);
      const double period = Sum(game.used, 0, 40);
      EXPECT_GE(period, 50);
      EXPECT_LE(period, 58);
      EXPECT_GE(Sum(game.used, 0, 25), 60.0 * (25 - bookMoves) / (40 - bookMoves));
      EXPECT_GE(game.lowestClock, 2.5);
    }
  }
}

// The other clocks never run out: two periods of 40 moves in a minute with the settings that
// spend nearly all of it, 2 minutes + 1 s and 5 minutes for a long game, and a clock that starts
// nearly empty.
TEST(StrongClockGames, NoClockRunsOut) {
  const struct {
    const char* name;
    TClockSettings settings;
    int moves;
    double lowest;  // seconds the clock keeps at least
  } cases[] = {
      {"40/1, usage 100, overheads 30 and 60 ms", {60000, 0, 40, 100, 30, 60}, 80, 0.06},
      {"2+1", {120000, 1000, 0}, 120, 2.5},
      {"5 min", {300000, 0, 0}, 120, 2.5},
      {"0.5 s + 0.1 s", {500, 100, 0}, 60, 0.1},
  };
  for (const auto& c : cases) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      TGameResult game = PlayGame(c.settings, c.moves, seed);
      EXPECT_GT(game.lowestClock, 0);
      EXPECT_GE(game.lowestClock, c.lowest - 0.011);  // the real delay may take what the plan left
    }
  }
}
