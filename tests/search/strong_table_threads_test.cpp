// The strong search's shared resources under sizes a user may ask for: a table of any size costs
// no time to make or empty (no page of it is written).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/system_info.h"
#include "search/strong/transposition.h"

namespace {

// The pages of this process in memory, in megabytes.
std::uint64_t ResidentMegaBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * platform::PageSize() / strong::TTranspositionTable::MegaByte;
}

TEST(TranspositionTable, MadeAndEmptiedWithoutWritingIt) {
  const std::uint64_t before = ResidentMegaBytes();
  strong::TTranspositionTable table;
  ASSERT_TRUE(table.Resize(512));
  EXPECT_LT(ResidentMegaBytes(), before + 32) << "a new table is not written";
  // A few entries (in the first buckets, the high bits of a key choose its bucket), then a new
  // game: they are gone.
  strong::TTtData data;
  data.Depth = 5;
  data.Bound = strong::TBound::Exact;
  const auto key = [](std::uint64_t k) { return k << 41 | k; };
  strong::TTtData found;
  for (std::uint64_t k = 1; k <= 16; ++k) table.Store(key(k), data);
  for (std::uint64_t k = 1; k <= 16; ++k) EXPECT_TRUE(table.Probe(key(k), found)) << k;
  EXPECT_GT(table.HashFull(), 0);
  table.Clear();
  for (std::uint64_t k = 1; k <= 16; ++k) EXPECT_FALSE(table.Probe(key(k), found)) << k;
  EXPECT_EQ(table.HashFull(), 0);
  EXPECT_LT(ResidentMegaBytes(), before + 32);
  // The emptied table takes entries again.
  table.Store(42, data);
  EXPECT_TRUE(table.Probe(42, found));
  EXPECT_EQ(found.Depth, 5);
}

}  // namespace
