// The draws by rule of the strong search and the self-play games: the fifty-move allowance, a
// repetition counted only among positions with the same side to move (four plies back and every
// second ply before), and material that can mate neither way, in that order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/strong/draw_rules.h"
#include "tests/search/strong/strong_test_support.h"

namespace {

using namespace strong;
using strong_test::Board;

TEST(StrongDrawRules, FiftyMovesRepetitionAndDeadMaterial) {
  const TBoard rooks = Board("4k3/8/8/8/8/8/8/R3K2R w - - 0 1");
  const std::uint64_t key = rooks.Key();
  // The current position stood at the given places of the earlier keys (counted back from the
  // last: 1 is the position a ply ago).
  auto earlier = [key](std::size_t count, std::vector<std::size_t> backs) {
    std::vector<std::uint64_t> keys(count);
    for (std::size_t k = 0; k < count; ++k) keys[k] = 1000 + k;
    for (const std::size_t back : backs) keys[count - back] = key;
    return keys;
  };
  const struct {
    const char* what;
    std::vector<std::uint64_t> keys;
    std::int64_t plies, allowed;
    int repeats;
    TRuleDraw draw;
  } cases[] = {
      {"nothing yet", earlier(10, {}), 10, 100, 1, TRuleDraw::None},
      {"the fifty-move rule at its limit", earlier(10, {}), 100, 100, 1, TRuleDraw::FiftyMoves},
      {"one ply short of it", earlier(10, {}), 99, 100, 1, TRuleDraw::None},
      {"a repetition four plies back", earlier(4, {4}), 4, 100, 1, TRuleDraw::Repetition},
      {"the oldest key counts", earlier(8, {8}), 8, 100, 1, TRuleDraw::Repetition},
      {"never two plies or an odd number back", earlier(8, {2, 3, 5, 7}), 8, 100, 1, TRuleDraw::None},
      {"beyond the keys that may repeat", earlier(3, {}), 3, 100, 1, TRuleDraw::None},
      {"the game's rules want two earlier", earlier(12, {6}), 12, 100, 2, TRuleDraw::None},
      {"and take them", earlier(12, {4, 12}), 12, 100, 2, TRuleDraw::Repetition},
      {"the fifty-move rule first", earlier(8, {4}), 100, 100, 1, TRuleDraw::FiftyMoves},
  };
  for (const auto& c : cases) EXPECT_EQ(DrawByRules(rooks, c.keys, c.plies, c.allowed, c.repeats), c.draw) << c.what;

  const std::pair<const char*, TRuleDraw> material[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", TRuleDraw::DeadDraw},    // kings alone
      {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", TRuleDraw::DeadDraw},   // a knight
      {"4k3/8/8/8/8/8/8/2NNK3 b - - 0 1", TRuleDraw::DeadDraw},  // two knights
      {"4k3/8/8/8/8/8/8/2BNK3 w - - 0 1", TRuleDraw::None},      // bishop and knight mate
      {"4k3/8/8/8/8/8/8/3BKB2 w - - 0 1", TRuleDraw::None},      // two bishops
      {"3nk3/8/8/8/8/8/8/3BK3 w - - 0 1", TRuleDraw::None},      // a minor piece each: left to the search
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", TRuleDraw::None},      // a pawn
  };
  for (const auto& [fen, draw] : material) EXPECT_EQ(DrawByRules(Board(fen), {}, 0, 100, 1), draw) << fen;
  // A dead position at the fifty-move limit is a draw by that rule first.
  EXPECT_EQ(DrawByRules(Board("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), {}, 100, 100, 1), TRuleDraw::FiftyMoves);
  // At the limit a mate stays a mate; a check that can be met is a draw like any other position.
  EXPECT_EQ(DrawByRules(Board("3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1"), {}, 100, 100, 1), TRuleDraw::None);
  EXPECT_EQ(DrawByRules(Board("3R2k1/5p1p/8/8/8/8/5PPP/6K1 b - - 0 1"), {}, 100, 100, 1), TRuleDraw::FiftyMoves);
}

}  // namespace
