// A search of one position without the engine framework, on the caller's thread, for the tools:
// the self-play generator plays its games with it and the tuner finds quiet positions with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/coty.h"
#include "search/strong/transposition.h"
#include "search/strong/worker.h"

namespace strong {

class TQuickSearch {
 public:
  // A search with a table of the size, evaluating with the means given (the tuned weights alone,
  // or a net).
  TQuickSearch(std::size_t hashMegaBytes, TEvalSource eval);
  ~TQuickSearch();
  TQuickSearch(const TQuickSearch&) = delete;
  TQuickSearch& operator=(const TQuickSearch&) = delete;

  // Forgets the table and the histories.
  void NewGame() noexcept;

  struct TResult {
    TMove Move = NoMove;  // NoMove when the position has no legal move
    int Score = 0;        // thousandths, side to move's view, mates as in score.h
    int Depth = 0;        // the deepest finished iteration
    std::uint64_t Nodes = 0;
  };
  // Searches by iterative deepening until the node budget is spent (the last finished iteration
  // counts) or the depth is reached. earlier: the keys of the game's positions since its last
  // capture or pawn move, oldest first (for repetitions); halfmoves: the position's fifty-move
  // counter. The position must be one the strong board can stand for.
  TResult Search(const Tpozice& pozice, const std::vector<std::uint64_t>& earlier, int halfmoves, std::uint64_t nodes,
                 int depth = MaxPly);

  // The capture search of the position: its score (side to move's view) and the moves of its
  // principal variation, which lead to a quiet position.
  int QuietLine(const Tpozice& pozice, std::vector<TMove>& pv);

 private:
  TTranspositionTable FTable;
  TSharedSearch FShared;
  TSilentReporter FSilent;
  std::unique_ptr<TWorker> FWorker;
};

}  // namespace strong
