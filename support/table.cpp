/*
 * Builds table rows: a new row gets as many cells as the table has columns, then each text is
 * split into display lines in its column's cell.
 */
#include "support/table.h"

void TCell::SetText(const std::string& text) {
  FLines.clear();
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string expanded;
    for (char c : line) {
      if (c == '\t')
        expanded.append(8, ' ');
      else
        expanded += c;
    }
    // An empty text still gives one empty line, and a closing line feed adds another.
    FLines.push_back(std::move(expanded));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void TRow::SetTextColor(TConsoleColor color) {
  for (auto& cell : FCells) cell.TextColor = color;
}

// Growing FRows may move the rows, so the reference holds only until the next AddRow.
TRow& TTable::AddRow(const std::vector<std::string>& texts) {
  FRows.emplace_back(FColumnCount);
  TRow& row = FRows.back();
  for (std::size_t i = 0; i < texts.size() && i < FColumnCount; ++i) row[i].SetText(texts[i]);
  return row;
}
