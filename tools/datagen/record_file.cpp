/*
 * Writes training records as text lines, parses them back, and checks, reads and converts whole
 * files of either form. A text line goes through tune::ParseLine for position, result and score,
 * its clocks are read apart from the FEN, and PackRecord joins them into a record. CheckDataFile
 * and ConvertDataFile both draw on TDataReader, so damaged input raises the same tools::EBadInput
 * in either. The reader trusts no stored record: each one passes CheckRecord before Next returns
 * true.
 */
#include "tools/datagen/record_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "search/strong/board.h"
#include "tools/command_line.h"
#include "tools/tune/tune_data.h"

namespace datagen {

namespace {

// Indexed by Result, which counts White's half points: 0 gives 0.0, 1 gives 0.5 and 2 gives 1.0.
constexpr const char* ResultTexts[] = {"0.0", "0.5", "1.0"};

// Records read from a file at once.
constexpr std::size_t ReadChunk = 4096;

// The n-th word of a text (from 0), empty when there are fewer.
std::string_view Word(std::string_view text, int n) {
  std::size_t start = 0;
  for (int k = 0;; ++k) {
    start = text.find_first_not_of(" \t", start);
    if (start == std::string_view::npos) return {};
    // The last word has no blank after it, so npos is brought down to the text's size. In "a b",
    // word 1 starts at 2 and ends at 3.
    const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
    if (k == n) return text.substr(start, end - start);
    start = end;
  }
}

// A move counter of a FEN; false unless it is a whole number.
bool ReadClock(std::string_view word, std::int64_t& value) {
  // from_chars stops at the first character that is no digit, so "12x" leaves end short of the
  // word and is refused. It does accept a minus sign, hence the test for a negative value; an
  // empty word or an overflow sets error.
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc() && end == word.data() + word.size() && value >= 0;
}

}  // namespace

std::string RecordLine(const TTrainingRecord& record) {
  // A Result above 2 is written as 0.5, so the table is never read past its end.
  return RecordFen(record) + " | " + ResultTexts[record.Result <= 2 ? record.Result : 1] + " | " +
         std::to_string(record.Score) + "\n";
}

bool ParseRecordLine(std::string_view line, TTrainingRecord& record, std::string& error) {
  tune::TSample sample;
  switch (tune::ParseLine(line, sample, error)) {
    case tune::TLineKind::Bad: return false;
    // An empty line is an error here because NextLine has already passed over blank and comment
    // lines.
    case tune::TLineKind::Empty: error = "no position"; return false;
    case tune::TLineKind::Sample: break;
  }
  if (!sample.HasScore) {
    error = "no score (expected \"FEN | result | score\")";
    return false;
  }
  // The clocks: the FEN's fifth and sixth words, when it has them.
  const std::string_view fen = line.substr(0, line.find('|'));
  // These stand when the FEN has four fields. The counters come as a pair: a fifth word without a
  // sixth is refused.
  std::int64_t halfmoves = 0, fullmove = 1;
  if (!Word(fen, 4).empty() && (!ReadClock(Word(fen, 4), halfmoves) || !ReadClock(Word(fen, 5), fullmove))) {
    error = "unreadable move counters";
    return false;
  }
  // PackRecord clamps the counters to their fields instead of refusing them: 300 half moves are
  // stored as 255, move 0 as 1.
  if (!PackRecord(sample.Position, halfmoves, fullmove, sample.Score, sample.WhiteHalfPoints, record)) {
    error = "more than 32 pieces";
    return false;
  }
  return true;
}

bool CheckRecord(const TTrainingRecord& record, std::string& error) {
  Tpozice pozice{};
  // This goes first: it makes sure that at most 32 squares are occupied, and it fills the position
  // that Representable needs below.
  if (!UnpackRecord(record, pozice)) {
    error = "unknown piece or field out of range";
    return false;
  }
  // The nibbles past the last piece are empty.
  const int pieces = __builtin_popcountll(record.Occupied);
  // With 3 pieces the scan starts at index 3, the high nibble of Pieces[1]; with 32 there is
  // nothing to scan.
  for (int index = pieces; index < 32; ++index)
    if (((index & 1) ? record.Pieces[index / 2] >> 4 : record.Pieces[index / 2] & 15) != 0) {
      error = "a piece past the occupied squares";
      return false;
    }
  // PackRecord raises the move number to at least 1, so it never writes 0.
  if (record.Fullmove == 0) {
    error = "move number 0";
    return false;
  }
  if (!strong::TBoard::Representable(pozice)) {
    error = "not a position of chess";
    return false;
  }
  return true;
}

TDataReader::TDataReader(const std::string& path, TDataFormat format)
    : FPath(path), FFormat(format), FInput(path, std::ios::binary) {
  if (!FInput) throw tools::EBadInput("cannot read '" + path + "': " + std::strerror(errno));
  // Only the record form uses the buffer, 4096 records of 32 bytes or 128 KiB; text is read line
  // by line.
  if (format == TDataFormat::Records) FBuffer.resize(ReadChunk);
}

bool TDataReader::Next(TTrainingRecord& record) {
  return FFormat == TDataFormat::Records ? NextRecord(record) : NextLine(record);
}

bool TDataReader::NextRecord(TTrainingRecord& record) {
  if (FTaken == FBuffered) {
    // A cut record is reported only after the whole ones before it were handed out. If the last
    // read gives 100 bytes, FBuffered is 3 and FTail 4: records 1 to 3 of that read are returned,
    // and the next call raises the error.
    if (FTail != 0)
      throw tools::EBadInput(FPath + ": the file ends within record " + std::to_string(FCount + 1) + " (" +
                             std::to_string(FTail) + " of its 32 bytes)");
    FInput.read(reinterpret_cast<char*>(FBuffer.data()), static_cast<std::streamsize>(FBuffer.size() * sizeof record));
    if (FInput.bad()) throw tools::EBadInput("cannot read '" + FPath + "'");
    const auto bytes = static_cast<std::size_t>(FInput.gcount());
    FBuffered = bytes / sizeof record;
    FTail = bytes % sizeof record;
    FTaken = 0;
    if (bytes == 0) return false;
    // Goes one level deep at most: with bytes read there is now either a whole record to take or a
    // tail to report.
    return NextRecord(record);
  }
  record = FBuffer[FTaken++];
  // Counted before the check, so that the message numbers the damaged record itself, from 1.
  ++FCount;
  std::string error;
  if (!CheckRecord(record, error))
    throw tools::EBadInput(FPath + ": record " + std::to_string(FCount) + " is damaged: " + error);
  return true;
}

bool TDataReader::NextLine(TTrainingRecord& record) {
  for (std::string line; std::getline(FInput, line);) {
    // Skipped lines count here too, so messages give the true line of the file, while FCount
    // counts positions only.
    ++FLine;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::string error;
    if (!ParseRecordLine(line, record, error))
      throw tools::EBadInput(FPath + ":" + std::to_string(FLine) + ": " + error);
    ++FCount;
    return true;
  }
  // getline fails both at the end of the file and on a read error; only bad() tells them apart.
  if (FInput.bad()) throw tools::EBadInput("cannot read '" + FPath + "'");
  return false;
}

std::uint64_t CheckDataFile(const std::string& path, TDataFormat format) {
  std::error_code failure;
  if (!std::filesystem::exists(path, failure)) return 0;
  if (format == TDataFormat::Text) {
    // The last line ends with its line feed.
    std::ifstream input(path, std::ios::binary | std::ios::ate);
    if (input && input.tellg() > 0) {
      input.seekg(-1, std::ios::end);
      // The reader would accept a last line without its line feed, but a line appended later would
      // then run on from it.
      if (input.get() != '\n') throw tools::EBadInput(path + ": the last line is cut short");
    }
  }
  TDataReader reader(path, format);
  TTrainingRecord record;
  // The body is empty because Next does the checking and raises on the first damaged entry.
  while (reader.Next(record)) {
  }
  return reader.Count();
}

std::uint64_t ConvertDataFile(const std::string& in, const std::string& out, TDataFormat to) {
  TDataReader reader(in, to == TDataFormat::Text ? TDataFormat::Records : TDataFormat::Text);
  const std::string part = out + ".part";
  std::FILE* file = std::fopen(part.c_str(), "wb");
  if (file == nullptr) throw tools::EBadInput("cannot write '" + part + "': " + std::strerror(errno));
  try {
    TTrainingRecord record;
    while (reader.Next(record)) {
      const std::string line = to == TDataFormat::Text ? RecordLine(record) : std::string();
      const bool written = to == TDataFormat::Text ? std::fwrite(line.data(), 1, line.size(), file) == line.size()
                                                   : std::fwrite(&record, sizeof record, 1, file) == 1;
      if (!written) throw tools::EBadInput("cannot write '" + part + "': " + std::strerror(errno));
    }
  } catch (...) {
    // Reached for damaged input as well as for failed writes; the file is closed before its
    // removal, and `out` has not been touched yet.
    std::fclose(file);
    std::remove(part.c_str());
    throw;
  }
  // fclose writes out what is still buffered, so a full disk may show only here.
  if (std::fclose(file) != 0) {
    std::remove(part.c_str());
    throw tools::EBadInput("cannot write '" + part + "': " + std::strerror(errno));
  }
  std::error_code failure;
  std::filesystem::rename(part, out, failure);
  if (failure) {
    std::remove(part.c_str());
    throw tools::EBadInput("cannot write '" + out + "': " + failure.message());
  }
  return reader.Count();
}

}  // namespace datagen
