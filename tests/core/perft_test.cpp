// Perft counts against the published tables, and properties checked over the perft walk:
// make/take back restores every position byte for byte, generation leaves the position
// unchanged (also on the in-check path), and the capture generator yields exactly the captures
// of the full list.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/coty.h"
#include "core/perft.h"
#include "core/rosady.h"
#include "core/rutiny.h"
#include "core/rychle.h"

namespace {

struct TPerftPripad {
  std::string fen;
  int hloubka;
  std::uint64_t listy;
};

// Reads "FEN; depth; count" lines; '#' starts a comment line.
std::vector<TPerftPripad> CtiPripady(const std::string& soubor) {
  std::ifstream vstup(std::string(QUORLIN_TEST_DATA) + "/" + soubor);
  EXPECT_TRUE(vstup.is_open()) << soubor;
  std::vector<TPerftPripad> pripady;
  std::string radek;
  while (std::getline(vstup, radek)) {
    if (radek.empty() || radek[0] == '#') continue;
    std::istringstream casti(radek);
    TPerftPripad pripad;
    std::string hloubka, listy;
    std::getline(casti, pripad.fen, ';');
    std::getline(casti, hloubka, ';');
    std::getline(casti, listy);
    pripad.hloubka = std::stoi(hloubka);
    pripad.listy = std::stoull(listy);
    pripady.push_back(pripad);
  }
  return pripady;
}

// Sets a game's castling set-up for the lifetime of the object and then puts the standard one
// back, also when an assertion leaves the test early.
class TRosadyHry {
 public:
  explicit TRosadyHry(const TRosady& rosady) { RosadyPartie = rosady; }
  ~TRosadyHry() { RosadyPartie = StandardniRosady; }
  TRosadyHry(const TRosadyHry&) = delete;
  TRosadyHry& operator=(const TRosadyHry&) = delete;
};

// Reads the FEN as a Chess960 or a standard game's and makes its set-up the game's.
Tpozice PoziceHry(const std::string& fen, bool chess960) {
  Tpozice pozice;
  TRosady rosady = StandardniRosady;
  rosady.Chess960 = chess960;
  EXPECT_EQ(CtiFEN(fen, pozice, rosady), "") << fen;
  RosadyPartie = rosady;
  return pozice;
}

void OverPerft(const std::string& soubor, bool chess960 = false) {
  const auto pripady = CtiPripady(soubor);
  ASSERT_FALSE(pripady.empty());
  TRosadyHry hra(StandardniRosady);
  for (const TPerftPripad& pripad : pripady) {
    Tpozice pozice = PoziceHry(pripad.fen, chess960);
    const Tpozice puvodni = pozice;
    EXPECT_EQ(Perft(pozice, pripad.hloubka), pripad.listy) << pripad.fen << " depth " << pripad.hloubka;
    EXPECT_TRUE(StejnePozice(pozice, puvodni)) << pripad.fen;
  }
}

TEST(Perft, PublishedCounts) { OverPerft("perft.txt"); }

// Minutes under sanitizers, seconds in Release: kept out of the everyday run.
TEST(SlowPerft, PublishedCountsDeep) { OverPerft("perft_slow.txt"); }

// Chess960: start positions, middle-game positions and every castling case (king on b or g, the
// rook beside the king or on its target, king and rook swapping, castling through or into check,
// a castling rook that shields its king), counted by Stockfish.
TEST(Perft, Chess960Counts) { OverPerft("perft960.txt", true); }

// All 960 start positions and the cases above to depth 6: about a quarter of an hour in Release.
TEST(SlowPerft, Chess960CountsDeep) { OverPerft("perft960_slow.txt", true); }

TEST(Perft, DivideListsRootMovesInGenerationOrder) {
  Tpozice pozice = ZakladniPozice;
  const auto koreny = PerftRozpis(pozice, 3);
  ASSERT_EQ(koreny.size(), 20u);
  EXPECT_EQ(TahNaText(koreny.front().tah), "a2a4");
  EXPECT_EQ(koreny.front().listy, 420u);  // published divide count of a2a4 at depth 3
  std::uint64_t soucet = 0;
  for (const auto& koren : koreny) soucet += koren.listy;
  EXPECT_EQ(soucet, 8902u);
  EXPECT_TRUE(StejnePozice(pozice, ZakladniPozice));
  EXPECT_EQ(PerftRozpis(pozice, 1).front().listy, 1u);
}

TEST(Perft, TooManyMovesBelowTheRootLeavesThePositionAsItWas) {
  // Black's only move b3-b2 leaves White a position with 218 legal moves.
  Tpozice pozice;
  ASSERT_EQ(CtiFEN("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Qp3Q2/p2Q4/kBNN1KB1 b - - 0 1", pozice), "");
  const Tpozice puvodni = pozice;
  try {
    Perft(pozice, 2);
    FAIL() << "no exception";
  } catch (const std::exception& chyba) {
    EXPECT_STREQ(chyba.what(), "Moc tahů v pozici");
  }
  EXPECT_TRUE(StejnePozice(pozice, puvodni));
}

// What the walk below has seen, so that a test can show its cases were actually exercised.
struct TPokryti {
  int uzly = 0, vSachu = 0, brani = 0, mimochodem = 0, rosady = 0, promeny = 0, dvojkroky = 0;
};

bool JeMimochodem(const Tpozice& pozice, const TTah1& tah) {
  const std::int8_t figura = pozice.sch[PoleNaIndex(tah.p1)];
  return (figura == 1 || figura == -1) && (tah.p1 & 15) != (tah.p2 & 15) && pozice.sch[PoleNaIndex(tah.p2)] == 0;
}

// A capture takes an enemy piece: a Chess960 castling moves the king onto its own rook.
bool JeBrani(const Tpozice& pozice, const TTah1& tah) {
  const std::int8_t figura = pozice.sch[PoleNaIndex(tah.p1)], cil = pozice.sch[PoleNaIndex(tah.p2)];
  return cil != 0 && (cil > 0) != (figura > 0);
}

std::vector<int> Klice(const TTahy& tahy, int od) {
  std::vector<int> klice;
  for (int i = od; i <= tahy.poctah; ++i)
    klice.push_back(tahy.t[i].p1 << 16 | tahy.t[i].p2 << 8 | (tahy.t[i].promena & 255));
  std::sort(klice.begin(), klice.end());
  return klice;
}

// Walks the tree to the depth and checks at every node: generation leaves the position
// unchanged; GenerujBrani matches GenerujTahy and MaBrani the list of GenerujBrani; each move
// restores the position when taken back.
void Projdi(Tpozice& pozice, int hloubka, TPokryti& pokryti) {
  ++pokryti.uzly;
  const Tpozice pred = pozice;
  TTahy tahy, brani;
  const bool sach = GenerujTahy(pozice, tahy);
  ASSERT_TRUE(StejnePozice(pozice, pred));
  const bool sachBrani = GenerujBrani(pozice, brani);
  ASSERT_TRUE(StejnePozice(pozice, pred));
  ASSERT_EQ(sach, sachBrani);
  // The question without the list agrees with the list.
  bool sachOtazky = !sach;
  ASSERT_EQ(MaBrani(pozice, sachOtazky), brani.poctah > 0);
  ASSERT_EQ(sachOtazky, sach);
  if (sach) {
    ++pokryti.vSachu;
    ASSERT_EQ(brani.poctah, tahy.poctah);
    for (int i = 1; i <= tahy.poctah; ++i) ASSERT_EQ(Klice(tahy, i), Klice(brani, i));
  } else {
    TTahy ocekavane{};
    for (int i = 1; i <= tahy.poctah; ++i) {
      const TTah1& tah = tahy.t[i];
      // No under-promotions, with or without capture.
      const bool podpromena = tah.promena != 0 && tah.promena != 5 && tah.promena != -5;
      if ((JeBrani(pozice, tah) || JeMimochodem(pozice, tah) || tah.promena != 0) && !podpromena)
        ocekavane.t[++ocekavane.poctah] = tah;
    }
    ASSERT_EQ(Klice(brani, 1), Klice(ocekavane, 1)) << "GenerujBrani differs";
  }
  for (int i = 1; i <= tahy.poctah; ++i) {
    const TTah1& tah = tahy.t[i];
    const std::int8_t figura = pozice.sch[PoleNaIndex(tah.p1)];
    if (JeBrani(pozice, tah)) ++pokryti.brani;
    if (JeMimochodem(pozice, tah)) ++pokryti.mimochodem;
    const bool rosada960 = JeRosada960(pozice.sch, PoleNaIndex(tah.p1), PoleNaIndex(tah.p2));
    if (rosada960 ||
        ((figura == 6 || figura == -6) && ((tah.p1 & 15) - (tah.p2 & 15) == 2 || (tah.p2 & 15) - (tah.p1 & 15) == 2)))
      ++pokryti.rosady;
    if (tah.promena != 0) ++pokryti.promeny;
    if ((figura == 1 || figura == -1) && ((tah.p1 >> 4) - (tah.p2 >> 4) == 2 || (tah.p2 >> 4) - (tah.p1 >> 4) == 2))
      ++pokryti.dvojkroky;
    const TTah2 tah2 = DoplnTah(tah, pozice);
    ProvedTah(pozice, tah);
    if (hloubka > 1) Projdi(pozice, hloubka - 1, pokryti);
    if (::testing::Test::HasFatalFailure()) return;
    VratTah(pozice, tah2);
    ASSERT_TRUE(StejnePozice(pozice, pred)) << TahNaText(tah);
  }
}

TEST(Perft, MakeTakeBackAndCaptureGeneratorOverTheWalk) {
  TPokryti pokryti;
  for (const char* fen :
       {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"}) {
    Tpozice pozice;
    ASSERT_EQ(CtiFEN(fen, pozice), "");
    Projdi(pozice, 4, pokryti);
    if (HasFatalFailure()) return;
  }
  // The walk must really have met every kind of move and the in-check path.
  EXPECT_GT(pokryti.uzly, 100000);
  EXPECT_GT(pokryti.vSachu, 1000);
  EXPECT_GT(pokryti.brani, 0);
  EXPECT_GT(pokryti.mimochodem, 0);
  EXPECT_GT(pokryti.rosady, 0);
  EXPECT_GT(pokryti.promeny, 0);
  EXPECT_GT(pokryti.dvojkroky, 0);
}

TEST(Perft, Chess960MakeTakeBackAndCaptureGeneratorOverTheWalk) {
  TRosadyHry hra(StandardniRosady);
  TPokryti pokryti;
  for (const char* fen : {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
                          "r4kr1/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w GAga - 0 1", "1rkr4/8/8/8/8/8/8/1RKR4 w DBdb - 0 1",
                          "rk2r3/1p6/8/8/8/8/6P1/RK2R3 b EAea - 0 1"}) {
    Tpozice pozice = PoziceHry(fen, true);
    Projdi(pozice, 4, pokryti);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(pokryti.uzly, 10000);
  EXPECT_GT(pokryti.vSachu, 100);
  EXPECT_GT(pokryti.rosady, 1000);
}

}  // namespace
