// Speed of the static evaluation over a fixed set of opening, middlegame and endgame positions.
#include <benchmark/benchmark.h>

#include <array>
#include <stdexcept>
#include <string>

#include "core/ohodnot.h"
#include "core/rutiny.h"

namespace {

// The array's type and length are deduced from the list, and Pozice sizes its result by
// fens.size(), so a position can be added or removed here alone.
constexpr std::array fens = {
    // Openings.
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    // Middlegames.
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8",
    "2r3k1/1b3pp1/p3p2p/1p1nP3/3N4/P3B2P/1P3PP1/2R3K1 w - - 0 1",
    // Endgames.
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "6k1/5ppp/8/3PP3/8/8/5PPP/6K1 w - - 0 1",
    "8/8/3k4/8/8/8/1Q6/K7 b - - 0 1",
    "8/5k2/8/4N3/3B4/8/8/4K3 w - - 0 1",
};

std::array<Tpozice, fens.size()> Pozice() {
  std::array<Tpozice, fens.size()> pozice{};
  // A result that is not empty counts as a refusal of the FEN: the exception ends the run instead
  // of letting the position be timed.
  for (std::size_t i = 0; i < fens.size(); ++i)
    if (!CtiFEN(fens[i], pozice[i]).empty()) throw std::runtime_error(std::string("bad FEN ") + fens[i]);
  return pozice;
}

// Items per second is evaluations per second.
void BM_Ohodnot(benchmark::State& state) {
  const auto pozice = Pozice();
  for (auto _ : state) {
    for (const Tpozice& jedna : pozice) {
      // Handing over the address makes the compiler assume that the position may be read or
      // changed elsewhere, so it cannot compute the evaluation once and reuse it across passes.
      benchmark::DoNotOptimize(&jedna);
      benchmark::DoNotOptimize(Ohodnot(jedna));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pozice.size()));
}
BENCHMARK(BM_Ohodnot);

}  // namespace
