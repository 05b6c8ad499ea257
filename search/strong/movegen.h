// Pseudo-legal move generation for the strong engine, in two halves so that a node that is cut
// off by a capture never generates its quiet moves: the noisy moves (captures, en passant, and
// promotions to a queen) and the quiet ones (the rest, under-promotions included). A move may
// still leave the own king attacked; TBoard::IsLegal tells.
#pragma once
#include <cstdint>

#include "search/strong/board.h"

namespace strong {

// A list of moves with a score each for ordering. A piece's moves are only added while the list
// has room for them all, so no position, however crowded with queens, can overrun it.
struct TMoveList {
  static constexpr int Capacity = 256;
  int Count = 0;
  TMove Moves[Capacity];
  int Scores[Capacity];

  void Add(TMove move) noexcept { Moves[Count++] = move; }
  bool HasRoomFor(int moves) const noexcept { return Count + moves <= Capacity; }
};

void GenerateNoisy(const TBoard& board, TMoveList& list) noexcept;
void GenerateQuiet(const TBoard& board, TMoveList& list) noexcept;
// Every legal move (the root, the tools and the tests).
void GenerateLegal(const TBoard& board, TMoveList& list) noexcept;
// The leaves of the legal move tree to the depth (1: the legal moves), walked on the board; the
// board is as it was afterwards. For the tests and the micro-benchmarks.
std::uint64_t Perft(TBoard& board, int depth) noexcept;

}  // namespace strong
