#include "tools/datagen/training_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/rutiny.h"

namespace {

using datagen::TTrainingRecord;

Tpozice FromFen(const std::string& fen) {
  Tpozice pozice{};
  EXPECT_EQ(CtiFEN(fen, pozice), "") << fen;
  return pozice;
}

// A record keeps the position, its clocks, the side to move, castling and en passant: back to the
// same FEN.
TEST(TrainingRecord, KeepsThePositionAndItsClocks) {
  const struct {
    const char* fen;
    int halfmoves, fullmove;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 1},
      {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w Kq e6 0 2", 0, 2},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b Qk - 3 17", 3, 17},
      {"8/8/8/4k3/8/8/4P3/4K3 w - - 99 300", 99, 300},
  };
  for (const auto& c : cases) {
    TTrainingRecord record{};
    ASSERT_TRUE(datagen::PackRecord(FromFen(c.fen), c.halfmoves, c.fullmove, -123, 2, record)) << c.fen;
    EXPECT_EQ(datagen::RecordFen(record), c.fen);
    EXPECT_EQ(record.Score, -123);
    EXPECT_EQ(record.Result, 2);
  }
}

// The bytes are the documented layout: the start position's first rank and pawns, White to move.
TEST(TrainingRecord, BytesFollowTheDocumentedLayout) {
  TTrainingRecord record{};
  ASSERT_TRUE(datagen::PackRecord(ZakladniPozice, 0, 1, 35, 1, record));
  unsigned char bytes[32];
  std::memcpy(bytes, &record, sizeof bytes);
  EXPECT_EQ(record.Occupied, 0xFFFF00000000FFFFULL);
  // a1 rook (4) and b1 knight (2); g8 knight and h8 rook of Black (8 + 2, 8 + 4).
  EXPECT_EQ(bytes[8], 0x24);
  EXPECT_EQ(bytes[23], 0xCA);
  EXPECT_EQ(bytes[24] | bytes[25] << 8, 35);
  EXPECT_EQ(bytes[26], 1);
  EXPECT_EQ(bytes[27], 0x1E);  // White to move, all four castling rights
  EXPECT_EQ(bytes[28], datagen::RecordNoEnPassant);
  EXPECT_EQ(bytes[30] | bytes[31] << 8, 1);
  EXPECT_EQ(datagen::RecordPiece(record, 4), 6);       // e1: White king
  EXPECT_EQ(datagen::RecordPiece(record, 60), 8 + 6);  // e8: Black king
  EXPECT_EQ(datagen::RecordPiece(record, 28), 0);      // e4: empty
}

// Scores beyond 16 bits are clamped, and a damaged record is refused rather than read as a board.
TEST(TrainingRecord, ClampsScoresAndRefusesDamagedRecords) {
  TTrainingRecord record{};
  ASSERT_TRUE(datagen::PackRecord(ZakladniPozice, 0, 1, 100000, 0, record));
  EXPECT_EQ(record.Score, 32767);
  Tpozice pozice{};
  TTrainingRecord twoKings = record;
  twoKings.Pieces[2] = 0x66;  // two White kings
  EXPECT_FALSE(datagen::UnpackRecord(twoKings, pozice));
  TTrainingRecord badKind = record;
  badKind.Pieces[0] = 0x07;
  EXPECT_FALSE(datagen::UnpackRecord(badKind, pozice));
  TTrainingRecord badResult = record;
  badResult.Result = 3;
  EXPECT_FALSE(datagen::UnpackRecord(badResult, pozice));
  EXPECT_EQ(datagen::RecordFen(badResult), "");
}

}  // namespace
