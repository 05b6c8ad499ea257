/*
 * Fills every attack and geometry table once, during static initialisation, and exposes them
 * read-only through Tables. Builder's constructor runs Build on TableStorage: leapers first, then
 * the magic tables, then distances, lines and pawn spans. SlidingAttacks is the common source: it
 * supplies the slider attack sets, the ray masks, Line and Between. Static initialisers in other
 * source files have no fixed order against Builder and may still find the tables zeroed.
 */
#include "search/strong/bitboards.h"

#include "search/strong/magics.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace strong {

namespace {

TAttackTables TableStorage;

// The slider's attacks walked square by square: used only to fill the magic tables.
Bitboard SlidingAttacks(int square, Bitboard occupied, const int (&directions)[4][2]) noexcept {
  Bitboard attacks = 0;
  for (const auto& direction : directions) {
    int file = FileOf(square) + direction[0], rank = RankOf(square) + direction[1];
    while (file >= 0 && file < 8 && rank >= 0 && rank < 8) {
      const int target = MakeSquare(file, rank);
      attacks |= SquareBB(target);
      // The blocker's own square is already in the set, so captures are covered; pieces of the
      // slider's own colour are not filtered out.
      if (occupied & SquareBB(target)) break;
      file += direction[0];
      rank += direction[1];
    }
  }
  return attacks;
}

constexpr int BishopDirections[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int RookDirections[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// The squares of the slider's rays whose blockers matter: the edges only when the ray runs along them.
Bitboard RayMask(int square, const int (&directions)[4][2]) noexcept {
  // A rook on a1 keeps b1-g1 and a2-a7, 12 squares: a blocker on h1 or a8 cannot shorten a ray
  // that ends there anyway.
  const Bitboard edges =
      ((RankBB(0) | RankBB(7)) & ~RankBB(RankOf(square))) | ((FileBB(0) | FileBB(7)) & ~FileBB(FileOf(square)));
  return SlidingAttacks(square, 0, directions) & ~edges;
}

// Fills the attack table of every square for the given multipliers; the magic's index of each
// blocker subset of the square's rays selects the slot of its attack set.
void InitMagics(TMagic (&magics)[64], Bitboard* table, const std::uint64_t (&multipliers)[64],
                const int (&directions)[4][2]) noexcept {
  Bitboard* next = table;
  for (int square = 0; square < 64; ++square) {
    TMagic& magic = magics[square];
    magic.Mask = RayMask(square, directions);
    // Leaves as many top bits of the product as the mask has squares: 12 squares give shift 52 and
    // 4096 slots.
    magic.Shift = static_cast<unsigned>(64 - PopCount(magic.Mask));
    magic.Multiplier = multipliers[square];
    magic.Attacks = next;
    // Every subset of the mask (carry-rippler enumeration).
    Bitboard subset = 0;
    // The empty subset is both the first to be stored and the sign that the cycle has closed,
    // hence the test at the end. Mask 101 in binary runs 000, 001, 100, 101 and back to 000.
    do {
      next[magic.Index(subset)] = SlidingAttacks(square, subset, directions);
      subset = (subset - magic.Mask) & magic.Mask;
    } while (subset != 0);
    next += std::size_t{1} << PopCount(magic.Mask);
  }
}

void Build(TAttackTables& t) {
  for (int square = 0; square < 64; ++square) {
    const Bitboard b = SquareBB(square);
    t.Pawn[White][square] = PawnAttacksOf(White, b);
    t.Pawn[Black][square] = PawnAttacksOf(Black, b);
    Bitboard knight = 0, king = 0;
    constexpr int KnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    constexpr int KingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int k = 0; k < 8; ++k) {
      const int nf = FileOf(square) + KnightSteps[k][0], nr = RankOf(square) + KnightSteps[k][1];
      if (nf >= 0 && nf < 8 && nr >= 0 && nr < 8) knight |= SquareBB(MakeSquare(nf, nr));
      const int kf = FileOf(square) + KingSteps[k][0], kr = RankOf(square) + KingSteps[k][1];
      if (kf >= 0 && kf < 8 && kr >= 0 && kr < 8) king |= SquareBB(MakeSquare(kf, kr));
    }
    t.Knight[square] = knight;
    t.King[square] = king;
  }
  InitMagics(t.BishopMagic, t.BishopAttackTable, BishopMultipliers, BishopDirections);
  InitMagics(t.RookMagic, t.RookAttackTable, RookMultipliers, RookDirections);
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      t.Distance[a][b] = std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b)));
      // Pairs off any common line, and a square paired with itself, keep these empty sets.
      t.Between[a][b] = t.Line[a][b] = 0;
      if (a == b) continue;
      for (const auto* directions : {&BishopDirections, &RookDirections}) {
        if (SlidingAttacks(a, 0, *directions) & SquareBB(b)) {
          t.Line[a][b] =
              (SlidingAttacks(a, 0, *directions) & SlidingAttacks(b, 0, *directions)) | SquareBB(a) | SquareBB(b);
          // Each end blocks the other's ray, so a1 and d4 give b2 and c3, and neighbouring squares
          // give nothing.
          t.Between[a][b] = SlidingAttacks(a, SquareBB(b), *directions) & SlidingAttacks(b, SquareBB(a), *directions);
        }
      }
    }
  for (int file = 0; file < 8; ++file)
    t.AdjacentFiles[file] = (file > 0 ? FileBB(file - 1) : 0) | (file < 7 ? FileBB(file + 1) : 0);
  for (int square = 0; square < 64; ++square)
    for (TColor color : {White, Black}) {
      // For a White pawn on e4 this is e5-e8, and the passed span adds d5-d8 and f5-f8.
      t.ForwardFile[color][square] = ForwardFill(color, SquareBB(square));
      t.PassedSpan[color][square] = t.ForwardFile[color][square] | ShiftEast(t.ForwardFile[color][square]) |
                                    ShiftWest(t.ForwardFile[color][square]);
    }
}

// Must stay below TableStorage and the direction arrays.
struct TBuilder {
  TBuilder() { Build(TableStorage); }
} Builder;

}  // namespace

const TAttackTables& Tables = TableStorage;

// Uses the same walk that filled the tables, so a comparison with them checks the magic indexing,
// not the walk itself.
Bitboard SlowSliderAttacks(bool rook, int square, Bitboard occupied) noexcept {
  return SlidingAttacks(square, occupied, rook ? RookDirections : BishopDirections);
}

}  // namespace strong
