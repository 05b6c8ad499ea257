// The current line as the one-second tick and "." read it while the search writes it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/rutiny.h"
#include "search/current_line.h"

namespace {

// The writer keeps replacing the last of fifty moves, one of two by turns: every line it ever
// holds is 49 times a2a3 followed by a2a3 or h7h6. A reader that gave up on a write under way
// would return a line the writer never held (mixed characters, or none at all).
TEST(CurrentLine, AReaderAlwaysGetsAWholeLineWhileTheWriterNeverStops) {
  TCurrentLine line;
  const TTah1 a2a3 = TextNaTah("a2a3", false), h7h6 = TextNaTah("h7h6", true);
  for (int k = 0; k < 50; ++k) line.Append(line.Length(), a2a3);
  std::string prefix;
  for (int k = 0; k < 49; ++k) prefix += "a2a3 ";
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> writes{0};
  std::thread writer([&] {
    for (int which = 0; !stop.load(std::memory_order_relaxed); which ^= 1) {
      line.Append(245, which ? h7h6 : a2a3);
      writes.fetch_add(1, std::memory_order_relaxed);
    }
  });
  int reads = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while ((reads < 20000 || writes.load() < 100000) && std::chrono::steady_clock::now() < deadline) {
    const std::string text = line.Read();
    ++reads;
    if (text != prefix + "a2a3 " && text != prefix + "h7h6 ") {
      ADD_FAILURE() << "a line the writer never held, after " << reads << " reads: '" << text << "'";
      break;
    }
  }
  stop = true;
  writer.join();
  EXPECT_GT(writes.load(), 0u);
}

// With the switch off the readers see an empty line; switched on, they see the whole line at the
// next write, also the part written before.
TEST(CurrentLine, TheSwitchHidesTheLineAndShowsItWhole) {
  TRelaxedAtomic<bool> zapnuto{false};
  TCurrentLine line;
  line.SetSwitch(&zapnuto);
  line.Append(0, TextNaTah("e2e4", false));
  line.Append(5, TextNaTah("e7e5", true));
  EXPECT_EQ(line.Read(), "");
  EXPECT_EQ(line.Length(), 10);
  zapnuto.Set(true);
  line.Append(10, TextNaTah("g1f3", false));
  EXPECT_EQ(line.Read(), "e2e4 e7e5 g1f3 ");
  line.Truncate(5);
  EXPECT_EQ(line.Read(), "e2e4 ");
  zapnuto.Set(false);
  line.Append(5, TextNaTah("c7c5", true));
  EXPECT_EQ(line.Read(), "");
  zapnuto.Set(true);
  line.Truncate(10);
  EXPECT_EQ(line.Read(), "e2e4 c7c5 ");
}

}  // namespace
