/*
 * Checks how search states are kept between searches: DejInfo fills the caller's TMeziData for a
 * position, Pridej hands a state back, and SmazSeznam forgets what was kept. Three tests look at
 * the state a new store makes for a position it has not met. The last test returns changed copies
 * of one state and reads the store after each, so its steps build on one another.
 */
#include "search/mezivypocet.h"

#include <gtest/gtest.h>

#include "core/ohodnot.h"
#include "core/rutiny.h"

namespace {

Tpozice Fen(const char* fen) {
  Tpozice pozice{};
  // CtiFEN returns an error text, empty on success. ASSERT_EQ cannot be used in a function that
  // returns a value, so a bad FEN fails the test but the position is still returned.
  EXPECT_EQ(CtiFEN(fen, pozice), "") << fen;
  return pozice;
}

}  // namespace

TEST(Mezivypocet, FreshStateOfTheStartPosition) {
  TMezivypocet store;
  store.SetAspirationWindowSize(250);
  TMeziData data;
  store.DejInfo(ZakladniPozice, data);
  const std::int16_t e = Ohodnot(ZakladniPozice);
  EXPECT_EQ(data.Hloubka, 0);
  EXPECT_EQ(data.I, 1);
  EXPECT_EQ(data.Platnych, 1);
  EXPECT_FALSE(data.Dojeto);
  EXPECT_EQ(data.Tahy.poctah, 20);
  EXPECT_EQ(data.Hodnoty[1], e);
  EXPECT_EQ(data.Alfa, e - 250);
  EXPECT_EQ(data.Beta, e + 250);
  EXPECT_TRUE(StejnePozice(data.Pozice, ZakladniPozice));
}

TEST(Mezivypocet, FirstWindowNearTheLimits) {
  // Seven queens against a bare king score at the top of the ordinary range, and the mirror at
  // its bottom: the window then ends one point beyond e instead of crossing the mate limit.
  const struct {
    const char* fen;
    std::int16_t window;
    // Expected bounds as offsets from e: window 0 gives e for both, while White's seven queens
    // with 250 give e - 250 and e + 1.
    int alfaFromE, betaFromE;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 0},
      {"4k3/8/8/8/8/8/8/QQQQKQQQ w - - 0 1", 250, -250, 1},
      {"qqqqkqqq/8/8/8/8/8/8/4K3 w - - 0 1", 250, -1, 250},
  };
  for (const auto& c : cases) {
    const Tpozice pozice = Fen(c.fen);
    const int e = Ohodnot(pozice);
    TMezivypocet store;
    store.SetAspirationWindowSize(c.window);
    TMeziData data;
    store.DejInfo(pozice, data);
    EXPECT_EQ(data.Alfa, e + c.alfaFromE) << c.fen;
    EXPECT_EQ(data.Beta, e + c.betaFromE) << c.fen;
  }
}

TEST(Mezivypocet, NoLegalMoveGivesAnEmptyList) {
  TMezivypocet store;
  TMeziData data;
  // Stalemate: the pawn covers d1 and f1, the black king d2, e2 and f2.
  store.DejInfo(Fen("8/8/8/8/8/4k3/4p3/4K3 w - - 0 1"), data);
  EXPECT_EQ(data.Tahy.poctah, 0);
}

TEST(Mezivypocet, PridejKeepsTheFurtherAdvancedState) {
  TMezivypocet store;
  TMeziData data;
  store.DejInfo(ZakladniPozice, data);
  data.Hloubka = 4;
  data.I = 7;
  store.Pridej(data);

  // Depth is compared before the move index: depth 3 at move 20 does not replace depth 4 at move
  // 7.
  TMeziData shallower = data;
  shallower.Hloubka = 3;
  shallower.I = 20;
  store.Pridej(shallower);
  TMeziData back;
  store.DejInfo(ZakladniPozice, back);
  EXPECT_EQ(back.Hloubka, 4);
  EXPECT_EQ(back.I, 7);

  TMeziData furtherPass = data;
  furtherPass.I = 9;
  store.Pridej(furtherPass);
  store.DejInfo(ZakladniPozice, back);
  EXPECT_EQ(back.I, 9);

  // With depth 4 and move 9 on both sides the stored state stays; Alfa = 1 marks the copy that
  // must not get in.
  TMeziData samePass = data;
  samePass.I = 9;
  samePass.Alfa = 1;
  store.Pridej(samePass);
  store.DejInfo(ZakladniPozice, back);
  EXPECT_NE(back.Alfa, 1);

  // A copy: changing it leaves the store alone; clearing the list forgets the state.
  back.Hloubka = 50;
  store.DejInfo(ZakladniPozice, back);
  EXPECT_EQ(back.Hloubka, 4);
  store.SmazSeznam();
  store.DejInfo(ZakladniPozice, back);
  EXPECT_EQ(back.Hloubka, 0);
}
