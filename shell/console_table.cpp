/*
 * Lays out a text table for the console and draws it with a frame. WriteToConsole first measures
 * the columns, narrows them to the console width, wraps the cells with WrapLine and shrinks
 * columns that wrapping left too wide. Only then does it draw, because the rules and all rows must
 * share the final widths. The border set supplies the frame characters, and TConsole::WriteAligned
 * pads or cuts each cell line to its column. All widths count code points, not bytes.
 */
#include "shell/console_table.h"

#include <algorithm>

#include "shell/console.h"
#include "shell/utf8.h"

std::string_view TTableBorderTextSet::Get(TTableBorderPart part) const {
  switch (part) {
    case TTableBorderPart::Horizontal: return "-";
    case TTableBorderPart::Vertical: return "|";
    // Corners and junctions all share the plus sign.
    default: return "+";
  }
}

std::string_view TTableBorderDoubleLineSet::Get(TTableBorderPart part) const {
  switch (part) {
    case TTableBorderPart::Horizontal: return "\u2550";
    case TTableBorderPart::Vertical: return "\u2551";
    case TTableBorderPart::LeftT: return "\u2560";
    case TTableBorderPart::RightT: return "\u2563";
    case TTableBorderPart::Cross: return "\u256C";
    case TTableBorderPart::TopLeft: return "\u2554";
    case TTableBorderPart::TopT: return "\u2566";
    case TTableBorderPart::TopRight: return "\u2557";
    case TTableBorderPart::BottomLeft: return "\u255A";
    case TTableBorderPart::BottomT: return "\u2569";
    case TTableBorderPart::BottomRight: return "\u255D";
  }
  return "?";
}

namespace {

// The console's code page is UTF-8, always, so the double lines are drawn everywhere.
std::unique_ptr<TTableBorderSet> ConsoleBorderSet() { return std::make_unique<TTableBorderDoubleLineSet>(); }

bool IsWordEnd(char32_t codePoint) {
  return codePoint == ' ' || codePoint == '\t' || codePoint == '\n' || codePoint == '\v' || codePoint == '\r' ||
         codePoint == 0;
}

// Encodes the half-open range from start up to but not including end, so equal bounds give an
// empty text.
std::string Encode(const std::u32string& codePoints, std::size_t start, std::size_t end) {
  std::string text;
  for (std::size_t i = start; i < end; ++i) utf8::Append(text, codePoints[i]);
  return text;
}

using TCellLines = std::vector<std::string>;

std::size_t WidestLine(const TCellLines& lines) {
  std::size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, utf8::Length(line));
  return widest;
}

}  // namespace

TConsoleTable::TConsoleTable(const TTable& table) : TConsoleTable(table, ConsoleBorderSet()) {}

// Only a reference to the table is kept, so the table must outlive this object.
TConsoleTable::TConsoleTable(const TTable& table, std::unique_ptr<TTableBorderSet> borderSet)
    : FTableBorderSet(std::move(borderSet)), FTable(table) {}

std::vector<std::string> TConsoleTable::WrapLine(const std::string& line, std::size_t width) {
  std::u32string codePoints;
  // Decoding first makes every index below a code point, so a cut can never fall inside a
  // multi-byte character.
  for (std::size_t position = 0; position < line.size();) codePoints += utf8::Next(line, position);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    // Find the first word end past the width that has an earlier word end to cut at.
    std::size_t cut = std::u32string::npos;
    std::size_t previousEnd = std::u32string::npos;
    // The index runs one past the last code point because the end of the line also counts as a
    // word end.
    for (std::size_t i = start; i <= codePoints.size(); ++i) {
      if (i < codePoints.size() && !IsWordEnd(codePoints[i])) continue;
      // "one two three" with width 7 has word ends at 3, 7 and 13. The one at 13 is too far, so
      // the cut falls at 7 and leaves "one two"; the next pass starts at 8 and returns "three". A
      // first word that is too long has no earlier end, so it is cut at its own end and stays
      // whole.
      if (i - start > width && previousEnd != std::u32string::npos) {
        cut = previousEnd;
        break;
      }
      previousEnd = i;
    }
    if (cut == std::u32string::npos) {
      lines.push_back(Encode(codePoints, start, codePoints.size()));
      return lines;
    }
    lines.push_back(Encode(codePoints, start, cut));
    // The new start lies past the cut, so every pass moves forward and the loop ends.
    start = cut + 1;  // the separator at the cut is dropped
  }
}

void TConsoleTable::WriteToConsole() const {
  const std::size_t rowCount = FTable.RowCount();
  const std::size_t columnCount = rowCount == 0 ? 0 : FTable.ColumnCount();  // no rows: only the frame
  const auto border = [this](TTableBorderPart part) { return FTableBorderSet->Get(part); };

  // Step 1. Column widths from the longest line of each column.
  std::vector<std::size_t> widths(columnCount, 0);
  for (std::size_t row = 0; row < rowCount; ++row)
    for (std::size_t column = 0; column < columnCount; ++column)
      widths[column] = std::max(widths[column], WidestLine(FTable.Row(row)[column].Lines()));

  // Step 2. Narrow the widest column (the first of equals) until the table fits the console.
  const int consoleWidth = TConsole::GetSize().width;
  // One console column stays free, so a width of 80 leaves 79 for the table.
  const std::size_t available = consoleWidth > 1 ? static_cast<std::size_t>(consoleWidth - 1) : 0;
  for (;;) {
    // Each column has a vertical border on its left and the last one closes the row. Widths 40, 30
    // and 10 make 84; with 79 available, the first column shrinks five times to 35.
    std::size_t total = columnCount + 1;
    for (std::size_t width : widths) total += width;
    if (total <= available || columnCount == 0) break;
    const auto widest = std::max_element(widths.begin(), widths.end());
    // All columns are at zero here, so the table cannot get narrower. Going on would wrap the
    // unsigned width around to a huge value.
    if (*widest == 0) break;
    --*widest;
  }

  // Step 3. Wrap every cell to its column, then fit each column to its wrapped lines. A word
  // longer than its column keeps the narrowed width and is cut when drawn.
  std::vector<std::vector<TCellLines>> cells(rowCount, std::vector<TCellLines>(columnCount));
  // Starts at zero and grows to the longest wrapped line of each column.
  std::vector<std::size_t> fitted(columnCount, 0);
  for (std::size_t row = 0; row < rowCount; ++row) {
    for (std::size_t column = 0; column < columnCount; ++column) {
      for (const std::string& line : FTable.Row(row)[column].Lines())
        for (std::string& part : WrapLine(line, widths[column])) cells[row][column].push_back(std::move(part));
      fitted[column] = std::max(fitted[column], WidestLine(cells[row][column]));
    }
  }
  // The smaller value wins in both directions. "hello wonderful" in width 10 wraps to lines of 5
  // and 9, so the column shrinks to 9. A single word of 14 keeps width 10 and is drawn as 9 code
  // points and the mark.
  for (std::size_t column = 0; column < columnCount; ++column)
    widths[column] = std::min(widths[column], fitted[column]);

  const auto writeRule = [&](TTableBorderPart left, TTableBorderPart middle, TTableBorderPart right,
                             TConsoleColor background) {
    // The rule is put together completely and written in one call, so it reaches the console as a
    // single piece. With no columns it is just the left and right corner.
    std::string rule(border(left));
    for (std::size_t column = 0; column < columnCount; ++column) {
      if (column > 0) rule += border(middle);
      for (std::size_t i = 0; i < widths[column]; ++i) rule += border(TTableBorderPart::Horizontal);
    }
    rule += border(right);
    TConsole::WriteLine(rule, ccWhite, background);
  };

  // Steps 4 to 8. The frame and the rows; the header row on gray.
  writeRule(TTableBorderPart::TopLeft, TTableBorderPart::TopT, TTableBorderPart::TopRight, ccGray);
  // Declared outside the loop because the bottom rule takes the background of the last row, or
  // gray when there are no rows.
  TConsoleColor background = ccGray;
  for (std::size_t row = 0; row < rowCount; ++row) {
    background = row == 0 ? ccGray : ccBlack;
    std::size_t height = 1;  // an empty row still shows as one blank line
    // The cell with the most wrapped lines sets the height of the row; shorter cells are filled
    // with blank lines.
    for (const TCellLines& lines : cells[row]) height = std::max(height, lines.size());
    for (std::size_t lineIndex = 0; lineIndex < height; ++lineIndex) {
      TConsole::Write(border(TTableBorderPart::Vertical), ccWhite, background);
      for (std::size_t column = 0; column < columnCount; ++column) {
        const TCell& cell = FTable.Row(row)[column];
        const TCellLines& lines = cells[row][column];
        // Signed, because the alignment shift below can take the index under zero, which means a
        // blank line above the text.
        std::ptrdiff_t index = static_cast<std::ptrdiff_t>(lineIndex);
        // With height 4 and one line of text, spare is 3: centred text appears on the second line
        // (3 / 2 = 1) and bottom text on the fourth.
        const auto spare = static_cast<std::ptrdiff_t>(height - lines.size());
        if (cell.VerticalAlignment == TVerticalAlignment::vaCenter)
          index -= spare / 2;
        else if (cell.VerticalAlignment == TVerticalAlignment::vaBottom)
          index -= spare;
        const bool inside = index >= 0 && index < static_cast<std::ptrdiff_t>(lines.size());
        TConsole::WriteAligned(inside ? lines[static_cast<std::size_t>(index)] : std::string(), widths[column],
                               cell.HorizontalAlignment, cell.TextColor, background);
        // The last column gets no separator here, since the closing border is written together
        // with the line end.
        if (column + 1 < columnCount) TConsole::Write(border(TTableBorderPart::Vertical), ccWhite, background);
      }
      TConsole::WriteLine(border(TTableBorderPart::Vertical), ccWhite, background);
    }
    // The rule below a row keeps that row's background, so the one under the header is gray and
    // later ones are black. The last row is followed by the bottom rule instead.
    if (row + 1 < rowCount)
      writeRule(TTableBorderPart::LeftT, TTableBorderPart::Cross, TTableBorderPart::RightT, background);
  }
  writeRule(TTableBorderPart::BottomLeft, TTableBorderPart::BottomT, TTableBorderPart::BottomRight, background);
}
