// Random nets for the tests and the micro-benchmarks of the net's inference: weights that span
// what the engine's checks allow.
#pragma once
#include <random>
#include <string>

#include "search/strong/nnue/network.h"

// Feature weights within +-featureLimit (accumulators run far past both ends of the clipped
// range), output weights within +-outputLimit (128 is the most the 16-bit product allows; wide
// nets need less to keep the output sum within 32 bits).
inline strong::nnue::TNetwork RandomNetwork(int hidden, unsigned seed, int featureLimit = 400, int outputLimit = 128) {
  strong::nnue::TNetwork network;
  network.Resize(hidden);
  network.Description = "random " + std::to_string(hidden) + " seed " + std::to_string(seed);
  std::mt19937 random(seed);
  auto within = [&](int limit) {
    return static_cast<std::int16_t>(static_cast<int>(random() % (2 * limit + 1)) - limit);
  };
  for (auto& weight : network.FeatureWeights) weight = within(featureLimit);
  for (auto& bias : network.FeatureBias) bias = within(2 * featureLimit);
  for (auto& weight : network.OutputWeights) weight = within(outputLimit);
  network.OutputBias = static_cast<std::int32_t>(random() % 200001) - 100000;
  return network;
}
