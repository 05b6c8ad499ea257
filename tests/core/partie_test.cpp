// The game record, the search copy of its reversible tail, and the draw test.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/coty.h"
#include "core/partie.h"
#include "core/rutiny.h"
#include "core/rychle.h"

namespace {

// A position with its game record, as the engine keeps them.
class Hra : public ::testing::Test {
 protected:
  void TearDown() override {
    SmazPartii(FPartie);
    SmazPartii(FKopie);
  }
  void Nastav(const std::string& fen) {
    SmazPartii(FPartie);
    ASSERT_EQ(CtiFEN(fen, FPozice), "");
  }
  static void Zahraj(Tpozice& pozice, PJednoPartie& partie, const std::string& tah) {
    const TTah1 tah1 = TextNaTah(tah, !(pozice.stav.b & bBilyTahne));
    PridejDoPartie(partie, DoplnTah(tah1, pozice));
    ProvedTah(pozice, tah1);
  }
  void Zahraj(const std::vector<std::string>& tahy) {
    for (const std::string& tah : tahy) Zahraj(FPozice, FPartie, tah);
  }
  // Copies the reversible tail for a search and plays the search line on a copy of the position.
  bool RemizaPoHledani(const std::vector<std::string>& linie) {
    EXPECT_EQ(KopirujPartii(FPozice, FPartie, FKopie), FOcekavanaKopie);
    Tpozice pozice = FPozice;
    for (const std::string& tah : linie) Zahraj(pozice, FKopie, tah);
    return JeRemiza(FKopie, pozice);
  }

  Tpozice FPozice = ZakladniPozice;
  PJednoPartie FPartie = nullptr;
  PJednoPartie FKopie = nullptr;
  int FOcekavanaKopie = 0;
};

TEST_F(Hra, RepetitionNeedsThePositionWithinTheSearchHistory) {
  Nastav("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  Zahraj({"g1f3", "g8f6", "f3g1"});
  // The oldest move (Nf3) is left out: the start position is not part of the history.
  FOcekavanaKopie = 2;
  EXPECT_FALSE(RemizaPoHledani({"f6g8"}));
  EXPECT_EQ(TahNaText(TTah1{FKopie->l->t2.p1, FKopie->l->t2.p2, 0}), "f3g1");
  EXPECT_EQ(TahNaText(TTah1{FKopie->l->l->t2.p1, FKopie->l->l->t2.p2, 0}), "g8f6");
  EXPECT_EQ(FKopie->l->l->l, nullptr);

  Zahraj({"f6g8", "g1f3", "g8f6", "f3g1"});
  FOcekavanaKopie = 6;
  EXPECT_TRUE(RemizaPoHledani({"f6g8"}));
}

TEST_F(Hra, CopyStopsAtTheLastIrreversibleMove) {
  Nastav("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  Zahraj({"e2e4", "e7e5", "g1f3", "b8c6"});
  EXPECT_EQ(KopirujPartii(FPozice, FPartie, FKopie), 2);
  SmazPartii(FPartie);
  EXPECT_EQ(KopirujPartii(FPozice, FPartie, FKopie), 0);
  EXPECT_EQ(FKopie, nullptr);
}

TEST_F(Hra, FiftyMoveCounter) {
  // 100 reversible moves without any repetition, found by a walk that avoids seen positions.
  Nastav("r3k2r/1pp1pp2/2n2n2/8/8/2N2N2/1PP1PP2/R3K2R w - - 0 1");
  std::set<std::string> videne;
  auto klic = [](const Tpozice& pozice) { return std::string(reinterpret_cast<const char*>(&pozice), 66); };
  videne.insert(klic(FPozice));
  for (int pultah = 0; pultah < 100; ++pultah) {
    TTahy tahy;
    GenerujTahy(FPozice, tahy);
    bool nalezen = false;
    for (int i = tahy.poctah; i >= 1 && !nalezen; --i) {
      const TTah2 tah2 = DoplnTah(tahy.t[i], FPozice);
      ProvedTah(FPozice, tahy.t[i]);
      if (!JeNevratny(FPozice.sch, tah2) && videne.insert(klic(FPozice)).second) {
        PridejDoPartie(FPartie, tah2);
        nalezen = true;
      } else {
        VratTah(FPozice, tah2);
      }
    }
    ASSERT_TRUE(nalezen) << "walk stuck at ply " << pultah;
  }
  PultahuDoRemizy = 101;
  EXPECT_FALSE(JeRemiza(FPartie, FPozice));
  PultahuDoRemizy = 100;
  EXPECT_TRUE(JeRemiza(FPartie, FPozice));

  // Taking every move back restores the position that was set and empties the record.
  while (FPartie != nullptr) {
    VratTah(FPozice, FPartie->t2);
    OdeberZPartie(FPartie);
  }
  Tpozice nastavena;
  CtiFEN("r3k2r/1pp1pp2/2n2n2/8/8/2N2N2/1PP1PP2/R3K2R w - - 0 1", nastavena);
  EXPECT_TRUE(StejnePozice(FPozice, nastavena));
  OdeberZPartie(FPartie);  // nothing on an empty record
  EXPECT_EQ(FPartie, nullptr);
}

TEST_F(Hra, HalfmoveClockAtAndBeyondTheLimit) {
  Nastav("4k3/4p3/8/8/8/8/8/4K2R w K - 99 60");
  EXPECT_EQ(PultahuDoRemizy, 1);
  EXPECT_FALSE(JeRemiza(FPartie, FPozice));
  Zahraj({"e1f1"});
  EXPECT_TRUE(JeRemiza(FPartie, FPozice));
  Zahraj({"e7e5"});  // irreversible, yet the walk counts it
  EXPECT_TRUE(JeRemiza(FPartie, FPozice));

  Nastav("4k3/4p3/8/8/8/8/8/4K2R w K - 98 60");
  Zahraj({"e1f1"});
  EXPECT_FALSE(JeRemiza(FPartie, FPozice));

  Nastav("4k3/4p3/8/8/8/8/8/4K2R w K - 100 60");
  EXPECT_EQ(PultahuDoRemizy, 0);
  EXPECT_TRUE(JeRemiza(FPartie, FPozice));
  // Beyond 100 counts as already reached.
  Nastav("4k3/4p3/8/8/8/8/8/4K2R w K - 150 60");
  EXPECT_TRUE(JeRemiza(FPartie, FPozice));
  Zahraj({"e1f1"});
  EXPECT_TRUE(JeRemiza(FPartie, FPozice));
}

TEST(JeNevratny, CapturesPromotionsAndPawnMoves) {
  struct TPripad {
    const char* fen;
    const char* tah;
    bool nevratny;
  };
  const TPripad pripady[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", true},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", true},
      {"4k3/8/8/8/8/8/1p6/4K3 b - - 0 1", "b2b1q", true},
  };
  for (const TPripad& pripad : pripady) {
    Tpozice pozice;
    CtiFEN(pripad.fen, pozice);
    const TTah1 tah = TextNaTah(pripad.tah, !(pozice.stav.b & bBilyTahne));
    const TTah2 tah2 = DoplnTah(tah, pozice);
    ProvedTah(pozice, tah);
    EXPECT_EQ(JeNevratny(pozice.sch, tah2), pripad.nevratny) << pripad.tah;
  }
}

}  // namespace
