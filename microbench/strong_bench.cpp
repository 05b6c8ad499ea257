// Micro-benchmarks of the strong search's hot path on a fixed set of positions: the board's perft
// walk (generation, legality, make and take back), the evaluation with its pawn cache, and the
// static exchange of every capture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/rutiny.h"
#include "search/strong/board.h"
#include "search/strong/evaluate.h"
#include "search/strong/movegen.h"
#include "search/strong/see.h"

namespace {

// Opening, middlegame with castling and en passant, promotions, an endgame and a quiet one.
const std::vector<strong::TBoard>& Boards() {
  static const std::vector<strong::TBoard> boards = [] {
    std::vector<strong::TBoard> list;
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                            "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"}) {
      Tpozice position{};
      CtiFEN(fen, position);
      strong::TBoard board;
      board.Set(position);
      list.push_back(board);
    }
    return list;
  }();
  return boards;
}

void BM_StrongPerft(benchmark::State& state) {
  std::vector<strong::TBoard> boards = Boards();
  const int depth = static_cast<int>(state.range(0));
  std::uint64_t leaves = 0;
  for (auto _ : state)
    for (strong::TBoard& board : boards) leaves += strong::Perft(board, depth);
  state.SetItemsProcessed(static_cast<std::int64_t>(leaves));
}
BENCHMARK(BM_StrongPerft)->Name("StrongPerft")->Arg(3)->Unit(benchmark::kMillisecond);

// Every position after each legal move of the set: the evaluation's usual work, the pawn cache
// warm after the first pass as in a search.
void BM_StrongEvaluate(benchmark::State& state) {
  std::vector<strong::TBoard> boards = Boards();
  strong::TEvaluator evaluator(strong::BuiltInWeights());
  std::int64_t evaluations = 0;
  for (auto _ : state)
    for (strong::TBoard& board : boards) {
      strong::TMoveList legal;
      strong::GenerateLegal(board, legal);
      for (int k = 0; k < legal.Count; ++k) {
        board.DoMove(legal.Moves[k]);
        benchmark::DoNotOptimize(evaluator.Evaluate(board));
        board.UndoMove(legal.Moves[k]);
        ++evaluations;
      }
    }
  state.SetItemsProcessed(evaluations);
}
BENCHMARK(BM_StrongEvaluate)->Name("StrongEvaluate");

// The exchange of every capture at the threshold the capture search asks (no loss).
void BM_StrongSee(benchmark::State& state) {
  const std::vector<strong::TBoard>& boards = Boards();
  std::vector<std::vector<strong::TMove>> captures;
  for (const strong::TBoard& board : boards) {
    strong::TMoveList noisy;
    strong::GenerateNoisy(board, noisy);
    captures.emplace_back(noisy.Moves, noisy.Moves + noisy.Count);
  }
  std::int64_t exchanges = 0;
  for (auto _ : state)
    for (std::size_t k = 0; k < boards.size(); ++k)
      for (const strong::TMove move : captures[k]) {
        benchmark::DoNotOptimize(strong::SeeAtLeast(boards[k], move, 0));
        ++exchanges;
      }
  state.SetItemsProcessed(exchanges);
}
BENCHMARK(BM_StrongSee)->Name("StrongSee");

}  // namespace
