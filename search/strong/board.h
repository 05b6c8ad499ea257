// The strong engine's board: bitboards per colour and piece kind beside a square-by-square array,
// with the facts of each ply (keys, castling rights, en-passant file, captured piece, checkers and
// pinned pieces) on a stack of states, so taking a move back restores them by popping.
//
// Keys are the chess core's Zobrist keys: a board and the Tpozice it stands for have the same key,
// so the search compares its positions with the game record's by key. The en-passant file is
// therefore kept as the core keeps it: after every double step, whether or not a capture is
// possible.
//
// Moves (TMove, 16 bits):
//   bits 0-5   from-square          bits 6-11  to-square
//   bits 12-13 promotion kind - 2 (knight 0, bishop 1, rook 2, queen 3)
//   bits 14-15 kind: 0 normal, 1 promotion, 2 en passant, 3 castling
// 0 (a1a1) is no move. A castling is written as the game writes it: in standard chess as the
// king's two-file move (e1g1), in Chess960 as the king taking its own rook (e1h1, b8a8), so that
// its from- and to-square always differ and its text and the core's form are its two squares.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/coty.h"
#include "core/rosady.h"
#include "search/strong/bitboards.h"

namespace strong {

using TMove = std::uint16_t;
constexpr TMove NoMove = 0;
constexpr TMove NullMove = 65;  // b1b1: never a move of the game

enum TMoveKind : std::uint16_t {
  NormalMove = 0,
  PromotionMove = 1 << 14,
  EnPassantMove = 2 << 14,
  CastlingMove = 3 << 14
};

constexpr TMove MakeMove(int from, int to, TMoveKind kind = NormalMove, int promotion = Knight) noexcept {
  return static_cast<TMove>(from | (to << 6) | ((promotion - Knight) << 12) | kind);
}
constexpr int FromSquare(TMove move) noexcept { return move & 63; }
constexpr int ToSquare(TMove move) noexcept { return (move >> 6) & 63; }
constexpr TMoveKind KindOf(TMove move) noexcept { return static_cast<TMoveKind>(move & (3 << 14)); }
constexpr int PromotionType(TMove move) noexcept { return ((move >> 12) & 3) + Knight; }
// From-square and to-square as one number (0 ... 4095), for tables indexed by both.
constexpr int FromTo(TMove move) noexcept { return move & 4095; }

// Castling rights as the chess core stores them, in the low bits of its state byte.
constexpr int WhiteKingSide = 1, WhiteQueenSide = 2, BlackKingSide = 4, BlackQueenSide = 8;
constexpr int AllCastling = WhiteKingSide | WhiteQueenSide | BlackKingSide | BlackQueenSide;
static_assert(WhiteKingSide == bBileMaleRosada && WhiteQueenSide == bBileVelkeRosada &&
                  BlackKingSide == bCerneMaleRosada && BlackQueenSide == bCerneVelkeRosada &&
                  (AllCastling & bBilyTahne) == 0,
              "the board's castling rights are the core's state bits");

// The index of a castling right (0 ... 3): its bit is 1 << index.
constexpr int CastlingRight(TColor side, bool kingSide) noexcept { return 2 * side + (kingSide ? 0 : 1); }

// What castling by one right moves and needs: the king's and the rook's squares before and after
// (in Chess960 the king may stay where it is, or the two may swap squares), the move's to-square
// (the king's target in standard chess, the rook's square in Chess960), the squares that must be
// empty (those both pieces cross or land on, but their own), and those the king crosses, which may
// not be attacked (its target is IsLegal's to test). Attacks on them are judged with the king and
// the rook lifted: a castling rook that shields its king's path from a slider counts as gone. A
// right the set-up has no rook for has all its squares on one square, and no castling move has
// the same from- and to-square.
struct TCastlingPath {
  int KingFrom = 0, KingTo = 0, RookFrom = 0, RookTo = 0;
  int MoveTo = 0;
  Bitboard MustBeEmpty = 0;
  Bitboard KingCrosses = 0;
  // The occupied squares as the king's path is judged: the king and the rook lifted.
  Bitboard Lifted(Bitboard occupied) const noexcept { return occupied & ~SquareBB(KingFrom) & ~SquareBB(RookFrom); }
};

// What one ply of the board knows beyond the pieces. Everything below Captured is computed when
// the move is made.
struct TBoardState {
  std::uint64_t Key;
  std::uint64_t PawnKey;  // pawns and kings only, for the pawn table
  std::uint8_t Castling;
  std::int8_t EnPassantFile;  // -1 when the last move was no double step
  TPiece Captured;
  Bitboard Checkers;
  Bitboard Blockers[2];      // pieces of either colour that alone shield the colour's king from a slider
  Bitboard Pinners[2];       // the colour's sliders that pin an enemy piece to the enemy king
  Bitboard CheckSquares[7];  // squares from which each kind of the side to move would give check
};

class TBoard {
 public:
  static constexpr int MaxStates = 256;

  // Whether the position is one the board can stand for: exactly one king each, no pawn on the
  // first or last rank, the side not to move not in check.
  static bool Representable(const Tpozice& pozice) noexcept;
  // Sets the board from a representable position of a game with the castling set-up (which rooks
  // the rights stand for, and whether castling is written as the king taking its rook).
  void Set(const Tpozice& pozice, const TRosady& rosady = RosadyPartie) noexcept;
  Tpozice ToPozice() const noexcept;
  // The position as FEN (placement, side, castling, en-passant; no clocks), for messages and tests.
  std::string Fen() const;

  TColor SideToMove() const noexcept { return FSide; }
  Bitboard Pieces(TColor color) const noexcept { return FByColor[color]; }
  Bitboard Pieces(int type) const noexcept { return FByType[type]; }
  Bitboard Pieces(TColor color, int type) const noexcept { return FByColor[color] & FByType[type]; }
  Bitboard Pieces(int type1, int type2) const noexcept { return FByType[type1] | FByType[type2]; }
  Bitboard Occupied() const noexcept { return FByColor[White] | FByColor[Black]; }
  TPiece PieceOn(int square) const noexcept { return FSquares[square]; }
  int KingSquare(TColor color) const noexcept { return FKing[color]; }
  int Count(TColor color, int type) const noexcept { return FCount[color][type]; }
  // Knights, bishops, rooks and queens of the colour.
  bool HasPieces(TColor color) const noexcept { return (FByColor[color] & ~FByType[Pawn] & ~FByType[King]) != 0; }

  const TBoardState& State() const noexcept { return FStates[FPly]; }
  std::uint64_t Key() const noexcept { return FStates[FPly].Key; }
  std::uint64_t PawnKey() const noexcept { return FStates[FPly].PawnKey; }
  Bitboard Checkers() const noexcept { return FStates[FPly].Checkers; }
  bool InCheck() const noexcept { return FStates[FPly].Checkers != 0; }
  int Castling() const noexcept { return FStates[FPly].Castling; }
  int EnPassantFile() const noexcept { return FStates[FPly].EnPassantFile; }
  // Whether the game is Chess960: castling is then the king taking its own rook.
  bool Chess960() const noexcept { return FChess960; }
  // The squares of a castling right (CastlingRight) on this board, and of a castling move of the
  // side to move (its right told by the direction of its to-square, which lies on the rook's side
  // of the king in both notations). Every castling square comes from here, for the board and for
  // whatever follows its moves (the network's accumulator: the king from KingFrom to KingTo, the
  // rook from RookFrom to RookTo, either of which may be no change of square).
  const TCastlingPath& CastlingPath(int right) const noexcept { return FCastlingPaths[right]; }
  int CastlingRightOf(TMove move) const noexcept { return CastlingRight(FSide, ToSquare(move) > FromSquare(move)); }
  const TCastlingPath& CastlingPathOf(TMove move) const noexcept { return FCastlingPaths[CastlingRightOf(move)]; }
  // The square a pawn of the side to move may take en passant, -1 when none.
  int EnPassantTarget() const noexcept;

  // The pieces of both colours that attack the square with the given occupancy.
  Bitboard AttackersTo(int square, Bitboard occupied) const noexcept;
  bool Attacked(int square, TColor by) const noexcept { return Attacked(square, by, Occupied()); }
  bool Attacked(int square, TColor by, Bitboard occupied) const noexcept;

  // Whether the move, found in a table or a killer slot, is one the generator could give here.
  bool IsPseudoLegal(TMove move) const noexcept;
  // Whether a pseudo-legal move leaves the own king safe.
  bool IsLegal(TMove move) const noexcept;
  bool GivesCheck(TMove move) const noexcept;
  // Takes a piece (en passant included) or promotes. A Chess960 castling names its own rook's
  // square and takes nothing.
  bool IsCapture(TMove move) const noexcept {
    return (FSquares[ToSquare(move)] != 0 && KindOf(move) != CastlingMove) || KindOf(move) == EnPassantMove;
  }
  bool IsTactical(TMove move) const noexcept { return IsCapture(move) || KindOf(move) == PromotionMove; }
  // The piece a capture takes (a pawn for en passant), 0 for other moves but castling (never asked).
  int CapturedType(TMove move) const noexcept {
    return KindOf(move) == EnPassantMove ? Pawn : TypeOf(FSquares[ToSquare(move)]);
  }
  TPiece MovedPiece(TMove move) const noexcept { return FSquares[FromSquare(move)]; }

  // The key the position will have after the move, without making it (to prefetch its entry).
  std::uint64_t KeyAfter(TMove move) const noexcept;
  void DoMove(TMove move) noexcept;
  void UndoMove(TMove move) noexcept;
  void DoNullMove() noexcept;
  void UndoNullMove() noexcept;

 private:
  void PutPiece(TPiece piece, int square) noexcept;
  void RemovePiece(int square) noexcept;
  void MovePiece(int from, int to) noexcept;
  // The castling paths of the set-up and the rights a move from or to each square keeps. Standard
  // chess: the kings start on e1 and e8, the rooks in the corners.
  void SetCastlingPaths(const TRosady& rosady) noexcept;
  // The castling parts of IsLegal (in Chess960: the king's target safe), DoMove and UndoMove,
  // out of their lines: castling is rare.
  [[gnu::noinline]] bool CastlingTargetSafe(TMove move) const noexcept;
  // Castle answers the change of the key and of the pawn key.
  struct TKeyChange {
    std::uint64_t Key, PawnKey;
  };
  [[gnu::noinline]] TKeyChange Castle(const TCastlingPath& path, TColor us) noexcept;
  [[gnu::noinline]] void Uncastle(const TCastlingPath& path, TColor us) noexcept;
  // Checkers, pins and check squares of the current state.
  void UpdateCheckInfo() noexcept;
  Bitboard SliderBlockers(Bitboard sliders, int square, Bitboard& pinners) const noexcept;

  Bitboard FByType[7]{};
  Bitboard FByColor[2]{};
  TPiece FSquares[64]{};
  int FKing[2]{};
  int FCount[2][7]{};
  TColor FSide = White;
  int FPly = 0;
  TCastlingPath FCastlingPaths[4]{};
  std::uint8_t FCastlingMask[64]{};
  bool FChess960 = false;
  std::array<TBoardState, MaxStates> FStates{};
};

// Coordinate notation of a move ("e2e4", "e7e8q", castling "e1g1" or in Chess960 "e1h1"); "0000"
// for no move.
std::string MoveToText(TMove move);
// The chess core's form of a move, and back (the board gives the kind; in Chess960 the king onto
// its own rook is castling, in standard chess the king's two-file move from its first square).
TTah1 ToTah1(TMove move, TColor side) noexcept;
TMove FromTah1(const TBoard& board, const TTah1& tah) noexcept;

}  // namespace strong
