// The win/draw/loss chances of scores: whole permille, monotonic in the score, symmetric between
// the sides, certain for mates; and the material the model counts.
#include "search/win_draw_loss.h"

#include <gtest/gtest.h>

#include "core/rutiny.h"
#include "search/search_scores.h"

namespace {

TEST(WinDrawLoss, ChancesSumToAThousandAndFollowTheScore) {
  for (int material = 0; material <= 80; material += 4) {
    TWinDrawLoss previous = WinDrawLossOfScore(-3000, material);
    for (int score = -3000; score <= 3000; score += 7) {
      const TWinDrawLoss chances = WinDrawLossOfScore(static_cast<std::int16_t>(score), material);
      ASSERT_EQ(chances.Win + chances.Draw + chances.Loss, 1000) << score << " at " << material;
      ASSERT_GE(chances.Draw, 0) << score << " at " << material;
      ASSERT_GE(chances.Win, previous.Win) << score << " at " << material;
      ASSERT_LE(chances.Loss, previous.Loss) << score << " at " << material;
      // The other side's view of the same position.
      const TWinDrawLoss mirrored = WinDrawLossOfScore(static_cast<std::int16_t>(-score), material);
      ASSERT_EQ(chances.Win, mirrored.Loss) << score << " at " << material;
      previous = chances;
    }
    // Far ahead is a win, level a likely draw or either result, far behind a loss.
    EXPECT_GE(WinDrawLossOfScore(3000, material).Win, 990) << material;
    EXPECT_LT(WinDrawLossOfScore(0, material).Win, 500) << material;
  }
}

TEST(WinDrawLoss, MatesAreCertain) {
  const std::int16_t mateIn3 = ToReportedScore(static_cast<std::int16_t>(MateScore - 5));
  const std::int16_t matedIn2 = ToReportedScore(static_cast<std::int16_t>(-(MateScore - 4)));
  for (const int material : {0, 40, 78}) {
    EXPECT_EQ(WinDrawLossOfScore(mateIn3, material), (TWinDrawLoss{1000, 0, 0}));
    EXPECT_EQ(WinDrawLossOfScore(matedIn2, material), (TWinDrawLoss{0, 0, 1000}));
  }
}

TEST(WinDrawLoss, MaterialCountsEveryPieceButTheKings) {
  const struct {
    const char* fen;
    int material;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 78},
      {"8/8/4k3/8/8/4K3/8/8 w - - 0 1", 0},
      {"8/5k2/8/8/3K4/8/4P3/8 w - - 0 1", 1},
      {"4k3/8/8/8/8/8/8/RN1QK1B1 w - - 0 1", 20},
      {"3qk3/2r5/8/8/8/8/8/4K3 b - - 0 1", 14},
  };
  for (const auto& c : cases) {
    Tpozice pozice{};
    ASSERT_EQ(CtiFEN(c.fen, pozice), "") << c.fen;
    EXPECT_EQ(WdlMaterial(pozice), c.material) << c.fen;
  }
}

}  // namespace
