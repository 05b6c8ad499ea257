/*
 * Reads a parameter text piece by piece: each method here starts at FPosition and leaves it behind
 * what it consumed, so the order of calls decides what is read. At the end of the text the readers
 * return an empty string or 0 instead of failing. The scanner holds only a view, so the text must
 * outlive it.
 */
#include "protocols/parameter_scanner.h"

#include <limits>

std::string TParameterScanner::NextWord() {
  if (AtEnd()) return {};
  std::size_t end = FText.find(' ', FPosition);
  std::string word(FText.substr(FPosition, end == std::string_view::npos ? std::string_view::npos : end - FPosition));
  FPosition = end == std::string_view::npos ? FText.size() : end + 1;
  return word;
}

void TParameterScanner::SkipBlanks() noexcept {
  while (FPosition < FText.size() && (FText[FPosition] == ' ' || FText[FPosition] == '\t')) ++FPosition;
}

std::int64_t TParameterScanner::ReadInteger() noexcept {
  SkipBlanks();
  bool negative = false;
  while (FPosition < FText.size() && (FText[FPosition] == '+' || FText[FPosition] == '-')) {
    if (FText[FPosition] == '-') negative = !negative;
    ++FPosition;
  }
  constexpr std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t value = 0;
  while (FPosition < FText.size() && FText[FPosition] >= '0' && FText[FPosition] <= '9') {
    const std::uint64_t digit = static_cast<std::uint64_t>(FText[FPosition] - '0');
    // limit + 1, which is 2^63, marks an overflow. Once reached it stays, while the remaining
    // digits are still consumed, so the next read starts behind the number.
    value = value > (limit + 1 - digit) / 10 ? limit + 1 : value * 10 + digit;
    ++FPosition;
  }
  if (negative) return value > limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(value);
  return value > limit ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(value);
}

std::string TParameterScanner::UpTo(std::string_view word, bool& found) {
  const std::size_t at = FText.find(word, FPosition);
  found = at != std::string_view::npos;
  std::string part(FText.substr(FPosition, found ? at - FPosition : std::string_view::npos));
  // The part keeps its blanks: "8/8 w moves e2e4" split at "moves" gives "8/8 w " and leaves the
  // position on the blank before e2e4.
  FPosition = found ? at + word.size() : FText.size();
  return part;
}

std::string TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}
