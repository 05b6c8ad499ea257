// The root moves of a strong search over every legal move of a position, as a test hands them to
// its workers.
#pragma once
#include <cstddef>
#include <vector>

#include "search/strong/movegen.h"
#include "search/strong/root_move.h"

inline std::vector<strong::TRootMove> AllRootMoves(const strong::TBoard& board) {
  strong::TMoveList legal;
  strong::GenerateLegal(board, legal);
  std::vector<strong::TRootMove> rootMoves(static_cast<std::size_t>(legal.Count));
  for (int k = 0; k < legal.Count; ++k) rootMoves[static_cast<std::size_t>(k)].Move = legal.Moves[k];
  return rootMoves;
}
