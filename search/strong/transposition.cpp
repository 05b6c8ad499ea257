#include "search/strong/transposition.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/large_memory.h"
#include "search/strong/score.h"

namespace strong {

namespace {

// The data word: move (16 bits), value (16), evaluation (16), depth (8), then the bound (2 bits),
// the principal-variation flag (1) and the generation (GenerationBits) in the last byte. An empty
// entry is all zero; a stored entry never is, as its depth byte carries an offset.
constexpr int ValueShift = 16, EvalShift = 32, DepthShift = 48, BoundShift = 56, PvShift = 58, GenerationShift = 59;
constexpr int DepthOffset = 32;
static_assert(GenerationShift + TTranspositionTable::GenerationBits == 64);
// A store into the same position keeps an entry of this search that is more than this many plies
// deeper (unless the new data is exact).
constexpr int KeepDeeperPlies = 3;
// Which entry of a full bucket a new position replaces: the least worth, an entry's worth its
// depth less AgePenalty plies per search of age; an empty entry is worth EmptyWorth.
constexpr int AgePenalty = 2;
constexpr int EmptyWorth = -1000;
// HashFull samples the entries of this many buckets at the table's start.
constexpr std::size_t HashFullBuckets = 250;
// The table's thread backs its pages this many bytes at a time (a multiple of the huge page).
constexpr std::size_t BackingPiece = std::size_t{4} << 20;

std::uint64_t Pack(const TTtData& data, std::uint8_t generation) noexcept {
  return static_cast<std::uint64_t>(data.Move) |
         static_cast<std::uint64_t>(static_cast<std::uint16_t>(data.Value)) << ValueShift |
         static_cast<std::uint64_t>(static_cast<std::uint16_t>(data.Eval)) << EvalShift |
         static_cast<std::uint64_t>(static_cast<std::uint8_t>(data.Depth + DepthOffset)) << DepthShift |
         static_cast<std::uint64_t>(static_cast<std::uint8_t>(data.Bound)) << BoundShift |
         static_cast<std::uint64_t>(data.Pv) << PvShift | static_cast<std::uint64_t>(generation) << GenerationShift;
}

TTtData Unpack(std::uint64_t word) noexcept {
  TTtData data;
  data.Move = static_cast<TMove>(word);
  data.Value = static_cast<std::int16_t>(word >> ValueShift);
  data.Eval = static_cast<std::int16_t>(word >> EvalShift);
  data.Depth = static_cast<std::int8_t>(static_cast<int>((word >> DepthShift) & 255) - DepthOffset);
  data.Bound = static_cast<TBound>((word >> BoundShift) & 3);
  data.Pv = ((word >> PvShift) & 1) != 0;
  return data;
}

int DepthByte(std::uint64_t word) noexcept { return static_cast<int>((word >> DepthShift) & 255); }
int GenerationOf(std::uint64_t word) noexcept { return static_cast<int>(word >> GenerationShift); }

}  // namespace

std::int16_t ValueToTt(int value, int ply) noexcept {
  if (value > MateBand) return static_cast<std::int16_t>(value + ply);
  if (value < -MateBand) return static_cast<std::int16_t>(value - ply);
  return static_cast<std::int16_t>(value);
}

int ValueFromTt(int value, int ply) noexcept {
  if (value > MateBand) return value - ply;
  if (value < -MateBand) return value + ply;
  return value;
}

TTranspositionTable::~TTranspositionTable() {
  StopBacking();
  platform::FreeLarge(FBuckets, FBucketCount * sizeof(TBucket));
}

bool TTranspositionTable::Resize(std::size_t megaBytes) noexcept {
  if (megaBytes == 0 || megaBytes > SIZE_MAX / MegaByte) return false;
  const std::size_t count = megaBytes * MegaByte / sizeof(TBucket);
  void* block = platform::AllocateLarge(count * sizeof(TBucket));
  if (block == nullptr) return false;
  StopBacking();
  platform::FreeLarge(FBuckets, FBucketCount * sizeof(TBucket));
  // The mapping is zeroed, which is every entry empty; the entries begin their life here without
  // a write (they have no initialiser), so no page is touched.
  FBuckets = new (block) TBucket[count];
  FBucketCount = count;
  FMegaBytes = megaBytes;
  FGeneration = 0;
  StartBacking();
  return true;
}

void TTranspositionTable::Clear() noexcept {
  StopBacking();
  platform::ZeroLarge(FBuckets, FBucketCount * sizeof(TBucket));
  FGeneration = 0;
  // Backed again at once, while the system still holds the pages it was given back.
  StartBacking();
}

void TTranspositionTable::WaitUntilBacked() noexcept {
  if (FBacker.joinable()) FBacker.join();
}

void TTranspositionTable::StartBacking() noexcept {
  if (FBuckets == nullptr) return;
  FStopBacking.store(false, std::memory_order_relaxed);
  try {
    FBacker = std::thread([this, start = reinterpret_cast<char*>(FBuckets), bytes = FBucketCount * sizeof(TBucket)] {
      // A piece at a time, so that a stop waits for one piece at most.
      for (std::size_t done = 0; done < bytes && !FStopBacking.load(std::memory_order_relaxed); done += BackingPiece)
        if (!platform::BackLarge(start + done, std::min(BackingPiece, bytes - done))) return;
    });
  } catch (const std::system_error&) {
    // No thread to be had: the searches back the pages as they touch them.
  }
}

void TTranspositionTable::StopBacking() noexcept {
  FStopBacking.store(true, std::memory_order_relaxed);
  WaitUntilBacked();
}

bool TTranspositionTable::Probe(std::uint64_t key, TTtData& data) const noexcept {
  if (FBuckets == nullptr) return false;
  for (const TEntry& entry : Bucket(key)->Entry) {
    const std::uint64_t word = Load(entry.Data);
    if (word != 0 && (Load(entry.KeyXorData) ^ word) == key) {
      data = Unpack(word);
      return true;
    }
  }
  return false;
}

void TTranspositionTable::Store(std::uint64_t key, const TTtData& data) noexcept {
  if (FBuckets == nullptr) return;
  TEntry* replace = nullptr;
  int leastWorth = 1 << 30;
  for (TEntry& entry : Bucket(key)->Entry) {
    const std::uint64_t word = Load(entry.Data);
    if (word != 0 && (Load(entry.KeyXorData) ^ word) == key) {
      // The same position keeps its move when the new data has none, and keeps deeper
      // information of this search unless the new one is exact.
      const TTtData old = Unpack(word);
      TTtData stored = data;
      if (stored.Move == NoMove) stored.Move = old.Move;
      if (stored.Bound != TBound::Exact && stored.Depth + KeepDeeperPlies < old.Depth &&
          GenerationOf(word) == FGeneration)
        return;
      const std::uint64_t packed = Pack(stored, FGeneration);
      Store(entry.Data, packed);
      Store(entry.KeyXorData, key ^ packed);
      return;
    }
    // Empty entries first, then the shallowest, an older search's counting less per search of age.
    const int age = (FGeneration - GenerationOf(word)) & GenerationMask;
    const int worth = word == 0 ? EmptyWorth : DepthByte(word) - AgePenalty * age;
    if (worth < leastWorth) {
      leastWorth = worth;
      replace = &entry;
    }
  }
  const std::uint64_t packed = Pack(data, FGeneration);
  Store(replace->Data, packed);
  Store(replace->KeyXorData, key ^ packed);
}

int TTranspositionTable::HashFull() const noexcept {
  if (FBuckets == nullptr) return 0;
  const std::size_t buckets = FBucketCount < HashFullBuckets ? FBucketCount : HashFullBuckets;
  int used = 0;
  for (std::size_t k = 0; k < buckets; ++k)
    for (const TEntry& entry : FBuckets[k].Entry) {
      const std::uint64_t word = Load(entry.Data);
      if (word != 0 && GenerationOf(word) == FGeneration) ++used;
    }
  return buckets == 0 ? 0 : static_cast<int>(used * 1000 / (buckets * 4));
}

}  // namespace strong
