// The search benchmark: a fixed list of positions, each searched to a fixed depth with the rig
// (search_rig.h); its node total is the search's signature. quorlin-bench runs it with either
// search at any depth; the program's "bench" argument runs the strong search at its default
// depth, as engine-testing frameworks ask of an engine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/search_rig.h"

// The depths of the two signatures: a few seconds for the list with either search.
constexpr int ClassicBenchDepth = 4;
constexpr int StrongBenchDepth = 10;

// Opening, middlegame, endgame and tactical positions; the first five are the console benchmark's.
const std::vector<std::string>& BenchPositions();

struct TBenchTotal {
  std::uint64_t Nodes = 0;
  double Seconds = 0;
  bool Complete = false;  // every position was searched
  // Nodes per second, 0 when no time was measured.
  std::uint64_t NodesPerSecond() const noexcept;
};

// Searches the positions in turn, handing `each` the number (from 1) and the result of every one;
// `each` returns false to stop before the next; eval as SearchToDepth takes it. A position the rig
// refuses raises std::runtime_error naming it ("position 3 'FEN': ...").
TBenchTotal RunBench(const std::vector<std::string>& positions, int depth, bool strong, int threads,
                     const std::function<bool(std::size_t, const TSearchRigResult&)>& each,
                     const strong::TEvalSource* eval = nullptr);

// The report of one position: number, depth, score, best move, nodes and time, in columns.
std::string BenchLine(std::size_t number, const TSearchRigResult& result);
