// The strong search's shared resources under sizes and thread counts a user may ask for: a table
// of any size costs its caller no time to make or empty (its own thread backs the pages), and
// helpers beyond the processors take turns, so that no more search threads are runnable than there
// are processors.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/rutiny.h"
#include "platform/large_memory.h"
#include "platform/system_info.h"
#include "search/strong/threads.h"
#include "search/strong/transposition.h"
#include "tests/search/strong/strong_test_support.h"

namespace {

// The pages of this process in memory, in megabytes.
std::uint64_t ResidentMegaBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * platform::PageSize() / strong::TTranspositionTable::MegaByte;
}

// The processor time of the calling thread, in milliseconds: what a call costs its caller,
// whatever other threads do meanwhile.
double ThreadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Whether the system backs the pages of a block on request (Linux 5.14 and later).
bool SystemBacksPages() {
  constexpr std::size_t Bytes = std::size_t{2} << 20;
  void* block = platform::AllocateLarge(Bytes);
  const bool backs = platform::BackLarge(block, Bytes);
  platform::FreeLarge(block, Bytes);
  return backs;
}

TEST(TranspositionTable, MadeAndEmptiedAtOnceAndBackedOnItsOwnThread) {
  const std::uint64_t before = ResidentMegaBytes();
  strong::TTranspositionTable table;
  // Writing 512 MB costs a processor tens of milliseconds at the least (on a virtual machine
  // seconds); making the table costs its caller next to nothing.
  const double start = ThreadMilliseconds();
  ASSERT_TRUE(table.Resize(512));
  EXPECT_LT(ThreadMilliseconds() - start, 10.0) << "the caller writes no page of a new table";
  // A few entries (in the first buckets, the high bits of a key choose its bucket), then a new
  // game: they are gone, and the emptied table takes entries again.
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
  table.Store(42, data);
  EXPECT_TRUE(table.Probe(42, found));
  EXPECT_EQ(found.Depth, 5);

  // Meanwhile the table's own thread backs its pages, so that the searches do not pay for each
  // page they touch first; after a new game again.
  if (!SystemBacksPages()) GTEST_SKIP() << "this system cannot back pages in advance";
  table.WaitUntilBacked();
  EXPECT_GE(ResidentMegaBytes(), before + 480) << "the pages of a new table are backed";
  table.Clear();
  table.WaitUntilBacked();
  EXPECT_GE(ResidentMegaBytes(), before + 480) << "the pages of an emptied table are backed again";
  EXPECT_FALSE(table.Probe(42, found));
}

// Eight helpers and two turns: never more than two search at once, and each of them still
// searches its whole share (here a node limit of its own).
TEST(SearchThreads, HelpersBeyondTheProcessorsTakeTurns) {
  strong::TTranspositionTable table;
  ASSERT_TRUE(table.Resize(4));
  strong::TSharedSearch shared;
  shared.Table = &table;
  shared.NodeLimit = 20000;
  strong::TSearchThreads threads(shared);
  EXPECT_GE(threads.RunningHelpers(), 1);
  threads.Resize(9);
  threads.SetRunningHelpers(2);

  Tpozice pozice{};
  ASSERT_EQ(CtiFEN("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", pozice), "");
  strong::TBoard board;
  board.Set(pozice);
  const std::vector<strong::TRootMove> rootMoves = strong_test::AllRootMoves(board);
  for (const auto& worker : threads.Workers()) worker->Prepare(pozice, rootMoves);

  threads.StartHelpers();
  threads.WaitForHelpers();
  EXPECT_GE(threads.PeakRunningHelpers(), 1);
  EXPECT_LE(threads.PeakRunningHelpers(), 2);
  for (std::size_t k = 1; k < threads.Workers().size(); ++k)
    EXPECT_GE(threads.Workers()[k]->Nodes(), shared.NodeLimit) << "helper " << k;

  // Without a node limit, a stop ends the helpers that search and those that wait for a turn.
  shared.NodeLimit = 0;
  threads.SetRunningHelpers(1);
  for (const auto& worker : threads.Workers()) worker->Prepare(pozice, rootMoves);
  shared.Stop.store(false);
  threads.StartHelpers();
  threads.StopHelpers();
  EXPECT_LE(threads.PeakRunningHelpers(), 1);
}

}  // namespace
