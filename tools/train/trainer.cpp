/*
 * Computes the net's outputs, losses and gradients over batches of samples and moves the
 * parameters with AdamW, on a fixed team of threads. Forward and backward work is split by
 * neurons, so a thread reads and writes only its own columns, while outputs, losses and decoding
 * are split by samples. TWorkers hands one job to the whole team, and within it Phases takes a
 * batch through its steps, with a barrier wherever one thread needs what another wrote. Train,
 * Loss and Gradient size the shared arrays with Prepare first and then run Phases in different
 * modes. Sums that cross threads are added in a fixed order, so their rounding does not depend on
 * the number of threads.
 */
#include "tools/train/trainer.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace train {

using strong::nnue::Inputs;

namespace {

// Must equal the number of floats in a TVector, since the kernels step by a literal 8. The hidden
// size has to be a multiple of it: 256 neurons make 32 blocks.
constexpr int BlockWidth = 8;

// The parts of the parameter array.
struct TLayout {
  // One row of Hidden floats per input, so a feature's weights for neighbouring neurons lie side
  // by side and load as one vector.
  const float* FeatureWeights;
  const float* FeatureBias;
  // Our Hidden weights, then their Hidden weights, then the single output bias at index 2 *
  // Hidden.
  const float* OutputWeights;
  int Hidden;
  // The members are initialised in the order of their declaration, and OutputWeights is computed
  // from FeatureBias, so FeatureBias must stay declared before it. With 768 inputs and 256 neurons
  // the bias starts at 196608, the output weights at 196864, and the output bias is at 197376.
  explicit TLayout(const float* parameters, int hidden)
      : FeatureWeights(parameters),
        FeatureBias(parameters + std::size_t{Inputs} * hidden),
        OutputWeights(FeatureBias + hidden),
        Hidden(hidden) {}
};

// A thread's columns: neurons first ... first + width - 1.
struct TColumns {
  // First and Width are multiples of BlockWidth, and Width is 0 for a thread that got no block.
  int First;
  int Width;
};

// Eight floats, one block of neurons: GCC's vector type, one AVX register in the AVX2 code and two
// SSE registers in the portable code, with the same operations lane by lane in both.
typedef float TVector __attribute__((vector_size(32)));
typedef float THalf __attribute__((vector_size(16)));

// Copies through memcpy because the floats come from vectors that promise no 32-byte alignment;
// dereferencing a TVector pointer would assume it.
[[gnu::always_inline]] inline TVector Load(const float* at) noexcept {
  TVector value;
  __builtin_memcpy(&value, at, sizeof value);
  return value;
}
[[gnu::always_inline]] inline void Store(float* at, TVector value) noexcept {
  __builtin_memcpy(at, &value, sizeof value);
}
// The comparisons give a mask per lane and ?: picks lane by lane. A NaN fails both comparisons and
// passes through unchanged.
[[gnu::always_inline]] inline TVector Clip01(TVector value) noexcept {
  const TVector zero = {}, one = zero + 1.0f;
  value = value < zero ? zero : value;
  return value > one ? one : value;
}
// The lanes summed in a fixed order: (0 + 4) + (2 + 6) + ((1 + 5) + (3 + 7)).
[[gnu::always_inline]] inline float Sum(TVector value) noexcept {
  // Float addition rounds differently in another order, so changing this grouping changes the
  // results in their last bits.
  const THalf low = {value[0], value[1], value[2], value[3]}, high = {value[4], value[5], value[6], value[7]};
  const THalf pairs = low + high;
  return (pairs[0] + pairs[2]) + (pairs[1] + pairs[3]);
}

// A sample's accumulators in Blocks blocks of columns from column, both perspectives, summed in
// registers over all its rows.
template <int Blocks>
[[gnu::always_inline]] inline void BlockSums(const TLayout& net, int column, const TSample& sample, TVector* ours,
                                             TVector* theirs) noexcept {
  // Both perspectives share one set of biases and feature weights, so they start from the same
  // values and differ only in the rows added.
  for (int r = 0; r < Blocks; ++r) ours[r] = theirs[r] = Load(net.FeatureBias + column + 8 * r);
  for (int k = 0; k < sample.Count; ++k) {
    // A feature that is present counts as an input of 1, so multiplying by the inputs comes down
    // to adding rows. Feature 5 at column 32 of 256 neurons starts at float 5 * 256 + 32 = 1312.
    const float* ourRow = net.FeatureWeights + std::size_t{sample.Features[0][k]} * net.Hidden + column;
    const float* theirRow = net.FeatureWeights + std::size_t{sample.Features[1][k]} * net.Hidden + column;
    for (int r = 0; r < Blocks; ++r) {
      ours[r] += Load(ourRow + 8 * r);
      theirs[r] += Load(theirRow + 8 * r);
    }
  }
}

// Step 1 on Blocks blocks: each block's part of the sample's output.
template <int Blocks>
[[gnu::always_inline]] inline void ForwardBlocks(const TLayout& net, int column, const TSample& sample,
                                                 float* partials) noexcept {
  TVector ours[Blocks], theirs[Blocks];
  BlockSums<Blocks>(net, column, sample, ours, theirs);
  for (int r = 0; r < Blocks; ++r) {
    const TVector us = Clip01(ours[r]), them = Clip01(theirs[r]);
    const TVector terms = us * us * Load(net.OutputWeights + column + 8 * r) +
                          them * them * Load(net.OutputWeights + net.Hidden + column + 8 * r);
    // The slot follows from the absolute column, not from the thread: column 32 fills slot 4.
    // Threads with different columns therefore never write the same slot.
    partials[column / BlockWidth + r] = Sum(terms);
  }
}

// A thread's gradient: the rows of the parameters (feature weights, feature bias, our and their
// output weights) in its columns only, in memory of its own, so that no cache line is written by
// two threads.
struct TGradientView {
  float* Data;
  int Width;
  int First;
  // Takes the absolute neuron number, but rows are only Width apart. For columns 64 ... 127, At(2,
  // 72) is Data + 2 * 64 + 8.
  float* At(int row, int column) const noexcept { return Data + std::size_t(row) * Width + (column - First); }
};
// The rows follow the order of the parameter array, so row * hidden + column finds the same weight
// there; the AdamW step and Gradient rely on it. The output bias is a single float and no row;
// thread 0 handles it apart.
constexpr int BiasRow = Inputs, OurRow = Inputs + 1, TheirRow = Inputs + 2, Rows = Inputs + 3;

// Step 3 on Blocks blocks: the sample's share of the gradient of their weights.
template <int Blocks>
[[gnu::always_inline]] inline void BackwardBlocks(const TLayout& net, int column, const TSample& sample, float slope,
                                                  const TGradientView& gradient) noexcept {
  const int hidden = net.Hidden;
  TVector ours[Blocks], theirs[Blocks];
  // The sums are computed anew instead of being kept from step 1. They come out the same because
  // this thread's weights change only after its backward pass over the whole batch.
  BlockSums<Blocks>(net, column, sample, ours, theirs);
  float* biasGradient = gradient.At(BiasRow, column);
  float* ourGradient = gradient.At(OurRow, column);
  float* theirGradient = gradient.At(TheirRow, column);
  const TVector zero = {}, one = zero + 1.0f, slopes = zero + slope;
  for (int r = 0; r < Blocks; ++r) {
    const TVector us = Clip01(ours[r]), them = Clip01(theirs[r]);
    // The output is linear in the output weights, so their gradient is the slope times the squared
    // activation, which stays 1 for a neuron above the range.
    Store(ourGradient + 8 * r, Load(ourGradient + 8 * r) + slopes * (us * us));
    Store(theirGradient + 8 * r, Load(theirGradient + 8 * r) + slopes * (them * them));
    // The slope of clamp(h, 0, 1)^2 is 2h inside the range, 0 outside.
    const TVector ourSlope = slopes * Load(net.OutputWeights + column + 8 * r) * 2.0f * ours[r];
    const TVector theirSlope = slopes * Load(net.OutputWeights + hidden + column + 8 * r) * 2.0f * theirs[r];
    // From here ours and theirs hold the gradient of the accumulators, no longer their values.
    // With slope 0.5, weight 0.2 and sum 0.6 it is 0.5 * 0.2 * 2 * 0.6 = 0.12; a sum of exactly 0
    // or 1, or beyond, gives 0.
    ours[r] = ours[r] > zero && ours[r] < one ? ourSlope : zero;
    theirs[r] = theirs[r] > zero && theirs[r] < one ? theirSlope : zero;
    // The one bias feeds both perspectives, so it collects both gradients.
    Store(biasGradient + 8 * r, Load(biasGradient + 8 * r) + (ours[r] + theirs[r]));
  }
  // A present feature passes the accumulator's gradient on unchanged, so the same values are added
  // to the row of each piece.
  for (int k = 0; k < sample.Count; ++k) {
    float* ourRow = gradient.At(sample.Features[0][k], column);
    for (int r = 0; r < Blocks; ++r) Store(ourRow + 8 * r, Load(ourRow + 8 * r) + ours[r]);
  }
  for (int k = 0; k < sample.Count; ++k) {
    float* theirRow = gradient.At(sample.Features[1][k], column);
    for (int r = 0; r < Blocks; ++r) Store(theirRow + 8 * r, Load(theirRow + 8 * r) + theirs[r]);
  }
}

// The thread's columns in chunks of four blocks (eight registers of sums), then what is left.
template <typename TChunk>
[[gnu::always_inline]] inline void InChunks(TColumns columns, TChunk chunk) noexcept {
  // The block count goes to chunk as a type, so each size gets its own fixed-length loops. Fewer
  // than four blocks remain after the loop, and a pair and a single cover them: 56 columns run as
  // 4 + 2 + 1 blocks.
  int column = columns.First;
  const int end = columns.First + columns.Width;
  for (; column + 4 * BlockWidth <= end; column += 4 * BlockWidth) chunk(column, std::integral_constant<int, 4>());
  if (column + 2 * BlockWidth <= end) {
    chunk(column, std::integral_constant<int, 2>());
    column += 2 * BlockWidth;
  }
  if (column + BlockWidth <= end) chunk(column, std::integral_constant<int, 1>());
}

// Step 1 for a thread: each sample's part of the output per block of its columns.
[[gnu::always_inline]] inline void ForwardBody(const TLayout& net, TColumns columns, const TSample* samples,
                                               std::size_t count, float* partials, int blocks) noexcept {
  for (std::size_t p = 0; p < count; ++p)
    InChunks(
        columns, [&](int column, auto size) __attribute__((always_inline)) {
          ForwardBlocks<decltype(size)::value>(net, column, samples[p], partials + p * blocks);
        });
}

// Step 3 for a thread: the gradient of its columns (zeroed first) over the batch.
[[gnu::always_inline]] inline void BackwardBody(const TLayout& net, TColumns columns, const TSample* samples,
                                                std::size_t count, const float* slopes,
                                                const TGradientView& gradient) noexcept {
  // The samples only add to the gradient, so without this the last batch's would leak into this
  // one.
  std::fill_n(gradient.Data, std::size_t(Rows) * columns.Width, 0.0f);
  for (std::size_t p = 0; p < count; ++p)
    InChunks(
        columns, [&](int column, auto size) __attribute__((always_inline)) {
          BackwardBlocks<decltype(size)::value>(net, column, samples[p], slopes[p], gradient);
        });
}

// AdamW on a run of parameters, then the clip.
struct TAdam {
  // The corrections are 1 - Beta^step. They undo the pull towards zero of averages that start at
  // 0.
  float Rate, Decay, Beta1, Beta2, Epsilon, FirstCorrection, SecondCorrection, Clip;
};
[[gnu::always_inline]] inline void AdamBody(const TAdam& adam, float* weights, const float* gradient, float* first,
                                            float* second, int count) noexcept {
  for (int k = 0; k < count; ++k) {
    // With Beta1 0.9 and Beta2 0.999, say, the first step gives 0.1 g and 0.001 g², which the
    // corrections 0.1 and 0.001 turn back into g and g². The step is then about 1 in size whatever
    // the gradient's scale, and the weight moves by about Rate.
    first[k] = adam.Beta1 * first[k] + (1.0f - adam.Beta1) * gradient[k];
    second[k] = adam.Beta2 * second[k] + (1.0f - adam.Beta2) * (gradient[k] * gradient[k]);
    const float step =
        (first[k] / adam.FirstCorrection) / (std::sqrt(second[k] / adam.SecondCorrection) + adam.Epsilon);
    // The decay is applied to the weight directly and stays out of the moving averages. At rate
    // 0.001 and decay 0.01 a weight of 1 shrinks by 0.00001 a step.
    const float moved = weights[k] - adam.Rate * (step + adam.Decay * weights[k]);
    weights[k] = std::clamp(moved, -adam.Clip, adam.Clip);
  }
}

void ForwardPortable(const TLayout& net, TColumns columns, const TSample* samples, std::size_t count, float* partials,
                     int blocks) noexcept {
  ForwardBody(net, columns, samples, count, partials, blocks);
}
void BackwardPortable(const TLayout& net, TColumns columns, const TSample* samples, std::size_t count,
                      const float* slopes, const TGradientView& gradient) noexcept {
  BackwardBody(net, columns, samples, count, slopes, gradient);
}
void AdamPortable(const TAdam& adam, float* weights, const float* gradient, float* first, float* second,
                  int count) noexcept {
  AdamBody(adam, weights, gradient, first, second, count);
}

#if defined(__x86_64__)
// The bodies are forced inline so that they are compiled again here with AVX2 instructions; a body
// left as a separate function would keep the instruction set of the rest of the file.
__attribute__((target("avx2"))) void ForwardAvx2(const TLayout& net, TColumns columns, const TSample* samples,
                                                 std::size_t count, float* partials, int blocks) noexcept {
  ForwardBody(net, columns, samples, count, partials, blocks);
}
__attribute__((target("avx2"))) void BackwardAvx2(const TLayout& net, TColumns columns, const TSample* samples,
                                                  std::size_t count, const float* slopes,
                                                  const TGradientView& gradient) noexcept {
  BackwardBody(net, columns, samples, count, slopes, gradient);
}
__attribute__((target("avx2"))) void AdamAvx2(const TAdam& adam, float* weights, const float* gradient, float* first,
                                              float* second, int count) noexcept {
  AdamBody(adam, weights, gradient, first, second, count);
}
const bool UseAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#else
const bool UseAvx2 = false;
// Lets the calls below compile on other processors, where UseAvx2 is false and the portable branch
// is taken.
#define ForwardAvx2 ForwardPortable
#define BackwardAvx2 BackwardPortable
#define AdamAvx2 AdamPortable
#endif

// The share first ... end - 1 of count items of one of threads.
std::pair<std::size_t, std::size_t> Share(std::size_t count, int thread, int threads) noexcept {
  // The shares join without gap or overlap and differ by at most one item: 10 items over 4 threads
  // split at 0, 2, 5, 7 and 10. With fewer items than threads some shares are empty.
  return {count * thread / threads, count * (thread + 1) / threads};
}

}  // namespace

// The thread that calls Run works as thread 0, so one thread fewer is started, and none at all for
// a count of 1 or less.
TWorkers::TWorkers(int threads) : FCount(std::max(1, threads)) {
  for (int thread = 1; thread < FCount; ++thread) FThreads.emplace_back([this, thread] { Loop(thread); });
}

TWorkers::~TWorkers() {
  {
    std::lock_guard guard(FLock);
    // Set under the lock, so that a worker between testing its condition and falling asleep cannot
    // miss it.
    FQuit = true;
  }
  FWake.notify_all();
  for (std::thread& thread : FThreads) thread.join();
}

// Runs job(0) here and job(1), job(2) and so on in the workers, and returns when all have
// finished. Only the job's address is kept, which is enough because Run outlasts the work. A job
// must not call Run itself.
void TWorkers::Run(const std::function<void(int)>& job) {
  {
    std::lock_guard guard(FLock);
    FJob = &job;
    FRunning = FCount - 1;
    FFailure = nullptr;
    // A number rather than a flag: each worker compares it with the last one it served, so it
    // takes a job exactly once, even if it only reaches its wait after the notification.
    ++FGeneration;
  }
  FWake.notify_all();
  try {
    job(0);
  } catch (...) {
    std::lock_guard guard(FLock);
    if (!FFailure) FFailure = std::current_exception();
  }
  // Waits even when job(0) has thrown, as the workers may still be using the job and what it
  // refers to. The first failure recorded is then rethrown to the caller.
  std::unique_lock lock(FLock);
  FDone.wait(lock, [this] { return FRunning == 0; });
  if (FFailure) std::rethrow_exception(FFailure);
}

void TWorkers::Loop(int thread) {
  std::uint64_t seen = 0;
  for (;;) {
    std::unique_lock lock(FLock);
    FWake.wait(lock, [&] { return FQuit || FGeneration != seen; });
    if (FQuit) return;
    seen = FGeneration;
    // Copied under the lock, which is then released so that the jobs run side by side.
    const std::function<void(int)>* job = FJob;
    lock.unlock();
    try {
      (*job)(thread);
    } catch (...) {
      lock.lock();
      if (!FFailure) FFailure = std::current_exception();
      lock.unlock();
    }
    lock.lock();
    if (--FRunning == 0) FDone.notify_all();
  }
}

TTrainer::TTrainer(TModel& model, const TTrainSettings& settings)
    : FModel(model),
      FSettings(settings),
      FAvx2(UseAvx2 && !settings.Portable),
      FWorkers(settings.Threads),
      FBarrier(FWorkers.Count()),
      FFirst(model.Parameters.size(), 0.0f),
      FSecond(model.Parameters.size(), 0.0f),
      FBlocks(model.Hidden / BlockWidth) {
  // A thread's gradient holds only its own columns. With more threads than blocks some get none: 2
  // blocks over 4 threads go to threads 1 and 3.
  for (int thread = 0; thread < FWorkers.Count(); ++thread)
    FThreadGradients.emplace_back(std::size_t(Rows) * (FirstBlock(thread + 1) - FirstBlock(thread)) * BlockWidth);
}

// Also valid for thread == Count(), where it gives FBlocks, so that FirstBlock(thread + 1) is the
// end of any thread's range.
int TTrainer::FirstBlock(int thread) const noexcept {
  return static_cast<int>(Share(FBlocks, thread, FWorkers.Count()).first);
}

// Takes one batch through the steps and must be called by every thread of the team with the same
// batch and mode, or the barriers do not match up. Loss mode ends after the losses, Gradient mode
// after the backward pass, and Step mode goes on to change the parameters.
void TTrainer::Phases(int thread, const TBatch& batch, TMode mode, double rate, std::uint64_t stepNumber,
                      const std::function<void(int)>& decode) {
  const int hidden = FModel.Hidden;
  const TLayout net(FModel.Parameters.data(), hidden);
  const int firstBlock = FirstBlock(thread), endBlock = FirstBlock(thread + 1);
  const TColumns columns{firstBlock * BlockWidth, (endBlock - firstBlock) * BlockWidth};
  // Step 1. The thread's part of every output.
  if (columns.Width > 0) {
    if (FAvx2)
      ForwardAvx2(net, columns, batch.Samples, batch.Count, FPartials.data(), FBlocks);
    else
      ForwardPortable(net, columns, batch.Samples, batch.Count, FPartials.data(), FBlocks);
  }
  // An output needs the parts from all columns. Past this point the previous batch's backward pass
  // is also over in every thread, so its slopes and sample buffer may be overwritten.
  FBarrier.arrive_and_wait();

  // Step 2. The outputs, the losses and their slopes, for the thread's share of the samples.
  const double curve = double{OutputScale} / FSettings.Scale;
  const auto [first, end] = Share(batch.Count, thread, FWorkers.Count());
  for (std::size_t p = first; p < end; ++p) {
    float output = net.OutputWeights[2 * hidden];
    // Added block by block in ascending order, so the rounding is the same however the blocks were
    // shared out.
    for (int block = 0; block < FBlocks; ++block) output += FPartials[p * FBlocks + block];
    const double predicted = Sigmoid(output * curve);
    const double difference = predicted - batch.Samples[p].Target;
    FLosses[p] = difference * difference;
    // The derivative of the squared error by the output, divided by the batch size so that the
    // gradient is that of the mean loss; FLosses stays undivided. For output 0 and target 1 the
    // prediction is 0.5, the loss 0.25 and the slope -0.25 * curve / Count.
    FSlopes[p] =
        static_cast<float>(2.0 * difference * predicted * (1.0 - predicted) * curve / static_cast<double>(batch.Count));
  }
  // The next batch is decoded here because no thread reads the other buffer between the two
  // barriers.
  if (decode) decode(thread);
  FBarrier.arrive_and_wait();
  // One thread adds in the order of the samples, which keeps the totals independent of the number
  // of threads.
  if (thread == 0) {
    FLossSum = 0;
    for (std::size_t p = 0; p < batch.Count; ++p) FLossSum += FLosses[p];
    if (mode != TMode::Loss) {
      float slopeSum = 0;
      for (std::size_t p = 0; p < batch.Count; ++p) slopeSum += FSlopes[p];
      // The output bias adds directly to each output, so its gradient is simply the sum of the
      // slopes.
      FOutputBiasGradient = slopeSum;
    }
  }
  if (mode == TMode::Loss) return;

  // Step 3. The gradient of the thread's columns, and their step.
  const TGradientView gradient{FThreadGradients[thread].data(), columns.Width, columns.First};
  // Thread 0 may have no columns either, yet it still does the sums above and the output bias
  // below.
  if (columns.Width > 0) {
    if (FAvx2)
      BackwardAvx2(net, columns, batch.Samples, batch.Count, FSlopes.data(), gradient);
    else
      BackwardPortable(net, columns, batch.Samples, batch.Count, FSlopes.data(), gradient);
  }
  // No barrier is needed before the update: a thread changes only columns that no other thread
  // reads in its forward or backward pass.
  if (mode != TMode::Step) return;
  // stepNumber counts from 1; at 0 both corrections would be 0 and the step would divide by them.
  const TAdam adam{static_cast<float>(rate),
                   static_cast<float>(FSettings.Decay),
                   static_cast<float>(FSettings.Beta1),
                   static_cast<float>(FSettings.Beta2),
                   static_cast<float>(FSettings.Epsilon),
                   static_cast<float>(1.0 - std::pow(FSettings.Beta1, static_cast<double>(stepNumber))),
                   static_cast<float>(1.0 - std::pow(FSettings.Beta2, static_cast<double>(stepNumber))),
                   Clip};
  float* parameters = FModel.Parameters.data();
  // The offset at applies to the parameters and both averages, which share one layout; slopes
  // points straight at the matching piece of gradient.
  auto adamRun = [&](const TAdam& rule, std::size_t at, const float* slopes, int count) {
    if (FAvx2)
      AdamAvx2(rule, parameters + at, slopes, FFirst.data() + at, FSecond.data() + at, count);
    else
      AdamPortable(rule, parameters + at, slopes, FFirst.data() + at, FSecond.data() + at, count);
  };
  if (columns.Width > 0)
    for (int row = 0; row < Rows; ++row)
      adamRun(adam, std::size_t(row) * hidden + columns.First, gradient.At(row, columns.First), columns.Width);
  // The other threads read this bias in step 2 of the next batch, behind a barrier that thread 0
  // reaches only after this update.
  if (thread == 0) {
    // The output bias is no weight to hold small: no decay, no clip.
    TAdam biasAdam = adam;
    biasAdam.Decay = 0;
    biasAdam.Clip = 1e30f;
    adamRun(biasAdam, FModel.OutputBiasAt(), &FOutputBiasGradient, 1);
  }
}

// Must run before the team starts, with the largest batch to come. A smaller batch uses the front
// of the arrays, since a sample's place does not depend on the batch's size.
void TTrainer::Prepare(std::size_t batchSize) {
  FPartials.assign(batchSize * FBlocks, 0.0f);
  FSlopes.assign(batchSize, 0.0f);
  FLosses.assign(batchSize, 0.0);
}

// Makes one pass over records in the given order, with one AdamW step per batch. The mean loss
// returned is measured on each batch before its own step, so it mixes the weights of the whole
// pass and is not the loss of the final ones.
double TTrainer::Train(const datagen::TTrainingRecord* records, const std::uint32_t* order, std::size_t count,
                       std::size_t batchSize, double rate, const TProgress& progress) {
  if (count == 0) return 0;
  batchSize = std::min(batchSize, count);
  // Rounded up, so a short last batch still makes a step: 40000 positions in batches of 16384 give
  // 16384, 16384 and 7232.
  const std::size_t batches = (count + batchSize - 1) / batchSize;
  // Batches alternate between the buffers, so one can be filled while the other is still needed
  // for the backward pass.
  std::vector<TSample> buffers[2] = {std::vector<TSample>(batchSize), std::vector<TSample>(batchSize)};
  Prepare(batchSize);
  auto batchCount = [&](std::size_t batch) { return std::min(batchSize, count - batch * batchSize); };
  auto decodeBatch = [&](std::size_t batch, int thread) {
    const auto [first, end] = Share(batchCount(batch), thread, FWorkers.Count());
    TSample* samples = buffers[batch % 2].data();
    const std::uint32_t* indices = order + batch * batchSize;
    for (std::size_t k = first; k < end; ++k) {
      // The records are read in shuffled order: each one a cache miss unless asked for ahead.
      if (k + 16 < end) __builtin_prefetch(records + indices[k + 16]);
      MakeSample(records[indices[k]], FSettings.ResultWeight, FSettings.Scale, samples[k]);
    }
  };
  double lossTotal = 0;
  const std::uint64_t stepsBefore = FSteps;
  FWorkers.Run([&](int thread) {
    // Phases only ever decodes the batch after its own, so the first is decoded here, and the
    // barrier holds the forward pass back until all shares are ready.
    decodeBatch(0, thread);
    FBarrier.arrive_and_wait();
    for (std::size_t batch = 0; batch < batches; ++batch) {
      const bool last = batch + 1 == batches;
      const std::function<void(int)> decodeNext = [&](int decoder) {
        if (!last) decodeBatch(batch + 1, decoder);
      };
      Phases(thread, {buffers[batch % 2].data(), batchCount(batch)}, TMode::Step, rate, stepsBefore + batch + 1,
             decodeNext);
      // FLossSum is written and read by thread 0 alone, so it needs no lock. Progress runs on the
      // thread that called Train and receives the positions done and their summed loss, not the
      // mean.
      if (thread == 0) {
        lossTotal += FLossSum;
        if (progress) progress(batch * batchSize + batchCount(batch), lossTotal);
      }
    }
  });
  // Carries the step count on to the next call, so that the corrections do not start again with
  // each chunk or epoch.
  FSteps += batches;
  return lossTotal / static_cast<double>(count);
}

// Gives the mean loss under the present weights and changes neither them nor the averages. The
// samples are handled in batches only to bound the memory, and the shorter last batch weighs by
// its size because sums are added up.
double TTrainer::Loss(const datagen::TTrainingRecord* records, std::size_t count) {
  if (count == 0) return 0;
  constexpr std::size_t BatchSize = 16384;
  const std::size_t batchSize = std::min(BatchSize, count);
  std::vector<TSample> samples(batchSize);
  Prepare(batchSize);
  double lossTotal = 0;
  FWorkers.Run([&](int thread) {
    for (std::size_t at = 0; at < count; at += batchSize) {
      const std::size_t size = std::min(batchSize, count - at);
      const auto [first, end] = Share(size, thread, FWorkers.Count());
      for (std::size_t k = first; k < end; ++k)
        MakeSample(records[at + k], FSettings.ResultWeight, FSettings.Scale, samples[k]);
      // The forward pass reads every sample of the batch, not just the thread's share, so all
      // decoding must be finished first.
      FBarrier.arrive_and_wait();
      Phases(thread, {samples.data(), size}, TMode::Loss, 0, 0, {});
      if (thread == 0) lossTotal += FLossSum;
      FBarrier.arrive_and_wait();
    }
  });
  return lossTotal / static_cast<double>(count);
}

// Returns the mean loss of the samples and fills gradient in the layout of the parameters, without
// taking a step.
double TTrainer::Gradient(const std::vector<TSample>& samples, std::vector<float>& gradient) {
  Prepare(samples.size());
  FWorkers.Run([&](int thread) { Phases(thread, {samples.data(), samples.size()}, TMode::Gradient, 0, 0, {}); });
  // The threads' columns put together in the parameters' layout.
  const int hidden = FModel.Hidden;
  gradient.assign(FModel.Parameters.size(), 0.0f);
  for (int thread = 0; thread < FWorkers.Count(); ++thread) {
    // Rebuilds the view each thread wrote through; its rows are Width apart and are copied to rows
    // hidden apart.
    const TGradientView view{FThreadGradients[thread].data(),
                             (FirstBlock(thread + 1) - FirstBlock(thread)) * BlockWidth,
                             FirstBlock(thread) * BlockWidth};
    for (int row = 0; row < Rows; ++row)
      std::copy_n(view.At(row, view.First), view.Width, gradient.data() + std::size_t(row) * hidden + view.First);
  }
  gradient[FModel.OutputBiasAt()] = FOutputBiasGradient;
  return FLossSum / static_cast<double>(samples.size());
}

}  // namespace train
