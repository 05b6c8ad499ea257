/*
 * Runs chess positions one after another through SearchToDepth and adds their nodes and seconds
 * into a TBenchTotal. After each search RunBench passes the result to the caller's callback, which
 * can format it with BenchLine and decides whether the run goes on. Apart from the fixed position
 * list, which is built once, nothing is kept between runs.
 */
#include "engine/search_bench.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

const std::vector<std::string>& BenchPositions() {
  // Built on the first call and then shared, so the returned reference stays valid for later
  // callers. Adding, dropping or editing an entry changes the node total, and totals from before
  // and after can no longer be compared.
  static const std::vector<std::string> positions = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/8/1p1p1p1p/p1p1p1p1/P1P1P1P1/1P1P1P1P/8/RNBQKBNR w KQkq - 0 1",
      "5rk1/2bpp3/b2n1p2/8/8/3B4/PPPPP1Q1/2KRR3 b - - 0 1",
      "4k3/3pp3/8/8/8/8/3PP3/4K3 w - - 0 1",
      // Openings.
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
      "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
      "rnbqkb1r/ppp1pppp/5n2/3p4/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 1 3",
      // Middlegames.
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8",
      "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 0 11",
      "r1bqr1k1/ppp2pbp/2np1np1/4p3/2P5/2NP1NP1/PP2PPBP/R1BQ1RK1 w - - 0 9",
      "3r1rk1/pp3ppp/2n1b3/q1pp4/8/P1Q1PN2/1P1NBPPP/R3K2R w KQ - 0 14",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      // Tactics.
      "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
      "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1",
      "2kr3r/ppp2ppp/2n5/2b1p3/4P1q1/2NP4/PPPQ1PPP/R3KB1R w KQ - 0 1",
      "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1",
      "7k/5Q2/6K1/8/8/8/8/8 w - - 0 1",
      // Endgames.
      "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
      "8/5k2/8/8/8/8/3K4/4R3 w - - 0 1",
      "8/8/1p6/1P3k2/8/4K3/8/8 w - - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "4r1k1/5ppp/8/8/8/8/5PPP/1R4K1 w - - 0 1",
      "8/8/4k3/8/2p5/8/1P1K4/8 b - - 0 1",
      // No legal move: stalemate.
      "8/8/8/8/8/4k3/4p3/4K3 w - - 0 1",
  };
  return positions;
}

std::uint64_t TBenchTotal::NodesPerSecond() const noexcept {
  // The test keeps a zero time out of the division. The cast drops the fraction: 1000 nodes in 0.3
  // s give 3333.
  return Seconds > 0 ? static_cast<std::uint64_t>(static_cast<double>(Nodes) / Seconds) : 0;
}

TBenchTotal RunBench(const std::vector<std::string>& positions, int depth, bool strong, int threads,
                     const std::function<bool(std::size_t, const TSearchRigResult&)>& each,
                     const strong::TEvalSource* eval) {
  TBenchTotal total;
  for (std::size_t k = 0; k < positions.size(); ++k) {
    TSearchRigResult result;
    try {
      result = SearchToDepth(positions[k], depth, strong, threads, eval);
    } catch (const std::exception& error) {
      // Catches an unreadable FEN as well as an error the searcher reported. The exception leaves
      // RunBench, so the sums gathered so far are lost to the caller.
      throw std::runtime_error("position " + std::to_string(k + 1) + " '" + positions[k] + "': " + error.what());
    }
    total.Nodes += result.Nodes;
    total.Seconds += result.Seconds;
    // The position just searched is already in the sums when the callback is asked. Stopping at
    // number 3 returns the totals of three positions with Complete still false.
    if (!each(k + 1, result)) return total;
  }
  // An empty list also gets here, with zero sums.
  total.Complete = true;
  return total;
}

std::string BenchLine(std::size_t number, const TSearchRigResult& result) {
  char line[128];
  // The widths add up to 75 characters; a wider value shifts the columns after it, and snprintf
  // cuts the text to fit the buffer. The cast makes the count match %llu on platforms where
  // std::uint64_t is another type.
  std::snprintf(line, sizeof line, "%2zu  depth %2d  score %6d  best %-5s  nodes %12llu  time %8.3f s", number,
                result.Depth, result.Score, result.BestMove.empty() ? "--" : result.BestMove.c_str(),
                static_cast<unsigned long long>(result.Nodes), result.Seconds);
  return line;
}
