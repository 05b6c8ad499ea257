#include "search/transposition.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Scores beyond this are mates; a value in the table is never nearer zero than a mate at the
// deepest ply, so the band survives the shift by the ply.
constexpr int MateBand = 32665;

std::uint16_t Key16(std::uint64_t key) noexcept { return static_cast<std::uint16_t>(key); }

}  // namespace

TTtMove PackMove(const TTah1& tah) noexcept {
  const int promena = tah.promena < 0 ? -tah.promena : tah.promena;
  return static_cast<TTtMove>(PoleNaIndex(tah.p1) | PoleNaIndex(tah.p2) << 6 | promena << 12);
}

TTah1 UnpackMove(TTtMove move, bool bilyTahne) noexcept {
  const int promena = move >> 12 & 7;
  return TTah1{IndexNaPole(move & 63), IndexNaPole(move >> 6 & 63),
               static_cast<std::int8_t>(bilyTahne ? promena : -promena)};
}

std::int16_t ValueToTt(int value, int ply) noexcept {
  if (value > MateBand) return static_cast<std::int16_t>(value + ply);
  if (value < -MateBand) return static_cast<std::int16_t>(value - ply);
  return static_cast<std::int16_t>(value);
}

int ValueFromTt(std::int16_t value, int ply) noexcept {
  if (value > MateBand) return value - ply;
  if (value < -MateBand) return value + ply;
  return value;
}

TTranspositionTable::~TTranspositionTable() { std::free(FBuckets); }

bool TTranspositionTable::Resize(std::size_t megaBytes) noexcept {
  if (megaBytes == 0 || megaBytes > SIZE_MAX / MegaByte) return false;
  const std::size_t count = megaBytes * MegaByte / sizeof(TTtBucket);
  // calloc hands out zeroed pages that the system backs only when they are touched.
  auto* buckets = static_cast<TTtBucket*>(std::calloc(count, sizeof(TTtBucket)));
  if (buckets == nullptr) return false;
  std::free(FBuckets);
  FBuckets = buckets;
  FBucketCount = count;
  FMegaBytes = megaBytes;
  FGeneration = 0;
  return true;
}

void TTranspositionTable::Clear() noexcept {
  if (FBuckets != nullptr) std::memset(static_cast<void*>(FBuckets), 0, FBucketCount * sizeof(TTtBucket));
  FGeneration = 0;
}

TTtEntry* TTranspositionTable::Probe(std::uint64_t key, bool& found) noexcept {
  TTtBucket* bucket = Bucket(key);
  const std::uint16_t key16 = Key16(key);
  for (TTtEntry& entry : bucket->Entry) {
    if (entry.Depth8 != 0 && entry.Key16 == key16) {
      found = true;
      // Touched again: it belongs to this search now.
      entry.GenBound = static_cast<std::uint8_t>(FGeneration | (entry.GenBound & 3));
      return &entry;
    }
  }
  found = false;
  // The entry worth least: empty first, then the shallowest, each generation of age counting
  // like two plies of depth.
  TTtEntry* replace = &bucket->Entry[0];
  auto worth = [this](const TTtEntry& entry) {
    const int age = static_cast<std::uint8_t>(FGeneration - (entry.GenBound & 0xFC)) >> 2;
    return entry.Depth8 - 2 * age;
  };
  for (TTtEntry& entry : bucket->Entry) {
    if (entry.Depth8 == 0) return &entry;
    if (worth(entry) < worth(*replace)) replace = &entry;
  }
  return replace;
}

void TTranspositionTable::Store(TTtEntry* entry, std::uint64_t key, std::int16_t value, TTtBound bound, int depth,
                                TTtMove move, std::int16_t eval) noexcept {
  const std::uint16_t key16 = Key16(key);
  const bool same = entry->Depth8 != 0 && entry->Key16 == key16;
  // A move is kept for the position even when the rest of the entry is not replaced.
  if (move != 0 || !same) entry->Move = move;
  // The same position keeps deeper information of this search unless the new one is exact.
  if (same && bound != TTtBound::Exact && depth + TTtEntry::DepthOffset + 2 < entry->Depth8 &&
      (entry->GenBound & 0xFC) == FGeneration)
    return;
  entry->Key16 = key16;
  entry->Value = value;
  entry->Eval = eval;
  entry->Depth8 = static_cast<std::uint8_t>(depth + TTtEntry::DepthOffset);
  entry->GenBound = static_cast<std::uint8_t>(FGeneration | static_cast<std::uint8_t>(bound));
}

int TTranspositionTable::HashFull() const noexcept {
  if (FBuckets == nullptr) return 0;
  const std::size_t buckets = FBucketCount < 333 ? FBucketCount : 333;
  int used = 0;
  for (std::size_t k = 0; k < buckets; ++k)
    for (const TTtEntry& entry : FBuckets[k].Entry)
      if (entry.Depth8 != 0 && (entry.GenBound & 0xFC) == FGeneration) ++used;
  return buckets == 0 ? 0 : static_cast<int>(used * 1000 / (buckets * TTtBucket::Entries));
}
