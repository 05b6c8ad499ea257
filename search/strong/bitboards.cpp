#include "search/strong/bitboards.h"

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
      if (occupied & SquareBB(target)) break;
      file += direction[0];
      rank += direction[1];
    }
  }
  return attacks;
}

constexpr int BishopDirections[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int RookDirections[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// xorshift64*: the fixed-seed generator of the magic search.
struct TSparseRandom {
  std::uint64_t State;
  std::uint64_t Next() noexcept {
    State ^= State >> 12;
    State ^= State << 25;
    State ^= State >> 27;
    return State * 2685821657736338717ULL;
  }
  // Numbers with few bits set make good magic candidates.
  std::uint64_t Sparse() noexcept { return Next() & Next() & Next(); }
};

// Finds a multiplier for every square that maps each blocker subset of the square's rays to a
// slot holding its attack set without a harmful collision, and fills the table.
void InitMagics(TMagic (&magics)[64], Bitboard* table, const int (&directions)[4][2]) {
  Bitboard occupancy[4096], reference[4096];
  int epoch[4096] = {}, attempt = 0;
  TSparseRandom random{0x9C3A5D17E0B24F61ULL};
  Bitboard* next = table;
  for (int square = 0; square < 64; ++square) {
    // The edges matter only when the ray runs along them.
    const Bitboard edges = ((RankBB(0) | RankBB(7)) & ~RankBB(RankOf(square))) |
                           ((FileBB(0) | FileBB(7)) & ~FileBB(FileOf(square)));
    TMagic& magic = magics[square];
    magic.Mask = SlidingAttacks(square, 0, directions) & ~edges;
    magic.Shift = static_cast<unsigned>(64 - PopCount(magic.Mask));
    magic.Attacks = next;
    // Every subset of the mask (carry-rippler enumeration) with its attack set.
    int size = 0;
    Bitboard subset = 0;
    do {
      occupancy[size] = subset;
      reference[size] = SlidingAttacks(square, subset, directions);
      ++size;
      subset = (subset - magic.Mask) & magic.Mask;
    } while (subset != 0);
    for (int k = 0; k < size;) {
      do {
        magic.Multiplier = random.Sparse();
      } while (PopCount((magic.Mask * magic.Multiplier) >> 56) < 6);
      ++attempt;
      for (k = 0; k < size; ++k) {
        const unsigned index = magic.Index(occupancy[k]);
        if (epoch[index] < attempt) {
          epoch[index] = attempt;
          next[index] = reference[k];
        } else if (next[index] != reference[k]) {
          break;
        }
      }
    }
    next += size;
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
  InitMagics(t.BishopMagic, t.BishopAttackTable, BishopDirections);
  InitMagics(t.RookMagic, t.RookAttackTable, RookDirections);
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      t.Distance[a][b] = std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b)));
      t.Between[a][b] = t.Line[a][b] = 0;
      if (a == b) continue;
      for (const auto* directions : {&BishopDirections, &RookDirections}) {
        if (SlidingAttacks(a, 0, *directions) & SquareBB(b)) {
          t.Line[a][b] = (SlidingAttacks(a, 0, *directions) & SlidingAttacks(b, 0, *directions)) | SquareBB(a) | SquareBB(b);
          t.Between[a][b] = SlidingAttacks(a, SquareBB(b), *directions) & SlidingAttacks(b, SquareBB(a), *directions);
        }
      }
    }
  for (int file = 0; file < 8; ++file)
    t.AdjacentFiles[file] = (file > 0 ? FileBB(file - 1) : 0) | (file < 7 ? FileBB(file + 1) : 0);
  for (int square = 0; square < 64; ++square)
    for (TColor color : {White, Black}) {
      t.ForwardFile[color][square] = ForwardFill(color, SquareBB(square));
      t.PassedSpan[color][square] =
          t.ForwardFile[color][square] | ShiftEast(t.ForwardFile[color][square]) | ShiftWest(t.ForwardFile[color][square]);
    }
}

struct TBuilder {
  TBuilder() { Build(TableStorage); }
} Builder;

}  // namespace

const TAttackTables& Tables = TableStorage;

}  // namespace strong
