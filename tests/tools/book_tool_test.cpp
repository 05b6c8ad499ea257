// The quorlin-book program: build, dump and probe, and its answers to bad input (a message on
// standard error, exit code 2, nothing written), to an output name that is not a file, and to a
// signal during a build.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/child_process.h"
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
  // The names in the folder, sorted, without the harness's out, err and code.
  std::vector<std::string> Jmena() const {
    std::vector<std::string> jmena = JmenaVeSlozce(FSlozka);
    std::erase_if(jmena, [](const std::string& jmeno) { return jmeno == "out" || jmeno == "err" || jmeno == "code"; });
    return jmena;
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
  EXPECT_EQ(Jmena(), (std::vector<std::string>{"Book.dat", "lines.txt"}));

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
  Zapis("games.pgn", "1. e4 *\n");
  const std::string pgn = "'" + Soubor("games.pgn") + "' '" + Soubor("Out.dat") + "'";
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

// Two PGN files merged, a broken game in the middle of the first; the counts behind each move
// in the side file, shown by dump and probe.
TEST_F(BookTool, BuildsFromGamesAndShowsWhatTheyScored) {
  Zapis("a.pgn",
        "[Opening \"King's Pawn\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n\n"
        "[Opening \"King's Pawn\"]\n[Result \"0-1\"]\n\n1. e4 e5 2. Nxe9 Nc6 0-1\n\n"
        "[Opening \"Queen's Pawn\"]\n[Result \"1/2-1/2\"]\n\n1. d4 d5 1/2-1/2\n\n");
  Zapis("b.PGN", "1. e4 c5 1/2-1/2\n1. d4 Nf6 1-0\n");
  TVysledek vysledek =
      Spust("build --min-games 2 '" + Soubor("a.pgn") + "' '" + Soubor("b.PGN") + "' '" + Soubor("Book.dat") + "'");
  EXPECT_EQ(vysledek.kod, 0) << vysledek.chyby;
  EXPECT_EQ(vysledek.chyby, "quorlin-book: " + Soubor("a.pgn") + ": game 2, move 2: Nxe9 is not a legal move\n");
  EXPECT_EQ(vysledek.vystup,
            "5 games read (1 cut short at a bad move, 0 skipped); 2 records written to " + Soubor("Book.dat") + "\n");
  EXPECT_EQ(Jmena(), (std::vector<std::string>{"Book.dat", "Book.dat.games", "a.pgn", "b.PGN"}));

  vysledek = Spust("dump '" + Soubor("Book.dat") + "'");
  EXPECT_EQ(vysledek.chyby, "");
  EXPECT_EQ(vysledek.vystup,
            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 | e7e5 (2 games, 1 point) | King's Pawn\n"
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - | e2e4 (3 games, 1.5 points) d2d4 (2 games, 1.5 "
            "points) | \n");
  vysledek = Spust("probe '" + Soubor("Book.dat") + "'");
  EXPECT_EQ(vysledek.kod, 0);
  EXPECT_EQ(vysledek.vystup, "Moves: e2e4 (3 games, 1.5 points) d2d4 (2 games, 1.5 points)\nName: \n");

  // A side file that belongs to another book is not believed.
  Zapis("Other.dat", ObsahSouboru(Soubor("Book.dat")).substr(sizeof(TKnihData)));
  Zapis("Other.dat.games", ObsahSouboru(Soubor("Book.dat.games")));
  vysledek = Spust("probe '" + Soubor("Other.dat") + "'");
  EXPECT_EQ(vysledek.vystup, "Moves: e2e4 d2d4\nName: \n");
  EXPECT_EQ(vysledek.chyby, "quorlin-book: note: '" + Soubor("Other.dat.games") +
                                "' does not belong to this book; the counts are not shown\n");

  // A book built from opening lines under the same name takes the side file away.
  Zapis("lines.txt", "King's Pawn; 1.e4\n");
  ASSERT_EQ(Spust("build '" + Soubor("lines.txt") + "' '" + Soubor("Book.dat") + "'").kod, 0);
  EXPECT_FALSE(fs::exists(Soubor("Book.dat.games")));
}

// A link, a named pipe or a device as the book's name (or as its side file's) is refused and left
// as it was; the file a link leads to is not written either.
TEST_F(BookTool, RefusesAnOutputThatIsNotAFile) {
  Zapis("lines.txt", "King's Pawn; 1.e4\n");
  Zapis("games.pgn", "1. e4 e5 1-0\n");
  Zapis("real.dat", "real");
  fs::create_symlink("real.dat", Soubor("link.dat"));
  fs::create_symlink("real.dat", Soubor("games.dat.games"));
  ASSERT_EQ(::mkfifo(Soubor("pipe.dat").c_str(), 0644), 0);
  // A device node of our own where the system lets us make one (as root), with /dev/null's numbers.
  const bool zarizeni = ::mknod(Soubor("device.dat").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const std::vector<std::string> predtim = Jmena();

  const struct {
    std::string vstup, vystup, duvod;
  } pripady[] = {
      {"lines.txt", "link.dat", "it is a symbolic link (to 'real.dat'), not a regular file"},
      {"games.pgn", "link.dat", "it is a symbolic link (to 'real.dat'), not a regular file"},
      {"lines.txt", "pipe.dat", "it is a named pipe, not a regular file"},
      {"games.pgn", "pipe.dat", "it is a named pipe, not a regular file"},
      {"lines.txt", "device.dat", "it is a device, not a regular file"},
      {"games.pgn", "games.dat", ""},  // its side file is the link
  };
  for (const auto& pripad : pripady) {
    if (pripad.vystup == "device.dat" && !zarizeni) continue;
    const std::string zablokovany = pripad.duvod.empty() ? "games.dat.games" : pripad.vystup;
    const std::string duvod =
        pripad.duvod.empty() ? "it is a symbolic link (to 'real.dat'), not a regular file" : pripad.duvod;
    const TVysledek vysledek = Spust("build '" + Soubor(pripad.vstup) + "' '" + Soubor(pripad.vystup) + "'");
    EXPECT_EQ(vysledek.kod, 2) << pripad.vstup << " " << pripad.vystup;
    EXPECT_EQ(vysledek.chyby, "quorlin-book: cannot write '" + Soubor(zablokovany) + "': " + duvod + "\n");
    EXPECT_EQ(vysledek.vystup, "");
  }
  EXPECT_EQ(Jmena(), predtim);
  EXPECT_EQ(ObsahSouboru(Soubor("real.dat")), "real");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Soubor("link.dat"))));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(Soubor("pipe.dat"))));
  if (zarizeni) {
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status(Soubor("device.dat"))));
  }
}

// SIGTERM while a build from games runs: the book and the side file of the earlier build stay as
// they were, and no temporary is left. The build is held in the middle: it reports the bad games
// of the input on standard error, a pipe that the test does not empty.
TEST_F(BookTool, ASignalDuringABuildLeavesTheEarlierBook) {
  Zapis("old.pgn", "1. e4 e5 1-0\n1. e4 c5 0-1\n1. e4 e5 1/2-1/2\n");
  ASSERT_EQ(Spust("build --min-games 1 '" + Soubor("old.pgn") + "' '" + Soubor("Book.dat") + "'").kod, 0);
  const std::string kniha = ObsahSouboru(Soubor("Book.dat")), pocty = ObsahSouboru(Soubor("Book.dat.games"));
  std::string partie;
  for (int i = 0; i < 3000; ++i) partie += "1. d4 d5 2. Nxe9 *\n";
  Zapis("new.pgn", partie);
  const std::vector<std::string> predtim = Jmena();

  platform::ChildProcess proces({"/bin/sh", "-c",
                                 "exec '" + FProgram.string() + "' build --min-games 1 '" + Soubor("new.pgn") + "' '" +
                                     Soubor("Book.dat") + "' 2>&1"});
  ASSERT_TRUE(proces.Started());
  const std::optional<std::string> hlaseni = proces.ReadLine(std::chrono::seconds(60));
  ASSERT_TRUE(hlaseni);
  EXPECT_NE(hlaseni->find("game 1, move 2: Nxe9 is not a legal move"), std::string::npos) << *hlaseni;
  proces.Kill(SIGTERM);
  EXPECT_EQ(proces.Wait(std::chrono::seconds(60)), std::optional<int>(128 + SIGTERM));
  EXPECT_EQ(Jmena(), predtim);
  EXPECT_EQ(ObsahSouboru(Soubor("Book.dat")), kniha);
  EXPECT_EQ(ObsahSouboru(Soubor("Book.dat.games")), pocty);
}

// --pgn reads any name as PGN; the book holds the moves the options let in.
TEST_F(BookTool, OptionsOfABuildFromGames) {
  std::string partie;
  for (int i = 0; i < 3; ++i) partie += "1. e4 e5 2. Nf3 Nc6 1-0\n";
  Zapis("games.txt", partie);
  const TVysledek vysledek = Spust("build --pgn --plies 3 --side black --only-wins '" + Soubor("games.txt") + "' '" +
                                   Soubor("Book.dat") + "'");
  EXPECT_EQ(vysledek.kod, 0) << vysledek.chyby;
  EXPECT_EQ(vysledek.vystup,
            "3 games read (0 cut short at a bad move, 0 skipped); 0 records written to " + Soubor("Book.dat") + "\n");
  EXPECT_EQ(Spust("build --pgn --plies 3 --side white '" + Soubor("games.txt") + "' '" + Soubor("Book.dat") + "'").kod,
            0);
  EXPECT_EQ(Spust("dump '" + Soubor("Book.dat") + "'").vystup,
            "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 | g1f3 (3 games, 3 points) | \n"
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - | e2e4 (3 games, 3 points) | \n");
}

TEST_F(BookTool, OpeningLinesFromSeveralFilesAreReadAsOne) {
  Zapis("open.txt", "\xEF\xBB\xBFKing's Pawn; 1.e4\nOpen Game; 1.e4 e5");  // no line end at the end
  Zapis("more.txt", "Ruy Lopez; 1.e4 e5 2.Nf3 Nc6 3.Bb5\nBad; 1.e4 e5 2.Ke3\n");
  TVysledek vysledek =
      Spust("build '" + Soubor("open.txt") + "' '" + Soubor("more.txt") + "' '" + Soubor("Book.dat") + "'");
  EXPECT_EQ(vysledek.kod, 2);
  EXPECT_EQ(vysledek.chyby, "quorlin-book: " + Soubor("more.txt") +
                                ":2: illegal move 'Ke3'\nquorlin-book: 1 error(s); nothing written\n");
  Zapis("more.txt", "Ruy Lopez; 1.e4 e5 2.Nf3 Nc6 3.Bb5\n");
  vysledek = Spust("build '" + Soubor("open.txt") + "' '" + Soubor("more.txt") + "' '" + Soubor("Book.dat") + "'");
  EXPECT_EQ(vysledek.vystup, "3 lines, 6 records written to " + Soubor("Book.dat") + "\n");
  EXPECT_EQ(
      Spust("probe '" + Soubor("Book.dat") + "' 'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6'").vystup,
      "Moves: g1f3\nName: Open Game\n");
}

// The engine plays from a book built from games, as the probe says it will.
TEST_F(BookTool, TheEnginePlaysFromABookOfGames) {
  const std::string kniha = Soubor("Games.dat");
  TVysledek vysledek = Spust("build '" + std::string(QUORLIN_TEST_DATA) + "/selfplay.pgn' '" + kniha + "'");
  ASSERT_EQ(vysledek.kod, 0) << vysledek.chyby;
  EXPECT_EQ(vysledek.chyby, "");
  vysledek = Spust("probe '" + kniha + "'");
  ASSERT_EQ(vysledek.kod, 0);
  // The words of the "Moves: " line that are moves: " h2h3 c2c3 ... ".
  std::istringstream radek(vysledek.vystup.substr(0, vysledek.vystup.find('\n')));
  std::string tahy = " ", slovo;
  while (radek >> slovo)
    if (slovo.size() == 4 && slovo[0] >= 'a' && slovo[0] <= 'h' && slovo[1] >= '1' && slovo[1] <= '8')
      tahy += slovo + " ";
  ASSERT_GE(tahy.size(), 10u) << vysledek.vystup;  // two moves at least

  const std::string quorlin = (fs::path(QUORLIN_BINARY_DIR) / "quorlin").string();
  Zapis("commands", "uci\nsetoption name Book File value " + kniha + "\nisready\nposition startpos\ngo depth 2\n");
  const std::string prikaz =
      "cd '" + FSlozka.string() + "' && '" + quorlin + "' <commands >engine.out 2>&1; echo $? >engine.code";
  ASSERT_EQ(std::system(prikaz.c_str()), 0);
  const std::string vystup = ObsahSouboru(FSlozka / "engine.out");
  const std::size_t bestmove = vystup.find("bestmove ");
  ASSERT_NE(bestmove, std::string::npos) << vystup;
  const std::string tah = vystup.substr(bestmove + 9, vystup.find_first_of(" \n", bestmove + 9) - bestmove - 9);
  EXPECT_NE(tahy.find(" " + tah + " "), std::string::npos) << tah << " is not among" << tahy << "\n" << vystup;
  // Every book move was reported before the choice, as a line of its own with score 0.
  std::istringstream knizni(tahy);
  while (knizni >> slovo) EXPECT_NE(vystup.find(" score cp 0 pv " + slovo + "\n"), std::string::npos) << slovo;
}

}  // namespace
