// The strong search's clock plan: how long one move of the strong search may think on a chess
// clock (conventional, incremental or sudden death), and when it stops.
//
// The classic plan suits a search whose every iteration costs many times all those before it.
// The strong search's iterations grow by about half each, and the best move it has found is sound
// at any moment, so it plans differently:
//
//   - the lag per move ("Move Overhead") and the reserve, never spent ("Maximal Move Overhead"),
//     as the user set them, but scaled down on a short clock as the strongest engines do: the lag
//     counts at most half the clock's time per move and three quarters of the increment, the
//     reserve at most a tenth of the clock or five lags, whichever is more. So 1 s + 0.01 s or the
//     last move of a period still give every move a share, a figure meant for a slow internet
//     connection does not turn a bullet game into moves of the first iteration, and the quarter of
//     the increment the lag leaves and the lags of the reserve keep a cushion on the clock when
//     the game lives on its increment;
//   - the share: the time this move may fairly have. The budget is the clock less the reserve,
//     plus the increments of the moves still to come, less the lag of every one of them. The
//     budget is divided over the moves still to play in the period (or, without a period, over a
//     horizon of moves), the moves of the opening and the middlegame weighing more than those
//     after them: that is where games are decided. Without a period the share is at most an
//     eighth of the clock above the reserve: a large increment piles up before it is spent, and a
//     low clock recovers on its increment;
//   - the soft target: half again the share, because a search that begins no iteration it
//     cannot finish in time stops on average a fifth before its target, and a best move that
//     stays settled cuts the target by StableCut. "Time Usage" scales it (50, the default, is the
//     plan as designed; 100 thinks twice as long);
//   - the hard limit: five shares, never more than a fraction of what this move may spend (nine
//     tenths for the last move of a period, four fifths otherwise): the clock less the reserve,
//     this move's lag, and the lag of the moves to come that their increments do not pay for.
//     Never less than the soft target within that fraction.
//
// During the search the plan learns from the analysis records: a best move that changes between
// iterations raises the target (by half for a change in the last iteration, less as the change
// recedes), one that has stayed the same for StableIterations iterations lowers it by StableCut,
// and a score that falls against the two iterations before raises it (a pawn's fall doubles it).
// A new iteration begins only when it is expected to end before the target; past the target the
// search stops at the next root move unless the best move is in doubt; at the hard limit it stops
// at a node.
//
// Threads: the plan is made on the command thread before the search thread starts; the search
// thread alone learns and decides. The figures are relaxed atomics so that a report on another
// thread reads whole values.
#pragma once
#include <cstdint>
#include <string>

#include "engine/analysis_info.h"
#include "engine/time_span.h"
#include "support/relaxed_atomic.h"

// What a plan is made from.
struct TStrongClockFigures {
  TTimeSpan Clock = 0;           // the time left on the own clock
  TTimeSpan Increment = 0;       // added to the clock after every move
  std::uint32_t MovesToGo = 1;   // moves still to play in the period, this one included (or the horizon)
  bool SuddenDeath = false;      // no period: MovesToGo is only a horizon
  std::uint32_t MoveNumber = 1;  // this move's number in the game (both sides' first move is 1)
  std::uint32_t TimeUsage = 50;  // percent; 50 is the plan as designed
  TTimeSpan Lag = 0;             // the interface's delay per move, as the user set it
  TTimeSpan Reserve = 0;         // the part of the clock the plan never spends, as the user set it
};

// What stopped a search on the plan, for the stop cause's text.
enum class TStrongClockStop : std::uint8_t {
  scsNone,
  scsTargetReached,
  scsIterationTooLong,
  scsTargetPassed,
  scsHardLimit
};

class TStrongClock {
 public:
  // The soft target is this much above the share (in hundredths).
  static constexpr int SoftPercent = 150;
  // The hard limit in shares.
  static constexpr int HardShares = 5;
  // The lag counts at most these parts of the clock's time per move and of the increment.
  static constexpr double LagClockShare = 1.0 / 2;
  static constexpr double LagIncrementShare = 3.0 / 4;
  // The reserve is at most this part of the clock, or this many lags when that is more.
  static constexpr double ReserveShare = 1.0 / 10;
  static constexpr double ReserveLags = 5;
  // Without a period, the share is at most this part of the clock above the reserve.
  static constexpr double ClockShare = 1.0 / 8;
  // The move weights: WeightTop up to move WeightTopUntil, falling in a straight line to 1 at
  // move WeightOneFrom.
  static constexpr double WeightTop = 2.5;
  static constexpr int WeightTopUntil = 15;
  static constexpr int WeightOneFrom = 35;
  // A best move unchanged for this many iterations is taken as clearly best.
  static constexpr int StableIterations = 8;
  static constexpr double StableCut = 0.7;

  // Makes the plan for one move and forgets what the last search taught.
  void Plan(const TStrongClockFigures& figures);

  TTimeSpan Share() const noexcept { return FShare.Get(); }
  TTimeSpan SoftTarget() const noexcept { return FSoftTarget.Get(); }
  TTimeSpan HardLimit() const noexcept { return FHardLimit.Get(); }
  // The soft target as the search so far has moved it, within the hard limit.
  TTimeSpan Target() const noexcept { return FTarget.Get(); }
  // The lag and the reserve the plan was made with, after scaling down.
  TTimeSpan Lag() const noexcept { return FLag.Get(); }
  TTimeSpan Reserve() const noexcept { return FReserve.Get(); }

  // Before a new iteration (the analysis information's depth is that of the iteration just
  // finished): learns from its records, then stops when the target is reached or (from the
  // second iteration on) the next iteration is not expected to end before it.
  bool StopBeforeIteration(TAnalysisInfo& info);
  // Before a root move: past the target, unless the best move is in doubt in this iteration.
  bool StopAtRootMove(TAnalysisInfo& info);
  // At a node: at the hard limit, once the search has a move to play.
  bool StopAtNode(TAnalysisInfo& info);

  // "Strong Clock: Share: 1.500 | Soft: 2.250 | Hard: 7.500 | Lag: 0.030 | Reserve: 2.500".
  std::string GetAsString() const;
  // Which of the three tests stopped the search last, with its figure: "target 1.875 reached",
  // "next iteration would end past the target 1.875", "target 1.875 passed", "hard limit 7.500
  // reached"; empty while none did. Read on the search thread that decided.
  std::string StopReason() const;

  // A move's weight in the plan.
  static double MoveWeight(std::uint32_t moveNumber) noexcept;

 private:
  // Reads the newest record once per finished iteration and moves the target.
  void Learn(TAnalysisInfo& info);
  // How long the next iteration will take, from the one just finished and the one before.
  static TTimeSpan EstimateNextIteration(TAnalysisInfo& info);

  TRelaxedAtomic<TTimeSpan> FShare{0};
  TRelaxedAtomic<TTimeSpan> FSoftTarget{0};
  TRelaxedAtomic<TTimeSpan> FHardLimit{0};
  TRelaxedAtomic<TTimeSpan> FTarget{0};
  TRelaxedAtomic<TTimeSpan> FLag{0};
  TRelaxedAtomic<TTimeSpan> FReserve{0};
  TRelaxedAtomic<TStrongClockStop> FStop{TStrongClockStop::scsNone};
  // What the search taught: the last depth learnt from, the best move after it (its text packed
  // into a number) and for how many iterations it has stayed, the scores of the two iterations
  // before, and how unsettled the best move has been (each iteration halves it; a change adds one).
  TRelaxedAtomic<int> FLearntDepth{0};
  TRelaxedAtomic<int> FIterations{0};
  TRelaxedAtomic<int> FStable{0};
  TRelaxedAtomic<std::uint64_t> FBestMove{0};
  TRelaxedAtomic<int> FLastScore{0};
  TRelaxedAtomic<int> FScoreBefore{0};
  TRelaxedAtomic<double> FInstability{0};
};
