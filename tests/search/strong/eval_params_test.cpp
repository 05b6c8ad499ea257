// The strong evaluation's weights as text: the built-in ones travel and come back whole, and a text
// that does not name every parameter exactly once, or names one wrongly, is refused with its
// reason and changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/strong/eval_params.h"

namespace {

using namespace strong;

TEST(StrongWeights, TravelAsTextAndRefuseMismatches) {
  const std::string text = WeightsToText(DefaultWeights);
  std::vector<TScore> loaded(ParameterCount);
  std::string error;
  ASSERT_TRUE(LoadWeights(text, loaded.data(), error)) << error;
  for (int k = 0; k < ParameterCount; ++k) ASSERT_EQ(loaded[static_cast<std::size_t>(k)], DefaultWeights[k]) << k;
  const std::string firstLine = text.substr(0, text.find('\n') + 1);
  const struct {
    std::string text;
    const char* complaint;
  } refused[] = {
      {text.substr(firstLine.size()), "PieceValue[0] is missing"},
      {text + firstLine, "is given twice"},
      {text + "Nonsense 0 1 2\n", "unknown parameter Nonsense"},
      {"PieceValue 7 1 2\n" + text, "PieceValue has no index 7"},
      {"PieceValue 0 1\n" + text, "expected"},
      {"PieceValue 0 1 2 3\n" + text, "expected"},
      {"PieceValue\t0 1 2 3 4 5 6\n" + text, "expected"},
      {"PieceValue 0 x 2\n" + text, "expected"},
      {"PieceValue 0 1 999999999\n" + text, "within"},
  };
  for (const auto& [bad, complaint] : refused) {
    std::vector<TScore> untouched(ParameterCount, TScore(7, 7));
    EXPECT_FALSE(LoadWeights(bad, untouched.data(), error));
    EXPECT_NE(error.find(complaint), std::string::npos) << error;
    EXPECT_EQ(untouched[0], TScore(7, 7));
  }
  // Comments, blank lines and Windows line ends are fine.
  std::string commented = "# weights\r\n\r\n" + text;
  EXPECT_TRUE(LoadWeights(commented, loaded.data(), error)) << error;
}

}  // namespace
