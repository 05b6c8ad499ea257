// The net's first layer kept up to date move by move: one accumulator (the feature bias plus the
// weights of every piece's feature, per perspective) for each ply on a stack beside the board's
// states.
//
// Making a move pushes an entry that only notes which pieces left and entered which squares;
// the sums are brought up to date when the position is evaluated, from the nearest entry below
// that has them (a move's few rows added and taken away per ply), so that positions the search
// never evaluates cost nothing. Taking the move back pops the entry. A null move pushes an entry
// with no changes, and a search that goes over the same node again (a singular re-search) finds
// the node's entry as it left it. A position is summed from scratch (refreshed) at the root, when
// an entry notes more changes than a move can make, and when the chain of entries to bring up to
// date is longer than a refresh costs.
//
// Nothing is allocated once the stack is bound to a net; the kernels are chosen by the TSimd
// handed to Bind, and called directly.
#pragma once
#include <cstdint>

#include "search/strong/board.h"
#include "search/strong/nnue/network.h"
#include "search/strong/nnue/simd.h"

namespace strong::nnue {

// The sum of a position's features for one perspective, from scratch, with the kernel of simd:
// hidden values into out.
void RefreshAccumulator(const TNetwork& network, const TBoard& board, TColor perspective, TSimd simd,
                        std::int16_t* out) noexcept;

class TAccumulatorStack {
 public:
  static constexpr int Capacity = TBoard::MaxStates + 1;

  TAccumulatorStack() = default;
  TAccumulatorStack(const TAccumulatorStack&) = delete;
  TAccumulatorStack& operator=(const TAccumulatorStack&) = delete;

  // Sizes the stack for the net (the one allocation) and empties it. The net must outlive the
  // stack's use of it.
  void Bind(const TNetwork& network, TSimd simd);
  bool Bound() const noexcept { return FNetwork != nullptr; }
  const TNetwork& Network() const noexcept { return *FNetwork; }
  TSimd Simd() const noexcept { return FSimd; }

  // Starts over at the board's position: one entry, refreshed.
  void Reset(const TBoard& board) noexcept;

  // An entry for the position after a move, with no change noted yet.
  void Push() noexcept;
  // A change the move made: a piece left or entered a square (called after Push).
  void Removed(TPiece piece, int square) noexcept;
  void Added(TPiece piece, int square) noexcept;
  void Moved(TPiece piece, int from, int to) noexcept {
    Removed(piece, from);
    Added(piece, to);
  }
  // Push and the changes of a move, read from the board before the move is made.
  void PushMove(const TBoard& board, TMove move) noexcept;
  void PushNull() noexcept { Push(); }
  void Pop() noexcept { --FTop; }
  // Entries above the root.
  int Depth() const noexcept { return FTop; }

  // The current position's accumulator of the perspective, brought up to date; board must stand
  // at the current position.
  const std::int16_t* Values(const TBoard& board, TColor perspective) noexcept;
  // The net's evaluation of the current position: centipawns from the side to move's view.
  int Evaluate(const TBoard& board) noexcept;

 private:
  struct TChange {
    TPiece Piece;
    std::uint8_t Square;
  };
  // One ply: its changes against the ply below, and whether its sums are up to date.
  struct TEntry {
    TChange Removed[2];
    TChange Added[2];
    std::uint8_t RemovedCount;
    std::uint8_t AddedCount;
    bool Computed;
    bool Overflow;  // more changes than a move makes: refreshed instead
  };
  // Longest chain of entries brought up to date by their changes before a refresh is cheaper.
  static constexpr int MaxUpdateChain = 8;

  std::int16_t* Sums(int ply, TColor perspective) noexcept {
    return FStorage.data() + (static_cast<std::size_t>(ply) * 2 + perspective) * FNetwork->Hidden;
  }
  void Refresh(const TBoard& board, int ply) noexcept;
  // Brings entry ply up to date from entry ply - 1, which is.
  void Update(int ply) noexcept;

  const TNetwork* FNetwork = nullptr;
  TSimd FSimd = TSimd::Scalar;
  TAlignedVector<std::int16_t> FStorage;  // [Capacity][2][Hidden]
  TEntry FEntries[Capacity]{};
  int FTop = 0;
};

}  // namespace strong::nnue
