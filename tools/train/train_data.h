// The trainer's data: files of 32-byte training records (tools/datagen/training_record.h), checked
// record by record, split into a training part and a held-out part, and read back in batches of
// samples (each position's features from both perspectives with its target).
//
// The held-out part is the last share of the records in the order of the files given (whole games
// that training never sees, as the self-play writes a game's positions together). The training
// part is shuffled every epoch: in memory when it fits in the memory given, else chunk by chunk
// (the chunks are visited in a shuffled order and each is shuffled in memory), which mixes
// positions only within a chunk, so data larger than the memory should be shuffled on disk first.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/training_record.h"

namespace train {

// One position as the net sees it: the features of its pieces from the side to move's perspective
// ([0]) and the other side's ([1]), in ascending order of squares, and the target.
struct TSample {
  std::uint16_t Features[2][32];
  std::uint8_t Count;
  float Target;
};

// Why the record cannot be trained on (empty when it can): more than 32 pieces, an unknown piece,
// not one king a side, a result or state out of range.
std::string RecordFault(const datagen::TTrainingRecord& record);

// The logistic curve.
inline double Sigmoid(double x) noexcept { return 1.0 / (1.0 + std::exp(-x)); }

// The target of a record: weight times the game's result plus (1 - weight) times the search score
// on the logistic curve of the scale (centipawns), both from the side to move's view, 0 ... 1.
double RecordTarget(const datagen::TTrainingRecord& record, double resultWeight, double scale) noexcept;
// The sample of a (checked) record.
void MakeSample(const datagen::TTrainingRecord& record, double resultWeight, double scale, TSample& sample) noexcept;

// The records of a set of files, read once to be checked and counted. Bad input raises
// tools::EBadInput naming the file and the record.
class TRecordFiles {
 public:
  TRecordFiles(const std::vector<std::string>& files, int threads);
  std::uint64_t Count() const noexcept { return FTotal; }
  // Records first ... first + count - 1 of all the files, in order.
  void Read(std::uint64_t first, std::uint64_t count, std::vector<datagen::TTrainingRecord>& records) const;

 private:
  struct TFile {
    std::string Name;
    std::uint64_t First, Count;
  };
  std::vector<TFile> FFiles;
  std::uint64_t FTotal = 0;
};

// The scale (centipawns) at which the records' search scores on the logistic curve best predict
// their games' results (least squared error, golden-section search in 50 ... 4000), from up to a
// million records spread over the set.
double FitScale(const std::vector<datagen::TTrainingRecord>& records);

}  // namespace train
