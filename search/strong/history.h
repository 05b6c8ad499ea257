// What a search thread learns about moves across the nodes of its searches, to order and reduce
// the moves of later nodes:
// - killers: two quiet moves per ply that refuted a sibling;
// - the main history: a score per side, from-square and to-square for quiet moves;
// - continuation history: a score for a quiet move (piece, target) after a given move one and
//   two plies earlier (piece, target), which learns follow-ups the main history cannot tell apart.
// Every score moves toward +-Limit by a bonus that shrinks as it gets there ("gravity"), so old
// knowledge fades as new comes in.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "search/strong/board.h"
#include "search/strong/score.h"

namespace strong {

// One table of continuation scores for the moves that follow a given (piece, target).
using TContinuation = std::int16_t[16][64];

class THistory {
 public:
  static constexpr int Limit = 16384;

  void Clear() noexcept { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
  // Killers belong to a ply of one search; the scores carry over.
  void NewSearch() noexcept { std::memset(FKillers, 0, sizeof FKillers); }

  static void Update(std::int16_t& score, int bonus) noexcept {
    bonus = bonus > Limit ? Limit : (bonus < -Limit ? -Limit : bonus);
    score = static_cast<std::int16_t>(score + bonus - score * std::abs(bonus) / Limit);
  }

  std::int16_t& Main(TColor side, TMove move) noexcept { return FMain[side][FromTo(move)]; }
  int Main(TColor side, TMove move) const noexcept { return FMain[side][FromTo(move)]; }
  // The continuation table for the moves after a move of the piece to the square.
  TContinuation& Continuation(TPiece piece, int to) noexcept { return FContinuation[piece][to]; }

  const TMove* Killers(int ply) const noexcept { return FKillers[ply]; }
  void ClearKillers(int ply) noexcept { FKillers[ply][0] = FKillers[ply][1] = NoMove; }
  void AddKiller(int ply, TMove move) noexcept {
    if (FKillers[ply][0] == move) return;
    FKillers[ply][1] = FKillers[ply][0];
    FKillers[ply][0] = move;
  }

 private:
  std::int16_t FMain[2][4096];
  TContinuation FContinuation[16][64];
  TMove FKillers[MaxPly + 2][2];
};

}  // namespace strong
