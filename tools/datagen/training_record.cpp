/*
 * Converts between the core's position and the fixed 32-byte record. PackRecord walks the squares
 * from a1 to h8 and appends a nibble per piece; RecordPiece finds a nibble again by counting the
 * occupied squares below, so both depend on that same order. UnpackRecord rebuilds the position
 * after range checks, and RecordFen prints what it rebuilt.
 */
#include "tools/datagen/training_record.h"

#include <algorithm>
#include <cstring>

#include "core/rutiny.h"

namespace datagen {

namespace {

// The record numbers squares by rank (a1, b1, ..., h1, a2, ...); the core's board by file.
constexpr int BoardIndex(int square) noexcept { return (square & 7) * 8 + (square >> 3); }

// The order is that of State's bits 1 to 4: entry k belongs to bit 2 << k, so entry 2 is stored as
// 8. Packing and unpacking share the table; reordering it would change the meaning of existing
// files.
constexpr std::uint8_t CastlingBits[4] = {bBileMaleRosada, bBileVelkeRosada, bCerneMaleRosada, bCerneVelkeRosada};

}  // namespace

int RecordPiece(const TTrainingRecord& record, int square) noexcept {
  if ((record.Occupied >> square & 1) == 0) return 0;
  // The piece's place among the occupied squares below it.
  const int index = __builtin_popcountll(record.Occupied & ((std::uint64_t{1} << square) - 1));
  const std::uint8_t pair = record.Pieces[index / 2];
  return (index & 1) ? pair >> 4 : pair & 15;
}

bool PackRecord(const Tpozice& pozice, std::int64_t halfmoves, std::int64_t fullmove, int score, int result,
                TTrainingRecord& record) noexcept {
  // Clears the nibbles past the last piece, which CheckRecord requires to be 0, and gives the |=
  // steps below a zero to start from.
  std::memset(&record, 0, sizeof record);
  int count = 0;
  for (int square = 0; square < 64; ++square) {
    const int code = pozice.sch[BoardIndex(square)];
    if (code == 0) continue;
    const int kind = code > 0 ? code : -code;
    // The count is tested before the write, as a 33rd piece would land past the 16 bytes.
    if (kind < pesec || kind > kral || count == 32) return false;
    // A black queen is 5 | 8 = 13.
    const int nibble = kind | (code < 0 ? 8 : 0);
    record.Occupied |= std::uint64_t{1} << square;
    record.Pieces[count / 2] |= static_cast<std::uint8_t>((count & 1) ? nibble << 4 : nibble);
    ++count;
  }
  record.Score = static_cast<std::int16_t>(std::clamp(score, -32767, 32767));
  record.Result = static_cast<std::uint8_t>(std::clamp(result, 0, 2));
  record.State = (pozice.stav.b & bBilyTahne) ? 0 : RecordBlackToMove;
  for (int k = 0; k < 4; ++k)
    if (pozice.stav.b & CastlingBits[k]) record.State |= static_cast<std::uint8_t>(2 << k);
  record.EnPassant = pozice.stav.mimoch >= 0 && pozice.stav.mimoch <= 7 ? static_cast<std::uint8_t>(pozice.stav.mimoch)
                                                                        : RecordNoEnPassant;
  // Clamped before the cast: 300 becomes 255, where a bare cast would wrap to 44.
  record.Halfmoves = static_cast<std::uint8_t>(std::clamp<std::int64_t>(halfmoves, 0, 255));
  record.Fullmove = static_cast<std::uint16_t>(std::clamp<std::int64_t>(fullmove, 1, 65535));
  return true;
}

bool UnpackRecord(const TTrainingRecord& record, Tpozice& pozice) noexcept {
  std::memset(&pozice, 0, sizeof pozice);
  // The piece count must be checked before the loop, since RecordPiece indexes Pieces by it. State
  // uses five bits, so a value above 31 is refused.
  if (__builtin_popcountll(record.Occupied) > 32 || record.Result > 2 || (record.State & ~31) != 0 ||
      record.EnPassant > RecordNoEnPassant)
    return false;
  int kings[2] = {0, 0};
  for (int square = 0; square < 64; ++square) {
    if ((record.Occupied >> square & 1) == 0) continue;
    const int nibble = RecordPiece(record, square);
    const int kind = nibble & 7;
    if (kind < pesec || kind > kral) return false;
    const bool black = (nibble & 8) != 0;
    // Counts kings for each side and refuses a second one; a side without a king is not refused
    // here.
    if (kind == kral && ++kings[black ? 1 : 0] > 1) return false;
    pozice.sch[BoardIndex(square)] = static_cast<std::int8_t>(black ? -kind : kind);
  }
  pozice.stav.b = (record.State & RecordBlackToMove) ? 0 : bBilyTahne;
  for (int k = 0; k < 4; ++k)
    if (record.State & (2 << k)) pozice.stav.b |= CastlingBits[k];
  pozice.stav.mimoch =
      record.EnPassant == RecordNoEnPassant ? ZadnyMimochod : static_cast<std::int8_t>(record.EnPassant);
  return true;
}

std::string RecordFen(const TTrainingRecord& record) {
  Tpozice pozice{};
  // A record that UnpackRecord refuses gives an empty string.
  if (!UnpackRecord(record, pozice)) return {};
  return PoziceNaFEN(pozice) + " " + std::to_string(record.Halfmoves) + " " + std::to_string(record.Fullmove);
}

}  // namespace datagen
