/*
 * Turns a file of FEN or EPD lines into start positions for self-play. ReadOpenings passes each
 * line that is neither blank nor a # comment to ParseOpening, and the first bad one ends the
 * reading with its file and line number.
 */
#include "tools/datagen/openings.h"

#include <charconv>
#include <fstream>

#include "search/strong/movegen.h"
#include "tools/command_line.h"
#include "tools/tune/tune_data.h"

namespace datagen {

namespace {

// A whole number of at most five digits, or -1.
int Counter(std::string_view word) {
  // Stays -1 when no digits are found; a word such as "12a" fails because the conversion stops
  // before its end.
  int value = -1;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc() && end == word.data() + word.size() && word.size() <= 5 && value >= 0 ? value : -1;
}

}  // namespace

bool ParseOpening(std::string_view line, TStartPosition& start, std::string& error) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; words.size() < 6;) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  if (words.size() < 4) {
    error = "a position has four fields at least";
    return false;
  }
  // The clocks when the two words after the four fields are numbers (FEN), else 0 1 (EPD).
  start.Halfmoves = 0;
  start.Fullmove = 1;
  // Both words must be numbers: in an EPD line going on with "bm e4;" Counter gives -1 for "bm",
  // so the clocks stay 0 and 1.
  const bool clocks = words.size() == 6 && Counter(words[4]) >= 0 && Counter(words[5]) >= 1;
  if (clocks) {
    start.Halfmoves = Counter(words[4]);
    start.Fullmove = Counter(words[5]);
  }
  const std::string_view& lastField = words[clocks ? 5 : 3];
  // The words are views into the same line, so this spans from the first field to the last one
  // used and leaves out EPD operations.
  const std::string_view fen(words[0].data(),
                             static_cast<std::size_t>(lastField.data() + lastField.size() - words[0].data()));
  if (!tune::ReadFen(fen, start.Pozice, error)) return false;
  // A mate or stalemate is refused, since no game could start from it.
  strong::TBoard board;
  board.Set(start.Pozice);
  strong::TMoveList legal;
  strong::GenerateLegal(board, legal);
  if (legal.Count == 0) {
    error = "no legal move";
    return false;
  }
  return true;
}

std::vector<TStartPosition> ReadOpenings(const std::string& path) {
  std::ifstream input(path, std::ios::binary);
  if (!input) throw tools::EBadInput("cannot read '" + path + "'");
  std::vector<TStartPosition> openings;
  std::size_t number = 0;
  for (std::string line; std::getline(input, line);) {
    // Skipped lines count too, so the number in an error matches the file.
    ++number;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    TStartPosition start;
    std::string error;
    if (!ParseOpening(line, start, error)) throw tools::EBadInput(path + ":" + std::to_string(number) + ": " + error);
    openings.push_back(start);
  }
  if (input.bad()) throw tools::EBadInput("cannot read '" + path + "'");
  // The caller picks a position by the remainder of a division by the list's size, which must not
  // be zero.
  if (openings.empty()) throw tools::EBadInput(path + ": no position");
  return openings;
}

}  // namespace datagen
