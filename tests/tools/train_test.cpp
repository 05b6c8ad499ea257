// The net's trainer: its gradient is the derivative of its loss, its steps lower the loss, a seed
// gives the same net for any number of threads, the quantised net stays near the float one and
// the engine's inference gives exactly the trainer's integer evaluation; damaged data and
// checkpoints are refused, and the program resumes from a checkpoint as if it had not stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "search/strong/nnue/accumulator.h"
#include "search/strong/nnue/embedded.h"
#include "search/strong/nnue/network.h"
#include "tests/nnue_test_support.h"
#include "tests/position_mirror.h"
#include "tests/program_test.h"
#include "tests/shell/test_folder.h"
#include "tools/command_line.h"
#include "tools/train/model.h"
#include "tools/train/train_data.h"
#include "tools/train/trainer.h"

namespace {

using datagen::TTrainingRecord;
using namespace train;

// Random positions scored by their material (centipawns, White's view), each game's result drawn
// from the score on the logistic curve of 250 centipawns: data a small net can learn.
std::vector<TTrainingRecord> MaterialRecords(std::size_t count, unsigned seed) {
  static constexpr int Values[7] = {0, 100, 300, 320, 500, 900, 0};
  std::mt19937 random(seed);
  std::vector<TTrainingRecord> records;
  while (records.size() < count) {
    const Tpozice pozice = NahodnaPozice(random);
    if (!strong::TBoard::Representable(pozice)) continue;
    int score = 0;
    for (const std::int8_t code : pozice.sch) score += code > 0 ? Values[code] : -Values[-code];
    const double white = Sigmoid(score / 250.0);
    const int result = std::uniform_real_distribution<double>(0, 1)(random) < white ? 2 : 0;
    TTrainingRecord record;
    if (!datagen::PackRecord(pozice, 0, 1, score, result, record)) continue;
    records.push_back(record);
  }
  return records;
}

std::vector<TSample> Samples(const std::vector<TTrainingRecord>& records, double resultWeight, double scale) {
  std::vector<TSample> samples(records.size());
  for (std::size_t k = 0; k < records.size(); ++k) MakeSample(records[k], resultWeight, scale, samples[k]);
  return samples;
}

double ReferenceLoss(const TModel& model, const std::vector<TSample>& samples, double scale) {
  double sum = 0;
  for (const TSample& sample : samples) {
    const double difference = Sigmoid(Forward(model, sample) * OutputScale / scale) - sample.Target;
    sum += difference * difference;
  }
  return sum / samples.size();
}

std::vector<std::uint32_t> Identity(std::size_t count) {
  std::vector<std::uint32_t> order(count);
  for (std::size_t k = 0; k < count; ++k) order[k] = static_cast<std::uint32_t>(k);
  return order;
}

// The gradient of every kind of parameter against central differences of the reference loss, on
// a tiny net whose feature biases put neurons below, inside and above the clipped range; with
// three threads for two blocks of neurons, so that one thread has no columns of its own.
TEST(Trainer, GradientIsTheDerivativeOfTheLoss) {
  TModel model;
  model.Initialize(16, 5);
  std::mt19937 random(5);
  for (int i = 0; i < 16; ++i)
    model.Parameters[model.FeatureBiasAt() + i] = std::uniform_real_distribution<float>(-0.3f, 1.3f)(random);
  model.Parameters[model.OutputBiasAt()] = 0.2f;
  TTrainSettings settings;
  settings.Threads = 3;
  settings.Scale = 300;
  settings.ResultWeight = 0.4;
  const std::vector<TSample> samples = Samples(MaterialRecords(24, 6), settings.ResultWeight, settings.Scale);
  TTrainer trainer(model, settings);
  std::vector<float> gradient;
  const double loss = trainer.Gradient(samples, gradient);
  EXPECT_NEAR(loss, ReferenceLoss(model, samples, settings.Scale), 1e-6);

  // The parameters to check: every bias and output weight, and feature weights of rows the
  // samples touch.
  std::vector<std::size_t> checked;
  for (std::size_t k = model.FeatureBiasAt(); k < model.Parameters.size(); ++k) checked.push_back(k);
  for (int k = 0; k < 60; ++k) {
    const TSample& sample = samples[random() % samples.size()];
    const int feature = sample.Features[random() % 2][random() % sample.Count];
    checked.push_back(static_cast<std::size_t>(feature) * 16 + random() % 16);
  }
  int large = 0;
  for (const std::size_t at : checked) {
    const float kept = model.Parameters[at];
    const float up = kept + 1e-5f, down = kept - 1e-5f;
    model.Parameters[at] = up;
    const double above = ReferenceLoss(model, samples, settings.Scale);
    model.Parameters[at] = down;
    const double below = ReferenceLoss(model, samples, settings.Scale);
    model.Parameters[at] = kept;
    const double numeric = (above - below) / (double{up} - double{down});
    EXPECT_NEAR(gradient[at], numeric, 2e-3 * std::abs(numeric) + 1e-7) << "parameter " << at;
    if (std::abs(numeric) > 1e-4) ++large;
  }
  // Most checks compared slopes that matter, not zeros with zeros.
  EXPECT_GT(large, static_cast<int>(checked.size()) / 2);
  // A feature no sample has: no gradient at all.
  std::vector<bool> used(strong::nnue::Inputs, false);
  for (const TSample& sample : samples)
    for (int k = 0; k < sample.Count; ++k) used[sample.Features[0][k]] = used[sample.Features[1][k]] = true;
  const auto unused = std::find(used.begin(), used.end(), false) - used.begin();
  ASSERT_LT(unused, strong::nnue::Inputs);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(gradient[unused * 16 + i], 0.0f);
}

// A few passes over learnable data lower the held-out loss well below the untrained net's.
TEST(Trainer, StepsLowerTheLoss) {
  const std::vector<TTrainingRecord> training = MaterialRecords(6000, 7), heldOut = MaterialRecords(1000, 8);
  TModel model;
  model.Initialize(32, 7);
  TTrainSettings settings;
  settings.Threads = 2;
  settings.Scale = 250;
  TTrainer trainer(model, settings);
  const double before = trainer.Loss(heldOut.data(), heldOut.size());
  const std::vector<std::uint32_t> order = Identity(training.size());
  for (int pass = 0; pass < 8; ++pass) trainer.Train(training.data(), order.data(), order.size(), 256, 1e-2);
  const double after = trainer.Loss(heldOut.data(), heldOut.size());
  EXPECT_LT(after, before * 0.3) << before << " -> " << after;
  // Every weight within the clip, so that the quantised net passes the engine's checks.
  for (std::size_t k = 0; k < model.OutputBiasAt(); ++k) ASSERT_LE(std::abs(model.Parameters[k]), Clip) << k;
  EXPECT_EQ(strong::nnue::CheckNetwork(Quantize(model, "")), "");
}

std::vector<float> TrainedParameters(int threads, std::uint64_t seed, const std::vector<TTrainingRecord>& records,
                                     bool portable = false) {
  TModel model;
  model.Initialize(48, seed);
  TTrainSettings settings;
  settings.Threads = threads;
  settings.Portable = portable;
  settings.Scale = 250;
  settings.ResultWeight = 0.3;
  TTrainer trainer(model, settings);
  const std::vector<std::uint32_t> order = Identity(records.size());
  // A last batch smaller than the others, and a width of 6 blocks that no thread count divides
  // alike.
  for (int pass = 0; pass < 2; ++pass) trainer.Train(records.data(), order.data(), order.size(), 300, 1e-3);
  return model.Parameters;
}

TEST(Trainer, SeedGivesTheSameNetForAnyThreadCount) {
  const std::vector<TTrainingRecord> records = MaterialRecords(1000, 9);
  const std::vector<float> one = TrainedParameters(1, 3, records);
  for (const int threads : {2, 5, 7})
    EXPECT_TRUE(TrainedParameters(threads, 3, records) == one) << threads << " threads";
  EXPECT_FALSE(TrainedParameters(2, 4, records) == one) << "another seed";
}

// The AVX2 loops and the portable ones: the same net to the last bit.
TEST(Trainer, PortableLoopsGiveTheSameNet) {
  const std::vector<TTrainingRecord> records = MaterialRecords(1000, 9);
  EXPECT_TRUE(TrainedParameters(3, 3, records, true) == TrainedParameters(3, 3, records, false));
}

// A trained net and its quantisation: the integer evaluation within a few centipawns of the float
// one, and the engine's inference (file, accumulators, vector code) equal to the trainer's
// integer evaluation to the centipawn.
class TrainedNet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::vector<TTrainingRecord> training = MaterialRecords(6000, 10);
    Model = new TModel;
    Model->Initialize(64, 10);
    TTrainSettings settings;
    settings.Threads = 2;
    settings.Scale = 250;
    TTrainer trainer(*Model, settings);
    const std::vector<std::uint32_t> order = Identity(training.size());
    for (int pass = 0; pass < 6; ++pass) trainer.Train(training.data(), order.data(), order.size(), 256, 1e-2);
  }
  static void TearDownTestSuite() { delete Model; }
  static TModel* Model;
};
TModel* TrainedNet::Model = nullptr;

TEST_F(TrainedNet, QuantisedEvaluationIsNearTheFloatOne) {
  const strong::nnue::TNetwork network = Quantize(*Model, "test");
  const std::vector<TSample> samples = Samples(MaterialRecords(2000, 11), 0, 250);
  double sum = 0, largest = 0, spread = 0;
  for (const TSample& sample : samples) {
    const double floating = FloatEvaluation(*Model, sample);
    const double difference = std::abs(floating - QuantizedEvaluation(network, sample));
    sum += difference;
    largest = std::max(largest, difference);
    spread = std::max(spread, std::abs(floating));
  }
  // The net learned material: its evaluations span pawns, not centipawns.
  EXPECT_GT(spread, 500);
  // The tolerance: each of the 2 x 64 output weights rounded to 1/64 and each accumulator to
  // 1/255 per piece move the output by a little, in either direction; on this net they add up to
  // about 6 centipawns on average, 25 at most, whatever the size of the evaluation.
  EXPECT_LT(sum / samples.size(), 8.0);
  EXPECT_LT(largest, 35.0);
}

TEST_F(TrainedNet, EngineGivesTheTrainersIntegerEvaluation) {
  const strong::nnue::TNetwork quantised = Quantize(*Model, "test");
  strong::nnue::TNetwork network;
  std::string reason;
  ASSERT_TRUE(strong::nnue::LoadNetwork(strong::nnue::SaveNetwork(quantised), network, reason)) << reason;
  // The table of positions, then random ones; and a random net whose weights reach the limits.
  std::vector<std::string> fens(std::begin(NnuePositions), std::end(NnuePositions));
  std::mt19937 random(12);
  while (fens.size() < 300) {
    const Tpozice pozice = NahodnaPozice(random);
    if (strong::TBoard::Representable(pozice)) fens.push_back(PoziceNaFEN(pozice));
  }
  const strong::nnue::TNetwork extreme = RandomNetwork(128, 13);
  const strong::nnue::TNetwork* const nets[] = {&network, &extreme};
  for (const strong::nnue::TNetwork* net : nets)
    for (const strong::nnue::TSimd simd : {strong::nnue::TSimd::Scalar, strong::nnue::BestSimd()}) {
      strong::nnue::TAccumulatorStack stack;
      stack.Bind(*net, simd);
      for (const std::string& fen : fens) {
        TSample sample;
        ASSERT_TRUE(SampleOfFen(fen, sample, reason)) << fen << ": " << reason;
        strong::TBoard board = NnueBoard(fen);
        stack.Reset(board);
        ASSERT_EQ(stack.Evaluate(board), QuantizedEvaluation(*net, sample))
            << fen << " with " << net->Description << ", " << strong::nnue::SimdName(simd);
      }
    }
}

// The output weights' step: the finest power of two that the weights leave within the engine's
// bounds, so that small trained weights lose less to rounding.
TEST(Trainer, QuantisationTakesTheFinestOutputStepTheWeightsAllow) {
  TModel model;
  model.Initialize(256, 20);
  auto outputWeights = [&](float value) {
    for (std::size_t k = model.OutputWeightsAt(); k < model.OutputBiasAt(); ++k) model.Parameters[k] = value;
  };
  // 0.1: 1024 would let 512 weights of 102 sum past 32 bits; 512 keeps them within.
  outputWeights(0.1f);
  strong::nnue::TNetwork network = Quantize(model, "");
  EXPECT_EQ(network.QB, 512);
  EXPECT_EQ(strong::nnue::CheckNetwork(network), "");
  EXPECT_EQ(network.OutputWeights[0], 51);
  // Weights at the clip: 64 would let 512 weights of 127 sum past 32 bits; 32 keeps them within.
  outputWeights(-Clip);
  network = Quantize(model, "");
  EXPECT_EQ(network.QB, 32);
  EXPECT_EQ(strong::nnue::CheckNetwork(network), "");
  // Small weights: the finest step.
  outputWeights(0.01f);
  network = Quantize(model, "");
  EXPECT_EQ(network.QB, MaxQB);
  EXPECT_EQ(strong::nnue::CheckNetwork(network), "");
}

// A net read back from its file and turned into floats evaluates as the integer net does, up to
// the divisions' truncation.
TEST_F(TrainedNet, DequantisedNetEvaluatesAsTheIntegerOne) {
  const strong::nnue::TNetwork network = Quantize(*Model, "test");
  const TModel floating = Dequantize(network);
  for (const TSample& sample : Samples(MaterialRecords(300, 14), 0, 250))
    EXPECT_NEAR(FloatEvaluation(floating, sample), QuantizedEvaluation(network, sample), 1.01);
}

// The scale fitted to data whose results follow their scores on a curve of 250 centipawns.
TEST(TrainData, ScaleFitsTheCurveOfTheData) { EXPECT_NEAR(FitScale(MaterialRecords(40000, 15)), 250, 25); }

TEST(TrainData, TargetsBlendResultAndScoreFromTheSideToMove) {
  Tpozice pozice{};
  ASSERT_EQ(CtiFEN("4k3/8/8/8/8/8/8/R3K3 b - - 0 1", pozice), "");
  TTrainingRecord record;
  ASSERT_TRUE(datagen::PackRecord(pozice, 0, 1, 300, 2, record));  // White +3 and won
  // Black to move: the score is -300 for it and the game lost.
  EXPECT_NEAR(RecordTarget(record, 0.0, 300), Sigmoid(-1.0), 1e-12);
  EXPECT_NEAR(RecordTarget(record, 1.0, 300), 0.0, 1e-12);
  EXPECT_NEAR(RecordTarget(record, 0.25, 300), 0.75 * Sigmoid(-1.0), 1e-12);
  TSample sample;
  MakeSample(record, 0.0, 300, sample);
  // Three pieces; from Black's perspective its king is its own (kind 6, square e8 seen as e1).
  EXPECT_EQ(sample.Count, 3);
  EXPECT_EQ(sample.Features[0][2], 5 * 64 + 4);
}

class DamagedData : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TTrainingRecord Corrupt(TTrainingRecord record, const std::string& how) {
  if (how == "three kings") {
    record.Occupied |= std::uint64_t{1} << 63;  // h8, the last piece: a third king
    const int index = __builtin_popcountll(record.Occupied) - 1;
    record.Pieces[index / 2] |= static_cast<std::uint8_t>(6 << ((index & 1) * 4));
  } else if (how == "piece code") {
    record.Pieces[0] = static_cast<std::uint8_t>((record.Pieces[0] & 0xF0) | 7);
  } else if (how == "result") {
    record.Result = 3;
  } else if (how == "state") {
    record.State = 64;
  } else if (how == "past the last") {
    record.Pieces[15] = 0x10;
  } else if (how == "no black king") {
    record = {};
    record.Occupied = 1;
    record.Pieces[0] = 6;
  }
  return record;
}

// The third record damaged in each way: the file is refused, naming the file, the record and the
// fault.
TEST_P(DamagedData, IsRefusedWithTheRecordNamed) {
  TTestFolder folder;
  std::vector<TTrainingRecord> records = MaterialRecords(5, 16);
  records[2] = Corrupt(records[2], GetParam().first);
  const std::string file = folder.File("data.bin");
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * 32));
  try {
    TRecordFiles files({file}, 3);
    FAIL() << "accepted";
  } catch (const tools::EBadInput& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("data.bin', record 3: "), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().second), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(Train, DamagedData,
                         ::testing::Values(std::pair{"three kings", "2 white and 1 black kings"},
                                           std::pair{"piece code", "piece code 7"}, std::pair{"result", "result 3"},
                                           std::pair{"state", "state"}, std::pair{"past the last", "past the last"},
                                           std::pair{"no black king", "0 black kings"}),
                         [](const auto& info) {
                           std::string name = info.param.first;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

TEST(TrainData, FileOfPartRecordsIsRefused) {
  TTestFolder folder;
  const std::string file = folder.File("text.txt");
  std::ofstream(file) << "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 0.5 | 20\n";
  EXPECT_THROW(TRecordFiles({file}, 1), tools::EBadInput);
  EXPECT_THROW(TRecordFiles({folder.File("missing.bin")}, 1), tools::EBadInput);
}

TEST(TrainCheckpoint, ReadsBackAndRefusesDamage) {
  TCheckpoint checkpoint;
  checkpoint.Model.Initialize(16, 17);
  checkpoint.First.assign(checkpoint.Model.Parameters.size(), 0.5f);
  checkpoint.Second.assign(checkpoint.Model.Parameters.size(), 0.25f);
  checkpoint.Steps = 123;
  checkpoint.Epochs = 4;
  checkpoint.BestEpoch = 3;
  checkpoint.BestLoss = 0.0625;
  checkpoint.Seed = 99;
  const std::string bytes = SaveCheckpoint(checkpoint);
  TCheckpoint read;
  std::string reason;
  ASSERT_TRUE(LoadCheckpoint(bytes, read, reason)) << reason;
  EXPECT_TRUE(read.Model.Parameters == checkpoint.Model.Parameters);
  EXPECT_TRUE(read.First == checkpoint.First && read.Second == checkpoint.Second);
  EXPECT_EQ(read.Steps, 123u);
  EXPECT_EQ(read.Epochs, 4);
  EXPECT_EQ(read.BestEpoch, 3);
  EXPECT_EQ(read.BestLoss, 0.0625);
  EXPECT_EQ(read.Seed, 99u);

  std::string damaged = bytes;
  damaged[100] ^= 1;
  EXPECT_FALSE(LoadCheckpoint(damaged, read, reason));
  EXPECT_NE(reason.find("checksum"), std::string::npos) << reason;
  EXPECT_FALSE(LoadCheckpoint(bytes.substr(0, bytes.size() - 4), read, reason));
  EXPECT_NE(reason.find("its shape needs"), std::string::npos) << reason;
  EXPECT_FALSE(LoadCheckpoint(strong::nnue::SaveNetwork(RandomNetwork(16, 1)), read, reason));
  EXPECT_EQ(read.Seed, 99u) << "a refused file changed the checkpoint";
}

class TrainTool : public TProgramTest {
 protected:
  TrainTool() : TProgramTest("tools/train/quorlin-train") {}
  std::string WriteRecords(const std::string& name, const std::vector<TTrainingRecord>& records) {
    const std::string file = Soubor(name);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * 32));
    return file;
  }
};

// Three epochs at once, or one and then two more from its checkpoint on other threads: the same
// net, byte for byte. The report names the split, the scale, every epoch and the net kept.
TEST_F(TrainTool, ResumesAsIfItHadNotStopped) {
  const std::string data = WriteRecords("data.bin", MaterialRecords(3000, 18));
  const std::string flags = "--hidden 32 --batch 500 --rate 0.01 --seed 5 '" + data + "'";
  TVysledek whole = Spust("--epochs 3 --threads 2 --out '" + Soubor("whole.nnue") + "' " + flags);
  ASSERT_EQ(whole.kod, 0) << whole.chyby;
  EXPECT_NE(whole.vystup.find("3000 positions: 2940 for training, 60 held out"), std::string::npos) << whole.vystup;
  EXPECT_NE(whole.vystup.find("shuffled in memory"), std::string::npos) << whole.vystup;
  EXPECT_NE(whole.vystup.find("(fitted)"), std::string::npos) << whole.vystup;
  EXPECT_NE(whole.vystup.find("epoch 3: loss "), std::string::npos) << whole.vystup;

  TVysledek first = Spust("--epochs 1 --drop-at 2 --threads 3 --out '" + Soubor("part.nnue") + "' " + flags);
  ASSERT_EQ(first.kod, 0) << first.chyby;
  TVysledek rest = Spust("--epochs 3 --threads 1 --resume '" + Soubor("part.nnue.ckpt") + "' --out '" +
                         Soubor("part.nnue") + "' --checkpoint '" + Soubor("part.nnue.ckpt") + "' " + flags);
  ASSERT_EQ(rest.kod, 0) << rest.chyby;
  EXPECT_NE(rest.vystup.find("resumed after epoch 1"), std::string::npos) << rest.vystup;
  EXPECT_TRUE(ObsahSouboru(Soubor("whole.nnue")) == ObsahSouboru(Soubor("part.nnue")));
  EXPECT_TRUE(ObsahSouboru(Soubor("whole.nnue.ckpt")) == ObsahSouboru(Soubor("part.nnue.ckpt")));

  // The net written evaluates through the program as the trainer's own code says.
  TVysledek eval = Spust("--net '" + Soubor("whole.nnue") + "' --eval '4k3/8/8/8/8/8/8/R3K3 w - - 0 1'");
  ASSERT_EQ(eval.kod, 0) << eval.chyby;
  strong::nnue::TNetwork network;
  std::string reason;
  ASSERT_TRUE(strong::nnue::LoadNetwork(ObsahSouboru(Soubor("whole.nnue")), network, reason)) << reason;
  TSample sample;
  ASSERT_TRUE(SampleOfFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", sample, reason));
  EXPECT_NE(eval.vystup.find(", integer " + std::to_string(QuantizedEvaluation(network, sample)) + " cp"),
            std::string::npos)
      << eval.vystup;
}

// Data larger than the memory given: shuffled chunk by chunk, and still the net a seed gives and
// one that learned.
TEST_F(TrainTool, ShufflesByChunksPastTheMemoryGiven) {
  const std::string data = WriteRecords("data.bin", MaterialRecords(45000, 22));
  const std::string flags = "--hidden 32 --batch 1000 --rate 0.01 --epochs 2 --memory 1 '" + data + "'";
  TVysledek run = Spust("--threads 3 --out '" + Soubor("a.nnue") + "' " + flags);
  ASSERT_EQ(run.kod, 0) << run.chyby;
  EXPECT_NE(run.vystup.find("shuffled by chunks of 32768 positions"), std::string::npos) << run.vystup;
  const auto loss = [&](const std::string& text, const std::string& before) {
    const std::size_t at = text.find(before);
    return at == std::string::npos ? 1.0 : std::stod(text.substr(at + before.size()));
  };
  EXPECT_LT(loss(run.vystup, "epoch 2: loss 0"), loss(run.vystup, "held-out loss before training 0") / 2) << run.vystup;
  TVysledek again = Spust("--threads 2 --out '" + Soubor("b.nnue") + "' " + flags);
  ASSERT_EQ(again.kod, 0) << again.chyby;
  EXPECT_TRUE(ObsahSouboru(Soubor("a.nnue")) == ObsahSouboru(Soubor("b.nnue")));
}

TEST_F(TrainTool, RefusesBadInputWithoutWritingANet) {
  std::vector<TTrainingRecord> records = MaterialRecords(10, 19);
  records[6].Result = 7;
  const std::string data = WriteRecords("bad.bin", records);
  TVysledek run = Spust("--epochs 1 --threads 2 --out '" + Soubor("net.nnue") + "' '" + data + "'");
  EXPECT_EQ(run.kod, 2);
  EXPECT_NE(run.chyby.find("bad.bin', record 7: result 7"), std::string::npos) << run.chyby;
  EXPECT_EQ(ObsahSouboru(Soubor("net.nnue")), "");

  for (const std::string& arguments :
       {std::string("--hidden 40 '") + data + "'", std::string("--epochs 2"), std::string("--eval '8/8 w - - 0 1'"),
        "--net '" + data + "' --eval '4k3/8/8/8/8/8/8/4K3 w - - 0 1'", "--resume '" + data + "' '" + data + "'"}) {
    TVysledek refused = Spust(arguments);
    EXPECT_EQ(refused.kod, 2) << arguments;
    EXPECT_NE(refused.chyby.find("quorlin-train: "), std::string::npos) << arguments << ": " << refused.chyby;
  }
}

// The centipawns of pawns as the engine's console shows them ("+0.25", "-1.50", "0.00").
int ConsoleCentipawns(const std::string& pawns) {
  const std::size_t point = pawns.find('.');
  EXPECT_NE(point, std::string::npos) << pawns;
  EXPECT_EQ(pawns.size(), point + 3) << pawns;
  const int whole = std::abs(std::stoi(pawns.substr(0, point))), hundredths = std::stoi(pawns.substr(point + 1));
  return (pawns[0] == '-' ? -1 : 1) * (whole * 100 + hundredths);
}

// The engine's own net, as its console's "eval" shows it in Strong mode, is the trainer's integer
// evaluation of the same net (its file handed to quorlin-train --eval) to the centipawn, position
// by position (White's view in the console, the side to move's in the trainer); where the endgame
// layer has nothing to add, that is the engine's whole evaluation.
TEST_F(TrainTool, EngineEvaluatesAsTheTrainerOnItsBuiltInNet) {
  if (strong::nnue::EmbeddedNetworkFile().empty()) GTEST_SKIP() << "this build holds no net";
  const std::string net = Soubor("built-in.nnue");
  std::ofstream(net, std::ios::binary) << strong::nnue::EmbeddedNetworkFile();
  std::vector<std::string> fens(std::begin(NnuePositions), std::end(NnuePositions));
  fens.push_back("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8");
  fens.push_back("8/5pk1/6p1/8/3B4/6P1/5PK1/8 b - - 0 40");
  std::string commands = "uci\nsetoption name Search value Strong\n";
  for (const std::string& fen : fens) commands += "position fen " + fen + "\neval\n";
  std::ofstream(Soubor("commands")) << commands << "quit\n";
  const std::string engine = (std::filesystem::path(QUORLIN_BINARY_DIR) / "quorlin").string();
  ASSERT_EQ(std::system(("cd '" + FSlozka.string() + "' && HOME='" + FSlozka.string() + "' '" + engine +
                         "' <commands >engine.out 2>&1")
                            .c_str()),
            0);
  // The console's lines of each evaluation: the total, then the net's output and the layer.
  std::istringstream lines(ObsahSouboru(Soubor("engine.out")));
  std::vector<std::string> totals, outputs, layers;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("info string Evaluation: ", 0) == 0) totals.push_back(line.substr(24, line.find(' ', 24) - 24));
    if (line.rfind("info string   Output         ", 0) == 0) outputs.push_back(line.substr(29));
    if (line.rfind("info string   Endgame layer  ", 0) == 0) layers.push_back(line.substr(29));
  }
  ASSERT_EQ(outputs.size(), fens.size()) << ObsahSouboru(Soubor("engine.out"));
  ASSERT_EQ(totals.size(), fens.size());
  ASSERT_EQ(layers.size(), fens.size());
  int unlayered = 0;
  for (std::size_t k = 0; k < fens.size(); ++k) {
    TVysledek trainer = Spust("--net '" + net + "' --eval '" + fens[k] + "'");
    ASSERT_EQ(trainer.kod, 0) << trainer.chyby;
    const std::size_t at = trainer.vystup.find(", integer ");
    ASSERT_NE(at, std::string::npos) << trainer.vystup;
    const int sideToMove = std::stoi(trainer.vystup.substr(at + 10));
    const int white = fens[k].find(" w ") != std::string::npos ? sideToMove : -sideToMove;
    EXPECT_EQ(ConsoleCentipawns(outputs[k]), white) << fens[k];
    if (layers[k] == "nothing to add") {
      EXPECT_EQ(ConsoleCentipawns(totals[k]), white) << fens[k];
      ++unlayered;
    }
  }
  // The table holds a wrong bishop, a dead draw and a lone king's mate, which the layer judges,
  // and ordinary positions, which it leaves alone.
  EXPECT_GE(unlayered, 8);
  EXPECT_LE(unlayered, static_cast<int>(fens.size()) - 3);
}

}  // namespace
