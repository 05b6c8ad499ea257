// The order in which the strong search tries the moves of a node, handed out one at a time and
// generated only when reached, so that a cut-off by an early move saves the rest:
//   1. the table's move;
//   2. the noisy moves (captures, queen promotions), generated and scored once by the victim's
//      value, handed out best first; one that loses material by static exchange is put aside to
//      the end, the exchange judged only for the move about to be handed out;
//   3. the two killers of the node, when they are pseudo-legal here;
//   4. the quiet moves, generated and scored once by the main and continuation histories, and
//      sorted;
//   5. the noisy moves put aside.
// The capture search uses stage 2 only (every evasion when in check). Moves are pseudo-legal; the
// caller tests legality before making one.
#pragma once
#include <cstdint>

#include "search/strong/history.h"
#include "search/strong/movegen.h"

namespace strong {

class TMovePicker {
 public:
  enum TStage : std::uint8_t {
    TableMove,
    GenerateNoisyMoves,
    GoodNoisy,
    FirstKiller,
    SecondKiller,
    GenerateQuietMoves,
    Quiet,
    BadNoisy,
    Done,
    // The capture search's stages.
    QTableMove,
    QGenerateNoisy,
    QNoisy,
    QGenerateEvasions,
    QEvasions,
  };

  // For a node of the main search. continuations[0] and [1] are the tables of the moves one and
  // two plies back (null when there is none).
  TMovePicker(const TBoard& board, const THistory& history, TMove tableMove, const TMove* killers,
              const TContinuation* const* continuations) noexcept;
  // For the capture search: noisy moves only, unless in check.
  TMovePicker(const TBoard& board, const THistory& history, TMove tableMove) noexcept;

  // The next pseudo-legal move, NoMove when none is left.
  TMove Next() noexcept;
  // From now on only quiet moves that give check are wanted (late-move and futility pruning
  // leave the others out, never a check).
  void SkipQuiets() noexcept { FSkipQuiets = true; }
  TStage Stage() const noexcept { return FStage; }

 private:
  void ScoreNoisy() noexcept;
  void ScoreQuiet() noexcept;
  // Sorts the list's moves from index first on, best score first (insertion sort: the lists are short).
  void Sort(int first) noexcept;
  bool IsSpecial(TMove move) const noexcept { return move == FTableMove || move == FKiller1 || move == FKiller2; }

  const TBoard& FBoard;
  const THistory& FHistory;
  const TContinuation* const* FContinuations = nullptr;
  TMove FTableMove = NoMove, FKiller1 = NoMove, FKiller2 = NoMove;
  TStage FStage;
  bool FSkipQuiets = false;
  int FIndex = 0;
  // Noisy moves that lose by exchange gather at the list's front, before FBadEnd.
  int FBadEnd = 0;
  int FQuietStart = 0;
  TMoveList FList;
};

}  // namespace strong
