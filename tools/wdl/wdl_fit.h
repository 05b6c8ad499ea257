// The fit of the win/draw/loss model (search/win_draw_loss.h) to self-play positions: each
// position's material, score (centipawns, White's view) and its game's result for White.
//
// Positions with the same material and score are counted together in a cell, so a pass costs one
// evaluation of the model per cell. Games stay (almost) whole on one side of the split: positions are cut
// into blocks of BlockSize in the order of the file (a game's positions are written together)
// and every tenth block is held out. The fit minimises the mean negative log-likelihood of the
// results (the cross-entropy) over the training cells: a constant a and b for each material
// (Adam), cubics through them weighted by their positions, then Adam on all eight together.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "search/win_draw_loss.h"
#include "tools/datagen/training_record.h"

namespace wdl {

struct TCell {
  int Material = 0;
  int Score = 0;
  double Count[3] = {0, 0, 0};  // games lost, drawn, won by the side whose score it is
};

class TCellSet {
 public:
  // Adds a position; result is White's (0 lost, 1 drawn, 2 won).
  void Add(int material, int score, int result);
  std::vector<TCell> Cells() const;
  std::uint64_t Positions() const noexcept { return FPositions; }

 private:
  std::map<std::pair<int, int>, TCell> FCells;
  std::uint64_t FPositions = 0;
};

// The training and held-out cells of the data files.
struct TSplitData {
  static constexpr std::uint64_t BlockSize = 4096;
  TCellSet Training, HeldOut;
};

// The material of a record as the model counts it.
int RecordMaterial(const datagen::TTrainingRecord& record) noexcept;
// Reads the record files in order into training and held-out cells (tools::EBadInput for a
// damaged file).
TSplitData ReadSplit(const std::vector<std::string>& files);

// The mean negative log-likelihood per position of the results under the model (natural log).
double CrossEntropy(const TWdlModel& model, const std::vector<TCell>& cells);

// The model of least cross-entropy on the cells, from the start given. withMaterial false keeps
// a and b constant (only A[0] and B[0] are fitted): the model without the material term.
TWdlModel Fit(const std::vector<TCell>& cells, bool withMaterial, int passes, TWdlModel start = {});

// The coefficients as the source line of FittedWdlModel.
std::string ModelSource(const TWdlModel& model);

}  // namespace wdl
