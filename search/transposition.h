// The transposition table of the strong search: what earlier visits learned about a position,
// found by its Zobrist key.
//
// Buckets of 32 bytes hold three packed entries of 10 bytes (16 bits of the key, the move, the
// value, the static evaluation, the depth and the bound with the search generation), so one
// memory line serves a probe. Mate values are stored relative to the node (as a distance from it)
// and turned back into a distance from the root on the way out, so an entry stays true wherever
// the position turns up. A new entry replaces the same position when it is deeper, exact or newer
// information; otherwise the shallowest entry of the bucket, older generations first.
//
// The table is used by one search thread; its size changes only between searches.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/coty.h"

enum class TTtBound : std::uint8_t { None = 0, Upper = 1, Lower = 2, Exact = 3 };

// A move in 15 bits: from and to as board indices, the promotion piece kind (0: none).
using TTtMove = std::uint16_t;
TTtMove PackMove(const TTah1& tah) noexcept;
// The move back for the side to move (the promoted piece takes the side's sign); 0 gives a1a1.
TTah1 UnpackMove(TTtMove move, bool bilyTahne) noexcept;

struct TTtEntry {
  std::uint16_t Key16;
  TTtMove Move;
  std::int16_t Value;
  std::int16_t Eval;
  std::uint8_t Depth8;    // depth + DepthOffset; 0 marks an empty entry
  std::uint8_t GenBound;  // generation in the upper six bits, TTtBound in the lower two

  static constexpr int DepthOffset = 8;
  int Depth() const noexcept { return Depth8 - DepthOffset; }
  TTtBound Bound() const noexcept { return static_cast<TTtBound>(GenBound & 3); }
};
static_assert(sizeof(TTtEntry) == 10);

struct TTtBucket {
  static constexpr int Entries = 3;
  TTtEntry Entry[Entries];
  char Padding[2];
};
static_assert(sizeof(TTtBucket) == 32);

// A value on its way into the table (distance from the node) and out of it (distance from the
// root), for the score scale whose mates lie beyond mateBand.
std::int16_t ValueToTt(int value, int ply) noexcept;
int ValueFromTt(std::int16_t value, int ply) noexcept;

class TTranspositionTable {
 public:
  static constexpr std::size_t MegaByte = std::size_t{1} << 20;

  TTranspositionTable() = default;
  ~TTranspositionTable();
  TTranspositionTable(const TTranspositionTable&) = delete;
  TTranspositionTable& operator=(const TTranspositionTable&) = delete;

  // A table of the given megabytes, empty. False (and the old table kept) when the memory cannot
  // be had.
  bool Resize(std::size_t megaBytes) noexcept;
  std::size_t SizeMegaBytes() const noexcept { return FMegaBytes; }
  std::size_t BucketCount() const noexcept { return FBucketCount; }
  // Empties every entry.
  void Clear() noexcept;
  // A new search: entries of earlier searches become the first to be replaced.
  void NewSearch() noexcept { FGeneration = static_cast<std::uint8_t>(FGeneration + 4); }

  // The entry of the position when the table holds it (found true); otherwise the entry a store
  // should replace (found false).
  TTtEntry* Probe(std::uint64_t key, bool& found) noexcept;
  // Fills the entry that Probe gave for the key, unless the entry holds better information on the
  // same position. The value must already be ValueToTt's.
  void Store(TTtEntry* entry, std::uint64_t key, std::int16_t value, TTtBound bound, int depth, TTtMove move,
             std::int16_t eval) noexcept;
  // Asks the processor to fetch the key's bucket while the caller does other work.
  void Prefetch(std::uint64_t key) const noexcept { __builtin_prefetch(Bucket(key)); }
  // Entries of the current search per thousand, from a sample at the start of the table.
  int HashFull() const noexcept;

 private:
  TTtBucket* Bucket(std::uint64_t key) const noexcept {
    return FBuckets + static_cast<std::size_t>((static_cast<unsigned __int128>(key) * FBucketCount) >> 64);
  }

  TTtBucket* FBuckets = nullptr;
  std::size_t FBucketCount = 0;
  std::size_t FMegaBytes = 0;
  std::uint8_t FGeneration = 0;
};
