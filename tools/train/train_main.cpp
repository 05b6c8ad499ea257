// quorlin-train: trains the strong engine's evaluation net on files of training records (as
// quorlin-datagen writes them) and writes the quantised net for the option Eval File; reports the
// float and the integer evaluation of a position under a net or a checkpoint.
//
// Steps: read and check every record; hold the last share out; fit the logistic curve's scale to
// the data (unless given); then epoch after epoch, each over the training positions in a new
// shuffled order (in memory when the data fits in --memory, else chunk by chunk), with the
// held-out loss after each: the net of the epoch with the least held-out loss is written (the
// last epoch's when nothing is held out), and a checkpoint after every epoch, from which --resume
// goes on as if the run had not stopped. The same data, flags and seed give the same net,
// whatever the number of threads.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "search/strong/nnue/network.h"
#include "tools/command_line.h"
#include "tools/train/model.h"
#include "tools/train/train_data.h"
#include "tools/train/trainer.h"

namespace {

const char* const Usage =
    "usage: quorlin-train [--hidden N] [--epochs N] [--batch N] [--rate R] [--drop-at E] [--drop F]\n"
    "                     [--decay D] [--result-weight W] [--scale S] [--held-out F] [--threads N]\n"
    "                     [--seed N] [--memory MB] [--out FILE] [--checkpoint FILE] [--resume FILE] FILE...\n"
    "       quorlin-train --net FILE --eval FEN\n"
    "\n"
    "Trains a 768-N(x2)-1 net on the 32-byte training records of the FILEs and writes it to --out.\n"
    "\n"
    "  --hidden N         neurons per perspective, a multiple of 16 from 16 to 1024 (default 256)\n"
    "  --epochs N         passes over the training positions (default 20; 0 writes the untrained net)\n"
    "  --batch N          positions per step (default 16384)\n"
    "  --rate R           AdamW's learning rate (default 0.001)\n"
    "  --drop-at E        the rate is multiplied by --drop after epoch E (default: 60 % of the epochs)\n"
    "  --drop F           (default 0.1)\n"
    "  --decay D          AdamW's weight decay (default 0.01)\n"
    "  --result-weight W  weight of the game's result in the target, 0 ... 1; the rest is the search\n"
    "                     score's (default 0.25)\n"
    "  --scale S          centipawns of the logistic curve that turns scores into expected results\n"
    "                     (default: the scale at which the data's scores best predict their results)\n"
    "  --held-out F       share of the positions held out to choose the epoch, the last ones of the\n"
    "                     files (default 0.02)\n"
    "  --threads N        threads (default: every core)\n"
    "  --seed N           seed of the first weights and of the shuffles (default 1)\n"
    "  --memory MB        the training positions are shuffled in memory up to this size, beyond it\n"
    "                     chunk by chunk (default 4096)\n"
    "  --out FILE         the net (default quorlin.nnue)\n"
    "  --checkpoint FILE  the state after the last epoch (default: the net's name and .ckpt)\n"
    "  --resume FILE      goes on from a checkpoint with the same data and flags\n"
    "  --net FILE         with --eval: the net or checkpoint to evaluate with\n"
    "  --eval FEN         prints the float and the integer evaluation of the position\n";

constexpr std::uint64_t RecordBytes = sizeof(datagen::TTrainingRecord);

void WriteFile(const std::string& file, const std::string& bytes) {
  // A new file beside the old one, then renamed over it: a stop never leaves half a file.
  const std::string temporary = file + ".part";
  {
    std::ofstream output(temporary, std::ios::binary | std::ios::trunc);
    output << bytes;
    output.flush();
    if (!output) throw tools::EBadInput("cannot write '" + temporary + "'");
  }
  std::error_code failure;
  std::filesystem::rename(temporary, file, failure);
  if (failure) throw tools::EBadInput("cannot write '" + file + "': " + failure.message());
}

// Checks at the start that a file can be written, so that a long run does not end in vain; an
// existing file is left as it is, and none is left behind.
void CheckWritable(const std::string& file) {
  std::error_code failure;
  const bool existed = std::filesystem::exists(file, failure);
  {
    std::ofstream output(file, std::ios::binary | std::ios::app);
    if (!output) throw tools::EBadInput("cannot write '" + file + "'");
  }
  if (!existed) std::filesystem::remove(file, failure);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string Clock(double seconds) {
  const auto whole = static_cast<long long>(std::max(0.0, seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

// The random numbers of one shuffle: a generator seeded by the run's seed and the shuffle's place
// (epoch, chunk), so that a resumed run shuffles as the uninterrupted one did.
std::mt19937_64 ShuffleRandom(std::uint64_t seed, std::uint64_t epoch, std::uint64_t chunk) {
  std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                         static_cast<std::uint32_t>(epoch), static_cast<std::uint32_t>(chunk)};
  return std::mt19937_64(sequence);
}

// 0, 1, ..., count - 1 in a shuffled order (Fisher-Yates; the library's distributions may
// differ between versions, the bits do not).
void ShuffledOrder(std::vector<std::uint32_t>& order, std::size_t count, std::mt19937_64 random) {
  order.resize(count);
  std::iota(order.begin(), order.end(), 0u);
  for (std::size_t k = count; k > 1; --k) std::swap(order[k - 1], order[random() % k]);
}

int Evaluate(const tools::TCommandLine& line) {
  if (!line.Has("--net")) throw tools::EUsage("--eval needs --net FILE");
  const std::string file = line.Text("--net");
  const std::string bytes = tools::ReadTextFile(file);
  train::TModel model;
  std::string reason;
  strong::nnue::TNetwork network;
  if (train::IsCheckpointFile(bytes)) {
    train::TCheckpoint checkpoint;
    if (!train::LoadCheckpoint(bytes, checkpoint, reason)) throw tools::EBadInput("'" + file + "': " + reason);
    model = std::move(checkpoint.Model);
    network = train::Quantize(model, "");
    reason = strong::nnue::CheckNetwork(network);
    if (!reason.empty()) throw tools::EBadInput("'" + file + "': its quantised net is unsafe: " + reason);
  } else {
    if (!strong::nnue::LoadNetwork(bytes, network, reason)) throw tools::EBadInput("'" + file + "': " + reason);
    model = train::Dequantize(network);
  }
  train::TSample sample;
  if (!train::SampleOfFen(line.Text("--eval"), sample, reason)) throw tools::EBadInput(reason);
  std::printf("float %.2f cp, integer %d cp (the side to move's view)\n", train::FloatEvaluation(model, sample),
              train::QuantizedEvaluation(network, sample));
  return 0;
}

// The progress of the run on standard error: a bar redrawn on a terminal, a line now and then
// elsewhere.
class TProgressBar {
 public:
  TProgressBar(std::uint64_t total) : FTotal(total), FStart(std::chrono::steady_clock::now()) {}
  void Show(int epoch, int epochs, std::uint64_t inEpoch, std::uint64_t epochSize, std::uint64_t done, double loss) {
    const double elapsed = Seconds(FStart);
    const bool terminal = platform::StderrIsTerminal();
    if (elapsed - FShown < (terminal ? 0.25 : 30.0)) return;
    FShown = elapsed;
    const double rate = done / std::max(elapsed, 1e-9);
    const double share = epochSize == 0 ? 1.0 : static_cast<double>(inEpoch) / epochSize;
    constexpr int Width = 30;
    const int filled = static_cast<int>(share * Width);
    char text[256];
    std::snprintf(text, sizeof text, "epoch %d/%d [%s%s] %3.0f%% %.3f M pos/s loss %.6f ETA %s%s", epoch, epochs,
                  std::string(filled, '#').c_str(), std::string(Width - filled, '-').c_str(), 100 * share, rate / 1e6,
                  loss, Clock((FTotal - done) / std::max(rate, 1.0)).c_str(), terminal ? "\r" : "\n");
    platform::WriteStderr(text);
    FDrawn = terminal;
  }
  // Clears a drawn bar before a line of the run's report.
  void Clear() {
    if (FDrawn) platform::WriteStderr(std::string(100, ' ') + "\r");
    FDrawn = false;
  }

 private:
  std::uint64_t FTotal;
  std::chrono::steady_clock::time_point FStart;
  double FShown = -1e9;
  bool FDrawn = false;
};

int Run(int argc, char** argv) {
  const tools::TCommandLine line(
      argc, argv,
      {"--hidden", "--epochs", "--batch", "--rate", "--drop-at", "--drop", "--decay", "--result-weight", "--scale",
       "--held-out", "--threads", "--seed", "--memory", "--out", "--checkpoint", "--resume", "--net", "--eval"},
      {"--help"});
  if (line.Has("--help")) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (line.Has("--eval")) return Evaluate(line);

  const auto epochs = static_cast<int>(line.Count("--epochs", 20, 0, 100000));
  const auto batchSize = static_cast<std::size_t>(line.Count("--batch", 16384, 1, 1 << 22));
  const double rate = line.Number("--rate", 1e-3, 0.0, 1.0);
  const auto dropAt = static_cast<int>(line.Count("--drop-at", (epochs * 6 + 9) / 10, 0, 100000));
  const double drop = line.Number("--drop", 0.1, 0.0, 1.0);
  const double heldOutShare = line.Number("--held-out", 0.02, 0.0, 0.5);
  const auto threads =
      static_cast<int>(line.Count("--threads", std::max(1u, std::thread::hardware_concurrency()), 1, 256));
  const std::uint64_t seed = line.Count("--seed", 1, 0, ~std::uint64_t{0});
  const std::uint64_t memory = line.Count("--memory", 4096, 1, std::uint64_t{1} << 24) << 20;
  const std::string out = line.Text("--out", "quorlin.nnue");
  const std::string checkpointFile = line.Text("--checkpoint", out + ".ckpt");
  train::TTrainSettings settings;
  settings.Threads = threads;
  settings.Decay = line.Number("--decay", 0.01, 0.0, 1.0);
  settings.ResultWeight = line.Number("--result-weight", 0.25, 0.0, 1.0);

  // Step 1. The model: from the checkpoint or new.
  train::TCheckpoint checkpoint;
  if (line.Has("--resume")) {
    std::string reason;
    const std::string file = line.Text("--resume");
    if (!train::LoadCheckpoint(tools::ReadTextFile(file), checkpoint, reason))
      throw tools::EBadInput("cannot resume from '" + file + "': " + reason);
    if (line.Has("--hidden") && line.Count("--hidden", 0, 0, 1 << 20) != std::uint64_t(checkpoint.Model.Hidden))
      throw tools::EUsage("--hidden differs from the checkpoint's " + std::to_string(checkpoint.Model.Hidden));
    if (checkpoint.Seed != seed)
      throw tools::EUsage("--seed differs from the checkpoint's " + std::to_string(checkpoint.Seed));
  } else {
    const auto hidden = static_cast<int>(line.Count("--hidden", 256, strong::nnue::MinHidden, strong::nnue::MaxHidden));
    if (hidden % strong::nnue::HiddenStep != 0) throw tools::EUsage("--hidden must be a multiple of 16");
    checkpoint.Model.Initialize(hidden, seed);
    checkpoint.Seed = seed;
  }
  train::TModel& model = checkpoint.Model;
  const std::string shape = "768-" + std::to_string(model.Hidden) + "x2-1";
  CheckWritable(out);
  if (epochs == 0) {
    WriteFile(out,
              strong::nnue::SaveNetwork(train::Quantize(model, shape + " untrained seed " + std::to_string(seed))));
    std::printf("the untrained %s net of seed %llu written to %s\n", shape.c_str(),
                static_cast<unsigned long long>(seed), out.c_str());
    return 0;
  }
  if (line.Arguments().empty()) throw tools::EUsage("no input file");
  CheckWritable(checkpointFile);

  // Step 2. The records: checked, split, the held-out part and (when it fits) the training part
  // read.
  auto start = std::chrono::steady_clock::now();
  const train::TRecordFiles files(line.Arguments(), threads);
  const std::uint64_t heldOutCount = static_cast<std::uint64_t>(std::floor(files.Count() * heldOutShare));
  const std::uint64_t trainCount = files.Count() - heldOutCount;
  if (trainCount == 0) throw tools::EBadInput("no position to train on");
  const std::uint64_t chunkRecords = std::max<std::uint64_t>(batchSize, memory / RecordBytes);
  const bool inMemory = trainCount <= chunkRecords;
  const std::uint64_t chunks = (trainCount + chunkRecords - 1) / chunkRecords;
  std::vector<datagen::TTrainingRecord> heldOut, training;
  files.Read(trainCount, heldOutCount, heldOut);
  if (inMemory) {
    files.Read(0, trainCount, training);
  } else {
    // The scale's sample: blocks spread over the training part.
    constexpr std::uint64_t Blocks = 64, Block = 16384;
    std::vector<datagen::TTrainingRecord> block;
    for (std::uint64_t k = 0; k < Blocks; ++k) {
      files.Read(trainCount / Blocks * k, std::min(Block, trainCount / Blocks), block);
      training.insert(training.end(), block.begin(), block.end());
    }
  }
  settings.Scale = line.Has("--scale") ? line.Number("--scale", 400, 1, 100000) : train::FitScale(training);
  std::printf("%llu positions: %llu for training, %llu held out (%.1f s); shuffled %s\n",
              static_cast<unsigned long long>(files.Count()), static_cast<unsigned long long>(trainCount),
              static_cast<unsigned long long>(heldOutCount), Seconds(start),
              inMemory ? "in memory" : ("by chunks of " + std::to_string(chunkRecords) + " positions").c_str());
  std::printf("net %s, batch %zu, %d threads; scale %.1f cp (%s), result weight %.2f\n", shape.c_str(), batchSize,
              threads, settings.Scale, line.Has("--scale") ? "given" : "fitted", settings.ResultWeight);
  std::fflush(stdout);

  // Step 3. The epochs.
  train::TTrainer trainer(model, settings);
  if (line.Has("--resume")) {
    trainer.First() = checkpoint.First;
    trainer.Second() = checkpoint.Second;
    trainer.Steps() = checkpoint.Steps;
    std::printf("resumed after epoch %d (least held-out loss %.6f at epoch %d)\n", checkpoint.Epochs,
                checkpoint.BestLoss, checkpoint.BestEpoch);
  } else {
    checkpoint.BestLoss = heldOut.empty() ? 0.0 : trainer.Loss(heldOut.data(), heldOut.size());
    std::printf("held-out loss before training %.6f\n", checkpoint.BestLoss);
  }
  std::fflush(stdout);
  TProgressBar bar(trainCount * static_cast<std::uint64_t>(std::max(0, epochs - checkpoint.Epochs)));
  const auto runStart = std::chrono::steady_clock::now();
  std::uint64_t done = 0;
  std::vector<std::uint32_t> order;
  std::vector<datagen::TTrainingRecord> chunk;
  train::TModel bestModel;  // the float model of the net written, when this run wrote one
  for (int epoch = checkpoint.Epochs + 1; epoch <= epochs; ++epoch) {
    start = std::chrono::steady_clock::now();
    const double epochRate = epoch > dropAt ? rate * drop : rate;
    std::vector<std::uint32_t> visits(chunks);
    ShuffledOrder(visits, chunks, ShuffleRandom(seed, epoch, ~std::uint64_t{0}));
    double lossSum = 0;
    std::uint64_t inEpoch = 0;
    for (const std::uint32_t visit : visits) {
      const std::uint64_t first = visit * chunkRecords, count = std::min(chunkRecords, trainCount - first);
      if (!inMemory) files.Read(first, count, chunk);
      ShuffledOrder(order, count, ShuffleRandom(seed, epoch, visit));
      const std::uint64_t before = done;
      const double lossBefore = lossSum;
      lossSum += trainer.Train(inMemory ? training.data() : chunk.data(), order.data(), count, batchSize, epochRate,
                               [&](std::size_t positions, double loss) {
                                 done = before + positions;
                                 bar.Show(epoch, epochs, inEpoch + positions, trainCount, done,
                                          (lossBefore + loss) / (inEpoch + positions));
                               }) *
                 static_cast<double>(count);
      inEpoch += count;
      done = before + count;
    }
    const double trainingLoss = lossSum / static_cast<double>(trainCount);
    const double heldOutLoss = heldOut.empty() ? trainingLoss : trainer.Loss(heldOut.data(), heldOut.size());
    const bool best = heldOut.empty() || heldOutLoss < checkpoint.BestLoss || checkpoint.BestEpoch == 0;
    if (best) {
      char description[64];
      std::snprintf(description, sizeof description, "%s epoch %d loss %.6f seed %llu", shape.c_str(), epoch,
                    heldOutLoss, static_cast<unsigned long long>(seed));
      const strong::nnue::TNetwork network = train::Quantize(model, description);
      const std::string unsafe = strong::nnue::CheckNetwork(network);
      if (!unsafe.empty())
        throw tools::EBadInput("the net of epoch " + std::to_string(epoch) + " is unsafe: " + unsafe);
      WriteFile(out, strong::nnue::SaveNetwork(network));
      bestModel = model;
      checkpoint.BestLoss = heldOutLoss;
      checkpoint.BestEpoch = epoch;
    }
    checkpoint.Epochs = epoch;
    checkpoint.First = trainer.First();
    checkpoint.Second = trainer.Second();
    checkpoint.Steps = trainer.Steps();
    WriteFile(checkpointFile, train::SaveCheckpoint(checkpoint));
    bar.Clear();
    std::printf("epoch %d: loss %.6f, held-out %.6f%s, rate %g (%.1f s, %.3f M pos/s)\n", epoch, trainingLoss,
                heldOutLoss, best ? " (best, written)" : "", epochRate, Seconds(start),
                trainCount / std::max(Seconds(start), 1e-9) / 1e6);
    std::fflush(stdout);
  }
  std::printf("%d epochs in %s; the net of epoch %d (held-out loss %.6f) is in %s\n", epochs,
              Clock(Seconds(runStart)).c_str(), checkpoint.BestEpoch, checkpoint.BestLoss, out.c_str());

  // Step 4. What the quantisation costs: the integer net against its float model.
  if (!bestModel.Parameters.empty()) {
    const strong::nnue::TNetwork network = train::Quantize(bestModel, "");
    const std::vector<datagen::TTrainingRecord>& positions = heldOut.empty() ? training : heldOut;
    const std::size_t count = std::min<std::size_t>(positions.size(), 20000);
    double sum = 0, largest = 0;
    train::TSample sample;
    for (std::size_t k = 0; k < count; ++k) {
      train::MakeSample(positions[k], 0, settings.Scale, sample);
      const double difference =
          std::abs(train::FloatEvaluation(bestModel, sample) - train::QuantizedEvaluation(network, sample));
      sum += difference;
      largest = std::max(largest, difference);
    }
    std::printf(
        "the integer net (QA %d, QB %d) against the float one on %zu positions: %.2f cp apart on average, "
        "%.1f at most\n",
        network.QA, network.QB, count, count == 0 ? 0.0 : sum / count, largest);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::RunTool("quorlin-train", Usage, [&] { return Run(argc, argv); });
}
