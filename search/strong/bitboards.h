// Bitboards for the strong engine: one bit per square, a1 = bit 0, b1 = bit 1, ..., h8 = bit 63
// (rank-major, unlike the chess core's file-major board index). Attack sets of the leapers come
// from tables; those of the sliders from magic bitboards (a multiply-and-shift hash of the
// blockers on the piece's rays into a table of attack sets) with the multipliers of magics.h.
// The tables are filled before main, in a few milliseconds.
#pragma once
#include <bit>
#include <cstdint>

#include "core/coty.h"

namespace strong {

using Bitboard = std::uint64_t;

enum TColor : int { White = 0, Black = 1 };
constexpr TColor operator!(TColor color) noexcept { return static_cast<TColor>(color ^ 1); }

// Piece kinds as in the chess core: 1 pawn ... 6 king; 0 none.
enum TPieceType : int { NoType = 0, Pawn = 1, Knight = 2, Bishop = 3, Rook = 4, Queen = 5, King = 6 };
static_assert(Pawn == pesec && Knight == kun && Bishop == strelec && Rook == vez && Queen == dama && King == kral,
              "the board's piece kinds are the core's piece codes");

// A piece on the board: kind in the low three bits, colour in bit 3 (0 = empty square).
using TPiece = std::uint8_t;
constexpr TPiece MakePiece(TColor color, int type) noexcept { return static_cast<TPiece>(type | (color << 3)); }
constexpr int TypeOf(TPiece piece) noexcept { return piece & 7; }
constexpr TColor ColorOf(TPiece piece) noexcept { return static_cast<TColor>(piece >> 3); }

// The squares by name, one rank a line.
// clang-format off
enum TSquare : int {
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8
};
// clang-format on

constexpr int FileOf(int square) noexcept { return square & 7; }
constexpr int RankOf(int square) noexcept { return square >> 3; }
constexpr int MakeSquare(int file, int rank) noexcept { return rank * 8 + file; }
// The same square seen from White's side: rank 1 for Black is rank 8.
constexpr int RelativeSquare(TColor color, int square) noexcept { return square ^ (color == Black ? 56 : 0); }
constexpr int RelativeRank(TColor color, int square) noexcept {
  return color == White ? RankOf(square) : 7 - RankOf(square);
}

// The chess core's board index (file * 8 + rank) and square byte (file + 16 * rank) of a square.
constexpr int ToCoreIndex(int square) noexcept { return FileOf(square) * 8 + RankOf(square); }
constexpr int FromCoreIndex(int index) noexcept { return MakeSquare(index >> 3, index & 7); }
constexpr std::uint8_t ToCoreSquare(int square) noexcept {
  return static_cast<std::uint8_t>(FileOf(square) | (RankOf(square) << 4));
}
constexpr int FromCoreSquare(std::uint8_t pole) noexcept { return MakeSquare(pole & 15, pole >> 4); }
static_assert(
    [] {
      for (int square = 0; square < 64; ++square)
        if (PoleNaIndex(ToCoreSquare(square)) != ToCoreIndex(square) ||
            IndexNaPole(ToCoreIndex(square)) != ToCoreSquare(square) || FromCoreIndex(ToCoreIndex(square)) != square ||
            FromCoreSquare(ToCoreSquare(square)) != square)
          return false;
      return true;
    }(),
    "the conversions to the core's board index and square byte agree with the core's own");

constexpr Bitboard SquareBB(int square) noexcept { return Bitboard{1} << square; }
// The processor's population count where the build may use it; otherwise the same count by
// bit arithmetic inline (the library's fallback would be a call).
constexpr int PopCount(Bitboard b) noexcept {
#if defined(__POPCNT__)
  return std::popcount(b);
#else
  b = b - ((b >> 1) & 0x5555555555555555ULL);
  b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
  b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
#endif
}
constexpr int Lsb(Bitboard b) noexcept { return std::countr_zero(b); }
constexpr int Msb(Bitboard b) noexcept { return 63 - std::countl_zero(b); }
// Takes the lowest square out of the set and returns it.
inline int PopLsb(Bitboard& b) noexcept {
  const int square = Lsb(b);
  b &= b - 1;
  return square;
}
constexpr bool MoreThanOne(Bitboard b) noexcept { return (b & (b - 1)) != 0; }

constexpr Bitboard FileABB = 0x0101010101010101ULL;
constexpr Bitboard Rank1BB = 0xFFULL;
constexpr Bitboard FileBB(int file) noexcept { return FileABB << file; }
constexpr Bitboard RankBB(int rank) noexcept { return Rank1BB << (8 * rank); }
constexpr Bitboard DarkSquares = 0xAA55AA55AA55AA55ULL;
constexpr Bitboard LightSquares = ~DarkSquares;

// The set shifted one step in a direction, bits falling off the board dropped.
constexpr Bitboard ShiftNorth(Bitboard b) noexcept { return b << 8; }
constexpr Bitboard ShiftSouth(Bitboard b) noexcept { return b >> 8; }
constexpr Bitboard ShiftEast(Bitboard b) noexcept { return (b & ~FileBB(7)) << 1; }
constexpr Bitboard ShiftWest(Bitboard b) noexcept { return (b & ~FileABB) >> 1; }
// Forward for the colour.
constexpr Bitboard PawnPush(TColor color, Bitboard b) noexcept { return color == White ? b << 8 : b >> 8; }
// Every square a pawn of the colour on the set attacks.
constexpr Bitboard PawnAttacksOf(TColor color, Bitboard pawns) noexcept {
  const Bitboard forward = PawnPush(color, pawns);
  return ShiftEast(forward) | ShiftWest(forward);
}
// Every square from the set forward (northward for White) to the edge, the set excluded.
constexpr Bitboard ForwardFill(TColor color, Bitboard b) noexcept {
  if (color == White) {
    b |= b << 8;
    b |= b << 16;
    b |= b << 32;
    return b << 8;
  }
  b |= b >> 8;
  b |= b >> 16;
  b |= b >> 32;
  return b >> 8;
}

// The tables; filled before main by a static initialiser in bitboards.cpp.
struct TMagic {
  Bitboard Mask;
  Bitboard Multiplier;
  const Bitboard* Attacks;
  unsigned Shift;
  unsigned Index(Bitboard occupied) const noexcept {
    return static_cast<unsigned>(((occupied & Mask) * Multiplier) >> Shift);
  }
};

struct TAttackTables {
  Bitboard Pawn[2][64];
  Bitboard Knight[64];
  Bitboard King[64];
  TMagic BishopMagic[64];
  TMagic RookMagic[64];
  // The squares strictly between two squares on a line (empty when they share none).
  Bitboard Between[64][64];
  // The whole line through two squares (empty when they share none).
  Bitboard Line[64][64];
  int Distance[64][64];
  // The files beside the square's file.
  Bitboard AdjacentFiles[8];
  // The squares in front of a pawn of the colour on its file and the two beside it: where an
  // enemy pawn can stop it.
  Bitboard PassedSpan[2][64];
  // The squares in front of the square on its file.
  Bitboard ForwardFile[2][64];
  Bitboard RookAttackTable[102400];
  Bitboard BishopAttackTable[5248];
};
extern const TAttackTables& Tables;

inline Bitboard PawnAttacks(TColor color, int square) noexcept { return Tables.Pawn[color][square]; }
inline Bitboard KnightAttacks(int square) noexcept { return Tables.Knight[square]; }
inline Bitboard KingAttacks(int square) noexcept { return Tables.King[square]; }
inline Bitboard BishopAttacks(int square, Bitboard occupied) noexcept {
  const TMagic& magic = Tables.BishopMagic[square];
  return magic.Attacks[magic.Index(occupied)];
}
inline Bitboard RookAttacks(int square, Bitboard occupied) noexcept {
  const TMagic& magic = Tables.RookMagic[square];
  return magic.Attacks[magic.Index(occupied)];
}
inline Bitboard QueenAttacks(int square, Bitboard occupied) noexcept {
  return BishopAttacks(square, occupied) | RookAttacks(square, occupied);
}
// The attacks of a piece kind other than the pawn.
inline Bitboard PieceAttacks(int type, int square, Bitboard occupied) noexcept {
  switch (type) {
    case Knight: return KnightAttacks(square);
    case Bishop: return BishopAttacks(square, occupied);
    case Rook: return RookAttacks(square, occupied);
    case Queen: return QueenAttacks(square, occupied);
    case King: return KingAttacks(square);
    default: return 0;
  }
}
// The slider's attacks walked square by square, for the tests.
Bitboard SlowSliderAttacks(bool rook, int square, Bitboard occupied) noexcept;

inline Bitboard BetweenBB(int from, int to) noexcept { return Tables.Between[from][to]; }
inline bool Aligned(int a, int b, int c) noexcept { return (Tables.Line[a][b] & SquareBB(c)) != 0; }
inline int Distance(int a, int b) noexcept { return Tables.Distance[a][b]; }

}  // namespace strong
