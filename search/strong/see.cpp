#include "search/strong/see.h"

namespace strong {

bool SeeAtLeast(const TBoard& board, TMove move, int threshold) noexcept {
  if (KindOf(move) == CastlingMove) return threshold <= 0;
  const int from = FromSquare(move), to = ToSquare(move);
  // Step 1. What the move itself wins beyond the threshold, and what it puts on the square.
  int swap = SeeValue[board.CapturedType(move)] - threshold;
  int onSquare = TypeOf(board.PieceOn(from));
  if (KindOf(move) == PromotionMove) {
    swap += SeeValue[PromotionType(move)] - SeeValue[Pawn];
    onSquare = PromotionType(move);
  }
  if (swap < 0) return false;
  // Step 2. Even if the piece is lost at once, the threshold holds.
  swap = SeeValue[onSquare] - swap;
  if (swap <= 0) return true;
  // Step 3. The exchange: each side in turn takes with its least valuable attacker. swap is what
  // the side about to take must win for the result to turn; result says who holds it now.
  Bitboard occupied = board.Occupied() ^ SquareBB(from) ^ SquareBB(to);
  if (KindOf(move) == EnPassantMove) occupied ^= SquareBB(MakeSquare(FileOf(to), RankOf(from)));
  const Bitboard bishops = board.Pieces(Bishop, Queen), rooks = board.Pieces(Rook, Queen);
  Bitboard attackers = board.AttackersTo(to, occupied);
  TColor side = board.SideToMove();
  int result = 1;
  for (;;) {
    side = !side;
    attackers &= occupied;
    Bitboard mine = attackers & board.Pieces(side);
    if (!mine) break;
    // Pinned pieces may not take while their pinner stands.
    if (board.State().Pinners[!side] & occupied) {
      mine &= ~board.State().Blockers[side];
      if (!mine) break;
    }
    result ^= 1;
    int type = Pawn;
    while (!(mine & board.Pieces(type))) ++type;
    if (type == King) {
      // The king may take only when nothing can take it back.
      return (attackers & ~board.Pieces(side)) ? (result ^ 1) != 0 : result != 0;
    }
    swap = SeeValue[type] - swap;
    if (swap < result) break;
    const Bitboard taker = mine & board.Pieces(type);
    occupied ^= taker & (~taker + 1);
    // The line behind the piece opens.
    if (type == Pawn || type == Bishop || type == Queen) attackers |= BishopAttacks(to, occupied) & bishops;
    if (type == Rook || type == Queen) attackers |= RookAttacks(to, occupied) & rooks;
  }
  return result != 0;
}

}  // namespace strong
