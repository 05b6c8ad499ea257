/*
 * Moves a net between its float form, the engine's integer form and the bytes of a checkpoint.
 * Initialize fills the one parameter array, Forward evaluates it, and Quantize turns it into an
 * integer net that QuantizedEvaluation can score on the same sample; Dequantize goes the other
 * way. SampleOfFen builds such a sample from text through the same packed record and MakeSample
 * that training data uses. SaveCheckpoint and LoadCheckpoint share one byte layout, so a change to
 * either must be made in both.
 */
#include "tools/train/model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "core/rutiny.h"
#include "search/strong/board.h"

namespace train {

using strong::nnue::Inputs;

namespace {

constexpr char CheckpointMagic[8] = {'Q', 'r', 'l', 'T', 'r', 'a', 'i', 'n'};
constexpr std::uint32_t CheckpointVersion = 1;
// 8 bytes of magic, four 32-bit fields and three 64-bit ones: 8 + 16 + 24 = 48, where the float
// arrays start.
constexpr std::size_t CheckpointHeader = 48;

// Copied rather than cast, because the offset into the view need not be aligned for T. The caller
// must have checked that the bytes are there.
template <typename T>
T Read(std::string_view bytes, std::size_t offset) noexcept {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

template <typename T>
void Append(std::string& bytes, const T& value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Halves round away from zero, and what lies outside is clamped, so -32768 never comes out: 0.5 *
// 255 = 127.5 gives 128.
std::int16_t Round16(double value) noexcept {
  return static_cast<std::int16_t>(std::clamp<long long>(std::llround(value), -32767, 32767));
}

}  // namespace

// The order of the draws is part of the result: the same seed and width give the same weights only
// while the two loops keep their order. Both loops pass over the biases, which stay at the 0 set
// by assign.
void TModel::Initialize(int hidden, std::uint64_t seed) {
  Hidden = hidden;
  Parameters.assign(Size(hidden), 0.0f);
  std::mt19937_64 random(seed);
  // The library's distributions may differ between versions: the same numbers from the bits.
  auto uniform = [&](double bound) {
    // The top 53 bits, which a double holds exactly, divided by 2^53 give [0, 1); doubling and
    // subtracting 1 gives [-1, 1), which the bound then scales.
    return static_cast<float>(bound * (2.0 * static_cast<double>(random() >> 11) / 9007199254740992.0 - 1.0));
  };
  const double featureBound = 1.0 / std::sqrt(double{Inputs}), outputBound = 1.0 / std::sqrt(2.0 * hidden);
  for (std::size_t k = 0; k < FeatureBiasAt(); ++k) Parameters[k] = uniform(featureBound);
  for (std::size_t k = OutputWeightsAt(); k < OutputBiasAt(); ++k) Parameters[k] = uniform(outputBound);
}

// Side 0 is the side to move, as MakeSample orders the features, and takes the first half of the
// output weights; side 1 takes the second half.
double Forward(const TModel& model, const TSample& sample) {
  const int hidden = model.Hidden;
  double output = model.OutputBias();
  std::vector<double> sums(hidden);
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < hidden; ++i) sums[i] = model.FeatureBias()[i];
    for (int k = 0; k < sample.Count; ++k) {
      const float* row = model.FeatureWeights() + std::size_t{sample.Features[side][k]} * hidden;
      for (int i = 0; i < hidden; ++i) sums[i] += row[i];
    }
    const float* weights = model.OutputWeights() + side * hidden;
    for (int i = 0; i < hidden; ++i) {
      // The clamp comes before the square, so a negative sum gives 0 and not a positive square:
      // -0.5 gives 0, 0.5 gives 0.25, 1.7 gives 1.
      const double clipped = std::clamp(sums[i], 0.0, 1.0);
      output += clipped * clipped * weights[i];
    }
  }
  return output;
}

strong::nnue::TNetwork Quantize(const TModel& model, const std::string& description) {
  strong::nnue::TNetwork network;
  network.Resize(model.Hidden);
  network.QA = QA;
  network.Scale = OutputScale;
  network.Description = description;
  for (std::size_t k = 0; k < network.FeatureWeights.size(); ++k)
    network.FeatureWeights[k] = Round16(model.FeatureWeights()[k] * QA);
  for (int i = 0; i < model.Hidden; ++i) network.FeatureBias[i] = Round16(model.FeatureBias()[i] * QA);
  // The output layer at the finest step its numbers allow.
  for (int qb = MaxQB; qb >= 1; qb /= 2) {
    // Each try rounds again from the float weights, so no rounding error carries over from a
    // coarser or finer step. By the 16-bit rule a largest weight of 0.5 fails at 1024, 512 and 256
    // (128 * 255 = 32640 fits, 256 * 255 does not... at QB 512) and settles on the first QB that
    // fits. If no step passes, the net keeps QB 1.
    network.QB = qb;
    for (std::size_t k = 0; k < network.OutputWeights.size(); ++k)
      network.OutputWeights[k] = Round16(model.OutputWeights()[k] * qb);
    // The bias is added to a sum in steps of 1/(QA * QB), so it must be rounded anew whenever QB
    // changes.
    network.OutputBias = static_cast<std::int32_t>(
        std::clamp<long long>(std::llround(double{model.OutputBias()} * QA * qb), -(1LL << 30), 1LL << 30));
    if (strong::nnue::CheckNetwork(network).empty()) break;
  }
  return network;
}

// Undoes the scaling of Quantize but not its rounding, so a model that goes through both comes
// back only to within the steps of the integer net.
TModel Dequantize(const strong::nnue::TNetwork& network) {
  TModel model;
  model.Hidden = network.Hidden;
  model.Parameters.assign(TModel::Size(network.Hidden), 0.0f);
  for (std::size_t k = 0; k < network.FeatureWeights.size(); ++k)
    model.Parameters[k] = static_cast<float>(network.FeatureWeights[k]) / network.QA;
  for (int i = 0; i < network.Hidden; ++i)
    model.Parameters[model.FeatureBiasAt() + i] = static_cast<float>(network.FeatureBias[i]) / network.QA;
  for (std::size_t k = 0; k < network.OutputWeights.size(); ++k)
    model.Parameters[model.OutputWeightsAt() + k] = static_cast<float>(network.OutputWeights[k]) / network.QB;
  // Divided as double: the integer bias can have more digits than a float holds, and so it is
  // rounded just once, at the end.
  model.Parameters[model.OutputBiasAt()] =
      static_cast<float>(static_cast<double>(network.OutputBias) / (network.QA * network.QB));
  // The float output is in units of the file's scale; the trainer's output in OutputScale's.
  if (network.Scale != OutputScale) {
    // Only the output weights and the bias after them are scaled, since the output is linear in
    // them; the feature layer sits inside the clamp and must stay. A net of scale 200 gets the
    // factor 0.5, and half the output times 400 is the same number of centipawns.
    const float factor = static_cast<float>(network.Scale) / OutputScale;
    for (std::size_t k = model.OutputWeightsAt(); k < model.Parameters.size(); ++k) model.Parameters[k] *= factor;
  }
  return model;
}

int QuantizedEvaluation(const strong::nnue::TNetwork& network, const TSample& sample) {
  const int hidden = network.Hidden;
  std::int64_t sum = 0;
  std::vector<std::int64_t> sums(hidden);
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < hidden; ++i) sums[i] = network.FeatureBias[i];
    for (int k = 0; k < sample.Count; ++k) {
      const std::int16_t* row = network.FeatureRow(sample.Features[side][k]);
      for (int i = 0; i < hidden; ++i) sums[i] += row[i];
    }
    for (int i = 0; i < hidden; ++i) {
      // QA stands for 1.0 here, so this is the clamp to [0, 1] of Forward.
      const std::int64_t clipped = std::clamp<std::int64_t>(sums[i], 0, network.QA);
      sum += clipped * clipped * network.OutputWeights[side * hidden + i];
    }
  }
  // The sum is in units of QA * QA * QB; one division by QA brings it to those of the bias. One
  // input at 255 with weight 64 and QB 64 gives 255 * 255 * 64 / 255 = 16320, and 16320 * 400 /
  // (255 * 64) = 400. Both divisions drop the fraction toward zero, so dividing per side or per
  // term could change the result.
  const std::int64_t output = sum / network.QA + network.OutputBias;
  return static_cast<int>(output * network.Scale / (network.QA * network.QB));
}

bool SampleOfFen(const std::string& fen, TSample& sample, std::string& reason) {
  Tpozice pozice{};
  std::string complaints;
  try {
    complaints = CtiFEN(fen, pozice);
  } catch (const std::exception& error) {
    // An exception joins the path of ordinary complaints, so the caller gets false and a reason
    // either way.
    complaints = error.what();
  }
  if (!complaints.empty()) {
    // Just the first line of the complaints is passed on; with no line break, find gives npos and
    // the whole text is kept.
    reason = "unreadable FEN: " + complaints.substr(0, complaints.find('\n'));
    return false;
  }
  datagen::TTrainingRecord record;
  // The order matters: the record is inspected only once PackRecord has reported success.
  if (!strong::TBoard::Representable(pozice) || !datagen::PackRecord(pozice, 0, 1, 0, 1, record) ||
      !RecordFault(record).empty()) {
    reason = "not a position of chess (each side one king, at most 32 pieces, no pawn on the first or last rank)";
    return false;
  }
  // The target computed here is overwritten at once; the scale of 1 merely keeps its division
  // valid.
  MakeSample(record, 0.0, 1.0, sample);
  sample.Target = 0;
  return true;
}

bool IsCheckpointFile(std::string_view bytes) noexcept {
  // The size is tested first, so that memcmp stays within a short view.
  return bytes.size() >= sizeof CheckpointMagic && std::memcmp(bytes.data(), CheckpointMagic, 8) == 0;
}

// The two moment arrays must be as long as the parameters: their lengths are not written, and
// LoadCheckpoint derives all three from Hidden.
std::string SaveCheckpoint(const TCheckpoint& checkpoint) {
  std::string bytes(CheckpointMagic, sizeof CheckpointMagic);
  Append(bytes, CheckpointVersion);
  Append(bytes, static_cast<std::uint32_t>(checkpoint.Model.Hidden));
  Append(bytes, static_cast<std::uint32_t>(checkpoint.Epochs));
  Append(bytes, static_cast<std::uint32_t>(checkpoint.BestEpoch));
  // These three are written with the types they have in TCheckpoint, so changing one of those
  // types moves the offsets that follow.
  Append(bytes, checkpoint.Steps);
  Append(bytes, checkpoint.BestLoss);
  Append(bytes, checkpoint.Seed);
  for (const std::vector<float>* values : {&checkpoint.Model.Parameters, &checkpoint.First, &checkpoint.Second})
    bytes.append(reinterpret_cast<const char*>(values->data()), values->size() * sizeof(float));
  // The hash is computed before Append lengthens the string, so it covers all bytes but its own.
  Append(bytes, strong::nnue::Fnv1a(bytes));
  return bytes;
}

bool LoadCheckpoint(std::string_view bytes, TCheckpoint& checkpoint, std::string& reason) {
  // At least 56 bytes, so the reads of the header fields below stay inside the view.
  if (!IsCheckpointFile(bytes) || bytes.size() < CheckpointHeader + 8) {
    reason = "not a checkpoint of the trainer";
    return false;
  }
  if (Read<std::uint32_t>(bytes, 8) != CheckpointVersion) {
    reason = "checkpoint version " + std::to_string(Read<std::uint32_t>(bytes, 8)) + " is not known";
    return false;
  }
  const auto hidden = Read<std::uint32_t>(bytes, 12);
  // Checked before the width is used for a size, so a damaged field cannot lead to an absurd one.
  if (hidden < strong::nnue::MinHidden || hidden > strong::nnue::MaxHidden || hidden % strong::nnue::HiddenStep != 0) {
    reason = "a hidden layer of " + std::to_string(hidden) + " is not supported";
    return false;
  }
  const std::size_t size = TModel::Size(static_cast<int>(hidden));
  // An exact match refuses both a cut file and one with bytes added, and keeps the three copies
  // below within the view.
  if (bytes.size() != CheckpointHeader + 3 * size * sizeof(float) + 8) {
    reason = "the checkpoint has " + std::to_string(bytes.size()) + " bytes; its shape needs " +
             std::to_string(CheckpointHeader + 3 * size * sizeof(float) + 8);
    return false;
  }
  if (Read<std::uint64_t>(bytes, bytes.size() - 8) != strong::nnue::Fnv1a(bytes.substr(0, bytes.size() - 8))) {
    reason = "the checksum does not match (the checkpoint is damaged)";
    return false;
  }
  // Filled aside and moved out at the end, so that an exception while the arrays are allocated
  // also leaves the caller's checkpoint alone.
  TCheckpoint read;
  read.Model.Hidden = static_cast<int>(hidden);
  read.Epochs = static_cast<int>(Read<std::uint32_t>(bytes, 16));
  read.BestEpoch = static_cast<int>(Read<std::uint32_t>(bytes, 20));
  read.Steps = Read<std::uint64_t>(bytes, 24);
  read.BestLoss = Read<double>(bytes, 32);
  read.Seed = Read<std::uint64_t>(bytes, 40);
  std::size_t offset = CheckpointHeader;
  for (std::vector<float>* values : {&read.Model.Parameters, &read.First, &read.Second}) {
    values->resize(size);
    std::memcpy(values->data(), bytes.data() + offset, size * sizeof(float));
    offset += size * sizeof(float);
  }
  checkpoint = std::move(read);
  return true;
}

}  // namespace train
