// The two forms of a data file: a record's line and back, and the records refused as damaged.
#include "tools/datagen/record_file.h"

#include <gtest/gtest.h>

#include <string>

#include "core/rutiny.h"

namespace {

using namespace datagen;

// Lines as datagen writes them come back from their records byte for byte; a FEN without clocks
// counts from 0 1.
TEST(RecordFile, LinesAndRecordsConvertWithoutLoss) {
  const struct {
    const char* line;
    const char* written;  // the line written from its record, when it differs
  } cases[] = {
      {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2 | 0.5 | 17\n", nullptr},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b Qk - 3 17 | 0.0 | -2999\n", nullptr},
      {"8/8/8/4k3/8/8/4P3/4K3 w - - 99 300 | 1.0 | 30000\n", nullptr},
      {"  8/5k2/8/8/8/8/2K1P3/8 w - - | 1-0 | 120  \r\n", "8/5k2/8/8/8/8/2K1P3/8 w - - 0 1 | 1.0 | 120\n"},
  };
  for (const auto& c : cases) {
    TTrainingRecord record{};
    std::string error;
    ASSERT_TRUE(ParseRecordLine(c.line, record, error)) << c.line << error;
    EXPECT_TRUE(CheckRecord(record, error)) << c.line << error;
    EXPECT_EQ(RecordLine(record), c.written ? c.written : c.line);
  }
}

// A record that no packed position of chess gives is damaged, whatever field is wrong.
TEST(RecordFile, RefusesRecordsOfNoPosition) {
  TTrainingRecord good{};
  std::string error;
  ASSERT_TRUE(ParseRecordLine("8/5k2/8/8/8/8/2K1P3/8 w - - 0 50 | 1.0 | 120", good, error)) << error;
  ASSERT_TRUE(CheckRecord(good, error)) << error;
  // The pieces in square order: c2 White king, e2 White pawn, f7 Black king.
  ASSERT_EQ(good.Pieces[0], 0x16);
  ASSERT_EQ(good.Pieces[1], 0x0E);
  const struct {
    const char* what;
    void (*damage)(TTrainingRecord&);
    const char* error;
  } cases[] = {
      {"a nibble past the pieces", [](TTrainingRecord& r) { r.Pieces[1] = 0x1E; }, "a piece past the occupied squares"},
      {"a byte past the pieces", [](TTrainingRecord& r) { r.Pieces[15] = 0x10; }, "a piece past the occupied squares"},
      {"no Black king", [](TTrainingRecord& r) { r.Pieces[1] = 0x0D; }, "not a position of chess"},
      {"an unknown piece", [](TTrainingRecord& r) { r.Pieces[0] = 0x17; }, "unknown piece or field out of range"},
      {"result 3", [](TTrainingRecord& r) { r.Result = 3; }, "unknown piece or field out of range"},
      {"an unknown state bit", [](TTrainingRecord& r) { r.State = 0x20; }, "unknown piece or field out of range"},
      {"en passant file 9", [](TTrainingRecord& r) { r.EnPassant = 9; }, "unknown piece or field out of range"},
      {"move number 0", [](TTrainingRecord& r) { r.Fullmove = 0; }, "move number 0"},
  };
  for (const auto& c : cases) {
    TTrainingRecord record = good;
    c.damage(record);
    error.clear();
    EXPECT_FALSE(CheckRecord(record, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  // Whole boards that are no position of chess, as PackRecord packs any board.
  for (const char* fen : {"8/5k2/8/8/8/8/2K5/4P3 w - - 0 1", "4p3/5k2/8/8/8/8/2K5/8 b - - 0 1",
                          "8/5k2/8/8/8/8/2K5/5R2 w - - 0 1", "8/5k2/5k2/8/8/8/2K5/8 w - - 0 1"}) {
    Tpozice pozice{};
    ASSERT_EQ(CtiFEN(fen, pozice), "") << fen;
    TTrainingRecord record{};
    ASSERT_TRUE(PackRecord(pozice, 0, 1, 0, 1, record)) << fen;
    error.clear();
    EXPECT_FALSE(CheckRecord(record, error)) << fen;
  }
}

}  // namespace
