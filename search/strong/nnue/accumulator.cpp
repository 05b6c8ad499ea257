#include "search/strong/nnue/accumulator.h"

#include <type_traits>

#include "search/strong/nnue/features.h"
#include "search/strong/nnue/output.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace strong::nnue {

namespace {

// The kernels. Sums wrap in 16 bits in both codes alike (a position with more pieces than the
// net's check allows for gives a wrong number, never undefined behaviour).

void RefreshScalar(int hidden, const std::int16_t* bias, const std::int16_t* const* rows, int count,
                   std::int16_t* out) noexcept {
  for (int i = 0; i < hidden; ++i) out[i] = bias[i];
  for (int k = 0; k < count; ++k)
    for (int i = 0; i < hidden; ++i) out[i] = static_cast<std::int16_t>(out[i] + rows[k][i]);
}

// The updates of the moves there are (a quiet move, a capture, a castling; a null move's copy),
// with the counts known to the compiler; any other count goes through the loop's general form.
template <int Added, int Removed>
void UpdateScalar(int hidden, const std::int16_t* __restrict from, std::int16_t* __restrict out,
                  const std::int16_t* const* added, int addedCount, const std::int16_t* const* removed,
                  int removedCount) noexcept {
  const int addedRows = Added >= 0 ? Added : addedCount, removedRows = Removed >= 0 ? Removed : removedCount;
  for (int i = 0; i < hidden; ++i) {
    int value = from[i];
    for (int k = 0; k < addedRows; ++k) value += added[k][i];
    for (int k = 0; k < removedRows; ++k) value -= removed[k][i];
    out[i] = static_cast<std::int16_t>(value);
  }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline __m256i Load(const std::int16_t* at) noexcept {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
__attribute__((target("avx2"))) inline void Store(std::int16_t* at, __m256i value) noexcept {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value);
}

// Columns in blocks of eight registers held across all rows, then single registers for the rest.
__attribute__((target("avx2"))) void RefreshAvx2(int hidden, const std::int16_t* bias, const std::int16_t* const* rows,
                                                 int count, std::int16_t* out) noexcept {
  constexpr int Block = 8 * 16;
  int column = 0;
  for (; column + Block <= hidden; column += Block) {
    __m256i sums[8];
    for (int r = 0; r < 8; ++r) sums[r] = Load(bias + column + 16 * r);
    for (int k = 0; k < count; ++k)
      for (int r = 0; r < 8; ++r) sums[r] = _mm256_add_epi16(sums[r], Load(rows[k] + column + 16 * r));
    for (int r = 0; r < 8; ++r) Store(out + column + 16 * r, sums[r]);
  }
  for (; column < hidden; column += 16) {
    __m256i sum = Load(bias + column);
    for (int k = 0; k < count; ++k) sum = _mm256_add_epi16(sum, Load(rows[k] + column));
    Store(out + column, sum);
  }
}

template <int Added, int Removed>
__attribute__((target("avx2"))) void UpdateAvx2(int hidden, const std::int16_t* from, std::int16_t* out,
                                                const std::int16_t* const* added, int addedCount,
                                                const std::int16_t* const* removed, int removedCount) noexcept {
  const int addedRows = Added >= 0 ? Added : addedCount, removedRows = Removed >= 0 ? Removed : removedCount;
  for (int column = 0; column < hidden; column += 16) {
    __m256i value = Load(from + column);
    for (int k = 0; k < addedRows; ++k) value = _mm256_add_epi16(value, Load(added[k] + column));
    for (int k = 0; k < removedRows; ++k) value = _mm256_sub_epi16(value, Load(removed[k] + column));
    Store(out + column, value);
  }
}
#endif

// Calls kernel with the counts as compile-time constants for the moves there are.
template <typename TKernel>
void WithCounts(int addedCount, int removedCount, TKernel kernel) noexcept {
  using One = std::integral_constant<int, 1>;
  using Two = std::integral_constant<int, 2>;
  using Any = std::integral_constant<int, -1>;
  if (addedCount == 1 && removedCount == 1)
    kernel(One(), One());
  else if (addedCount == 1 && removedCount == 2)
    kernel(One(), Two());
  else if (addedCount == 2 && removedCount == 2)
    kernel(Two(), Two());
  else
    kernel(Any(), Any());
}

void UpdateRows(TSimd simd, int hidden, const std::int16_t* from, std::int16_t* out, const std::int16_t* const* added,
                int addedCount, const std::int16_t* const* removed, int removedCount) noexcept {
  WithCounts(addedCount, removedCount, [&](auto addedRows, auto removedRows) {
#if defined(__x86_64__)
    if (simd == TSimd::Avx2)
      return UpdateAvx2<addedRows.value, removedRows.value>(hidden, from, out, added, addedCount, removed,
                                                            removedCount);
#else
    (void)simd;
#endif
    UpdateScalar<addedRows.value, removedRows.value>(hidden, from, out, added, addedCount, removed, removedCount);
  });
}

void RefreshRows(TSimd simd, int hidden, const std::int16_t* bias, const std::int16_t* const* rows, int count,
                 std::int16_t* out) noexcept {
#if defined(__x86_64__)
  if (simd == TSimd::Avx2) return RefreshAvx2(hidden, bias, rows, count, out);
#else
  (void)simd;
#endif
  RefreshScalar(hidden, bias, rows, count, out);
}

}  // namespace

void RefreshAccumulator(const TNetwork& network, const TBoard& board, TColor perspective, TSimd simd,
                        std::int16_t* out) noexcept {
  // Every piece's row; a board may hold all 64 squares however wrong such a position is.
  const std::int16_t* rows[64];
  int count = 0;
  for (Bitboard pieces = board.Occupied(); pieces != 0;) {
    const int square = PopLsb(pieces);
    rows[count++] = network.FeatureRow(FeatureIndex(perspective, board.PieceOn(square), square));
  }
  RefreshRows(simd, network.Hidden, network.FeatureBias.data(), rows, count, out);
}

void TAccumulatorStack::Bind(const TNetwork& network, TSimd simd) {
  FNetwork = &network;
  FSimd = simd;
  FStorage.assign(static_cast<std::size_t>(Capacity) * 2 * network.Hidden, 0);
  FTop = 0;
  FEntries[0] = TEntry{};
}

void TAccumulatorStack::Reset(const TBoard& board) noexcept {
  FTop = 0;
  Refresh(board, 0);
}

void TAccumulatorStack::Push() noexcept {
  TEntry& entry = FEntries[++FTop];
  entry.RemovedCount = entry.AddedCount = 0;
  entry.Computed = entry.Overflow = false;
}

void TAccumulatorStack::Removed(TPiece piece, int square) noexcept {
  TEntry& entry = FEntries[FTop];
  if (entry.RemovedCount == 2) {
    entry.Overflow = true;
    return;
  }
  entry.Removed[entry.RemovedCount++] = {piece, static_cast<std::uint8_t>(square)};
}

void TAccumulatorStack::Added(TPiece piece, int square) noexcept {
  TEntry& entry = FEntries[FTop];
  if (entry.AddedCount == 2) {
    entry.Overflow = true;
    return;
  }
  entry.Added[entry.AddedCount++] = {piece, static_cast<std::uint8_t>(square)};
}

void TAccumulatorStack::PushMove(const TBoard& board, TMove move) noexcept {
  Push();
  const int from = FromSquare(move), to = ToSquare(move);
  const TPiece piece = board.PieceOn(from);
  const TColor us = ColorOf(piece);
  switch (KindOf(move)) {
    case CastlingMove: {
      // The squares come from the board's castling set-up: in Chess960 the rook need not stand in
      // the corner, and the king may stay or swap squares with it (a feature removed and added
      // again cancels out).
      const TCastlingPath& path = board.CastlingPathOf(move);
      const TPiece rook = MakePiece(us, Rook);
      Removed(piece, path.KingFrom);
      Removed(rook, path.RookFrom);
      Added(piece, path.KingTo);
      Added(rook, path.RookTo);
      return;
    }
    case EnPassantMove: {
      const int capturedSquare = MakeSquare(FileOf(to), RankOf(from));
      Removed(board.PieceOn(capturedSquare), capturedSquare);
      Moved(piece, from, to);
      return;
    }
    case PromotionMove:
      Removed(piece, from);
      if (board.PieceOn(to) != 0) Removed(board.PieceOn(to), to);
      Added(MakePiece(us, PromotionType(move)), to);
      return;
    case NormalMove:
      if (board.PieceOn(to) != 0) Removed(board.PieceOn(to), to);
      Moved(piece, from, to);
      return;
  }
}

void TAccumulatorStack::Refresh(const TBoard& board, int ply) noexcept {
  for (const TColor perspective : {White, Black})
    RefreshAccumulator(*FNetwork, board, perspective, FSimd, Sums(ply, perspective));
  FEntries[ply].Computed = true;
}

void TAccumulatorStack::Update(int ply) noexcept {
  const TEntry& entry = FEntries[ply];
  const int hidden = FNetwork->Hidden;
  for (const TColor perspective : {White, Black}) {
    const std::int16_t* added[2];
    const std::int16_t* removed[2];
    for (int k = 0; k < entry.AddedCount; ++k)
      added[k] = FNetwork->FeatureRow(FeatureIndex(perspective, entry.Added[k].Piece, entry.Added[k].Square));
    for (int k = 0; k < entry.RemovedCount; ++k)
      removed[k] = FNetwork->FeatureRow(FeatureIndex(perspective, entry.Removed[k].Piece, entry.Removed[k].Square));
    UpdateRows(FSimd, hidden, Sums(ply - 1, perspective), Sums(ply, perspective), added, entry.AddedCount, removed,
               entry.RemovedCount);
  }
  FEntries[ply].Computed = true;
}

const std::int16_t* TAccumulatorStack::Values(const TBoard& board, TColor perspective) noexcept {
  // Step 1. The nearest entry below with its sums; a refresh when the way there is long or
  // crosses an entry whose changes were not all noted.
  int base = FTop;
  bool refresh = false;
  while (!FEntries[base].Computed) {
    if (FEntries[base].Overflow || base == 0 || FTop - base >= MaxUpdateChain) {
      refresh = true;
      break;
    }
    --base;
  }
  // Step 2. The entries above it, one ply at a time (a sibling searched next finds its parent
  // ready).
  if (refresh)
    Refresh(board, FTop);
  else
    for (int ply = base + 1; ply <= FTop; ++ply) Update(ply);
  return Sums(FTop, perspective);
}

int TAccumulatorStack::Evaluate(const TBoard& board) noexcept {
  const TColor us = board.SideToMove();
  const std::int16_t* ours = Values(board, us);
  return OutputLayer(*FNetwork, ours, Sums(FTop, !us), FSimd);
}

}  // namespace strong::nnue
