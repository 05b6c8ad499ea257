// The strong search's evaluation, as each search thread owns it (with its caches).
#pragma once

#include "search/strong/board.h"

namespace strong {

class TEvaluator {
 public:
  // Thousandths of a pawn from the side to move's point of view, within +-EvalLimit.
  int Evaluate(const TBoard& board) noexcept;
  void Clear() noexcept {}
};

}  // namespace strong
