// The console's displays as text: pawns rounded half away from zero with their sign, and the
// board's diagram and state lines (files left to right from White's side, Black's pieces in
// lower case, the castling rights and en-passant file as the position holds them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/rutiny.h"
#include "engine/console_displays.h"

namespace {

TEST(ConsoleDisplays, PawnsRoundHalfAwayFromZero) {
  const struct {
    int thousandths;
    const char* text;
  } cases[] = {
      {0, "0.00"},     {4, "0.00"},      {-4, "0.00"},    {5, "+0.01"},      {-5, "-0.01"},       {1234, "+1.23"},
      {1235, "+1.24"}, {-1500, "-1.50"}, {-999, "-1.00"}, {32000, "+32.00"}, {100005, "+100.01"}, {-100004, "-100.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Pawns(c.thousandths), c.text) << c.thousandths;
}

TEST(ConsoleDisplays, BoardShowsTheDiagramAndTheState) {
  Tpozice pozice{};
  const std::string fen = "r3k2r/8/8/3pP3/8/8/8/R3K1R1 w Qk d6 0 1";
  ASSERT_EQ(CtiFEN(fen, pozice), "");
  const std::vector<std::string> lines = BoardDisplay(pozice, "the fen", 7);
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[0], "  +---+---+---+---+---+---+---+---+");
  EXPECT_EQ(lines[1], "8 | r |   |   |   | k |   |   | r |");
  EXPECT_EQ(lines[7], "5 |   |   |   | p | P |   |   |   |");
  EXPECT_EQ(lines[15], "1 | R |   |   |   | K |   | R |   |");
  EXPECT_EQ(lines[17], "    a   b   c   d   e   f   g   h");
  const std::vector<std::string> state(lines.end() - 5, lines.end());
  const std::vector<std::string> expected = {"FEN: the fen", "Side to move: White", "Castling rights: Qk",
                                             "En passant file: d", "Halfmove clock: 7"};
  EXPECT_EQ(state, expected);
  ASSERT_EQ(CtiFEN("4k3/8/8/8/8/8/8/4K3 b - - 0 1", pozice), "");
  const std::vector<std::string> bare = BoardDisplay(pozice, "x", 0);
  EXPECT_EQ(bare[bare.size() - 4], "Side to move: Black");
  EXPECT_EQ(bare[bare.size() - 3], "Castling rights: -");
  EXPECT_EQ(bare[bare.size() - 2], "En passant file: -");
}

}  // namespace
