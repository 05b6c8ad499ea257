#include "search/strong/draw_rules.h"

#include "search/strong/movegen.h"

namespace strong {

bool DeadDraw(const TBoard& board) noexcept {
  if (board.Pieces(Pawn, Rook) || board.Pieces(Queen)) return false;
  // Kings and minor pieces only: dead when one side has a bare king and the other at most a
  // single minor piece or two knights. (A minor piece each can still be lost by a blunder, so it
  // is left to the search.)
  for (const TColor strong : {White, Black}) {
    if (board.Pieces(!strong) != board.Pieces(!strong, King)) continue;
    const int knights = board.Count(strong, Knight), bishops = board.Count(strong, Bishop);
    if (knights + bishops <= 1 || (knights == 2 && bishops == 0)) return true;
  }
  return false;
}

bool HasLegalMove(const TBoard& board) noexcept {
  TMoveList moves;
  GenerateLegal(board, moves);
  return moves.Count > 0;
}

}  // namespace strong
