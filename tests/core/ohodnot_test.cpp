// Tests of the static evaluation. Every expected score was worked out by hand from the evaluation's
// rules; the comment beside each case names the terms that make it up.
#include "core/ohodnot.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "core/coty.h"
#include "core/rutiny.h"
#include "core/rychle.h"
#include "tests/position_mirror.h"

namespace {

constexpr std::uint8_t vsechnaPrava = bBileMaleRosada | bBileVelkeRosada | bCerneMaleRosada | bCerneVelkeRosada;

// A position from a list of pieces such as "Ke1 Pe2 ke8": upper case White, lower case Black,
// then the square. No castling rights unless given; White to move; no en-passant file.
Tpozice Rozestav(std::string_view kusy, std::uint8_t b = bBilyTahne) {
  Tpozice pozice{};
  pozice.stav.b = b;
  pozice.stav.mimoch = ZadnyMimochod;
  constexpr std::string_view znaky = "PNBRQK";
  for (std::size_t i = 0; i < kusy.size(); ++i) {
    if (kusy[i] == ' ') continue;
    const char znak = kusy[i];
    const bool bily = znak >= 'A' && znak <= 'Z';
    const auto druh = znaky.find(bily ? znak : static_cast<char>(znak - 'a' + 'A'));
    EXPECT_NE(druh, std::string_view::npos) << "unknown piece " << znak;
    const int sloupec = kusy.at(i + 1) - 'a', rada = kusy.at(i + 2) - '1';
    pozice.sch[sloupec * 8 + rada] = static_cast<std::int8_t>((bily ? 1 : -1) * static_cast<int>(druh + 1));
    i += 2;
  }
  return pozice;
}

Tpozice ZFEN(std::string_view fen) {
  Tpozice pozice{};
  EXPECT_EQ(CtiFEN(fen, pozice), "") << fen;
  return pozice;
}

// The start position with pieces moved: each step is "e2e4" (from, to).
Tpozice ZeZakladni(std::string_view tahy, std::uint8_t b = vsechnaPrava | bBilyTahne) {
  Tpozice pozice = ZakladniPozice;
  pozice.stav.b = b;
  for (std::size_t i = 0; i + 4 <= tahy.size(); i += 5) {
    const int odkud = (tahy[i] - 'a') * 8 + (tahy[i + 1] - '1');
    const int kam = (tahy[i + 2] - 'a') * 8 + (tahy[i + 3] - '1');
    pozice.sch[kam] = pozice.sch[odkud];
    pozice.sch[odkud] = 0;
  }
  return pozice;
}

std::string Popis(const Tpozice& pozice) {
  std::string text;
  static constexpr char znaky[] = "kqrbnp.PNBRQK";
  for (int rada = 7; rada >= 0; --rada) {
    for (int sloupec = 0; sloupec < 8; ++sloupec) text += znaky[pozice.sch[sloupec * 8 + rada] + 6];
    text += '/';
  }
  return text + " b=" + std::to_string(pozice.stav.b);
}

struct TPripad {
  Tpozice pozice;
  int ocekavano;
  const char* duvod;
};

// Checks the score and that the colour-mirrored position scores exactly the negation.
void Over(const TPripad& pripad) {
  SCOPED_TRACE(std::string(pripad.duvod) + "  " + Popis(pripad.pozice));
  EXPECT_EQ(Ohodnot(pripad.pozice), pripad.ocekavano);
  EXPECT_EQ(Ohodnot(ZrcadloBarev(pripad.pozice)), -pripad.ocekavano);
}

TEST(Ohodnot, WorkedExamples) {
  const TPripad pripady[] = {
      {ZakladniPozice, 0, "start position: every term is matched by its mirror"},
      {ZFEN("r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 4 4"), 0, "colour-symmetric opening"},
      {ZFEN("4k3/1pp2p2/4p3/r7/R7/4P3/1PP2P2/4K3 b - - 0 1"), 0, "colour-symmetric endgame"},
      {ZeZakladni("e2e4", vsechnaPrava), 170, "1. e4: pawn table e4 250, the e-pawn loses its 80 for a pawn beside"},
      {Rozestav("Ka1 Qb1 kh1"), 9800, "queen 9500, black king 6 steps from the centre +600, 5 steps from ours -300"},
      {Rozestav("Ke1 Pe2 ke8"), 980, "pawn 1000, passed 100, 2nd rank -20, isolated -100, kings cancel"},
      {Rozestav("Ke3 Rd1 Rd2 ke5"), 11200, "two rooks 11000 and 2 x 100 on the open d-file"},
      {Rozestav("Ke3 Rd1 Rd2 ke5 pd7"), 10020, "a black pawn closes the d-file: no rook bonus"},
      {ZFEN("r3k2r/pp3ppp/2n5/3P4/8/5N2/PP3PPP/R3K2R w Kq - 0 1"), 1250, "passed isolated d5 and pawn material"},
      {ZFEN("6k1/5ppp/8/3PP3/8/8/5PPP/6K1 w - - 0 1"), 2660, "pawn endgame: beside, passed, advancement"},
  };
  for (const TPripad& pripad : pripady) Over(pripad);
}

TEST(Ohodnot, SideWithoutKing) {
  EXPECT_EQ(Ohodnot(Rozestav("Qd1 Ra1 ke8")), -32766);
  EXPECT_EQ(Ohodnot(Rozestav("Ke1 qd8 ra8")), 32766);
  EXPECT_EQ(Ohodnot(Rozestav("qd8 Pe2")), -32766) << "White is examined first";
  EXPECT_EQ(Ohodnot(Rozestav("")), -32766) << "White is examined first";
}

// One small position per term; each would score differently if its term were dropped, applied
// in the wrong phase or mirrored wrongly for Black (the mirrored position is checked too).
TEST(Ohodnot, EachTerm) {
  const TPripad pripady[] = {
      // Square tables, castling: both sides keep much material.
      {ZeZakladni("g1f3"), 200, "knight table: g1 -100 to f3 +100"},
      {ZeZakladni("f1d3"), -100, "bishop table: f1 0 to d3 -100"},
      {ZeZakladni("g1f3 f1d3 e1g1 h1f1", bCerneMaleRosada | bCerneVelkeRosada | bBilyTahne), 300,
       "knight +200, bishop -100, king table g1 500, no castling right left -300"},
      {ZeZakladni("", bCerneMaleRosada | bCerneVelkeRosada | bBilyTahne), -300, "White lost both castling rights"},
      {ZeZakladni("", bBileVelkeRosada | bCerneMaleRosada | bBilyTahne), 0, "one right is enough"},
      // King activity in a side's own endgame.
      {Rozestav("Ka1 ke5"), -600, "own endgame: king a1 is 3 + 3 steps from the centre"},
      {Rozestav("Kh4 kf4"), -200, "h4 -300 against f4 +100; no opposition term without enemy material"},
      {Rozestav("Kh4 kf4 ra8"), -6000, "rook -5500 open -100, king h4 -300, opposition on the h-file -100"},
      {Rozestav("Ka1 kd4 rh8"), -6080, "rook -5500 open -100, a1 -600, one step beyond 2 on each axis +120"},
      // Queen next to the edge of a lone king.
      {Rozestav("Kd4 Qb3 ka5"), 9940, "queen 9500 on the b-file +200, black king a5 +300, one step away -60"},
      {Rozestav("Kd4 Qb3 ka5 rh8"), 3845, "no queen term: Black is not in its endgame; trading rule 5500 / 100"},
      // Pawn structure (both kings e1/e8 in their own endgame cancel at -300 and +300).
      {Rozestav("Ke1 ke8 Pd4 Pe3"), 2750, "d4 protected and passed 250 + 350, e3 passed 100 + 50"},
      {Rozestav("Ke1 ke8 Pd4 Pe3 pd6"), 1300, "d4 protected 100 + 100, e3 20, d6 20 and isolated -100"},
      {Rozestav("Ke1 ke8 Pd4 Pe4"), 2660, "each: beside 80, passed 100, 4th rank 150"},
      {Rozestav("Ke1 ke8 Pa2 Pa3"), 1830, "a2 80, a3 150, both isolated, one doubled -200"},
      {Rozestav("Ke1 ke8 Pa2 Pc2 Ph3"), 3010, "a2, c2 and h3 are isolated; passed 80, 80, 150"},
      {Rozestav("Ke1 ke8 Pe4 pd3"), -200, "pawns that passed each other: e4 100 + 150, d3 100 + 350, both isolated"},
      {Rozestav("Ke1 ke8 Pa7"), 2500, "passed on the 7th rank: 100 + 1500, isolated -100"},
      {Rozestav("Ke1 ke8 Pa6 Pb7"), 5200, "b7 protected and passed 250 + 2500, a6 passed 100 + 350"},
      // Bishop pair and the trading rule.
      {Rozestav("Ke1 Bc1 Bf1 ke8"), 6900, "bishops 6600, pair 300, black king +300 and -300"},
      {Rozestav("Ke1 Bc1 Nf1 ke8"), 6500, "no pair with bishop and knight"},
      {Rozestav("Ke1 Ra1 Bc1 Bf1 ke8 nb8 ng8 nc6"), 2900, "a lead of exactly 2500 does not trade; rook 100, pair 300"},
      {Rozestav("Ke1 Ra1 Bc1 Bf1 ke8 nb8 nc6"), 6036, "lead 5700: Black's 6400 grows by 64"},
      {Rozestav("Ke1 Qa1 Qb1 Qc1 Qd1 ke8 qa8 qb8 qc8 rd8"), 3560,
       "material sums beyond 16 bits: 38000 - (34000 + 340), rook -100"},
  };
  for (const TPripad& pripad : pripady) Over(pripad);
}

TEST(Ohodnot, LopsidedPositionStaysBelowMateBand) {
  // All White's pieces and pawns against a lone king: 43080 by the rules, which 16-bit arithmetic
  // would wrap to a negative score.
  Tpozice pozice = ZakladniPozice;
  for (int i = 0; i < 64; ++i)
    if (pozice.sch[i] < 0 && pozice.sch[i] != -kral) pozice.sch[i] = 0;
  Over({pozice, MezOhodnoceni, "all White's material against a lone king"});
}

TEST(Ohodnot, PhaseOfASide) {
  struct {
    int damy, veze, lehke, faze;
  } const pripady[] = {
      {0, 0, 0, 3}, {0, 0, 1, 3}, {0, 0, 2, 2}, {0, 0, 3, 2}, {0, 0, 4, 1}, {0, 1, 0, 2}, {0, 1, 1, 2},
      {0, 1, 2, 1}, {0, 2, 0, 2}, {0, 2, 1, 1}, {1, 0, 0, 2}, {1, 0, 1, 1}, {1, 1, 0, 1}, {3, 0, 0, 2},
  };
  for (const auto& p : pripady)
    EXPECT_EQ(FazeStrany(p.damy, p.veze, p.lehke), p.faze)
        << p.damy << " queens, " << p.veze << " rooks, " << p.lehke << " minor pieces";
}

// Many random positions (two kings, up to 24 other pieces, pawns never on the first or last rank,
// random state): the colour mirror scores exactly the negation, the side to move and the en-passant
// file change nothing, and the score stays in range.
TEST(Ohodnot, ColourMirrorOfRandomPositions) {
  std::mt19937 nahoda(20261215);
  for (int pokus = 0; pokus < 20000; ++pokus) {
    const Tpozice pozice = NahodnaPozice(nahoda);
    SCOPED_TRACE(Popis(pozice));
    const int skore = Ohodnot(pozice);
    ASSERT_EQ(Ohodnot(ZrcadloBarev(pozice)), -skore);
    Tpozice jinyStav = pozice;
    jinyStav.stav.b ^= bBilyTahne;
    jinyStav.stav.mimoch = static_cast<std::int8_t>(nahoda() % 8);
    ASSERT_EQ(Ohodnot(jinyStav), skore);
    ASSERT_LE(skore, MezOhodnoceni);
    ASSERT_GE(skore, -MezOhodnoceni);
    // The breakdown adds up to the evaluation.
    const TRozpisOhodnoceni rozpis = RozpisOhodnoceni(pozice);
    const std::int32_t soucet =
        rozpis.Material + rozpis.Vymena + rozpis.Pesci + rozpis.Figury + rozpis.Rosada + rozpis.DvojiceStrelcu;
    ASSERT_EQ(rozpis.Celkem, skore);
    ASSERT_EQ(std::clamp(soucet, -MezOhodnoceni, MezOhodnoceni), skore);
  }
}

// Checks the colour mirror at every position of a walk of all legal moves to the given depth.
void ProjdiAZrcadli(Tpozice& pozice, int hloubka, long& pocetPozic) {
  ++pocetPozic;
  const int skore = Ohodnot(pozice);
  if (Ohodnot(ZrcadloBarev(pozice)) != -skore) {
    ADD_FAILURE() << "mirror does not negate " << skore << " at " << Popis(pozice);
    return;
  }
  if (hloubka == 0) return;
  TTahy tahy;
  GenerujTahy(pozice, tahy);
  for (int i = 1; i <= tahy.poctah; ++i) {
    const TTah2 zpet = DoplnTah(tahy.t[i], pozice);
    ProvedTah(pozice, tahy.t[i]);
    ProjdiAZrcadli(pozice, hloubka - 1, pocetPozic);
    VratTah(pozice, zpet);
  }
}

TEST(Ohodnot, ColourMirrorAlongMoveWalks) {
  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "6k1/5ppp/8/3PP3/8/8/5PPP/6K1 w - - 0 1",
      "8/8/3k4/8/8/8/1Q6/K7 b - - 0 1",
      "2r3k1/1b3pp1/p3p2p/1p1nP3/3N4/P3B2P/1P3PP1/2R3K1 w - - 0 1",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    Tpozice pozice = ZFEN(fen);
    long pocetPozic = 0;
    ProjdiAZrcadli(pozice, 3, pocetPozic);
    EXPECT_GT(pocetPozic, 100);
  }
}

}  // namespace
