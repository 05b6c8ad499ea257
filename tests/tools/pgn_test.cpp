#include "tools/book/pgn.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// Every game of the text as "number | Opening | Variation | Result tag | FEN | end | moves | more".
std::string Partie(const std::string& text, std::size_t maxTahu = 100) {
  std::istringstream vstup(text);
  TCtecPGN ctec(vstup, maxTahu);
  TPartiePGN partie;
  std::string vypis;
  while (ctec.Dalsi(partie)) {
    std::string tahy;
    for (const std::string& tah : partie.tahy) tahy += (tahy.empty() ? "" : " ") + tah;
    vypis += std::to_string(partie.cislo) + " | " + partie.opening + " | " + partie.variation + " | " + partie.result +
             " | " + partie.fen + " | " + partie.konec + " | " + tahy + " | " + std::to_string(partie.dalsichTahu) +
             "\n";
  }
  return vypis;
}

}  // namespace

TEST(Pgn, ReadsGamesAsPeopleWriteThem) {
  const std::string text =
      // A byte-order mark and Windows line ends; an escaped quote and backslash in a tag.
      "\xEF\xBB\xBF[Event \"Club Open\"]\r\n"
      "[Opening \"Ruy \\\"Spanish\\\" \\\\ Lopez\"]\r\n"
      "[Variation \"Morphy Defence\"]\r\n"
      "[Result \"1-0\"]\r\n"
      "\r\n"
      // Move numbers with one and three dots, glued or apart; check marks; annotation glyphs
      // glued and apart; numeric glyphs; a brace comment over two lines; a comment to the end
      // of the line that holds a brace; nested variations with their own results inside.
      "1. e4 e5 2.Nf3 {a comment\r\n"
      "over two lines (not a variation) 1-0} Nc6 3. Bb5!? $14 3... a6 ; to the end { of the line\r\n"
      "4. Ba4 (4. Bxc6 dxc6 (4... bxc6 5. d4 0-1) 5. O-O *) 4...Nf6 ! 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O\r\n"
      "9. h3 Nb8 10. d4 Nbd7 11. c4 c6 12. cxb5 axb5 13. Nc3 Bb7 14. Bg5 b4 15. Nb1 h6 16. Bh4 c5\r\n"
      "17. dxe5 Nxe4 18. Bxe7 Qxe7 19. exd6 Qf6 20. Nbd2 Nxd6 21. Nc4 Nxc4 22. Bxc4 Nb6 23. Ne5 Rae8\r\n"
      "24. Bxf7+ Rxf7 25. Nxf7 Rxe1+ 26. Qxe1 Kxf7 27. Qe3 Qg5 28. Qxg5 hxg5 29. b3 Ke6 30. a3 Kd6\r\n"
      "31. axb4 cxb4 32. Ra5 Nd5 33. f3 Bc8 34. Kf2 Bf5 35. Ra7 g6 36. Ra6+ Kc5 37. Ke1 Nf4 38. g3 Nxh3\r\n"
      "39. Kd2 Kb5 40. Rd6 Kc5 41. Ra6 Nf2 42. g4 Bd3 43. Re6 1-0\r\n"
      "\r\n"
      // A game without tags, a draw; then one whose result is unknown.
      "1. d4 d5 2. c4 1/2-1/2\r\n"
      "1. c4 *\r\n"
      // An escape line; a game that sets up a position; Latin-1 bytes in a tag.
      "% private data of another program\r\n"
      "[Opening \"Fran\xE7"
      "aise\"]\n"
      "[SetUp \"1\"] [FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 40\"]\n"
      "40. e4 Kd7 41. e5\n"
      // No result: the next game's tags end it. Its brace comment is left open, and the next tag
      // pair ends that too.
      "[Result \"0-1\"]\n"
      "1. f4 e5 {an unclosed comment 2. g4 Qh4#\n"
      "[Result \"1/2-1/2\"]\n"
      "1. Nf3 Nf6 2. Ng1 Ng8 1/2-1/2\n";
  EXPECT_EQ(Partie(text),
            "1 | Ruy \"Spanish\" \\ Lopez | Morphy Defence | 1-0 |  | 1-0 | e4 e5 Nf3 Nc6 Bb5!? a6 Ba4 Nf6 O-O Be7 Re1 "
            "b5 Bb3 d6 c3 "
            "O-O h3 Nb8 d4 Nbd7 c4 c6 cxb5 axb5 Nc3 Bb7 Bg5 b4 Nb1 h6 Bh4 c5 dxe5 Nxe4 Bxe7 Qxe7 exd6 Qf6 Nbd2 "
            "Nxd6 Nc4 Nxc4 Bxc4 Nb6 Ne5 Rae8 Bxf7+ Rxf7 Nxf7 Rxe1+ Qxe1 Kxf7 Qe3 Qg5 Qxg5 hxg5 b3 Ke6 a3 Kd6 axb4 "
            "cxb4 Ra5 Nd5 f3 Bc8 Kf2 Bf5 Ra7 g6 Ra6+ Kc5 Ke1 Nf4 g3 Nxh3 Kd2 Kb5 Rd6 Kc5 Ra6 Nf2 g4 Bd3 Re6 | 0\n"
            "2 |  |  |  |  | 1/2-1/2 | d4 d5 c4 | 0\n"
            "3 |  |  |  |  | * | c4 | 0\n"
            "4 | Fran\xE7"
            "aise |  |  | 4k3/8/8/8/8/8/4P3/4K3 w - - 0 40 |  | e4 Kd7 e5 | 0\n"
            "5 |  |  | 0-1 |  |  | f4 e5 | 0\n"
            "6 |  |  | 1/2-1/2 |  | 1/2-1/2 | Nf3 Nf6 Ng1 Ng8 | 0\n");
}

TEST(Pgn, KeepsOnlyTheFirstMovesAndCountsTheRest) {
  EXPECT_EQ(Partie("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 1-0\n1. d4 0-1\n", 4),
            "1 |  |  |  |  | 1-0 | e4 e5 Nf3 Nc6 | 3\n"
            "2 |  |  |  |  | 0-1 | d4 | 0\n");
}

TEST(Pgn, EmptyOrBlankInputHoldsNoGame) {
  for (const char* text : {"", "\n\n", "\xEF\xBB\xBF", "% only an escape line\n", "{ only a comment }\n"})
    EXPECT_EQ(Partie(text), "") << text;
}

// Stray closing marks and a result glued to a comment: read on, never stuck on a byte.
TEST(Pgn, StrayMarksArePassedOver) {
  EXPECT_EQ(Partie("1. e4 } e5 ) 2. Nf3 {x}1-0\n"), "1 |  |  |  |  | 1-0 | e4 e5 Nf3 | 0\n");
  EXPECT_EQ(Partie("}}}\n)(\n"), "");
  // A bracketed line amid the moves that is no tag pair does not start a game.
  EXPECT_EQ(Partie("1. e4\n[%clk 0:05:00]\ne5 *\n"), "1 |  |  |  |  | * | e4 e5 | 0\n");
}

// Games without tags and without results: White's move number 1 after moves of a game begins the
// next one, in the main line only.
TEST(Pgn, MoveNumberOneBeginsTheNextGameWithoutResult) {
  std::ifstream soubor(std::string(QUORLIN_TEST_DATA) + "/untagged_without_results.pgn", std::ios::binary);
  ASSERT_TRUE(soubor) << "missing test file";
  const std::string text((std::istreambuf_iterator<char>(soubor)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Partie(text),
            "1 |  |  |  |  |  | e4 e5 Nf3 Nc6 Bb5 | 0\n"
            "2 |  |  |  |  |  | d4 d5 c4 | 0\n"
            "3 |  |  |  |  | 1-0 | c4 e5 Nc3 Nf6 | 0\n"
            "4 |  |  |  |  |  | Nf3 d5 g3 | 0\n");
  const struct {
    const char* text;
    const char* games;
    std::size_t maxTahu = 100;
  } cases[] = {
      // A game set up from a position, without result, then one without tags.
      {"[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 40\"]\n40. e4 Kd7\n1. d4 *\n",
       "1 |  |  |  | 4k3/8/8/8/8/8/4P3/4K3 w - - 0 40 |  | e4 Kd7 | 0\n2 |  |  |  |  | * | d4 | 0\n"},
      // The first game's moves beyond the kept ones count as moves of that game too.
      {"1. e4 e5 2. Nf3\n1. d4 *\n", "1 |  |  |  |  |  | e4 | 2\n2 |  |  |  |  | * | d4 | 0\n", 1},
      // Move number 1 inside a variation or a comment, or before Black's first move, stays.
      {"1. e4 (1. d4 d5) {1. c4} 1... e5 *\n", "1 |  |  |  |  | * | e4 e5 | 0\n"},
      {"1. e4 1. ... e5 *\n", "1 |  |  |  |  | * | e4 e5 | 0\n"},
      // Without move numbers nothing tells where a game without result ends.
      {"e4 e5\nd4 d5 *\n", "1 |  |  |  |  | * | e4 e5 d4 d5 | 0\n"},
  };
  for (const auto& pripad : cases) EXPECT_EQ(Partie(pripad.text, pripad.maxTahu), pripad.games) << pripad.text;
}
