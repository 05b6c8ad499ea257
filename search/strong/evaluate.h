// The strong search's evaluation: tapered terms from the weights of eval_params.h, attacks from
// bitboards, pawn and king-shelter terms cached by the pawns' and kings' key, special endgames and
// drawishness scales from endgame.h.
//
// Each search thread owns a TEvaluator: its pawn cache, and the set of weights it was handed
// (shared with the other threads, never changed).
#pragma once
#include <cstdint>
#include <memory>

#include "search/strong/board.h"
#include "search/strong/eval_params.h"

namespace strong {

// What the pawn cache keeps per pawn structure (with the kings): the score of every term that
// depends only on pawns and kings, White's view, and the passed pawns for the terms that need the
// pieces.
struct TPawnEntry {
  std::uint64_t Key = 0;
  TScore Score;
  Bitboard Passed = 0;
  bool Valid = false;
};

// The terms of one evaluation by kind, White's view, before the phase blend; for the console.
struct TEvalBreakdown {
  TScore Material, Pawns, Passed, Pieces, Mobility, KingSafety, Threats, Tempo;
  int Phase = 0;
  int Scale = NormalScale;
  bool Special = false;  // a known endgame set the score
  int Total = 0;         // White's view
};

class TEvaluator {
 public:
  static constexpr int PawnEntries = 1 << 14;

  explicit TEvaluator(TSharedWeights weights);
  // Another set of weights; the pawn cache, which holds scores of the old ones, is emptied.
  void SetWeights(TSharedWeights weights);
  const TSharedWeights& Weights() const noexcept { return FWeights; }
  // Thousandths of a pawn from the side to move's point of view, within +-EvalLimit.
  int Evaluate(const TBoard& board) noexcept;
  // White's view, with the trace of every parameter (no cache is used).
  int Trace(const TBoard& board, TTrace& trace) noexcept;
  // White's view, term by term.
  TEvalBreakdown Breakdown(const TBoard& board) noexcept;
  void Clear() noexcept;

 private:
  TSharedWeights FWeights;
  std::unique_ptr<TPawnEntry[]> FPawns;
};

}  // namespace strong
