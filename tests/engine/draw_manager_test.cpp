#include "engine/draw_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/analysis_info.h"

namespace {

// How often Update offers a draw for a score over a number of searches, with a fixed seed.
int Offers(std::int16_t score, int searches, std::uint64_t seed = 2026) {
  TDrawManager manager;
  manager.RandomGenerator().SetSeed(seed);
  int offers = 0;
  for (int i = 0; i < searches; ++i) {
    manager.Update(score);
    EXPECT_TRUE(manager.AcceptDraw());
    offers += manager.OfferDraw() ? 1 : 0;
  }
  return offers;
}

}  // namespace

TEST(DrawManager, AheadOfTheContemptNeitherAcceptsNorOffers) {
  TDrawManager manager;
  manager.Update(0);
  ASSERT_TRUE(manager.AcceptDraw());
  manager.Update(1);
  EXPECT_FALSE(manager.AcceptDraw());
  EXPECT_FALSE(manager.OfferDraw());
  // With a contempt of 50 a score of 50 is still a draw worth taking, 51 is not.
  manager.SetContemptValue(50);
  manager.Update(50);
  EXPECT_TRUE(manager.AcceptDraw());
  manager.Update(51);
  EXPECT_FALSE(manager.AcceptDraw());
}

TEST(DrawManager, NoScoreChangesNothingAndClearResets) {
  TDrawManager manager;
  manager.Update(-3000);
  ASSERT_TRUE(manager.AcceptDraw());
  manager.Update(ScoreNone);
  EXPECT_TRUE(manager.AcceptDraw());
  manager.Clear();
  EXPECT_FALSE(manager.AcceptDraw());
  EXPECT_FALSE(manager.OfferDraw());
}

TEST(DrawManager, OfferFrequencyByHowFarBehind) {
  const std::vector<std::pair<std::int32_t, std::uint32_t>> table = {
      {-50, 5000}, {0, 5000},  {499, 5000}, {500, 300},  {749, 300},   {750, 50},    {899, 50},
      {900, 7},    {1000, 7},  {1099, 7},   {1100, 13},  {1249, 13},   {1250, 20},   {1749, 20},
      {1750, 50},  {2499, 50}, {2500, 250}, {4999, 250}, {5000, 1000}, {32767, 1000}};
  for (const auto& [behind, oneIn] : table) EXPECT_EQ(TDrawManager::OfferOneIn(behind), oneIn) << behind;

  // Level with the contempt: one offer in 5000 (mean 40 in 200 000, standard deviation 6.3).
  int even = Offers(0, 200000);
  EXPECT_GE(even, 15);
  EXPECT_LE(even, 65);
  // Ten pawns behind: one in 7 (mean 10 000 in 70 000, standard deviation 93).
  int lost = Offers(-1000, 70000);
  EXPECT_GE(lost, 9600);
  EXPECT_LE(lost, 10400);
  // The same seed gives the same decisions.
  EXPECT_EQ(Offers(-1000, 1000, 99), Offers(-1000, 1000, 99));
}
