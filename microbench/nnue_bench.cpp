// The net's inference, piece by piece, in the AVX2 and the scalar code: the accumulator's update
// after a quiet move and after a capture (both perspectives), the refresh of a 30-piece position
// (both perspectives) and the output layer. Arguments: the code (0 scalar, 1 AVX2) and the width.
#include <benchmark/benchmark.h>

#include "core/rutiny.h"
#include "search/strong/movegen.h"
#include "search/strong/nnue/accumulator.h"
#include "search/strong/nnue/output.h"
#include "tests/nnue_test_nets.h"

namespace {

using namespace strong;
using namespace strong::nnue;

// 30 pieces, White to move, with quiet moves and captures.
constexpr const char* Middlegame = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8";

struct TBenchSetup {
  TNetwork Network;
  TBoard Board;
  TAccumulatorStack Stack;
  TSimd Simd;
  explicit TBenchSetup(const benchmark::State& state)
      : Network(RandomNetwork(static_cast<int>(state.range(1)), 1, 400, 32)),
        Simd(state.range(0) == 1 ? TSimd::Avx2 : TSimd::Scalar) {
    Tpozice pozice{};
    CtiFEN(Middlegame, pozice);
    Board.Set(pozice);
    Stack.Bind(Network, Simd);
    Stack.Reset(Board);
  }
  bool Usable(benchmark::State& state) const {
    if (Simd == TSimd::Avx2 && BestSimd() != TSimd::Avx2) {
      state.SkipWithError("the processor has no AVX2");
      return false;
    }
    return true;
  }
  TMove FindMove(bool capture) {
    TMoveList list;
    GenerateLegal(Board, list);
    for (int k = 0; k < list.Count; ++k)
      if (Board.IsCapture(list.Moves[k]) == capture) return list.Moves[k];
    return NoMove;
  }
};

// The move's changes noted and both perspectives brought up to date from the ply below.
void Update(benchmark::State& state, bool capture) {
  TBenchSetup setup(state);
  if (!setup.Usable(state)) return;
  const TMove move = setup.FindMove(capture);
  for (auto _ : state) {
    setup.Stack.PushMove(setup.Board, move);
    benchmark::DoNotOptimize(setup.Stack.Values(setup.Board, White));
    setup.Stack.Pop();
  }
}
void BM_NnueQuietMove(benchmark::State& state) { Update(state, false); }
void BM_NnueCapture(benchmark::State& state) { Update(state, true); }

void BM_NnueRefresh(benchmark::State& state) {
  TBenchSetup setup(state);
  if (!setup.Usable(state)) return;
  for (auto _ : state) {
    setup.Stack.Reset(setup.Board);
    benchmark::ClobberMemory();
  }
}

void BM_NnueOutput(benchmark::State& state) {
  TBenchSetup setup(state);
  if (!setup.Usable(state)) return;
  const std::int16_t* ours = setup.Stack.Values(setup.Board, White);
  const std::int16_t* theirs = setup.Stack.Values(setup.Board, Black);
  for (auto _ : state) benchmark::DoNotOptimize(OutputLayer(setup.Network, ours, theirs, setup.Simd));
}

void Widths(benchmark::internal::Benchmark* benchmark) {
  for (const int simd : {0, 1})
    for (const int hidden : {128, 256}) benchmark->Args({simd, hidden});
  benchmark->ArgNames({"avx2", "hidden"});
}
BENCHMARK(BM_NnueQuietMove)->Apply(Widths);
BENCHMARK(BM_NnueCapture)->Apply(Widths);
BENCHMARK(BM_NnueRefresh)->Apply(Widths);
BENCHMARK(BM_NnueOutput)->Apply(Widths);

}  // namespace
