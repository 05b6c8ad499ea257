/*
 * Computes arithmetic texts and clock durations directly while reading, without building a tree.
 * ReadExpression gives a text that is not blank to TExpressionParser, where Expression, Term and
 * Factor call one another in order of precedence and share one cursor, FPosition. ReadDuration
 * splits at the colons and runs a separate parser over each field. Fail reports wherever the
 * cursor stands, so code that has read past the offending place must move the cursor back first.
 */
#include "support/expression_reader.h"

#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include "support/exceptions.h"

namespace {

// Parentheses and signs nest at most this deep, so that no input can exhaust the stack.
constexpr int MaximalNesting = 64;

// Unlike std::isdigit, this ignores the locale and accepts negative char values, which bytes above
// 0x7F may have.
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// A recursive-descent reader over one text:
//   expression := term { ("+" | "-") term }
//   term       := factor { ("*" | "/") factor }
//   factor     := ("+" | "-") factor | "(" expression ")" | number
class TExpressionParser {
 public:
  // Reads the part begin ... end of the text; messages name the whole text as kind ("expression").
  TExpressionParser(std::string_view text, const char* kind, std::size_t begin, std::size_t end)
      : FText(text), FKind(kind), FPosition(begin), FEnd(end) {}
  explicit TExpressionParser(std::string_view text) : TExpressionParser(text, "expression", 0, text.size()) {}

  double Evaluate() {
    double value = Expression(0);
    SkipBlanks();
    // Expression stops at the first character it cannot use, so "2 3" yields 2 and is refused
    // here.
    if (FPosition < FEnd) Fail("operator expected");
    // Each number read is finite, but combining them can overflow to infinity or give NaN.
    if (!std::isfinite(value)) Fail("value too large");
    return value;
  }

  // A plain number filling the whole text (a field of a duration).
  double PlainNumber() {
    SkipBlanks();
    // Calling Number directly, not Factor, is what keeps signs, parentheses and operators out of a
    // duration field.
    double value = Number();
    SkipBlanks();
    if (FPosition < FEnd) Fail("end of number expected");
    return value;
  }

 private:
  // The position is a one-based byte offset in the whole text, even when the parser covers a
  // single field.
  [[noreturn]] void Fail(const std::string& what) const {
    throw EConvertError("Invalid " + std::string(FKind) + " '" + std::string(FText) + "': " + what + " at position " +
                        std::to_string(FPosition + 1) + ".");
  }

  void SkipBlanks() noexcept {
    while (FPosition < FEnd && (FText[FPosition] == ' ' || FText[FPosition] == '\t')) ++FPosition;
  }

  // The next character after blanks, or 0 at the end.
  char Peek() noexcept {
    // The blanks are consumed for good, so a caller can step over the returned character with one
    // ++FPosition.
    SkipBlanks();
    return FPosition < FEnd ? FText[FPosition] : '\0';
  }

  // The loop makes the operators left-associative: 10 - 3 - 2 goes 7, then 5. A long chain also
  // uses no extra stack, so nesting is passed on unchanged.
  double Expression(int nesting) {
    double value = Term(nesting);
    for (char op = Peek(); op == '+' || op == '-'; op = Peek()) {
      ++FPosition;
      const double right = Term(nesting);
      value = op == '+' ? value + right : value - right;
    }
    return value;
  }

  double Term(int nesting) {
    double value = Factor(nesting);
    for (char op = Peek(); op == '*' || op == '/'; op = Peek()) {
      ++FPosition;
      // Factor moves the cursor past the divisor, so its start is kept for the message: "1/0"
      // reports position 3.
      const std::size_t divisorPosition = FPosition;
      const double right = Factor(nesting);
      if (op == '*') {
        value *= right;
      } else {
        if (right == 0) {
          FPosition = divisorPosition;
          Fail("division by zero");
        }
        value /= right;
      }
    }
    return value;
  }

  double Factor(int nesting) {
    // Every sign and parenthesis adds a level: 63 signs before a number are accepted, 64 are not.
    if (nesting >= MaximalNesting) Fail("expression nested too deeply");
    const char next = Peek();
    if (next == '+' || next == '-') {
      ++FPosition;
      // A sign applies to one factor only, so -2*3 is (-2)*3, and 2*-3 needs no parentheses.
      const double value = Factor(nesting + 1);
      return next == '-' ? -value : value;
    }
    if (next == '(') {
      ++FPosition;
      const double value = Expression(nesting + 1);
      if (Peek() != ')') Fail("')' expected");
      ++FPosition;
      return value;
    }
    return Number();
  }

  // Digits with "," between groups of three and an optional "." fraction.
  double Number() {
    const std::size_t start = FPosition;
    std::string digits;
    // Collects the number without its commas, which std::from_chars would not accept.
    auto takeDigits = [&] {
      while (FPosition < FEnd && IsDigit(FText[FPosition])) digits += FText[FPosition++];
    };
    takeDigits();
    const bool integerPart = !digits.empty();
    // The group is counted before the cursor moves, so an error points at the comma: "1,50" fails
    // at position 2. Four digits after a comma fail as well.
    while (integerPart && FPosition < FEnd && FText[FPosition] == ',') {
      std::size_t group = 0;
      while (FPosition + 1 + group < FEnd && IsDigit(FText[FPosition + 1 + group])) ++group;
      if (group != 3) Fail("three digits expected after ','");
      ++FPosition;
      takeDigits();
    }
    bool fraction = false;
    // Digits are needed on one side of the point only: "5." and ".5" are numbers, "." alone is
    // not.
    if (FPosition < FEnd && FText[FPosition] == '.') {
      digits += FText[FPosition++];
      const std::size_t before = digits.size();
      takeDigits();
      fraction = digits.size() > before;
    }
    if (!integerPart && !fraction) {
      FPosition = start;
      Fail("number expected");
    }
    double value = 0;
    // from_chars ignores the locale, so "." is the decimal point everywhere.
    const std::from_chars_result read =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    if (read.ec != std::errc() || !std::isfinite(value)) {
      FPosition = start;
      Fail("number too large");
    }
    return value;
  }

  // Only a view: the caller's text must outlive the parser. It stays whole for the messages, while
  // FEnd limits reading.
  std::string_view FText;
  const char* FKind;
  std::size_t FPosition;
  std::size_t FEnd;
};

bool IsBlank(std::string_view text) noexcept { return text.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

double ReadExpression(std::string_view text, double defaultValue) {
  // Tested first because the parser would raise "number expected" for a blank text.
  if (IsBlank(text)) return defaultValue;
  return TExpressionParser(text).Evaluate();
}

double ReadExpression(std::string_view text, double defaultValue, double minimum, double maximum) {
  const double value = ReadExpression(text, defaultValue);
  // The default is checked too, so it must lie within the range if blank input is to be accepted.
  CheckValueRange(value, minimum, maximum);
  return value;
}

double ReadDuration(std::string_view text) {
  // From the right: seconds, minutes, hours, days.
  static constexpr double FieldSeconds[] = {1, 60, 3600, 86400};
  std::vector<std::pair<std::size_t, std::size_t>> fields;  // begin and end of each field
  // A text without a colon gives one field. An empty field is kept and later refused by
  // PlainNumber.
  for (std::size_t begin = 0;;) {
    const std::size_t colon = text.find(':', begin);
    const std::size_t end = colon == std::string_view::npos ? text.size() : colon;
    fields.emplace_back(begin, end);
    if (colon == std::string_view::npos) break;
    begin = colon + 1;
  }
  // Also keeps the index k below within FieldSeconds.
  if (fields.size() > std::size(FieldSeconds))
    throw EConvertError("Invalid duration '" + std::string(text) + "': at most days:hours:minutes:seconds.");
  double seconds = 0;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const auto [begin, end] = fields[fields.size() - 1 - k];
    // "1:02:03" adds 3, 2 * 60 and 1 * 3600 to give 3723. Fields have no upper limit and may have
    // fractions: "90:00" is 5400, "1.5:00" is 90.
    seconds += TExpressionParser(text, "duration", begin, end).PlainNumber() * FieldSeconds[k];
  }
  return seconds;
}

void CheckValueRange(double value, double minimum, double maximum) {
  // Written as a test for being inside, so NaN, which fails every comparison, is refused.
  if (value >= minimum && value <= maximum) return;
  throw EConvertError("Value " + FormatExpressionValue(value) + " out of range " + FormatExpressionValue(minimum) +
                      ".." + FormatExpressionValue(maximum));
}

std::string FormatExpressionValue(double value) {
  if (value == 0) return "0";  // also for -0
  // Without an exponent the largest double has 309 digits and tiny ones up to 324 decimals, so 400
  // characters hold either.
  char text[400];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (written.ec != std::errc()) return std::to_string(value);
  return std::string(text, written.ptr);
}
