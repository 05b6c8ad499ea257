/*
 * Tables pin the score helpers at the edges of the mate range, which starts at 32665 on either
 * side of zero.
 */
#include <gtest/gtest.h>

#include "search/search_scores.h"

// The mate distance is 32765 less the score's size, halved and rounded up: 32762 is 3 away, hence
// mate 2.
TEST(SearchScores, ScoreToTextTable) {
  const struct {
    std::int16_t score;
    const char* text;
  } cases[] = {
      {1234, "1234"},       {-32664, "-32664"},    {0, "0"},          {-32768, "?"},
      {32766, "+infinity"}, {-32766, "-infinity"}, {32765, "mate 0"}, {-32765, "mate -0"},
      {32764, "mate 1"},    {32763, "mate 1"},     {32762, "mate 2"}, {-32764, "mate -1"},
      {-32761, "mate -2"},  {32665, "mate 50"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScoreToText(c.score), c.text) << c.score;
}

// Ordinary scores are divided by ten, halves rounding away from zero (15 gives 2, 14 gives 1),
// while mates move two points outwards.
TEST(SearchScores, ToReportedScoreTable) {
  const struct {
    std::int16_t internal, reported;
  } cases[] = {
      {15, 2},
      {-15, -2},
      {4, 0},
      {5, 1},
      {-5, -1},
      {14, 1},
      {32664, 3266},
      {-32664, -3266},
      {32665, 32667},
      {-32665, -32667},
      {32764, 32766},
      {-32764, -32766},
      {32763, 32765},
      {-32768, -32768},
      // The infinities keep to the ends of the scale instead of wrapping round to "no score".
      {32766, 32767},
      {-32766, -32767},
  };
  for (const auto& c : cases) EXPECT_EQ(ToReportedScore(c.internal), c.reported) << c.internal;
}

TEST(SearchScores, AdjustMateDistanceMovesMatesOnePointInwards) {
  EXPECT_EQ(AdjustMateDistance(32765), 32764);
  EXPECT_EQ(AdjustMateDistance(-32765), -32764);
  EXPECT_EQ(AdjustMateDistance(32666), 32665);
  // The smallest mate score stays put, because one point less, 32664, would read as an ordinary
  // score.
  EXPECT_EQ(AdjustMateDistance(32665), 32665);
  EXPECT_EQ(AdjustMateDistance(-32665), -32665);
  EXPECT_EQ(AdjustMateDistance(1000), 1000);
  EXPECT_EQ(AdjustMateDistance(NoScore), NoScore);
}
