// The fit of the win/draw/loss model: it finds the model that made a fixture of results, the
// material term earns its place where the results depend on material, and the data files are
// split into training and held-out blocks as documented.
#include "tools/wdl/wdl_fit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/rutiny.h"
#include "tools/command_line.h"

namespace {

// Cells whose results are the model's chances times a thousand games each: the fit must find the
// model again.
std::vector<wdl::TCell> CellsOf(const TWdlModel& model) {
  std::vector<wdl::TCell> cells;
  for (const int material : {20, 34, 48, 62, 78})
    for (int score = -800; score <= 800; score += 25) {
      wdl::TCell cell;
      cell.Material = material;
      cell.Score = score;
      const double win = model.WinChance(score, material), loss = model.LossChance(score, material);
      cell.Count[0] = 1000 * loss;
      cell.Count[1] = 1000 * (1 - win - loss);
      cell.Count[2] = 1000 * win;
      cells.push_back(cell);
    }
  return cells;
}

TEST(WdlFit, FindsTheModelThatMadeTheResults) {
  // The centre falls from 250 to 100 centipawns and the width grows from 60 to 140 as material
  // goes from 17 to 78 (linear in t).
  const double slopeA = -150 / (61 / 58.0), slopeB = 80 / (61 / 58.0);
  const TWdlModel made{{250 - slopeA * 17 / 58.0, slopeA, 0, 0}, {60 - slopeB * 17 / 58.0, slopeB, 0, 0}};
  const std::vector<wdl::TCell> cells = CellsOf(made);
  const TWdlModel fitted = wdl::Fit(cells, true, 1500);
  for (const int material : {20, 48, 78}) {
    EXPECT_NEAR(fitted.Centre(material), made.Centre(material), 3.0) << material;
    EXPECT_NEAR(fitted.Width(material), made.Width(material), 3.0) << material;
  }
  // Without the material term the best constant curve explains the results worse.
  const TWdlModel constant = wdl::Fit(cells, false, 1500);
  EXPECT_EQ(constant.A[1], 0.0);
  EXPECT_EQ(constant.B[3], 0.0);
  EXPECT_LT(wdl::CrossEntropy(fitted, cells) + 0.01, wdl::CrossEntropy(constant, cells));
  EXPECT_NEAR(wdl::CrossEntropy(fitted, cells), wdl::CrossEntropy(made, cells), 1e-4);
}

// Where material does not matter, both fits find the same curve.
TEST(WdlFit, AConstantModelIsFoundByBothFits) {
  const TWdlModel made{{120, 0, 0, 0}, {90, 0, 0, 0}};
  const std::vector<wdl::TCell> cells = CellsOf(made);
  for (const bool withMaterial : {false, true}) {
    const TWdlModel fitted = wdl::Fit(cells, withMaterial, 1500);
    for (const int material : {20, 78}) {
      EXPECT_NEAR(fitted.Centre(material), 120, 2.0) << withMaterial;
      EXPECT_NEAR(fitted.Width(material), 90, 2.0) << withMaterial;
    }
  }
  // The source line reads back as the coefficients.
  EXPECT_EQ(wdl::ModelSource(made),
            "const TWdlModel FittedWdlModel{{120.000, 0.000, 0.000, 0.000}, {90.000, 0.000, "
            "0.000, 0.000}};");
}

class WdlFileTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove(path); }
  void Write(std::size_t records, const std::string& tail = {}) {
    std::ofstream output(path, std::ios::binary | std::ios::trunc);
    Tpozice start{}, ending{};
    ASSERT_EQ(CtiFEN("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", start), "");
    ASSERT_EQ(CtiFEN("8/5k2/8/8/3K4/8/4P3/8 w - - 0 1", ending), "");
    for (std::size_t k = 0; k < records; ++k) {
      datagen::TTrainingRecord record{};
      // Held-out blocks hold the pawn ending, training blocks the start position.
      const bool heldOut = (k / wdl::TSplitData::BlockSize) % 10 == 9;
      ASSERT_TRUE(datagen::PackRecord(heldOut ? ending : start, 0, 1, heldOut ? 300 : 20, heldOut ? 2 : 1, record));
      output.write(reinterpret_cast<const char*>(&record), sizeof record);
    }
    output << tail;
  }
  std::string path = (std::filesystem::temp_directory_path() /
                      (std::string("wdl_fit_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                         .string();
};

TEST_F(WdlFileTest, EveryTenthBlockIsHeldOut) {
  const std::size_t blocks = 10 * wdl::TSplitData::BlockSize;
  Write(blocks + 5);
  const wdl::TSplitData data = wdl::ReadSplit({path});
  EXPECT_EQ(data.Training.Positions(), 9 * wdl::TSplitData::BlockSize + 5);
  EXPECT_EQ(data.HeldOut.Positions(), wdl::TSplitData::BlockSize);
  const std::vector<wdl::TCell> training = data.Training.Cells(), heldOut = data.HeldOut.Cells();
  ASSERT_EQ(training.size(), 1u);
  ASSERT_EQ(heldOut.size(), 1u);
  EXPECT_EQ(training[0].Material, 78);
  EXPECT_EQ(training[0].Score, 20);
  EXPECT_EQ(training[0].Count[1], static_cast<double>(data.Training.Positions()));
  EXPECT_EQ(heldOut[0].Material, 1);
  EXPECT_EQ(heldOut[0].Score, 300);
  EXPECT_EQ(heldOut[0].Count[2], static_cast<double>(wdl::TSplitData::BlockSize));
}

TEST_F(WdlFileTest, ADamagedFileIsRefused) {
  Write(3, "cut");
  EXPECT_THROW(wdl::ReadSplit({path}), tools::EBadInput);
  EXPECT_THROW(wdl::ReadSplit({path + ".missing"}), tools::EBadInput);
}

}  // namespace
