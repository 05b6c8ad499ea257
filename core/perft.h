// The perft walk: a plain walk of the move tree that exercises and times the generator.
#pragma once
#include <cstdint>
#include <vector>

#include "core/coty.h"

// The deepest walk there is: the walk recurses once per ply, and a depth no walk could ever
// finish would only exhaust the stack. The engine's own perft has the same limit.
constexpr int MaxHloubkaPerftu = 1000;

// Walks the tree to the depth and returns the leaf count: the sum of the sizes of the move
// lists GenerujTahy produces for the positions at depth - 1 (for depth 1 or less, the size of
// the root's list). The position is the same afterwards, also when generation raises.
std::uint64_t Perft(Tpozice& pozice, int hloubka);

// One root move with the leaf count below it.
struct TPerftKoren {
  TTah1 tah;
  std::uint64_t listy;
};
// The root moves in generation order, each with its Perft(hloubka - 1) count (1 at depth 1).
std::vector<TPerftKoren> PerftRozpis(Tpozice& pozice, int hloubka);
