/*
 * Counts move-tree leaves by recursion on one shared position, with TProvedenyTah making each move
 * and taking it back when its scope ends.
 */
#include "core/perft.h"

#include "core/rutiny.h"
#include "core/rychle.h"

namespace {

// Makes a move for the lifetime of the object; takes it back also when an exception passes.
class TProvedenyTah {
 public:
  // FTah2 is filled before ProvedTah runs, as the captured piece and old state are overwritten by
  // the move.
  TProvedenyTah(Tpozice& pozice, const TTah1& tah) : FPozice(pozice), FTah2(DoplnTah(tah, pozice)) {
    ProvedTah(pozice, tah);
  }
  ~TProvedenyTah() { VratTah(FPozice, FTah2); }
  TProvedenyTah(const TProvedenyTah&) = delete;
  TProvedenyTah& operator=(const TProvedenyTah&) = delete;

 private:
  Tpozice& FPozice;
  TTah2 FTah2;
};

}  // namespace

std::uint64_t Perft(Tpozice& pozice, int hloubka) {
  TTahy tahy;
  GenerujTahy(pozice, tahy);
  // The last ply is counted without being played: from the starting position, depth 2 makes 20
  // moves and adds 20 replies each, 400.
  if (hloubka < 2) return tahy.poctah;
  std::uint64_t listy = 0;
  for (int i = 1; i <= tahy.poctah; ++i) {
    TProvedenyTah provedeny(pozice, tahy.t[i]);
    listy += Perft(pozice, hloubka - 1);
  }
  return listy;
}

// The counts add up to Perft at the same depth.
std::vector<TPerftKoren> PerftRozpis(Tpozice& pozice, int hloubka) {
  TTahy tahy;
  GenerujTahy(pozice, tahy);
  std::vector<TPerftKoren> koreny;
  for (int i = 1; i <= tahy.poctah; ++i) {
    std::uint64_t listy = 1;
    if (hloubka >= 2) {
      TProvedenyTah provedeny(pozice, tahy.t[i]);
      listy = Perft(pozice, hloubka - 1);
    }
    koreny.push_back({tahy.t[i], listy});
  }
  return koreny;
}
