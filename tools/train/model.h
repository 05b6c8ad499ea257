// The net as the trainer holds it: float weights in one array, the same shape and formula as the
// engine's integer net (search/strong/nnue/network.h) but with the squared clipped ReLU on
// [0, 1]:
//   h[p]   = FeatureBias + sum of FeatureWeights[f] over the features f of perspective p
//   output = sum_i clamp(h_us[i], 0, 1)^2 * w[i] + clamp(h_them[i], 0, 1)^2 * w[Hidden + i] + bias
// and output * OutputScale is the evaluation in centipawns from the side to move's view.
//
// Also here: its quantisation into the engine's net, the trainer's own integer evaluation of a
// quantised net (the reference the engine must match), and the checkpoint file.
//
// Checkpoint file (little-endian):
//   offset  0  char[8] "QrlTrain"
//   offset  8  u32     version 1
//   offset 12  u32     Hidden
//   offset 16  u32     epochs done
//   offset 20  u32     the epoch with the least held-out loss (0: none yet)
//   offset 24  u64     Adam's steps
//   offset 32  f64     the least held-out loss
//   offset 40  u64     the seed
//   offset 48  f32     parameters[Size], Adam's first moments[Size], second moments[Size]
//   then       u64     FNV-1a of everything before
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/strong/nnue/network.h"
#include "tools/train/train_data.h"

namespace train {

constexpr int OutputScale = 400;  // centipawns per unit of the output
// The feature layer's step: 1/255 (the most the 16-bit product c * w of the output allows).
constexpr int QA = 255;
// The output weights' step is 1/QB, QB chosen per net (the file carries it): the largest power of
// two up to MaxQB that the net's output weights allow (|w| * QB * QA within 16 bits, the whole
// output sum within 32). Trained output weights are mostly far smaller than the clip, and a finer
// step keeps the integer net closer to the float one.
constexpr int MaxQB = 1024;
// Every weight and feature bias is kept within +-Clip, so that the feature layer passes the
// engine's check (33 * 1.98 * 255 < 32767) and QB = 64 passes the 16-bit one (1.98 * 64 * 255 <
// 32767).
constexpr float Clip = 1.98f;

struct TModel {
  int Hidden = 0;
  std::vector<float> Parameters;  // [Inputs * Hidden] [Hidden] [2 * Hidden] [1]

  static std::size_t Size(int hidden) noexcept { return (std::size_t{strong::nnue::Inputs} + 3) * hidden + 1; }
  // Random weights of a seed: feature weights uniform within +-1/sqrt(Inputs), output weights
  // within +-1/sqrt(2 * Hidden), biases 0.
  void Initialize(int hidden, std::uint64_t seed);

  float* FeatureWeights() noexcept { return Parameters.data(); }
  const float* FeatureWeights() const noexcept { return Parameters.data(); }
  std::size_t FeatureBiasAt() const noexcept { return std::size_t{strong::nnue::Inputs} * Hidden; }
  std::size_t OutputWeightsAt() const noexcept { return FeatureBiasAt() + Hidden; }
  std::size_t OutputBiasAt() const noexcept { return OutputWeightsAt() + 2 * std::size_t(Hidden); }
  const float* FeatureBias() const noexcept { return Parameters.data() + FeatureBiasAt(); }
  const float* OutputWeights() const noexcept { return Parameters.data() + OutputWeightsAt(); }
  float OutputBias() const noexcept { return Parameters[OutputBiasAt()]; }
};

// The output of a sample (the reference for the trainer's batched code, which follows the same
// formula; double sums, so it serves the gradient checks as well).
double Forward(const TModel& model, const TSample& sample);
// Centipawns from the side to move's view.
inline double FloatEvaluation(const TModel& model, const TSample& sample) {
  return Forward(model, sample) * OutputScale;
}

// The engine's net of the model: weights rounded to steps of 1/QA (feature layer), 1/QB (output
// weights, QB as above) and 1/(QA * QB) (output bias).
strong::nnue::TNetwork Quantize(const TModel& model, const std::string& description);
// The float model of an engine's net (its weights divided by their steps).
TModel Dequantize(const strong::nnue::TNetwork& network);
// The integer evaluation of the net's formula in 64-bit sums, straight from the weights: the
// centipawns the engine's inference must give, whatever its vectors and updates.
int QuantizedEvaluation(const strong::nnue::TNetwork& network, const TSample& sample);

// The sample of a position given as FEN (the target is 0: no score nor result); false with the
// reason when the FEN cannot be read or is no position of chess.
bool SampleOfFen(const std::string& fen, TSample& sample, std::string& reason);

struct TCheckpoint {
  TModel Model;
  std::vector<float> First, Second;  // Adam's moments
  std::uint64_t Steps = 0;
  int Epochs = 0;
  int BestEpoch = 0;
  double BestLoss = 0;
  std::uint64_t Seed = 0;
};

bool IsCheckpointFile(std::string_view bytes) noexcept;
std::string SaveCheckpoint(const TCheckpoint& checkpoint);
// False with the reason on a damaged or foreign file; checkpoint is then left as it was.
bool LoadCheckpoint(std::string_view bytes, TCheckpoint& checkpoint, std::string& reason);

}  // namespace train
