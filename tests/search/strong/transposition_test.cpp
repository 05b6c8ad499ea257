// The strong search's table: mate values travel relative to the node, entries come back as
// stored, replacement keeps what is worth most, a refused size keeps the table, and a bound says
// which way a stored value holds.
#include <gtest/gtest.h>

#include "search/strong/transposition.h"

namespace {

TEST(TranspositionTable, MateScoresTravelRelativeToTheNode) {
  using strong::ValueFromTt;
  using strong::ValueToTt;
  // A mate found 3 plies below a node at ply 5 (8 plies from that root) is stored as a mate in 3
  // and read at ply 2 of another search as a mate 5 plies from its root.
  const int mateIn8FromRoot = 32765 - 8;
  const std::int16_t stored = ValueToTt(mateIn8FromRoot, 5);
  EXPECT_EQ(stored, 32765 - 3);
  EXPECT_EQ(ValueFromTt(stored, 2), 32765 - 5);
  EXPECT_EQ(ValueFromTt(ValueToTt(-(32765 - 8), 5), 2), -(32765 - 5));
  // Ordinary scores pass unchanged.
  EXPECT_EQ(ValueFromTt(ValueToTt(1234, 7), 3), 1234);
  EXPECT_EQ(ValueFromTt(ValueToTt(-32600, 7), 3), -32600);
}

TEST(TranspositionTable, StoresFindsAndReplaces) {
  using strong::TBound;
  using strong::TTtData;
  strong::TTranspositionTable table;
  ASSERT_TRUE(table.Resize(1));
  EXPECT_EQ(table.BucketCount(), strong::TTranspositionTable::MegaByte / 64);
  const std::uint64_t key = 0x1234'5678'9ABC'DEF0ULL;
  const strong::TMove move = strong::MakeMove(12, 28);
  TTtData data;
  EXPECT_FALSE(table.Probe(key, data));
  table.Store(key, TTtData{move, 150, -20, 6, TBound::Exact, true});
  ASSERT_TRUE(table.Probe(key, data));
  EXPECT_EQ(data.Move, move);
  EXPECT_EQ(data.Value, 150);
  EXPECT_EQ(data.Eval, -20);
  EXPECT_EQ(data.Depth, 6);
  EXPECT_EQ(data.Bound, TBound::Exact);
  EXPECT_TRUE(data.Pv);
  // A key that differs in any bit is another position.
  EXPECT_FALSE(table.Probe(key ^ 1, data));
  // A shallow bound of the same search does not overwrite a deep entry, and a store without a
  // move keeps the old one; an exact entry replaces.
  table.Store(key, TTtData{strong::NoMove, 10, 0, 1, TBound::Upper, false});
  ASSERT_TRUE(table.Probe(key, data));
  EXPECT_EQ(data.Depth, 6);
  table.Store(key, TTtData{strong::NoMove, 10, 0, 1, TBound::Exact, false});
  ASSERT_TRUE(table.Probe(key, data));
  EXPECT_EQ(data.Depth, 1);
  EXPECT_EQ(data.Move, move);
  // Negative depths (the capture search) and promotions come back as stored.
  const strong::TMove promotion = strong::MakeMove(52, 60, strong::PromotionMove, strong::Knight);
  table.NewSearch();
  table.Store(key, TTtData{promotion, -32700, 31000, -3, TBound::Lower, false});
  ASSERT_TRUE(table.Probe(key, data));
  EXPECT_EQ(data.Move, promotion);
  EXPECT_EQ(data.Depth, -3);
  EXPECT_EQ(data.Value, -32700);
  // Keys of one bucket: when it is full, the shallowest entry of an old search goes first.
  table.Clear();
  for (std::uint64_t k = 0; k < 4; ++k)
    table.Store(1 + k, TTtData{strong::NoMove, 0, 0, static_cast<std::int8_t>(10 - k), TBound::Lower, false});
  table.NewSearch();
  table.Store(100, TTtData{strong::NoMove, 0, 0, 1, TBound::Lower, false});
  EXPECT_TRUE(table.Probe(100, data));
  for (std::uint64_t k = 0; k < 3; ++k) EXPECT_TRUE(table.Probe(1 + k, data)) << k;
  EXPECT_FALSE(table.Probe(4, data));  // depth 7, the shallowest, replaced
}

TEST(TranspositionTable, RefusedSizeKeepsTheTable) {
  strong::TTranspositionTable table;
  ASSERT_TRUE(table.Resize(2));
  EXPECT_FALSE(table.Resize(0));
  EXPECT_EQ(table.SizeMegaBytes(), 2u);
  // A size whose byte count does not fit in a word. (A size the system refuses is the e2e test's.)
  EXPECT_FALSE(table.Resize(std::size_t{1} << 44));
  EXPECT_EQ(table.SizeMegaBytes(), 2u);
}

TEST(TranspositionTable, ABoundHoldsOneWayOrBoth) {
  using strong::BoundHolds;
  using strong::TBound;
  const struct {
    TBound bound;
    bool atLeast, atMost;
  } cases[] = {
      {TBound::None, false, false},
      {TBound::Upper, false, true},
      {TBound::Lower, true, false},
      {TBound::Exact, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BoundHolds(c.bound, true), c.atLeast) << static_cast<int>(c.bound);
    EXPECT_EQ(BoundHolds(c.bound, false), c.atMost) << static_cast<int>(c.bound);
  }
}

}  // namespace
