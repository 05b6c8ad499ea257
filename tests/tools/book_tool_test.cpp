// The quorlin-book program: build, dump and probe, and its answers to bad input (a message on
// standard error, exit code 2, nothing written).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "search/knihovna.h"
#include "tests/program_test.h"

namespace {

namespace fs = std::filesystem;

class BookTool : public TProgramTest {
 protected:
  BookTool() : TProgramTest("tools/book/quorlin-book") {}
  void Zapis(const std::string& jmeno, const std::string& text) const {
    std::ofstream(Soubor(jmeno), std::ios::binary) << text;
  }
};

TEST_F(BookTool, BuildsDumpsAndProbes) {
  Zapis("lines.txt",
        "King's Pawn; 1.e4\n"
        "Sicilian Defence; 1.e4 c5\n"
        "French Defence; 1.e4 e6\n"
        "Queen's Pawn; 1.d4\n");
  TVysledek vysledek = Spust("build '" + Soubor("lines.txt") + "' '" + Soubor("Book.dat") + "'");
  EXPECT_EQ(vysledek.kod, 0) << vysledek.chyby;
  EXPECT_EQ(vysledek.chyby, "");
  EXPECT_EQ(vysledek.vystup, "4 lines, 5 records written to " + Soubor("Book.dat") + "\n");
  EXPECT_EQ(fs::file_size(Soubor("Book.dat")), 5 * sizeof(TKnihData));
  EXPECT_FALSE(fs::exists(Soubor("Book.dat.part")));

  // Records in key order, the board compared square by square from a1, a2, ... on: the first
  // difference between the start and 1.d4 is d2 (empty after 1.d4), between the start and 1.e4 c5
  // it is c5 (a black pawn, byte 255, after 1...c5).
  vysledek = Spust("dump '" + Soubor("Book.dat") + "'");
  EXPECT_EQ(vysledek.kod, 0);
  EXPECT_EQ(vysledek.chyby, "");
  EXPECT_EQ(vysledek.vystup,
            "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 |  | Queen's Pawn\n"
            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 | c7c5 e7e6 | King's Pawn\n"
            "rnbqkbnr/pppp1ppp/4p3/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - |  | French Defence\n"
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - | e2e4 d2d4 | \n"
            "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 |  | Sicilian Defence\n");

  vysledek = Spust("probe '" + Soubor("Book.dat") + "'");
  EXPECT_EQ(vysledek.kod, 0);
  EXPECT_EQ(vysledek.vystup, "Moves: e2e4 d2d4\nName: \n");
  // The FEN as one argument or spread over several.
  vysledek = Spust("probe '" + Soubor("Book.dat") + "' rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_EQ(vysledek.kod, 0);
  EXPECT_EQ(vysledek.vystup, "Moves: c7c5 e7e6\nName: King's Pawn\n");
  vysledek = Spust("probe '" + Soubor("Book.dat") + "' '8/8/8/4k3/8/8/8/4K3 w - - 0 1'");
  EXPECT_EQ(vysledek.kod, 1);
  EXPECT_EQ(vysledek.vystup, "Not in the book: 8/8/8/4k3/8/8/8/4K3 w - -\n");
}

// A record that the engine would refuse to play from: the tool shows what is wrong with it.
TEST_F(BookTool, DumpMarksWhatADamagedBookHolds) {
  Zapis("lines.txt", "King's Pawn; 1.e4\n");
  ASSERT_EQ(Spust("build '" + Soubor("lines.txt") + "' '" + Soubor("Book.dat") + "'").kod, 0);
  std::string kniha = ObsahSouboru(Soubor("Book.dat"));
  // The start position's record is the second: the position after 1.e4 sorts first.
  TKnihData zaznam;
  ASSERT_EQ(kniha.size(), 2 * sizeof zaznam);
  std::memcpy(&zaznam, kniha.data() + sizeof zaznam, sizeof zaznam);
  zaznam.Tahy[1] = {0x14, 0x44, 0};  // e2e5
  zaznam.Tahy[2] = {0x14, 0xFF, 0};  // a square off the board
  TKnihData poskozeny = zaznam;
  poskozeny.Pozice.sch[0] = 9;  // no piece code
  kniha.assign(reinterpret_cast<const char*>(&poskozeny), sizeof poskozeny);
  kniha.append(reinterpret_cast<const char*>(&zaznam), sizeof zaznam);
  Zapis("Damaged.dat", kniha);

  const TVysledek vysledek = Spust("dump '" + Soubor("Damaged.dat") + "'");
  EXPECT_EQ(vysledek.kod, 0);
  EXPECT_EQ(vysledek.vystup,
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/?NBQKBNR w KQkq - | e2e4 (unchecked) e2e5 (unchecked) ?? (unchecked) "
            "| \n"
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - | e2e4 e2e5 (illegal) ?? (illegal) | \n");
  EXPECT_EQ(vysledek.chyby, "quorlin-book: note: 1 record(s) not above the one before in key order\n");
}

TEST_F(BookTool, BadInputGivesAMessageAndExitCode2) {
  Zapis("bad.txt", "Good; 1.e4\nBad; 1.e4 e5 2.Ke3\n");
  Zapis("letter.txt", "Odd; 1.e4 e5 2.Zf3\n");
  Zapis("good.txt", "Good; 1.e4\n");
  ASSERT_EQ(Spust("build '" + Soubor("good.txt") + "' '" + Soubor("Book.dat") + "'").kod, 0);
  Zapis("Truncated.dat", ObsahSouboru(Soubor("Book.dat")) + "abc");

  struct TPripad {
    std::string argumenty;
    std::string zprava;
  };
  const TPripad pripady[] = {
      {"", "usage: quorlin-book build [--pgn] [--plies N]"},
      {"build '" + Soubor("bad.txt") + "'", "usage"},
      {"frobnicate x", "usage"},
      {"build '" + Soubor("missing.txt") + "' '" + Soubor("Out.dat") + "'",
       "cannot read '" + Soubor("missing.txt") + "': no such file"},
      {"build '" + Soubor("bad.txt") + "' '" + Soubor("Out.dat") + "'",
       Soubor("bad.txt") + ":2: illegal move 'Ke3'\nquorlin-book: 1 error(s); nothing written"},
      {"build '" + Soubor("letter.txt") + "' '" + Soubor("Out.dat") + "'", ":1: unreadable move 'Zf3'"},
      {"build '" + Soubor("good.txt") + "' '" + Soubor("no/such/folder/Out.dat") + "'", "cannot write"},
      {"dump '" + Soubor("missing.dat") + "'", "no such file"},
      {"dump '" + FSlozka.string() + "'", "not a file"},
      {"dump '" + Soubor("Truncated.dat") + "'", "ends in a truncated record (227 bytes, not a multiple of 112)"},
      {"probe '" + Soubor("Truncated.dat") + "'", "truncated record"},
      {"probe '" + Soubor("Book.dat") + "' '8/8/8/8/8/8/8 w - - 0 1'", "Less that 8 rows"},
      {"probe '" + Soubor("Book.dat") + "' '4k3/8/8/8/8/8/8/4K2X w - - 0 1'", "Invalid figure letter (X)."},
  };
  for (const TPripad& pripad : pripady) {
    const TVysledek vysledek = Spust(pripad.argumenty);
    EXPECT_EQ(vysledek.kod, 2) << pripad.argumenty;
    EXPECT_NE(vysledek.chyby.find(pripad.zprava), std::string::npos) << pripad.argumenty << ": " << vysledek.chyby;
    EXPECT_EQ(vysledek.vystup, "") << pripad.argumenty;
  }
  EXPECT_FALSE(fs::exists(Soubor("Out.dat")));
}

}  // namespace
