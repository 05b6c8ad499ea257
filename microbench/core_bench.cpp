// Micro-benchmarks of the chess core's hot path on a fixed set of positions: the two
// generators, make/take back, and a short perft walk.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/coty.h"
#include "core/perft.h"
#include "core/rutiny.h"
#include "core/rychle.h"

namespace {

// Opening, middle game, endgame, promotions and a position in check.
const std::vector<Tpozice>& Pozice() {
  // Built on the first call and shared by every benchmark after it, so FEN parsing stays out of
  // the timed loops. It is handed out const; each benchmark works on its own copy.
  static const std::vector<Tpozice> pozice = [] {
    std::vector<Tpozice> vysledek;
    // The order matters: BM_Perft picks its position by index 1, the second entry here.
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                            "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
                            "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K1qR w KQkq - 0 1"}) {
      Tpozice p;
      CtiFEN(fen, p);
      vysledek.push_back(p);
    }
    return vysledek;
  }();
  return pozice;
}

// The generator is a template argument, so each registration below times its own instantiation.
template <bool (*Generator)(const Tpozice&, TTahy&)>
void BM_Generator(benchmark::State& state) {
  std::vector<Tpozice> pozice = Pozice();
  TTahy tahy;
  std::int64_t tahu = 0;
  for (auto _ : state)
    for (Tpozice& p : pozice) {
      Generator(p, tahy);
      benchmark::DoNotOptimize(tahy);
      tahu += tahy.poctah;
    }
  // An item is one position, seven per iteration; the "moves" counter gives generated moves per
  // second instead.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pozice.size()));
  state.counters["moves"] = benchmark::Counter(static_cast<double>(tahu), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Generator<GenerujTahy>)->Name("GenerujTahy");
BENCHMARK(BM_Generator<GenerujBrani>)->Name("GenerujBrani");

void BM_ProvedVrat(benchmark::State& state) {
  std::vector<Tpozice> pozice = Pozice();
  std::vector<TTahy> seznamy(pozice.size());
  std::int64_t tahu = 0;
  // The lists are made once, before timing, so the loop leaves generation out; tahu becomes the
  // moves of one pass.
  for (std::size_t i = 0; i < pozice.size(); ++i) {
    GenerujTahy(pozice[i], seznamy[i]);
    tahu += seznamy[i].poctah;
  }
  for (auto _ : state)
    for (std::size_t i = 0; i < pozice.size(); ++i)
      for (int j = 1; j <= seznamy[i].poctah; ++j) {
        // Must come before ProvedTah: it takes the position as it stands before the move, and
        // VratTah needs its result. Its cost is timed too. Lists count from 1, hence j.
        const TTah2 tah2 = DoplnTah(seznamy[i].t[j], pozice[i]);
        ProvedTah(pozice[i], seznamy[i].t[j]);
        benchmark::DoNotOptimize(pozice[i]);
        // Restores the position, for which the remaining moves of the list were generated.
        VratTah(pozice[i], tah2);
      }
  state.SetItemsProcessed(state.iterations() * tahu);
}
BENCHMARK(BM_ProvedVrat)->Name("ProvedTah+VratTah");

void BM_Perft(benchmark::State& state) {
  Tpozice pozice = Pozice()[1];
  std::uint64_t listy = 0;
  // Adding up the results gives the item count, so the rate is in Perft's own units, not calls.
  for (auto _ : state) listy += Perft(pozice, 3);
  state.SetItemsProcessed(static_cast<std::int64_t>(listy));
}
BENCHMARK(BM_Perft)->Name("Perft3/kiwipete");

}  // namespace
