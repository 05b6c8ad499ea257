/*
 * Turns bitboards of target squares into pseudo-legal moves for the side to move. GenerateNoisy
 * and GenerateQuiet divide those moves between them without overlap, and both append to whatever
 * the list already holds, so running one after the other on the same list gives the full set.
 * GenerateLegal does just that and filters the result through the board, and Perft walks the tree
 * of those legal moves. Where the list lacks room for the worst case of a step, that step's moves
 * are left out rather than written past the end.
 */
#include "search/strong/movegen.h"

#include <initializer_list>

namespace strong {

namespace {

// Adds a move from every square of the set to the same target kind.
template <int Offset>
void AddPawnMoves(TMoveList& list, Bitboard targets, TMoveKind kind = NormalMove) noexcept {
  // Every target in the set was reached by the same Offset, so the origin follows from the target:
  // a White push to square 28 came from 28 - 8 = 20.
  while (targets) {
    const int to = PopLsb(targets);
    list.Add(MakeMove(to - Offset, to, kind));
  }
}

// The noisy pass asks for queens alone and the quiet pass for the other three pieces, so each
// promotion comes out once over both passes. A capture that under-promotes therefore counts as
// quiet here.
template <int Offset>
void AddPromotions(TMoveList& list, Bitboard targets, bool queens, bool underPromotions) noexcept {
  while (targets) {
    const int to = PopLsb(targets);
    if (queens) list.Add(MakeMove(to - Offset, to, PromotionMove, Queen));
    if (underPromotions)
      for (const int type : {Knight, Bishop, Rook}) list.Add(MakeMove(to - Offset, to, PromotionMove, type));
  }
}

// The pawn moves of one colour: noisy (captures, en passant, queen promotions) or quiet (pushes
// and under-promotions).
template <TColor Us, bool Noisy>
void GeneratePawnMoves(const TBoard& board, TMoveList& list) noexcept {
  constexpr int Up = Us == White ? 8 : -8;
  constexpr int UpLeft = Us == White ? 7 : -9;   // toward the a-file
  constexpr int UpRight = Us == White ? 9 : -7;  // toward the h-file
  constexpr Bitboard LastRank = Us == White ? RankBB(7) : RankBB(0);
  constexpr Bitboard ThirdRank = Us == White ? RankBB(2) : RankBB(5);
  const Bitboard pawns = board.Pieces(Us, Pawn);
  const Bitboard empty = ~board.Occupied();
  const Bitboard enemies = board.Pieces(!Us);
  // Each pawn adds at most twelve moves (two promoting captures and a promoting push, four each).
  if (!list.HasRoomFor(12 * PopCount(pawns))) return;
  const Bitboard pushes = PawnPush(Us, pawns) & empty;
  const Bitboard left = ShiftWest(PawnPush(Us, pawns)) & enemies;
  const Bitboard right = ShiftEast(PawnPush(Us, pawns)) & enemies;
  if constexpr (Noisy) {
    AddPawnMoves<UpLeft>(list, left & ~LastRank);
    AddPawnMoves<UpRight>(list, right & ~LastRank);
    AddPromotions<Up>(list, pushes & LastRank, true, false);
    AddPromotions<UpLeft>(list, left & LastRank, true, false);
    AddPromotions<UpRight>(list, right & LastRank, true, false);
    if (const int target = board.EnPassantTarget(); target >= 0) {
      // Looks backwards from the target: the squares an enemy pawn standing there would attack are
      // those from which our pawns can take. There may be two takers.
      Bitboard takers = PawnAttacks(!Us, target) & pawns;
      while (takers) list.Add(MakeMove(PopLsb(takers), target, EnPassantMove));
    }
  } else {
    AddPawnMoves<Up>(list, pushes & ~LastRank);
    // A pawn whose single push lands on its third rank started from its home rank. Pushing from
    // the already filtered set means both squares ahead must be empty.
    AddPawnMoves<2 * Up>(list, PawnPush(Us, pushes & ThirdRank) & empty);
    AddPromotions<Up>(list, pushes & LastRank, false, true);
    AddPromotions<UpLeft>(list, left & LastRank, false, true);
    AddPromotions<UpRight>(list, right & LastRank, false, true);
  }
}

template <bool Noisy>
void GeneratePieceMoves(const TBoard& board, TMoveList& list) noexcept {
  const TColor us = board.SideToMove();
  const Bitboard occupied = board.Occupied();
  const Bitboard targets = Noisy ? board.Pieces(!us) : ~occupied;
  for (const int type : {Knight, Bishop, Rook, Queen, King}) {
    Bitboard pieces = board.Pieces(us, type);
    while (pieces) {
      // A queen in the open reaches at most 27 squares, the most of any piece, so this one test
      // covers every type.
      if (!list.HasRoomFor(27)) return;
      const int from = PopLsb(pieces);
      Bitboard moves = PieceAttacks(type, from, occupied) & targets;
      while (moves) list.Add(MakeMove(from, PopLsb(moves)));
    }
  }
}

void GenerateCastling(const TBoard& board, TMoveList& list) noexcept {
  const TColor us = board.SideToMove();
  // Room for two is enough, as each wing gives at most one move.
  if (board.InCheck() || !list.HasRoomFor(2)) return;
  for (const bool kingSide : {true, false}) {
    const TCastlingPath& path = board.CastlingPath(CastlingRight(us, kingSide));
    const TMove move = MakeMove(path.KingFrom, path.MoveTo, CastlingMove);
    if (board.IsPseudoLegal(move)) list.Add(move);
  }
}

}  // namespace

void GenerateNoisy(const TBoard& board, TMoveList& list) noexcept {
  if (board.SideToMove() == White)
    GeneratePawnMoves<White, true>(board, list);
  else
    GeneratePawnMoves<Black, true>(board, list);
  GeneratePieceMoves<true>(board, list);
}

void GenerateQuiet(const TBoard& board, TMoveList& list) noexcept {
  if (board.SideToMove() == White)
    GeneratePawnMoves<White, false>(board, list);
  else
    GeneratePawnMoves<Black, false>(board, list);
  GeneratePieceMoves<false>(board, list);
  if (board.Castling() != 0) GenerateCastling(board, list);
}

void GenerateLegal(const TBoard& board, TMoveList& list) noexcept {
  // Collects into a list of its own, because the caller's list is emptied and refilled with the
  // legal moves only. They keep their order, noisy before quiet.
  TMoveList all;
  GenerateNoisy(board, all);
  GenerateQuiet(board, all);
  list.Count = 0;
  for (int k = 0; k < all.Count; ++k)
    if (board.IsLegal(all.Moves[k])) list.Add(all.Moves[k]);
}

std::uint64_t Perft(TBoard& board, int depth) noexcept {
  TMoveList list;
  GenerateLegal(board, list);
  // At depth 1 the moves are counted without being made, which saves the last ply of the walk:
  // from the starting position this gives 20, and depth 2 adds up twenty such counts to 400.
  if (depth <= 1) return static_cast<std::uint64_t>(depth < 1 ? 1 : list.Count);
  std::uint64_t leaves = 0;
  for (int k = 0; k < list.Count; ++k) {
    board.DoMove(list.Moves[k]);
    leaves += Perft(board, depth - 1);
    board.UndoMove(list.Moves[k]);
  }
  return leaves;
}

}  // namespace strong
