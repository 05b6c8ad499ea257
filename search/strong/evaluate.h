// The strong search's evaluation, by one of two means: the net (nnue/), its accumulators kept
// move by move, with the endgame knowledge it lacks as a layer on top (known endings and the
// endings drawn whatever the pieces do, from endgame.h); or the tuned terms: tapered terms from
// the weights of eval_params.h, attacks from bitboards, pawn and king-shelter terms cached by the
// pawns' and kings' key, special endgames and drawishness scales from endgame.h.
//
// Each search thread owns a TEvaluator: its pawn cache, its stack of accumulators, and the means
// it was handed (TEvalSource, shared with the other threads, never changed).
#pragma once
#include <cstdint>
#include <memory>

#include "search/strong/board.h"
#include "search/strong/eval_params.h"
#include "search/strong/nnue/accumulator.h"
#include "search/strong/nnue/network.h"

namespace strong {

using TSharedNetwork = std::shared_ptr<const nnue::TNetwork>;
// The net built into the program (nnue/embedded.h), null when the build holds none.
const TSharedNetwork& BuiltInNetwork();

// What a strong search evaluates with: the net when there is one, else the tuned weights. The
// weights are always there (the tuner's trace and the console's terms need them). Made once and
// shared by every worker of a search, so that a file loaded meanwhile does not reach a running
// search.
struct TEvalSource {
  TSharedWeights Weights = BuiltInWeights();
  TSharedNetwork Network;

  TEvalSource() = default;
  // The tuned terms alone, or the net when network is not null.
  TEvalSource(TSharedWeights weights, TSharedNetwork network = nullptr)
      : Weights(std::move(weights)), Network(std::move(network)) {}
  bool UsesNetwork() const noexcept { return Network != nullptr; }
  bool operator==(const TEvalSource&) const = default;
};
// The program's own: the built-in net when the build holds one, else the built-in weights.
TEvalSource DefaultEvalSource();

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

// What the net's evaluation of a position was made of, White's view; for the console.
struct TNetworkBreakdown {
  int Output = 0;           // the net's own output, thousandths
  bool Special = false;     // a known ending set the score instead
  int Scale = NormalScale;  // the layer's scale for a drawn ending
  int Total = 0;
};

class TEvaluator {
 public:
  static constexpr int PawnEntries = 1 << 14;

  explicit TEvaluator(TEvalSource source);
  TEvaluator(const TEvaluator&) = delete;
  TEvaluator& operator=(const TEvaluator&) = delete;

  // Other means: the pawn cache, which holds scores of the old weights, is emptied when the
  // weights change; the accumulators are made for a new net (the only allocation). Between
  // searches.
  void SetSource(TEvalSource source);
  const TEvalSource& Source() const noexcept { return FSource; }
  bool UsesNetwork() const noexcept { return FNetwork != nullptr; }

  // The search's position, followed move by move for the net's accumulators: Reset at the root,
  // Push before each move is made on the board (or PushNull before a null move), Pop after it is
  // taken back. Nothing to do for the tuned terms.
  void Reset(const TBoard& board) noexcept {
    if (FNetwork != nullptr) FAccumulators.Reset(board);
  }
  void Push(const TBoard& board, TMove move) noexcept {
    if (FNetwork != nullptr) FAccumulators.PushMove(board, move);
  }
  void PushNull() noexcept {
    if (FNetwork != nullptr) FAccumulators.PushNull();
  }
  void Pop() noexcept {
    if (FNetwork != nullptr) FAccumulators.Pop();
  }

  // Thousandths of a pawn from the side to move's point of view, within +-EvalLimit, of the
  // position the moves told since Reset lead to (board stands there).
  int Evaluate(const TBoard& board) noexcept {
    return FNetwork != nullptr ? NetworkEvaluate(board) : TermsEvaluate(board);
  }
  // The same of a position on its own, outside a search: Reset and Evaluate.
  int EvaluateAlone(const TBoard& board) noexcept {
    Reset(board);
    return Evaluate(board);
  }
  // White's view, with the trace of every tuned parameter (no cache is used).
  int Trace(const TBoard& board, TTrace& trace) noexcept;
  // White's view, term by term, by the tuned terms whatever the means in use.
  TEvalBreakdown Breakdown(const TBoard& board) noexcept;
  // White's view, by the net (which must be in use), of a position on its own.
  TNetworkBreakdown NetworkBreakdown(const TBoard& board) noexcept;
  void Clear() noexcept;

  // Tests: whether the net's accumulators of the current position (brought up to date) equal
  // those summed from scratch by the scalar code. True for the tuned terms.
  bool AccumulatorsExact(const TBoard& board) noexcept;

 private:
  int TermsEvaluate(const TBoard& board) noexcept;
  int NetworkEvaluate(const TBoard& board) noexcept;

  TEvalSource FSource;
  const nnue::TNetwork* FNetwork = nullptr;  // FSource's net, for the branch at every node
  std::unique_ptr<TPawnEntry[]> FPawns;
  nnue::TAccumulatorStack FAccumulators;
};

}  // namespace strong
