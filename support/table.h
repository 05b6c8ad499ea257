// Tables of text cells: what help, the argument list and the engine displays hand to the output.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class THorizontalAlignment : std::uint8_t { haLeft, haCenter, haRight };
enum class TVerticalAlignment : std::uint8_t { vaTop, vaCenter, vaBottom };

// Console colours, values 0 to 15 in the console's order.
enum TConsoleColor : std::uint8_t {
  ccBlack,
  ccBlue,
  ccGreen,
  ccAqua,
  ccRed,
  ccPurple,
  ccYellow,
  ccLightGray,
  ccGray,
  ccLightBlue,
  ccLightGreen,
  ccLightAqua,
  ccLightRed,
  ccLightPurple,
  ccLightYellow,
  ccWhite
};

class TCell {
 public:
  // Splits at line feeds, drops a trailing carriage return of each line, tabs become eight blanks.
  void SetText(const std::string& text);
  const std::vector<std::string>& Lines() const noexcept { return FLines; }
  std::vector<std::string>& Lines() noexcept { return FLines; }

  THorizontalAlignment HorizontalAlignment = THorizontalAlignment::haLeft;
  TVerticalAlignment VerticalAlignment = TVerticalAlignment::vaTop;
  TConsoleColor TextColor = ccLightGray;

 private:
  std::vector<std::string> FLines;
};

class TRow {
 public:
  explicit TRow(std::size_t columnCount) : FCells(columnCount) {}
  TCell& operator[](std::size_t column) { return FCells.at(column); }
  const TCell& operator[](std::size_t column) const { return FCells.at(column); }
  std::size_t CellCount() const noexcept { return FCells.size(); }
  // Sets the text colour of every cell.
  void SetTextColor(TConsoleColor color);

 private:
  std::vector<TCell> FCells;
};

class TTable {
 public:
  explicit TTable(std::size_t columnCount) : FColumnCount(columnCount) {}
  std::size_t ColumnCount() const noexcept { return FColumnCount; }
  const std::string& Caption() const noexcept { return FCaption; }
  void SetCaption(const std::string& caption) { FCaption = caption; }

  // A row whose cells take the given texts (missing ones stay empty); the header is simply the first.
  TRow& AddRow(const std::vector<std::string>& texts = {});
  TRow& AddHeaderRow(const std::vector<std::string>& texts) { return AddRow(texts); }
  std::size_t RowCount() const noexcept { return FRows.size(); }
  TRow& Row(std::size_t index) { return FRows.at(index); }
  const TRow& Row(std::size_t index) const { return FRows.at(index); }

 private:
  std::size_t FColumnCount;
  std::string FCaption;
  std::vector<TRow> FRows;
};
