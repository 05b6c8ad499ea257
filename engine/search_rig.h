// A fixed-depth search of one position with the real searcher and the real framework objects
// (analysis information, stop manager, a maximal-depth level, the common options with random play
// off) and an output that prints nothing. The search benchmark (search_bench.h), the
// micro-benchmark and the tests of the node counts share it; its node counts are the same on every
// machine and in every build.
#pragma once
#include <cstdint>
#include <string>

namespace strong {
struct TEvalSource;
}

struct TSearchRigResult {
  int Depth = 0;           // the iteration depth reached
  std::int16_t Score = 0;  // reported scale, side to move's view
  std::string BestMove;    // coordinate notation, empty when there is none
  std::string Line;        // the principal variation of the last record
  std::uint64_t Nodes = 0;
  double Seconds = 0;
};

// Searches the FEN to the depth with the classic searcher, or the strong one (a fresh one with the
// default table for every position, so the counts do not depend on the order; with more than one
// thread the counts vary from run to run), evaluating as eval says (null: as the program does
// by default); raises std::invalid_argument with the reader's complaints for a FEN it cannot read.
TSearchRigResult SearchToDepth(const std::string& fen, int depth, bool strong = false, int threads = 1,
                               const strong::TEvalSource* eval = nullptr);
