// The transposition table of the strong search: what earlier visits learned about a position,
// found by its Zobrist key, shared by every search thread without a lock.
//
// A bucket is one 64-byte cache line of four entries. An entry is two 64-bit words read and
// written with relaxed atomics: the data (move, value, static evaluation, depth, bound and the
// search generation) and the key XORed with the data. A probe accepts an entry only when the two
// words XOR back to its key, so an entry torn by two threads writing at once reads as a miss, never
// as a wrong position.
//
// Mate values are stored relative to the node (as a distance from it) and turned back into a
// distance from the root on the way out, so an entry stays true wherever the position turns up.
// A new entry replaces the same position unless that holds deeper information of this search;
// otherwise the entry worth least in the bucket, an older generation counting as less depth.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "search/strong/board.h"

namespace strong {

// Bit 0: the value is an upper bound, bit 1: a lower bound; both: exact.
enum class TBound : std::uint8_t { None = 0, Upper = 1, Lower = 2, Exact = 3 };

// Whether a value stored with the bound can be relied on in one direction: that the true value is
// at least the stored one (a lower bound or exact) when atLeast, at most it (an upper bound or
// exact) otherwise.
constexpr bool BoundHolds(TBound bound, bool atLeast) noexcept {
  return (static_cast<int>(bound) & static_cast<int>(atLeast ? TBound::Lower : TBound::Upper)) != 0;
}

// One entry's data, unpacked.
struct TTtData {
  TMove Move = NoMove;
  std::int16_t Value = 0;
  std::int16_t Eval = 0;
  std::int8_t Depth = 0;
  TBound Bound = TBound::None;
  bool Pv = false;  // the position was once on a principal variation
};

// A value on its way into the table (distance from the node) and out of it (distance from the
// root), for the score scale whose mates lie beyond MateBand.
std::int16_t ValueToTt(int value, int ply) noexcept;
int ValueFromTt(int value, int ply) noexcept;

class TTranspositionTable {
 public:
  static constexpr std::size_t MegaByte = std::size_t{1} << 20;
  // The searches an entry tells apart by its generation: GenerationBits bits, counting round.
  static constexpr int GenerationBits = 5;
  static constexpr int GenerationMask = (1 << GenerationBits) - 1;

  TTranspositionTable() = default;
  ~TTranspositionTable();
  TTranspositionTable(const TTranspositionTable&) = delete;
  TTranspositionTable& operator=(const TTranspositionTable&) = delete;

  // A table of the given megabytes, empty. False (and the old table kept) when the memory cannot
  // be had. Only while no search runs. The new mapping is empty as it comes from the system: no
  // entry is written, so the size costs the caller no time, whatever it is. Its pages are backed
  // on a thread of the table's own meanwhile (platform::BackLarge), so that the searches do not
  // pay for them node by node: a node that touches a page first waits for the system to zero a
  // huge page, which on a virtual machine can take milliseconds, so that the first searches with a
  // table of gigabytes would search a few hundred nodes a second.
  bool Resize(std::size_t megaBytes) noexcept;
  std::size_t SizeMegaBytes() const noexcept { return FMegaBytes; }
  std::size_t BucketCount() const noexcept { return FBucketCount; }
  // Empties every entry, lazily (platform::ZeroLarge): the pages return to the system, read as
  // zero and are backed anew on the table's thread, as after Resize, so a table of gigabytes is
  // emptied in milliseconds. Only while no search runs.
  void Clear() noexcept;
  // Waits until the table's thread has backed every page (for measurements and tests).
  void WaitUntilBacked() noexcept;
  // A new search: entries of earlier searches become the first to be replaced.
  void NewSearch() noexcept { FGeneration = static_cast<std::uint8_t>((FGeneration + 1) & GenerationMask); }

  // Looks the position up; true with its data when the table holds it.
  bool Probe(std::uint64_t key, TTtData& data) const noexcept;
  // Stores what a node learned. The value must already be ValueToTt's.
  void Store(std::uint64_t key, const TTtData& data) noexcept;
  // Asks the processor to fetch the key's bucket while the caller does other work.
  void Prefetch(std::uint64_t key) const noexcept { __builtin_prefetch(Bucket(key)); }
  // Entries of the current search per thousand, from a sample at the start of the table.
  int HashFull() const noexcept;

 private:
  // The two words are shared by every thread without a lock, so they are read and written only
  // through std::atomic_ref (Load, Store). Plain words rather than std::atomic, whose construction
  // writes zeroes: a new table is made without touching a page of it.
  struct TEntry {
    std::uint64_t KeyXorData;
    std::uint64_t Data;
  };
  struct alignas(64) TBucket {
    TEntry Entry[4];
  };
  static_assert(sizeof(TBucket) == 64);
  static_assert(alignof(std::uint64_t) >= std::atomic_ref<std::uint64_t>::required_alignment);

  static std::uint64_t Load(const std::uint64_t& word) noexcept {
    return std::atomic_ref<std::uint64_t>(const_cast<std::uint64_t&>(word)).load(std::memory_order_relaxed);
  }
  static void Store(std::uint64_t& word, std::uint64_t value) noexcept {
    std::atomic_ref<std::uint64_t>(word).store(value, std::memory_order_relaxed);
  }

  TBucket* Bucket(std::uint64_t key) const noexcept {
    return FBuckets + static_cast<std::size_t>((static_cast<unsigned __int128>(key) * FBucketCount) >> 64);
  }

  // The thread that backs the pages of the table after Resize and Clear, and its stop; both wait
  // for it to end before they change the mapping.
  void StartBacking() noexcept;
  void StopBacking() noexcept;

  TBucket* FBuckets = nullptr;
  std::size_t FBucketCount = 0;
  std::size_t FMegaBytes = 0;
  std::uint8_t FGeneration = 0;
  std::thread FBacker;
  std::atomic<bool> FStopBacking{false};
};

}  // namespace strong
