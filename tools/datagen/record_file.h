// Files of training positions in one of two forms that hold the same facts:
//   records: the 32-byte records of training_record.h one after another, nothing else;
//   text:    one line per position, "FEN | result | score": the FEN with its clocks, the game's
//            result for White (1.0, 0.5 or 0.0) and the search's score in centipawns from White's
//            view; quorlin-tune reads these lines too.
// A file converts from either form to the other and back without loss (clocks past 255 half
// moves apart, which no game reaches).
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/datagen/training_record.h"

namespace datagen {

enum class TDataFormat { Records, Text };

// The record as a text line, ended by a line feed.
std::string RecordLine(const TTrainingRecord& record);
// The record of a text line "FEN | result | score" (a FEN without clocks counts from 0 1); false
// with the reason when the line is no such line or its position no position of chess.
bool ParseRecordLine(std::string_view line, TTrainingRecord& record, std::string& error);
// Whether the record is one PackRecord could have written of a position of chess (each side one
// king, no pawn on the first or last rank, the side not to move not in check); false with the
// reason.
bool CheckRecord(const TTrainingRecord& record, std::string& error);

// Reads a data file record by record, checking each. Damaged input raises tools::EBadInput naming
// the file and the record's number (records, counted from 1) or line (text): a record that is no
// position, a file that ends within a record, a line that is no position with result and score.
// Empty lines and lines starting with '#' in a text file are passed over.
class TDataReader {
 public:
  // Raises tools::EBadInput when the file cannot be opened.
  TDataReader(const std::string& path, TDataFormat format);
  // The next record; false at the end of the file.
  bool Next(TTrainingRecord& record);
  // The records read so far.
  std::uint64_t Count() const noexcept { return FCount; }

 private:
  bool NextRecord(TTrainingRecord& record);
  bool NextLine(TTrainingRecord& record);

  std::string FPath;
  TDataFormat FFormat;
  std::ifstream FInput;
  std::vector<TTrainingRecord> FBuffer;
  std::size_t FBuffered = 0, FTaken = 0, FTail = 0;  // FTail: bytes of a cut record after the buffer
  std::uint64_t FCount = 0, FLine = 0;
};

// The number of positions in an existing data file that more are to be appended to, after
// checking every one of them and, for text, that the last line is whole; 0 when the file does not
// exist. Raises tools::EBadInput for a damaged file.
std::uint64_t CheckDataFile(const std::string& path, TDataFormat format);

// Writes the positions of `in` (in the other form) to `out` in the form `to`; returns their
// number. The output is written beside `out` first and takes its name only when the whole input
// was read, so damaged input (tools::EBadInput) leaves `out` as it was.
std::uint64_t ConvertDataFile(const std::string& in, const std::string& out, TDataFormat to);

}  // namespace datagen
