// The draws by rule that a position shows without a search, one routine for the strong search's
// nodes and the self-play games: the fifty-move rule, a repetition, and material that can mate
// neither way. Mate and stalemate want the moves, which the callers have; the chess core keeps
// its own draw test for the classic search.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "search/strong/board.h"

namespace strong {

// Whether neither side has material to mate with, whatever the play: a king against a king with
// at most one minor piece or two knights.
bool DeadDraw(const TBoard& board) noexcept;

enum class TRuleDraw { None, FiftyMoves, Repetition, DeadDraw };

// Whether the side to move has a legal move (the fifty-move test asks it of a position in check).
bool HasLegalMove(const TBoard& board) noexcept;

// The draw the rules give the board's position, the first of the three that holds; a mate on the
// last ply the fifty-move rule allows is a mate, not a draw. earlier: the
// keys of the positions before it that it may repeat (since the last capture or pawn move), oldest
// first, itself not among them; repeats: how many of them must be the same position for the draw
// (the search takes one, the rules of the game two). plies: the plies played since the last
// capture or pawn move, pliesAllowed: how many the fifty-move rule allows. Per node of the
// search: inline, and DeadDraw only asked of four pieces or fewer.
inline TRuleDraw DrawByRules(const TBoard& board, std::span<const std::uint64_t> earlier, std::int64_t plies,
                             std::int64_t pliesAllowed, int repeats) noexcept {
  if (plies >= pliesAllowed && (!board.InCheck() || HasLegalMove(board))) return TRuleDraw::FiftyMoves;
  // Four plies back is the first position that can be the same (each side moved away and back);
  // one with the other side to move never is.
  const std::uint64_t key = board.Key();
  int seen = 0;
  for (std::size_t back = 4; back <= earlier.size(); back += 2)
    if (earlier[earlier.size() - back] == key && ++seen >= repeats) return TRuleDraw::Repetition;
  if (PopCount(board.Occupied()) <= 4 && DeadDraw(board)) return TRuleDraw::DeadDraw;
  return TRuleDraw::None;
}

}  // namespace strong
