#include "tools/wdl/wdl_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/datagen/record_file.h"

namespace wdl {

namespace {

// A chance never falls below this in the likelihood, so that a result the model calls impossible
// costs much but not infinitely.
constexpr double LeastChance = 1e-12;

double Logistic(double u) noexcept { return 1.0 / (1.0 + std::exp(-u)); }

// The material as the model reads it, t = m / 58 within the model's range, and its powers.
std::array<double, 4> Powers(int material) noexcept {
  const double t =
      std::clamp(material, TWdlModel::MinimalMaterial, TWdlModel::MaximalMaterial) / TWdlModel::MaterialScale;
  return {1.0, t, t * t, t * t * t};
}

}  // namespace

void TCellSet::Add(int material, int score, int result) {
  TCell& cell = FCells[{material, score}];
  cell.Material = material;
  cell.Score = score;
  cell.Count[std::clamp(result, 0, 2)] += 1;
  ++FPositions;
}

std::vector<TCell> TCellSet::Cells() const {
  std::vector<TCell> cells;
  cells.reserve(FCells.size());
  for (const auto& [key, cell] : FCells) cells.push_back(cell);
  return cells;
}

int RecordMaterial(const datagen::TTrainingRecord& record) noexcept {
  static constexpr int Value[8] = {0, 1, 3, 3, 5, 9, 0, 0};
  int material = 0;
  for (int square = 0; square < 64; ++square) material += Value[datagen::RecordPiece(record, square) & 7];
  return material;
}

TSplitData ReadSplit(const std::vector<std::string>& files) {
  TSplitData data;
  std::uint64_t index = 0;
  for (const std::string& file : files) {
    datagen::TDataReader reader(file, datagen::TDataFormat::Records);
    datagen::TTrainingRecord record{};
    while (reader.Next(record)) {
      TCellSet& set = (index / TSplitData::BlockSize) % 10 == 9 ? data.HeldOut : data.Training;
      set.Add(RecordMaterial(record), record.Score, record.Result);
      ++index;
    }
  }
  return data;
}

double CrossEntropy(const TWdlModel& model, const std::vector<TCell>& cells) {
  double sum = 0, count = 0;
  for (const TCell& cell : cells) {
    const double win = model.WinChance(cell.Score, cell.Material);
    const double loss = model.LossChance(cell.Score, cell.Material);
    const double chance[3] = {loss, 1.0 - win - loss, win};
    for (int outcome = 0; outcome < 3; ++outcome) {
      if (cell.Count[outcome] == 0) continue;
      sum -= cell.Count[outcome] * std::log(std::max(chance[outcome], LeastChance));
      count += cell.Count[outcome];
    }
  }
  return count > 0 ? sum / count : 0;
}

namespace {

// Adam on the first terms coefficients of a and of b (the others stay as they are), a step of
// rate centipawns that falls to a tenth for the second half of the passes.
TWdlModel Descend(const std::vector<TCell>& cells, int terms, int passes, double rate, TWdlModel model) {
  double total = 0;
  for (const TCell& cell : cells) total += cell.Count[0] + cell.Count[1] + cell.Count[2];
  if (total == 0) return model;
  double moment[8] = {}, square[8] = {};
  constexpr double Beta1 = 0.9, Beta2 = 0.999, Epsilon = 1e-9;
  for (int pass = 1; pass <= passes; ++pass) {
    double gradient[8] = {};
    for (const TCell& cell : cells) {
      const std::array<double, 4> t = Powers(cell.Material);
      double a = 0, b = 0;
      for (std::size_t k = 0; k < 4; ++k) {
        a += model.A[k] * t[k];
        b += model.B[k] * t[k];
      }
      b = std::max(b, 1.0);
      const double u = (cell.Score - a) / b, v = (-cell.Score - a) / b;
      const double win = Logistic(u), loss = Logistic(v);
      const double draw = std::max(1.0 - win - loss, LeastChance);
      // The derivatives of win and loss by a and b, then those of the cell's negative
      // log-likelihood.
      const double winSlope = win * (1 - win), lossSlope = loss * (1 - loss);
      const double winByA = -winSlope / b, winByB = -winSlope * u / b;
      const double lossByA = -lossSlope / b, lossByB = -lossSlope * v / b;
      const double wins = cell.Count[2] / std::max(win, LeastChance);
      const double losses = cell.Count[0] / std::max(loss, LeastChance);
      const double draws = cell.Count[1] / draw;
      const double byA = -wins * winByA - losses * lossByA + draws * (winByA + lossByA);
      const double byB = -wins * winByB - losses * lossByB + draws * (winByB + lossByB);
      for (std::size_t k = 0; k < static_cast<std::size_t>(terms); ++k) {
        gradient[k] += byA * t[k];
        gradient[4 + k] += byB * t[k];
      }
    }
    const double step = pass <= passes / 2 ? rate : rate / 10;
    for (int k = 0; k < 8; ++k) {
      if (k % 4 >= terms) continue;
      const double g = gradient[k] / total;
      moment[k] = Beta1 * moment[k] + (1 - Beta1) * g;
      square[k] = Beta2 * square[k] + (1 - Beta2) * g * g;
      const double corrected = moment[k] / (1 - std::pow(Beta1, pass));
      const double scale = std::sqrt(square[k] / (1 - std::pow(Beta2, pass))) + Epsilon;
      double& coefficient = k < 4 ? model.A[static_cast<std::size_t>(k)] : model.B[static_cast<std::size_t>(k - 4)];
      coefficient -= step * corrected / scale;
    }
  }
  return model;
}

// The cubic of least weighted squared distance to the points (t, value, weight): the normal
// equations, solved by elimination with pivoting. Fewer than four distinct points give a lower
// degree's fit through the same equations (a singular pivot leaves its coefficient at 0).
std::array<double, 4> CubicThrough(const std::vector<std::array<double, 3>>& points) {
  double matrix[4][5] = {};
  for (const auto& [t, value, weight] : points) {
    const double power[4] = {1, t, t * t, t * t * t};
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) matrix[row][column] += weight * power[row] * power[column];
      matrix[row][4] += weight * power[row] * value;
    }
  }
  std::array<double, 4> solution{};
  int rank[4] = {-1, -1, -1, -1};
  for (int column = 0, row = 0; column < 4 && row < 4; ++column) {
    int pivot = row;
    for (int k = row + 1; k < 4; ++k)
      if (std::abs(matrix[k][column]) > std::abs(matrix[pivot][column])) pivot = k;
    if (std::abs(matrix[pivot][column]) < 1e-12) continue;
    for (int k = 0; k < 5; ++k) std::swap(matrix[row][k], matrix[pivot][k]);
    for (int k = 0; k < 4; ++k) {
      if (k == row) continue;
      const double factor = matrix[k][column] / matrix[row][column];
      for (int j = 0; j < 5; ++j) matrix[k][j] -= factor * matrix[row][j];
    }
    rank[row++] = column;
  }
  for (int row = 0; row < 4; ++row)
    if (rank[row] >= 0) solution[static_cast<std::size_t>(rank[row])] = matrix[row][4] / matrix[row][rank[row]];
  return solution;
}

}  // namespace

TWdlModel Fit(const std::vector<TCell>& cells, bool withMaterial, int passes, TWdlModel start) {
  // A start without a width begins at a curve that is neither flat nor a step.
  if (start.B == std::array<double, 4>{}) start = TWdlModel{{100, 0, 0, 0}, {100, 0, 0, 0}};
  if (!withMaterial) {
    start.A = {start.A[0], 0, 0, 0};
    start.B = {start.B[0], 0, 0, 0};
    return Descend(cells, 1, passes, 2.0, start);
  }
  // Step 1. A constant a and b for each material the model tells apart (the clamped range).
  std::map<int, std::vector<TCell>> byMaterial;
  for (const TCell& cell : cells)
    byMaterial[std::clamp(cell.Material, TWdlModel::MinimalMaterial, TWdlModel::MaximalMaterial)].push_back(cell);
  std::vector<std::array<double, 3>> centres, widths;
  const TWdlModel overall = Descend(cells, 1, passes, 2.0, TWdlModel{{start.A[0], 0, 0, 0}, {start.B[0], 0, 0, 0}});
  for (auto& [material, group] : byMaterial) {
    double count = 0;
    for (TCell& cell : group) {
      cell.Material = material;
      count += cell.Count[0] + cell.Count[1] + cell.Count[2];
    }
    const TWdlModel local = Descend(group, 1, passes, 2.0, overall);
    const double t = material / TWdlModel::MaterialScale;
    centres.push_back({t, local.A[0], count});
    widths.push_back({t, local.B[0], count});
  }
  // Step 2. The cubics through them, weighted by their positions.
  TWdlModel model{CubicThrough(centres), CubicThrough(widths)};
  // Step 3. A last descent on all coefficients together, kept only when it lowers the error.
  const TWdlModel polished = Descend(cells, 4, passes, 0.2, model);
  return CrossEntropy(polished, cells) < CrossEntropy(model, cells) ? polished : model;
}

std::string ModelSource(const TWdlModel& model) {
  char text[256];
  std::snprintf(text, sizeof text,
                "const TWdlModel FittedWdlModel{{%.3f, %.3f, %.3f, %.3f}, {%.3f, %.3f, %.3f, %.3f}};", model.A[0],
                model.A[1], model.A[2], model.A[3], model.B[0], model.B[1], model.B[2], model.B[3]);
  return text;
}

}  // namespace wdl
