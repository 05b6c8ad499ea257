// Move generation and making: list order, the front part, pins, en passant, castling, the
// in-check path and the list limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/coty.h"
#include "core/rutiny.h"
#include "core/rychle.h"

namespace {

// Checks the move generators, making and taking back moves, and the attack test on small hand-set
// positions. Positions come mostly from FENs read by Pozice; GenerujTahy or GenerujBrani fills a
// TTahy, whose moves are then compared as text, as a whole ordered list through Texty or one at a
// time through Obsahuje. The making test runs DoplnTah, ProvedTah and VratTah in that order and
// compares whole positions with StejnePozice. A FEN that Pozice cannot read is reported as a
// failure, but the test still runs on.
Tpozice Pozice(const std::string& fen) {
  Tpozice pozice;
  EXPECT_EQ(CtiFEN(fen, pozice), "") << fen;
  return pozice;
}

// Keeps the list's order, which several tests compare exactly. The list counts from 1: its moves
// are t[1] to t[poctah], both included.
std::vector<std::string> Texty(const TTahy& tahy) {
  std::vector<std::string> texty;
  for (int i = 1; i <= tahy.poctah; ++i) texty.push_back(TahNaText(tahy.t[i]));
  return texty;
}

// Compares the whole text, so a promotion matches only with its piece letter: "a7a8q" is found,
// "a7a8" is not.
bool Obsahuje(const TTahy& tahy, const std::string& tah) {
  for (const std::string& text : Texty(tahy))
    if (text == tah) return true;
  return false;
}

TEST(GenerujTahy, StartPositionInListOrder) {
  Tpozice pozice = ZakladniPozice;
  TTahy tahy;
  // The result tells whether the side to move is in check, not whether there are moves.
  EXPECT_FALSE(GenerujTahy(pozice, tahy));
  // The order follows the square index file * 8 + rank, so the a-file comes first and the knight
  // on b1 before the pawn on b2. A pawn's double step precedes its single step.
  const std::vector<std::string> ocekavane = {"a2a4", "a2a3", "b1c3", "b1a3", "b2b4", "b2b3", "c2c4",
                                              "c2c3", "d2d4", "d2d3", "e2e4", "e2e3", "f2f4", "f2f3",
                                              "g1h3", "g1f3", "g2g4", "g2g3", "h2h4", "h2h3"};
  EXPECT_EQ(Texty(tahy), ocekavane);
}

TEST(GenerujTahy, KiwipeteBothSides) {
  const std::string placement = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R ";
  Tpozice bily = Pozice(placement + "w KQkq - 0 1");
  TTahy tahy;
  EXPECT_FALSE(GenerujTahy(bily, tahy));
  EXPECT_EQ(tahy.poctah, 48);
  EXPECT_TRUE(Obsahuje(tahy, "e1g1"));
  EXPECT_TRUE(Obsahuje(tahy, "e1c1"));
  // The same list is used again without clearing it: 43 moves here, not 48 + 43, show that the
  // generator starts the list afresh.
  Tpozice cerny = Pozice(placement + "b KQkq - 0 1");
  EXPECT_FALSE(GenerujTahy(cerny, tahy));
  EXPECT_EQ(tahy.poctah, 43);
}

TEST(GenerujTahy, CapturesGatherAtTheFrontAndTheFirstCaptureIsDisplaced) {
  // The rook's capture a1xa2 is the very first move, so it is not counted in the front part:
  // the king's capture h1xg2 takes its place and pushes it behind the quiet moves.
  Tpozice pozice = Pozice("7k/8/8/8/8/8/p5n1/R6K w - - 0 1");
  TTahy tahy;
  GenerujTahy(pozice, tahy);
  // The king's moves come in the order g1, g2, h2. After a1a2, six quiet rook moves and h1g1, the
  // capture h1g2 is ninth: it goes to slot 1, a1a2 moves from there to slot 9, and h1h2 follows as
  // the tenth.
  const std::vector<std::string> ocekavane = {"h1g2", "a1b1", "a1c1", "a1d1", "a1e1",
                                              "a1f1", "a1g1", "h1g1", "a1a2", "h1h2"};
  EXPECT_EQ(Texty(tahy), ocekavane);

  // Captures and queen promotions found after quiet moves fill the front in the order found,
  // each pushing the quiet move it displaces to the end; under-promotions without capture stay
  // where they were added.
  pozice = Pozice("1n5k/P7/8/8/8/8/8/K7 w - - 0 1");
  GenerujTahy(pozice, tahy);
  // The king adds a1a2, a1b1, a1b2, then each promotion piece is added straight ahead before its
  // capture. a7a8q sends a1a2 to slot 4 and a7b8q sends a1b1 to slot 5; a7a8r stays in slot 6, and
  // a7b8r sends a1b2 to slot 7. Later captures displace the king's moves again, so a1a2 ends in
  // slot 9 and a1b1 in slot 11.
  EXPECT_EQ(Texty(tahy), (std::vector<std::string>{"a7a8q", "a7b8q", "a7b8r", "a7b8b", "a7b8n", "a7a8r", "a1b2",
                                                   "a7a8b", "a1a2", "a7a8n", "a1b1"}));
}

TEST(GenerujTahy, EnPassantThatUncoversTheKingIsRefused) {
  TTahy tahy;
  Tpozice pozice = Pozice("4k3/8/8/1Pp5/8/8/8/4K3 w - c6 0 1");
  GenerujTahy(pozice, tahy);
  EXPECT_TRUE(Obsahuje(tahy, "b5c6"));
  // Taking en passant would remove both b5 and c5 from the fifth rank and open it from the rook on
  // h5 to the king on a5. The plain step b5b6 leaves c5 in between and stays legal.
  pozice = Pozice("4k3/8/8/KPp4r/8/8/8/8 w - c6 0 1");
  GenerujTahy(pozice, tahy);
  EXPECT_FALSE(Obsahuje(tahy, "b5c6"));
  EXPECT_TRUE(Obsahuje(tahy, "b5b6"));
}

TEST(GenerujTahy, PinnedPiecesMoveOnlyAlongThePin) {
  TTahy tahy;
  Tpozice pozice = Pozice("4k3/8/8/8/b7/8/2B5/3K4 w - - 0 1");
  // The arguments are the king's file and rank from 0, here d1. The result has one bit per pinned
  // piece at file * 8 + rank, so c2 is bit 17.
  EXPECT_EQ(NajdiVazby(3, 0, pozice.sch), std::uint64_t{1} << (2 * 8 + 1));
  GenerujTahy(pozice, tahy);
  std::vector<std::string> strelec;
  for (const std::string& tah : Texty(tahy))
    if (tah.starts_with("c2")) strelec.push_back(tah);
  EXPECT_EQ(strelec, (std::vector<std::string>{"c2a4", "c2b3"}));
  EXPECT_EQ(tahy.t[1].p2, 0x30);  // the capture of the pinning bishop leads the list

  // A knight can never stay on the line of its pin, so no move of it may remain.
  pozice = Pozice("4k3/8/8/8/b7/8/2N5/3K4 w - - 0 1");
  GenerujTahy(pozice, tahy);
  for (const std::string& tah : Texty(tahy)) EXPECT_FALSE(tah.starts_with("c2")) << tah;
  // With ZadnyKral in place of a king's file there is nothing to pin to, and the set is empty.
  EXPECT_EQ(NajdiVazby(ZadnyKral, 0, pozice.sch), 0u);
}

TEST(GenerujTahy, Castling) {
  struct TPripad {
    const char* fen;
    // Castling expected on the queen's side (velka) and on the king's side (mala).
    bool velka, mala;
  };
  const TPripad pripady[] = {
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
      {"4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},    // f1 attacked
      {"4k3/8/8/8/8/8/8/R3K2R w Kq - 0 1", false, true},     // no right
      {"4k3/4r3/8/8/8/8/8/R3K2R w KQ - 0 1", false, false},  // in check
      {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},    // only b1 attacked
      {"3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true},    // d1 attacked
      {"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", false, false},  // b1 and g1 occupied
      {"r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", true, true},    // only b8 attacked
      {"r3k2r/8/8/8/8/8/8/2R1K3 b kq - 0 1", false, true},   // c8 attacked
  };
  for (const TPripad& pripad : pripady) {
    Tpozice pozice = Pozice(pripad.fen);
    TTahy tahy;
    GenerujTahy(pozice, tahy);
    const bool bily = pozice.stav.b & bBilyTahne;
    // The king stands on e1 or e8 in every row, so these texts can only mean castling.
    EXPECT_EQ(Obsahuje(tahy, bily ? "e1c1" : "e8c8"), pripad.velka) << pripad.fen;
    EXPECT_EQ(Obsahuje(tahy, bily ? "e1g1" : "e8g8"), pripad.mala) << pripad.fen;
  }
}

TEST(GenerujTahy, InCheckOnlyEvasions) {
  for (const char* fen : {"4k3/4r3/8/8/8/8/3P4/R3K2R w KQ - 0 1", "4k3/8/8/8/8/5n2/8/R3K2R w KQ - 0 1",
                          "4k3/8/8/8/1b6/8/8/R3K2R w KQ - 0 1"}) {
    Tpozice pozice = Pozice(fen);
    const Tpozice pred = pozice;
    TTahy tahy;
    ASSERT_TRUE(GenerujTahy(pozice, tahy)) << fen;
    // Generating in check must leave the caller's position as it was.
    EXPECT_TRUE(StejnePozice(pozice, pred));
    ASSERT_GT(tahy.poctah, 0);
    for (int i = 1; i <= tahy.poctah; ++i) {
      const std::string text = TahNaText(tahy.t[i]);
      EXPECT_NE(text, "e1g1");
      EXPECT_NE(text, "e1c1");
      // Each evasion is made on a copy, so the next one starts from the same position.
      Tpozice po = pozice;
      ProvedTah(po, tahy.t[i]);
      // The local kral is a square index and hides the piece code of the same name, hence ::kral
      // below. The search has no bound of its own; it ends because White's king is on the board
      // after every move.
      int kral = 0;
      while (po.sch[kral] != ::kral) ++kral;
      // The index splits into file (kral >> 3) and rank (kral & 7); false asks for attacks by
      // Black.
      EXPECT_FALSE(JePoleNapadeno(kral >> 3, kral & 7, false, po.sch)) << fen << " " << text;
    }
  }
}

TEST(GenerujTahy, The129thMoveIsRefused) {
  Tpozice pozice = Pozice("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
  const Tpozice pred = pozice;
  TTahy tahy;
  try {
    GenerujTahy(pozice, tahy);
    FAIL() << "no exception";
  } catch (const std::exception& chyba) {
    EXPECT_STREQ(chyba.what(), "Moc tahů v pozici");
  }
  // The list is filled up to its limit before the exception, and the position must come out
  // unchanged even then.
  EXPECT_EQ(tahy.poctah, 128);
  EXPECT_TRUE(StejnePozice(pozice, pred));
  // The capture generator drops what does not fit, silently.
  EXPECT_FALSE(GenerujBrani(pozice, tahy));
}

TEST(GenerujTahy, SideWithoutKingIsNeverInCheck) {
  Tpozice pozice = Pozice("4k3/8/8/8/8/8/8/R7 w - - 0 1");
  TTahy tahy;
  EXPECT_FALSE(GenerujTahy(pozice, tahy));
  // Seven moves up the a-file and seven along the first rank.
  EXPECT_EQ(tahy.poctah, 14);
  EXPECT_FALSE(GenerujBrani(pozice, tahy));
  // The 14 moves of the previous call are gone: the capture generator also starts the list afresh.
  EXPECT_EQ(tahy.poctah, 0);
}

TEST(GenerujTahy, PawnsOnTheirFirstOrLastRankStayOnTheBoard) {
  // Cannot arise from play, but the reader accepts it: a pawn on the last rank has no moves, a
  // pawn on its own first rank steps one square.
  Tpozice pozice = Pozice("P3k2p/8/8/8/8/8/8/p3K2P w - - 0 1");
  TTahy tahy;
  GenerujTahy(pozice, tahy);
  EXPECT_TRUE(Obsahuje(tahy, "h1h2"));
  for (const std::string& tah : Texty(tahy)) EXPECT_FALSE(tah.starts_with("a8")) << tah;
  // The board mirrors itself, so handing the move to Black is enough to test the other colour: h8
  // is now the pawn's own first rank and a1 its last.
  pozice.stav.b &= ~bBilyTahne;
  GenerujTahy(pozice, tahy);
  EXPECT_TRUE(Obsahuje(tahy, "h8h7"));
  for (const std::string& tah : Texty(tahy)) EXPECT_FALSE(tah.starts_with("a1")) << tah;
}

TEST(GenerujBrani, CapturesEnPassantAndQueenPromotionsInScanOrder) {
  Tpozice pozice = Pozice("3r3k/2P5/8/3pP3/8/8/8/R3K3 w - d6 0 1");
  TTahy tahy;
  EXPECT_FALSE(GenerujBrani(pozice, tahy));
  // The quiet promotion c7c8q counts among the captures, while under-promotions are left out, even
  // the capturing ones on d8.
  EXPECT_EQ(Texty(tahy), (std::vector<std::string>{"c7c8q", "c7d8q", "e5d6"}));
  pozice = Pozice("4k3/8/8/8/8/8/4r3/R3K3 w - - 0 1");
  // In check the capture generator returns true and gives the full list of evasions, quiet king
  // moves such as e1d1 included.
  EXPECT_TRUE(GenerujBrani(pozice, tahy));
  TTahy vsechny;
  GenerujTahy(pozice, vsechny);
  EXPECT_EQ(Texty(tahy), Texty(vsechny));
}

TEST(ProvedTah, SpecialMovesChangeTheBoardAsExpected) {
  struct TPripad {
    const char* fen;
    const char* tah;
    const char* po;  // the position expected after the move
  };
  const TPripad pripady[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "r3k2r/8/8/8/8/8/8/2KR3R b kq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "r4rk1/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", "R3k2r/8/8/8/8/8/8/4K2R b Kk - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h1", "r3k3/8/8/8/8/8/8/R3K2r w Qq - 0 1"},
      {"4k3/8/8/8/8/8/1p6/R3K3 b Q - 0 1", "b2a1n", "4k3/8/8/8/8/8/8/n3K3 w - - 0 1"},
  };
  for (const TPripad& pripad : pripady) {
    Tpozice pozice = Pozice(pripad.fen);
    const Tpozice pred = pozice;
    // The second argument is true when Black moves, as a text like "b2a1n" does not tell the
    // colour.
    const TTah1 tah = TextNaTah(pripad.tah, !(pozice.stav.b & bBilyTahne));
    // Must come before ProvedTah: the take-back record is built from the position as it stood
    // before the move.
    const TTah2 tah2 = DoplnTah(tah, pozice);
    ProvedTah(pozice, tah);
    EXPECT_TRUE(StejnePozice(pozice, Pozice(pripad.po))) << pripad.fen << " " << pripad.tah;
    VratTah(pozice, tah2);
    EXPECT_TRUE(StejnePozice(pozice, pred)) << pripad.fen << " " << pripad.tah;
  }
}

TEST(JePoleNapadeno, EachKindOfAttacker) {
  struct TPripad {
    const char* fen;
    // The square asked about, file and rank from 0 (4, 0 is e1); bily is the attacker's colour.
    // White is to move in every row, also where Black attacks, so the side to move plays no part.
    int x, y;
    bool bily, napadeno;
  };
  const TPripad pripady[] = {
      {"8/8/8/8/8/5N2/8/8 w - - 0 1", 4, 0, true, true},      // knight f3 -> e1
      {"8/8/8/8/8/8/3P4/8 w - - 0 1", 4, 2, true, true},      // pawn d2 -> e3
      {"8/8/8/8/8/8/3P4/8 w - - 0 1", 3, 2, true, false},     // not straight ahead
      {"8/8/8/8/8/8/3p4/8 w - - 0 1", 4, 0, false, true},     // black pawn d2 -> e1
      {"8/8/8/8/8/8/3p4/8 w - - 0 1", 4, 2, false, false},    // not backwards
      {"8/8/8/8/8/8/8/q3P2K w - - 0 1", 7, 0, false, false},  // blocked rank
      {"8/8/8/8/8/8/8/q6K w - - 0 1", 7, 0, false, true},    {"7b/8/8/8/8/8/8/K7 w - - 0 1", 0, 0, false, true},
      {"7b/8/8/8/8/8/8/K7 w - - 0 1", 0, 0, true, false},  // wrong colour
      {"8/8/8/8/8/8/1k6/8 w - - 0 1", 0, 0, false, true},
  };
  for (const TPripad& pripad : pripady) {
    const Tpozice pozice = Pozice(pripad.fen);
    EXPECT_EQ(JePoleNapadeno(pripad.x, pripad.y, pripad.bily, pozice.sch), pripad.napadeno)
        << pripad.fen << " " << PoleNaText(pripad.x, pripad.y);
  }
}

}  // namespace
