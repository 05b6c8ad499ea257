// A fixed-depth search with the real searcher and framework: guards the speed of the search's
// nodes. The counter "nodes/s" is the figure to compare.
#include <benchmark/benchmark.h>

#include "engine/search_rig.h"

namespace {

void BM_SearchToDepth(benchmark::State& state) {
  std::uint64_t nodes = 0;
  for (auto _ : state) {
    TSearchRigResult result = SearchToDepth("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8", 4);
    nodes += result.Nodes;
    benchmark::DoNotOptimize(result);
  }
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SearchToDepth)->Unit(benchmark::kMillisecond);

}  // namespace
