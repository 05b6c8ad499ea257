/*
 * Checks how TConsoleTable lays out a TTable and draws it as text. Column widths come from the
 * longest cell line, shrink when the frame would not fit the console, and then decide where
 * WrapLine breaks the cells. Most tests compare the whole picture that Draw returns for a
 * redirected console, where colour plays no part. The last two use a terminal device to check the
 * colours and to show that the lines stay the same there.
 */
#include "shell/console_table.h"

#include <gtest/gtest.h>

#include "tests/shell/console_test_device.h"

namespace {

// The table as a redirected console of the given width receives it (double lines, no colour).
std::string Draw(const TTable& table, int consoleWidth = 256) {
  // The device must be installed before WriteToConsole runs, because it supplies the width the
  // table has to fit. The flush then brings any pending text into Out before it is returned.
  TCaptureConsole console(/*terminal=*/false, consoleWidth);
  TConsoleTable(table).WriteToConsole();
  TConsole::Flush();
  return console.Out;
}

}  // namespace

TEST(ConsoleTable, WrapLineCutsAfterTheLastWordThatFits) {
  using Lines = std::vector<std::string>;
  // The width is a limit that may be reached exactly: "one two" has 7 characters and stays
  // together at width 7. A tab separates words just as a blank does, and an empty line gives one
  // empty line, not an empty list.
  const struct {
    const char* line;
    std::size_t width;
    Lines expected;
  } cases[] = {
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 3, {"one", "two", "three"}},
      {"abcdefghij kl", 4, {"abcdefghij", "kl"}},  // a long word stays whole
      {"a b", 10, {"a b"}},
      {"", 5, {""}},
      {"one\ttwo", 4, {"one", "two"}},
      {"\xC4\x8D\xC4\x8D \xC5\xA1\xC5\xA1", 3, {"\xC4\x8D\xC4\x8D", "\xC5\xA1\xC5\xA1"}},  // counted in code points
  };
  for (const auto& c : cases)
    EXPECT_EQ(TConsoleTable::WrapLine(c.line, c.width), c.expected) << c.line << " " << c.width;
}

TEST(ConsoleTable, DrawsHeaderAndRowsWithDoubleLines) {
  TTable table(2);
  table.AddHeaderRow({"Name", "Value"});
  table.AddRow({"a", "1"});
  // Rows are counted with the header as row 0, so Row(1) is the first body row. "1" in the 5
  // columns set by "Value" gets four blanks before it.
  table.Row(1)[1].HorizontalAlignment = THorizontalAlignment::haRight;
  table.AddRow({"bb", "22"});
  // "bb" in the 4 columns set by "Name" leaves two blanks, one for each side.
  table.Row(2)[0].HorizontalAlignment = THorizontalAlignment::haCenter;
  EXPECT_EQ(Draw(table),
            "╔════╦═════╗\n"
            "║Name║Value║\n"
            "╠════╬═════╣\n"
            "║a   ║    1║\n"
            "╠════╬═════╣\n"
            "║ bb ║22   ║\n"
            "╚════╩═════╝\n");
}

// Without rows the three columns leave no trace: the frame has only its corners, with no joints
// and no width.
TEST(ConsoleTable, EmptyTableDrawsOnlyItsFrame) { EXPECT_EQ(Draw(TTable(3)), "╔╗\n╚╝\n"); }

TEST(ConsoleTable, NarrowsTheWidestColumnAndWrapsItsCells) {
  TTable table(2);
  table.AddRow({"aaaaaaaaaa bbbbbbbbbb", "x"});
  table.Row(0)[1].VerticalAlignment = TVerticalAlignment::vaBottom;
  // 21 + 1 + 3 columns of frame does not fit 20 - 1: the first column shrinks to 15, its text
  // wraps to two lines of 10 and the column fits them.
  EXPECT_EQ(Draw(table, 20),
            "╔══════════╦═╗\n"
            "║aaaaaaaaaa║ ║\n"
            "║bbbbbbbbbb║x║\n"
            "╚══════════╩═╝\n");
}

TEST(ConsoleTable, NarrowingTakesTheFirstOfEquallyWideColumnsAndCutsLongWords) {
  TTable table(2);
  // WrapLine leaves a word without blanks whole, so the drawing has to cut it: five letters and
  // the mark fill 6 columns, six digits and the mark fill 7.
  table.AddRow({"abcdefghij", "12345678"});
  // 10 + 8 + 3 must come down to 16: 10→9→8, then 8,8 → 7,8 → 7,7 → 6,7.
  EXPECT_EQ(Draw(table, 17),
            "╔══════╦═══════╗\n"
            "║abcde\xC2\xBB║123456\xC2\xBB║\n"
            "╚══════╩═══════╝\n");
}

TEST(ConsoleTable, VerticalAlignmentPlacesShortCells) {
  TTable table(4);
  table.AddRow({"1\n2\n3\n4", "t", "c", "b"});
  table.Row(0)[2].VerticalAlignment = TVerticalAlignment::vaCenter;
  table.Row(0)[3].VerticalAlignment = TVerticalAlignment::vaBottom;
  EXPECT_EQ(Draw(table),
            "╔═╦═╦═╦═╗\n"
            "║1║t║ ║ ║\n"
            "║2║ ║c║ ║\n"  // centre: (4 - 1) / 2 = 1 line down
            "║3║ ║ ║ ║\n"
            "║4║ ║ ║b║\n"
            "╚═╩═╩═╩═╝\n");
}

TEST(ConsoleTable, HeaderIsOnGrayAndBodyOnBlack) {
  TTable table(1);
  table.AddHeaderRow({"H"});
  table.AddRow({"b"});
  table.Row(1)[0].TextColor = ccLightGreen;
  TCaptureConsole console(/*terminal=*/true);
  TConsoleTable(table, std::make_unique<TTableBorderTextSet>()).WriteToConsole();
  // The background is the high half of the attribute. On gray the border is white (0x8F) and the
  // text light gray (0x87), while on black the border is 0x0F and the chosen ccLightGreen gives
  // 0x0A.
  const std::string borderOnGray = Ansi(0x8F), textOnGray = Ansi(0x87), borderOnBlack = Ansi(0x0F);
  EXPECT_EQ(console.Out, borderOnGray + "+-+" + Reset() + "\n" +  //
                             borderOnGray + "|" + Reset() + textOnGray + "H" + Reset() + borderOnGray + "|" + Reset() +
                             "\n" + borderOnGray + "+-+" + Reset() +
                             "\n" +  // the rule below a row takes its background
                             borderOnBlack + "|" + Reset() + Ansi(0x0A) + "b" + Reset() + borderOnBlack + "|" +
                             Reset() + "\n" + borderOnBlack + "+-+" + Reset() + "\n");
}

TEST(ConsoleTable, TerminalGetsDoubleLinesAsWell) {
  TTable table(2);
  table.AddRow({"a", "b"});
  table.AddRow({"c", "d"});
  TCaptureConsole console(/*terminal=*/true);
  TConsoleTable(table).WriteToConsole();
  std::string plain;  // the output without colour sequences
  // A colour sequence runs from the escape character to its closing 'm'. Moving i onto that 'm'
  // lets the loop's own step pass it, so only the drawn characters are collected.
  for (std::size_t i = 0; i < console.Out.size(); ++i) {
    if (console.Out[i] == '\x1b')
      i = console.Out.find('m', i);
    else
      plain += console.Out[i];
  }
  EXPECT_EQ(plain, "╔═╦═╗\n║a║b║\n╠═╬═╣\n║c║d║\n╚═╩═╝\n");
}
