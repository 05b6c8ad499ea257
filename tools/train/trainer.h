// The trainer's step: the loss of a batch of samples, its gradient and an AdamW step, on every
// thread.
//
// Loss of a sample: (sigmoid(output * OutputScale / Scale) - target)^2, its mean over the batch.
//
// The threads split the hidden neurons, not the samples: a thread owns the columns of its
// neurons in every weight array, computes their part of every sample's output, and after the
// outputs are summed, the gradient of its columns and their optimiser step. No two threads write
// the same number, no gradient is summed across threads, and every sum runs in an order fixed by
// the data alone, so the net a seed gives is the same for any number of threads. Per batch:
//   Step 1. (neurons) each sample's accumulator in the thread's columns, and their part of the
//           output, per block of 8 neurons;
//   Step 2. (samples) the outputs summed over the blocks, the loss and its slope per sample; the
//           next batch's samples decoded;
//   Step 3. (neurons) the gradient of the thread's columns over the batch, then AdamW on them and
//           the clip to +-Clip (the output bias by the first thread).
// The loops over a thread's columns are compiled twice, for AVX2 and for any x86-64 processor,
// and the processor chooses at run time; both give the same floats (the library's exp, which
// the processor chooses too, may still differ in a last bit between processors).
#pragma once
#include <barrier>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/datagen/training_record.h"
#include "tools/train/model.h"
#include "tools/train/train_data.h"

namespace train {

struct TTrainSettings {
  int Threads = 1;
  double Rate = 1e-3;   // AdamW's learning rate
  double Decay = 0.01;  // AdamW's weight decay
  double Beta1 = 0.9, Beta2 = 0.999, Epsilon = 1e-8;
  double Scale = 400;         // centipawns of the logistic curve
  double ResultWeight = 0.0;  // weight of the game's result in the target
  bool Portable = false;      // the portable loops even where the processor has AVX2
};

// Threads that run one job together, the caller among them.
class TWorkers {
 public:
  explicit TWorkers(int threads);
  ~TWorkers();
  TWorkers(const TWorkers&) = delete;
  TWorkers& operator=(const TWorkers&) = delete;
  int Count() const noexcept { return FCount; }
  // job(thread) on every thread (0 on the caller's); returns when all are done. An exception of
  // any thread is raised again here.
  void Run(const std::function<void(int)>& job);

 private:
  void Loop(int thread);

  int FCount;
  std::mutex FLock;
  std::condition_variable FWake, FDone;
  const std::function<void(int)>* FJob = nullptr;
  std::uint64_t FGeneration = 0;
  int FRunning = 0;
  bool FQuit = false;
  std::exception_ptr FFailure;
  std::vector<std::thread> FThreads;
};

class TTrainer {
 public:
  // Called by the first thread after each batch with the samples done so far in the call and their
  // loss summed.
  using TProgress = std::function<void(std::size_t done, double lossSum)>;

  TTrainer(TModel& model, const TTrainSettings& settings);

  // One pass over records[order[0]], records[order[1]], ... in batches of batchSize, each
  // followed by a step of rate; the mean loss over the pass (before each batch's step).
  double Train(const datagen::TTrainingRecord* records, const std::uint32_t* order, std::size_t count,
               std::size_t batchSize, double rate, const TProgress& progress = {});
  // The mean loss of the records under the model.
  double Loss(const datagen::TTrainingRecord* records, std::size_t count);
  // The gradient of the mean loss over the samples into gradient (laid out as the parameters),
  // the model unchanged; returns the mean loss.
  double Gradient(const std::vector<TSample>& samples, std::vector<float>& gradient);

  // Adam's state, for the checkpoints.
  std::vector<float>& First() noexcept { return FFirst; }
  std::vector<float>& Second() noexcept { return FSecond; }
  std::uint64_t& Steps() noexcept { return FSteps; }

 private:
  struct TBatch {
    const TSample* Samples;
    std::size_t Count;
  };
  // How far a batch goes: steps 1 and 2 (the loss), also step 3's gradient, or all of step 3.
  enum class TMode { Loss, Gradient, Step };
  // Steps 1 to 3 of a batch on one thread; decode(thread) runs within step 2.
  void Phases(int thread, const TBatch& batch, TMode mode, double rate, std::uint64_t stepNumber,
              const std::function<void(int)>& decode);
  // The per-sample arrays for batches of the size.
  void Prepare(std::size_t batchSize);
  // The first and last block of 8 neurons of a thread.
  int FirstBlock(int thread) const noexcept;

  TModel& FModel;
  TTrainSettings FSettings;
  bool FAvx2;
  TWorkers FWorkers;
  std::barrier<> FBarrier;
  std::vector<float> FFirst, FSecond;
  std::uint64_t FSteps = 0;
  int FBlocks;
  // Each thread's gradient of its columns, [feature rows, bias, our and their output weights][width].
  std::vector<strong::nnue::TAlignedVector<float>> FThreadGradients;
  float FOutputBiasGradient = 0;
  std::vector<float> FPartials;  // [sample][block]
  std::vector<float> FSlopes;    // d loss / d output per sample
  std::vector<double> FLosses;   // per sample
  double FLossSum = 0;           // of the last batch, in the samples' order
};

}  // namespace train
