// The record of one training position: a fixed 32 bytes per position, so that a data file is an
// array of records that a trainer can read, count, shuffle and split by offset alone.
//
// Layout (little-endian, no gaps):
//   offset  0  u64  Occupied   bit s set when square s holds a piece; squares from White's side,
//                              a1 = 0, b1 = 1, ..., h1 = 7, a2 = 8, ..., h8 = 63
//   offset  8  u8   Pieces[16] the pieces of the occupied squares in ascending square order, two to
//                              a byte, the lower square in the low nibble; a nibble is the kind
//                              (1 pawn, 2 knight, 3 bishop, 4 rook, 5 queen, 6 king) plus 8 for
//                              Black; nibbles past the last piece are 0
//   offset 24  i16  Score      the search's score in centipawns from White's point of view
//   offset 26  u8   Result     the game's result for White: 0 lost, 1 drawn, 2 won
//   offset 27  u8   State      bit 0: Black to move; bits 1-4: castling rights K, Q, k, q
//   offset 28  u8   EnPassant  the file (0-7) of a pawn that has just advanced two squares, 8 none
//   offset 29  u8   Halfmoves  the fifty-move counter (plies), at most 255
//   offset 30  u16  Fullmove   the move number, at most 65535
// A position holds at most 32 pieces (every legal one does), so Pieces always has room.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/coty.h"

namespace datagen {

struct TTrainingRecord {
  std::uint64_t Occupied;
  std::uint8_t Pieces[16];
  std::int16_t Score;
  std::uint8_t Result;
  std::uint8_t State;
  std::uint8_t EnPassant;
  std::uint8_t Halfmoves;
  std::uint16_t Fullmove;
};
static_assert(sizeof(TTrainingRecord) == 32);
static_assert(offsetof(TTrainingRecord, Pieces) == 8 && offsetof(TTrainingRecord, Score) == 24 &&
              offsetof(TTrainingRecord, Result) == 26 && offsetof(TTrainingRecord, State) == 27 &&
              offsetof(TTrainingRecord, EnPassant) == 28 && offsetof(TTrainingRecord, Halfmoves) == 29 &&
              offsetof(TTrainingRecord, Fullmove) == 30);

constexpr std::uint8_t RecordBlackToMove = 1;
constexpr std::uint8_t RecordNoEnPassant = 8;

// The piece nibble of square (a1 = 0 ... h8 = 63), 0 when the square is empty.
int RecordPiece(const TTrainingRecord& record, int square) noexcept;

// The record of the position with its clocks, the score (centipawns, White's view, brought into
// the int16 range) and the result for White (0, 1, 2). False when the position holds more than 32
// pieces or a piece code outside the core's, and then the record is left undefined.
bool PackRecord(const Tpozice& pozice, std::int64_t halfmoves, std::int64_t fullmove, int score, int result,
                TTrainingRecord& record) noexcept;
// The position of the record (the move counters apart); false when the record names an unknown
// piece, more than one king a side, or its fields are out of range.
bool UnpackRecord(const TTrainingRecord& record, Tpozice& pozice) noexcept;
// The record's position as FEN with its clocks.
std::string RecordFen(const TTrainingRecord& record);

}  // namespace datagen
