#include "search/strong/evaluate.h"

#include "search/strong_eval.h"

namespace strong {

int TEvaluator::Evaluate(const TBoard& board) noexcept { return StrongEvaluate(board.ToPozice()); }

}  // namespace strong
