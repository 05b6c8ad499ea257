// A root move of the strong search with what the iterations learned of it: what the workers sort
// and search at the root and what they report.
#pragma once
#include <string>
#include <vector>

#include "search/strong/board.h"
#include "search/strong/score.h"

namespace strong {

struct TRootMove {
  TMove Move = NoMove;
  std::string Text;
  int Score = -Infinite;  // the last finished value, without the random bonus
  int Bonus = 0;          // random play: fixed for the search
  std::vector<TMove> Pv;  // its principal variation, the move first
};

}  // namespace strong
