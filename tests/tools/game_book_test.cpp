#include "tools/book/game_book.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/rutiny.h"

namespace {

const std::string Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
const std::string PoE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";

struct TKniha {
  std::map<std::string, std::string> zaznamy;  // FEN -> "move games/points ... | name"
  std::string zpravy;                          // "game N, ..." lines
  int prectenych, prerusenych, vynechanych;
};

// Builds from PGN texts as the program does: a counting pass first when the builder wants one.
TKniha Sestav(const std::vector<std::string>& texty, const TNastaveniPartii& nastaveni = {}) {
  TKnihaPartii kniha(nastaveni);
  TKniha vysledek;
  for (const bool pocitej : {true, false}) {
    if (pocitej && !kniha.DvaPruchody()) continue;
    for (const std::string& text : texty) {
      std::istringstream vstup(text);
      TCtecPGN ctec(vstup, static_cast<std::size_t>(nastaveni.pultahy));
      TPartiePGN partie;
      while (ctec.Dalsi(partie)) {
        if (pocitej) {
          kniha.Spocitej(partie);
        } else if (const std::string zprava = kniha.Pridej(partie); !zprava.empty()) {
          vysledek.zpravy += "game " + std::to_string(partie.cislo) + ", " + zprava + "\n";
        }
      }
    }
  }
  std::string predchozi;
  for (const TZaznamPartii& zaznam : kniha.Zaznamy()) {
    const std::string fen = PoziceNaFEN(zaznam.data.Pozice);
    EXPECT_LT(predchozi, fen == predchozi ? "" : "~");  // each position once
    predchozi = fen;
    std::string text;
    for (int slot = 0; slot < 5; ++slot) {
      const TTah1& tah = zaznam.data.Tahy[slot];
      if (tah.p1 == PrazdnySlot) {
        EXPECT_EQ(zaznam.statistika[slot].hry, 0u);
        continue;
      }
      text += TahNaText(tah) + " " + std::to_string(zaznam.statistika[slot].hry) + "/" +
              std::to_string(zaznam.statistika[slot].pulBody) + " ";
    }
    vysledek.zaznamy[fen] = text + "| " + NazevNaText(zaznam.data.Nazev);
  }
  vysledek.prectenych = kniha.Prectenych();
  vysledek.prerusenych = kniha.Prerusenych();
  vysledek.vynechanych = kniha.Vynechanych();
  return vysledek;
}

// A game as PGN: the moves and the result, with the result tag too.
std::string Hra(const std::string& tahy, const std::string& vysledek, const std::string& tagy = "") {
  return "[Result \"" + vysledek + "\"]\n" + tagy + "\n" + tahy + " " + vysledek + "\n\n";
}

// The first moves of a table of games, and their results.
std::string Stul() {
  struct TRadek {
    const char* tah;
    std::vector<const char*> vysledky;
  };
  const TRadek radky[] = {
      {"1. e4 c5", {"1-0", "1-0", "0-1"}},
      {"1. e4 e5", {"1/2-1/2"}},                                           // e4: 4 games, 2.5 points
      {"1. d4", {"1-0", "1-0", "1-0"}},                                    // 3 games, 3 points
      {"1. c4", {"1/2-1/2", "1/2-1/2", "1/2-1/2", "1/2-1/2", "1/2-1/2"}},  // 5 games, 2.5 points
      {"1. b3", {"1-0", "1-0", "1/2-1/2"}},                                // 3 games, 2.5 points
      {"1. Nf3", {"1-0", "1/2-1/2", "0-1"}},                               // 3 games, 1.5 points
      {"1. h3", {"0-1", "1/2-1/2", "1-0"}},                                // 3 games, 1.5 points
      {"1. g3", {"0-1", "0-1", "0-1"}},                                    // 3 games, 0 points
      {"1. f4", {"1-0", "1-0"}},                                           // 2 games, 2 points
      {"1. a3", {"*", "*", "*"}},                                          // 3 games, unknown results
  };
  std::string text;
  for (const TRadek& radek : radky)
    for (const char* vysledek : radek.vysledky) text += Hra(radek.tah, vysledek);
  return text;
}

}  // namespace

// The five best by points, then by games, then by the move's bytes (g1f3 before h2h3); fewer
// than three games keep a move out whatever it scored.
TEST(GameBook, RanksMovesByPointsThenGamesThenBytes) {
  const TKniha kniha = Sestav({Stul()});
  EXPECT_EQ(kniha.zpravy, "");
  EXPECT_EQ(kniha.prectenych, 29);
  EXPECT_EQ(kniha.zaznamy.at(Start), "d2d4 3/6 c2c4 5/5 e2e4 4/5 b2b3 3/5 g1f3 3/3 | ");
  // Black's points: 1...c5 won one game of three for Black.
  EXPECT_EQ(kniha.zaznamy.at(PoE4), "c7c5 3/2 | ");
  EXPECT_EQ(kniha.zaznamy.size(), 2u);
}

TEST(GameBook, TheOptionsChooseWhichMovesEnter) {
  struct TPripad {
    const char* popis;
    TNastaveniPartii nastaveni;
    const char* start;  // the start position's record, empty when there is none
    const char* poE4;
  };
  const TPripad pripady[] = {
      {"White's moves only", {24, 3, TStrana::Bila, false}, "d2d4 3/6 c2c4 5/5 e2e4 4/5 b2b3 3/5 g1f3 3/3 | ", ""},
      {"Black's moves only", {24, 3, TStrana::Cerna, false}, "", "c7c5 3/2 | "},
      // Only the games the mover won or drew: 1.Nf3 and 1.h3 keep two games, 1.a3 none.
      // e2e4 and b2b3 tie on points and games: b2 is the lower square.
      {"only wins and draws", {24, 3, TStrana::Obe, true}, "d2d4 3/6 c2c4 5/5 b2b3 3/5 e2e4 3/5 | ", ""},
      {"one game is enough",
       {24, 1, TStrana::Obe, false},
       "d2d4 3/6 c2c4 5/5 e2e4 4/5 b2b3 3/5 f2f4 2/4 | ",
       "c7c5 3/2 e7e5 1/1 | "},
      {"one ply deep", {1, 1, TStrana::Obe, false}, "d2d4 3/6 c2c4 5/5 e2e4 4/5 b2b3 3/5 f2f4 2/4 | ", ""},
      {"more games than any move has", {24, 6, TStrana::Obe, false}, "", ""},
  };
  for (const TPripad& pripad : pripady) {
    const TKniha kniha = Sestav({Stul()}, pripad.nastaveni);
    const auto start = kniha.zaznamy.find(Start), poE4 = kniha.zaznamy.find(PoE4);
    EXPECT_EQ(start == kniha.zaznamy.end() ? "" : start->second, pripad.start) << pripad.popis;
    EXPECT_EQ(poE4 == kniha.zaznamy.end() ? "" : poE4->second, pripad.poE4) << pripad.popis;
  }
}

// A position counts once per game, with the move played the first time there.
TEST(GameBook, AGameThatComesBackToAPositionCountsThereOnce) {
  const TKniha kniha = Sestav({Hra("1. Nf3 Nf6 2. Ng1 Ng8 3. e4", "1-0")}, {24, 1, TStrana::Obe, false});
  EXPECT_EQ(kniha.zaznamy.at(Start), "g1f3 1/2 | ");
}

TEST(GameBook, NamesComeFromTheTagsMostGamesAtAPositionCarry) {
  const std::string najdorf = "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 6. Be3";
  const std::string dragon = "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 g6 6. Be3";
  const std::string sicilian = "[Opening \"Sicilian Defence\"]\n";
  // Latin-1 tags.
  const std::string francaise =
      "[Opening \"D\xE9"
      "fense fran\xE7"
      "aise\"]\n[Variation \"Variante d'avance\"]\n";
  const std::string french = "1. e4 e6 2. d4 d5 3. e5 c5";
  const TKniha kniha =
      Sestav({Hra(najdorf, "1-0", sicilian + "[Variation \"Najdorf\"]\n"),
              Hra(dragon, "0-1", sicilian + "[Variation \"Dragon\"]\n"), Hra("1. e4 c5 2. Nc3 Nc6", "*", sicilian),
              Hra(french, "1-0", francaise), Hra(french, "0-1", francaise), Hra(french, "1/2-1/2", francaise),
              // No tags: it names nothing, and its own positions take the name before them.
              Hra(french + " 4. c3 Nc6", "1-0")},
             {24, 1, TStrana::Obe, false});
  // 38 bytes joined; cut to 30, the blank that ends the cut goes too.
  const std::string avance =
      "D\xC3\xA9"
      "fense fran\xC3\xA7"
      "aise: Variante";
  const std::map<std::string, std::string> ocekavano = {
      // Three Sicilians and three French games: no name has a majority.
      {Start, ""},
      {PoE4, ""},
      // Only Sicilians: no variation has a majority among the three.
      {"rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6", "Sicilian Defence"},
      {"rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -", "Sicilian Defence"},
      {"rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq -", "Sicilian Defence: Najdorf"},
      {"rnbqkb1r/pp2pp1p/3p1np1/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq -", "Sicilian Defence: Dragon"},
      {"rnbqkbnr/pppp1ppp/4p3/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", avance},
      // The untagged game alone: named after the position before.
      {"rnbqkbnr/pp3ppp/4p3/2ppP3/3P4/8/PPP2PPP/RNBQKBNR w KQkq c6", avance},
      {"rnbqkbnr/pp3ppp/4p3/2ppP3/3P4/2P5/PP3PPP/RNBQKBNR b KQkq -", avance},
  };
  for (const auto& [fen, nazev] : ocekavano) {
    const auto zaznam = kniha.zaznamy.find(fen);
    ASSERT_NE(zaznam, kniha.zaznamy.end()) << fen;
    EXPECT_EQ(zaznam->second.substr(zaznam->second.find("| ") + 2), nazev) << fen;
  }
}

// A bad move ends its game there: the moves before it count, the next game is read as usual.
TEST(GameBook, ABadMoveEndsItsGameAndTheBuildGoesOn) {
  const TKniha kniha = Sestav({Hra("1. e4 e5 2. Nf3 Nc6", "1-0") + Hra("1. e4 e5 2. Nf3 Nf6 3. Nxe9 Nxe4", "0-1") +
                               Hra("1. e4 e5 2. Qh5 Ke7 3. Qxe5#", "1-0") + Hra("1. d4 d5 2. Ke3", "*") +
                               "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2X w - - 0 1\"]\n\n1. Kd2 *\n\n" +
                               "[Variant \"Crazyhouse\"]\n\n1. e4 *\n\n" +
                               // White and Black knights that both reach d2 and e7.
                               "[SetUp \"1\"]\n[FEN \"4k3/8/2n3n1/8/8/5N2/8/1N2K3 w - - 0 30\"]\n\n30. Nbd2 Ne7 "
                               "31. Ke2 *\n\n"},
                              {24, 1, TStrana::Obe, false});
  EXPECT_EQ(kniha.zpravy,
            "game 2, move 3: Nxe9 is not a legal move\n"
            "game 4, move 2: Ke3 is not a legal move\n"
            "game 5, cannot read its FEN '4k3/8/8/8/8/8/8/4K2X w - - 0 1': Invalid figure letter (X).\n"
            "game 6, variant 'Crazyhouse' is not chess\n"
            "game 7, move 30: Ne7 is ambiguous\n");
  EXPECT_EQ(kniha.prectenych, 7);
  EXPECT_EQ(kniha.prerusenych, 3);
  EXPECT_EQ(kniha.vynechanych, 2);
  // The second game's moves up to the bad one are in.
  EXPECT_EQ(kniha.zaznamy.at("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -"), "g8f6 1/2 b8c6 1/0 | ");
  EXPECT_EQ(kniha.zaznamy.at("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6"), "g1f3 2/2 d1h5 1/2 | ");
  EXPECT_EQ(kniha.zaznamy.at("4k3/8/2n3n1/8/8/5N2/8/1N2K3 w - -"), "b1d2 1/0 | ");
  EXPECT_EQ(kniha.zaznamy.count("4k3/8/2n3n1/8/8/5N2/3N4/4K3 b - -"), 0u);
}

TEST(GameBook, SeveralInputsAddUp) {
  const TKniha kniha =
      Sestav({Hra("1. e4", "1-0") + Hra("1. d4", "0-1"), Hra("1. e4", "1/2-1/2") + Hra("1. e4", "0-1")},
             {24, 3, TStrana::Obe, false});
  EXPECT_EQ(kniha.zaznamy.at(Start), "e2e4 3/3 | ");
  EXPECT_EQ(kniha.prectenych, 4);
}

TEST(GameBook, NamesFromTagsAreUtf8AndFit) {
  EXPECT_EQ(NazevZTagu("  Caro-Kann  "), "Caro-Kann");
  EXPECT_EQ(NazevZTagu("R\xC3\xA9ti"), "R\xC3\xA9ti");  // UTF-8 is kept
  EXPECT_EQ(NazevZTagu("R\xE9ti"), "R\xC3\xA9ti");      // Latin-1 is converted
  // 29 bytes and a two-byte character: the character does not fit and is dropped whole.
  EXPECT_EQ(NazevZTagu(std::string(29, 'x') + "\xC3\xA9"), std::string(29, 'x'));
  EXPECT_EQ(NazevZTagu(std::string(40, 'y')), std::string(30, 'y'));
}

// The counting pass only saves memory: a book of moves that two or three games played holds
// exactly the moves and counts that a one-pass build of every move holds, once the rarer moves
// are struck from it. (Positions with five moves in the one-pass book are left out: a move
// ranked sixth there may enter once the rarer ones are gone.)
TEST(GameBook, TheCountingPassLosesNoMove) {
  std::ifstream soubor(std::string(QUORLIN_TEST_DATA) + "/selfplay.pgn", std::ios::binary);
  std::stringstream text;
  text << soubor.rdbuf();
  const TKniha vsechno = Sestav({text.str()}, {24, 1, TStrana::Obe, false});
  for (const int minHer : {2, 3}) {
    const TKniha kniha = Sestav({text.str()}, {24, minHer, TStrana::Obe, false});
    std::size_t porovnano = 0;
    for (const auto& [fen, zaznam] : vsechno.zaznamy) {
      // "move games/halfpoints ... | name": the moves of at least minHer games.
      std::istringstream slova(zaznam.substr(0, zaznam.find('|')));
      std::string tah, pocty, tahy;
      int vsech = 0;
      while (slova >> tah >> pocty) {
        ++vsech;
        if (std::stoi(pocty) >= minHer) tahy += tah + " " + pocty + " ";
      }
      if (vsech == 5) continue;
      const auto jiny = kniha.zaznamy.find(fen);
      EXPECT_EQ(jiny == kniha.zaznamy.end() ? "" : jiny->second.substr(0, jiny->second.find('|')), tahy)
          << minHer << " " << fen;
      porovnano += !tahy.empty();
    }
    EXPECT_GT(porovnano, 3u) << minHer;
  }
}
