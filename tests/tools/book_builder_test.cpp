/*
 * Feeds opening lines of the form "Name; moves" to SestavKnihu and checks the records, errors and
 * warnings that come back. Obsah() turns the records into a map from position to "moves | name",
 * and Hlaseni() turns messages into numbered text, so whole results compare as strings. Errors and
 * warnings are separate lists: a bad line lands in chyby, while a move or name that doesn't fit
 * lands in varovani and the rest of its line still counts.
 */
#include "tools/book/book_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "core/rutiny.h"
#include "tools/book/notation.h"

namespace {

// FEN -> "moves | name" of every record; also checks that the records ascend by key and that
// their slots are filled from the first on.
std::map<std::string, std::string> Obsah(const TSestava& sestava) {
  // The map sorts by FEN and so hides the order of the records, which is why the order is checked
  // inside the loop.
  std::map<std::string, std::string> obsah;
  for (std::size_t i = 0; i < sestava.zaznamy.size(); ++i) {
    const TKnihData& data = sestava.zaznamy[i];
    if (i > 0) {
      // Strictly below, so two records for the same position fail as well.
      EXPECT_LT(PorovnejPozice(sestava.zaznamy[i - 1].Pozice, data.Pozice), 0) << i;
    }
    std::string tahy;
    bool prazdny = false;
    for (const TTah1& tah : data.Tahy) {
      // Once an empty slot has been seen, no move may follow it.
      EXPECT_FALSE(prazdny && tah.p1 != PrazdnySlot) << "a move after an empty slot";
      prazdny = tah.p1 == PrazdnySlot;
      if (!prazdny) tahy += (tahy.empty() ? "" : " ") + TahNaText(tah);
    }
    obsah[PoziceNaFEN(data.Pozice)] = tahy + " | " + NazevNaText(data.Nazev);
  }
  return obsah;
}

std::string Hlaseni(const std::vector<THlaseni>& hlaseni) {
  std::string text;
  for (const THlaseni& jedno : hlaseni) text += std::to_string(jedno.radek) + ": " + jedno.text + "\n";
  return text;
}

}  // namespace

TEST(BookBuilder, EveryPositionGetsTheNextMoveAndTheNearestName) {
  const TSestava sestava = SestavKnihu(
      "# Lines of the open games\n"
      "\n"
      "King's Pawn; 1.e4\n"
      "Open Game; 1.e4 e5   # the symmetrical answer\n"
      "Ruy Lopez; 1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 1-0\n"
      "Italian Game; e2e4 e7e5 g1f3 b8c6 f1c4\n");
  // Both lists are joined, so one comparison proves that there was neither an error nor a warning.
  EXPECT_EQ(Hlaseni(sestava.chyby) + Hlaseni(sestava.varovani), "");
  EXPECT_EQ(sestava.pocetLinii, 4);
  // A name belongs to the position at the end of its line and is handed on to later positions
  // until another name takes over. So the position after 3.Bb5 is still "Open Game", and "Ruy
  // Lopez" begins only after 3...a6, where its line ends. The start has no name because no line
  // ends there.
  const std::map<std::string, std::string> ocekavano = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4 | "},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "e7e5 | King's Pawn"},
      {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6", "g1f3 | Open Game"},
      {"rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -", "b8c6 | Open Game"},
      {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", "f1b5 f1c4 | Open Game"},
      {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq -", "a7a6 | Open Game"},
      {"r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq -", " | Ruy Lopez"},
      {"r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq -", " | Italian Game"},
  };
  EXPECT_EQ(Obsah(sestava), ocekavano);
}

TEST(BookBuilder, ReadsTheFormsFoundInOpeningTexts) {
  // A byte-order mark, CR LF line ends, tabs, black move numbers, glued move numbers, a mate
  // sign that is not a comment, a result.
  const TSestava sestava = SestavKnihu(
      "\xEF\xBB\xBF"
      "Scholar's Mate;\t1.e4 e5 2.Bc4 Nc6 3.Qh5 3...Nf6?? 4.Qxf7# *\r\n"
      "  Unnamed start ;\r\n");
  EXPECT_EQ(Hlaseni(sestava.chyby) + Hlaseni(sestava.varovani), "");
  const std::map<std::string, std::string> obsah = Obsah(sestava);
  // Seven half-moves pass through eight positions, the start included.
  EXPECT_EQ(obsah.size(), 8u);
  // The second line has a name but no moves, so it names the start position, and the positions
  // before the mate inherit that name.
  EXPECT_EQ(obsah.at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), "e2e4 | Unnamed start");
  EXPECT_EQ(obsah.at("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -"), "h5f7 | Unnamed start");
  EXPECT_EQ(obsah.at("r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq -"), " | Scholar's Mate");
}

TEST(BookBuilder, ASixthMoveAndALongNameAreReportedNotFatal) {
  // Exactly 30 bytes, the longest name that is kept whole.
  const std::string vesmes30 = "Thirty bytes, exactly: 1234567";
  std::string ceske = "a";
  for (int i = 0; i < 15; ++i) ceske += "\xC3\xA1";  // 31 bytes: "a" and fifteen times "á"
  const TSestava sestava = SestavKnihu("One; a3\nTwo; b3\nThree; c3\nFour; d3\nFive; e3\n" + vesmes30 +
                                       "; f3\nFive again; e3 e6\n" + ceske + "; e3 e5\n");
  EXPECT_EQ(Hlaseni(sestava.chyby), "");
  // The cut falls at 29 bytes rather than 30 because a letter must not be split: "a" and fourteen
  // two-byte letters make 29, and byte 30 would be the first half of the fifteenth.
  EXPECT_EQ(Hlaseni(sestava.varovani),
            "6: a sixth move 'f3' for rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - skipped (it has a2a3 b2b3 "
            "c2c3 d2d3 e2e3)\n"
            "8: name '" +
                ceske + "' cut to '" + ceske.substr(0, 29) + "'\n");
  const std::map<std::string, std::string> obsah = Obsah(sestava);
  EXPECT_EQ(obsah.at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), "a2a3 b2b3 c2c3 d2d3 e2e3 | ");
  // The rest of the line is kept: the position after the skipped move still carries its name.
  EXPECT_EQ(obsah.at("rnbqkbnr/pppppppp/8/8/8/5P2/PPPPP1PP/RNBQKBNR b KQkq -"), " | " + vesmes30);
  EXPECT_EQ(obsah.at("rnbqkbnr/pppppppp/8/8/8/4P3/PPPP1PPP/RNBQKBNR b KQkq -"), "e7e6 e7e5 | Five");
  EXPECT_EQ(obsah.at("rnbqkbnr/pppp1ppp/8/4p3/8/4P3/PPPP1PPP/RNBQKBNR w KQkq e6"), " | " + ceske.substr(0, 29));
}

TEST(BookBuilder, BadLinesAreErrorsWithTheirLineNumbers) {
  const TSestava sestava = SestavKnihu(
      "Good; 1.e4\n"
      "No semicolon 1.d4\n"
      "Bad; 1.e4 e5 2.Nf6 Nc6\n"
      "Junk; 1.e4 Zz\n"
      "Also good; 1.d4\n");
  // Reading goes on after a bad line, so one run reports all three. Within a line the first bad
  // move ends it: Nc6 after the illegal Nf6 gets no message of its own.
  EXPECT_EQ(Hlaseni(sestava.chyby),
            "2: expected 'Name; moves'\n"
            "3: illegal move 'Nf6'\n"
            "4: unreadable move 'Zz'\n");
}

TEST(BookBuilder, APositionNamedByTwoLinesKeepsTheFirstName) {
  // Both move orders end in the same position. Neither ends with a pawn's double step, so the en
  // passant field is empty in both and the keys are equal.
  const TSestava sestava = SestavKnihu(
      "Queen's Indian order; 1.d4 Nf6 2.c4 e6\n"
      "English order; 1.c4 e6 2.d4 Nf6\n");
  EXPECT_EQ(Hlaseni(sestava.varovani),
            "2: the position is already named 'Queen's Indian order' on line 1; 'English order' ignored\n");
  EXPECT_EQ(Obsah(sestava).at("rnbqkb1r/pppp1ppp/4pn2/8/2PP4/8/PP2PPPP/RNBQKBNR w KQkq -"), " | Queen's Indian order");
}
