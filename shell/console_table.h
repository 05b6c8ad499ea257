// Drawing a table of text cells on the console with a frame.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/table.h"

// The pieces of a table frame.
enum class TTableBorderPart : std::uint8_t {
  Horizontal,
  Vertical,
  LeftT,
  RightT,
  Cross,
  TopLeft,
  TopT,
  TopRight,
  BottomLeft,
  BottomT,
  BottomRight
};

// One character (as UTF-8 text) for each piece of the frame.
class TTableBorderSet {
 public:
  virtual ~TTableBorderSet() = default;
  virtual std::string_view Get(TTableBorderPart part) const = 0;
};

// "-", "|" and "+": for a console that cannot show box-drawing characters (this program's console
// always can; kept for callers that ask for it).
class TTableBorderTextSet : public TTableBorderSet {
 public:
  std::string_view Get(TTableBorderPart part) const override;
};

// Double box-drawing lines (U+2550 and neighbours).
class TTableBorderDoubleLineSet : public TTableBorderSet {
 public:
  std::string_view Get(TTableBorderPart part) const override;
};

// Draws a table (not owned) as wide as the console allows: columns are narrowed from the widest
// until the table fits, cells are word-wrapped to their column and a word that still does not
// fit ends with "»". The header row has a gray background, the other rows black; the caption
// is not drawn.
class TConsoleTable {
 public:
  // The border set follows the console, whose code page is always UTF-8: double lines.
  explicit TConsoleTable(const TTable& table);
  TConsoleTable(const TTable& table, std::unique_ptr<TTableBorderSet> borderSet);

  void WriteToConsole() const;

  // Splits a line at word ends (blank, tab, LF, VT, CR, NUL) into lines of at most `width` code
  // points; the separator at a cut is dropped; a single longer word stays whole.
  static std::vector<std::string> WrapLine(const std::string& line, std::size_t width);

 private:
  std::unique_ptr<TTableBorderSet> FTableBorderSet;
  const TTable& FTable;
};
