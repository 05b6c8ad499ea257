// Chess960 in the chess core: the castling field read as Shredder-FEN and X-FEN and written as
// X-FEN, the refusal of Chess960 rights in standard chess, castling made and taken back (king and
// rook swapping squares included), castling read as "O-O", and the Zobrist key of castling moves.
// The move counts themselves are the Chess960 perft tables' (perft_test.cpp).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/coty.h"
#include "core/partie.h"
#include "core/rosady.h"
#include "core/rutiny.h"
#include "core/rychle.h"
#include "core/zobrist.h"

namespace {

// Each test starts and ends with the standard set-up.
class Chess960 : public ::testing::Test {
 protected:
  void TearDown() override { RosadyPartie = StandardniRosady; }

  // Reads the FEN as a Chess960 game's and makes its set-up the game's.
  static Tpozice Hra(const std::string& fen) {
    Tpozice pozice;
    TRosady rosady = StandardniRosady;
    rosady.Chess960 = true;
    EXPECT_EQ(CtiFEN(fen, pozice, rosady), "") << fen;
    RosadyPartie = rosady;
    return pozice;
  }

  static std::string Tahy(const Tpozice& pozice) {
    TTahy tahy;
    GenerujTahy(pozice, tahy);
    std::string text;
    for (int i = 1; i <= tahy.poctah; ++i) text += " " + TahNaText(tahy.t[i]);
    return text;
  }
};

TEST_F(Chess960, CastlingFieldReadAsShredderOrXFen) {
  const struct {
    const char* fen;
    std::uint8_t prava;
    TRosady rosady;
  } pripady[] = {
      // Shredder-FEN and X-FEN of the same position give the same rights and rooks.
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 15, {true, {6, 6}, {7, 7}, {5, 5}}},
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9", 15, {true, {6, 6}, {7, 7}, {5, 5}}},
      // X-FEN: "Q" is the outermost rook (a1), a file letter the inner one (b1).
      {"4k3/8/8/8/8/8/8/RRK4R w KQ - 0 1", 3, {true, {-1, 2}, {-1, 7}, {-1, 0}}},
      {"4k3/8/8/8/8/8/8/RRK4R w KB - 0 1", 3, {true, {-1, 2}, {-1, 7}, {-1, 1}}},
      // Only the rights the board backs: no rook on g1; the black king off its first rank.
      {"r5kr/8/8/8/8/8/8/1R3K1R w GBha - 0 1", 14, {true, {6, 5}, {7, -1}, {0, 1}}},
      {"r5r1/6k1/8/8/8/8/8/1R3K1R w Hga - 0 1", 1, {true, {-1, 5}, {-1, 7}, {-1, -1}}},
      // A king-side rook on the king's target square, the king on b, each side with its own.
      {"rk2r3/1p6/8/8/8/8/6P1/1K4R1 w Gea - 0 1", 13, {true, {1, 1}, {4, 6}, {0, -1}}},
  };
  for (const auto& pripad : pripady) {
    Tpozice pozice;
    TRosady rosady = StandardniRosady;
    rosady.Chess960 = true;
    ASSERT_EQ(CtiFEN(pripad.fen, pozice, rosady), "") << pripad.fen;
    EXPECT_EQ(pozice.stav.b & 15, pripad.prava) << pripad.fen;
    EXPECT_TRUE(rosady == pripad.rosady) << pripad.fen;
  }
}

TEST_F(Chess960, FenWrittenAsXFenAndReadBack) {
  const struct {
    const char* fen;
    const char* zapis;
  } pripady[] = {
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
       "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq -"},
      // A rook with another one further out on its side goes by its file.
      {"rr1k3r/8/8/8/8/8/8/RR1K3R w BHb - 0 1", "rr1k3r/8/8/8/8/8/8/RR1K3R w KBb -"},
      {"4k3/8/8/8/8/8/8/RRK4R w B - 0 1", "4k3/8/8/8/8/8/8/RRK4R w B -"},
  };
  for (const auto& pripad : pripady) {
    const Tpozice pozice = Hra(pripad.fen);
    EXPECT_EQ(PoziceNaFEN(pozice), pripad.zapis) << pripad.fen;
    const TRosady rosady = RosadyPartie;
    EXPECT_TRUE(StejnePozice(Hra(PoziceNaFEN(pozice)), pozice)) << pripad.fen;
    EXPECT_TRUE(RosadyPartie == rosady) << pripad.fen;
  }
}

TEST_F(Chess960, StandardChessRefusesChess960RightsAndKeepsLooseOnes) {
  // A file letter other than a or h names a rook standard chess never castles with.
  Tpozice pozice = ZakladniPozice;
  PultahuDoRemizy = 77;
  try {
    CtiFEN("bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", pozice);
    FAIL() << "no exception";
  } catch (const std::exception& chyba) {
    EXPECT_STREQ(chyba.what(), "Castling field 'HFhf' names the rook on f1: castling with it needs Chess960.");
  }
  EXPECT_EQ(PultahuDoRemizy, 77);
  // The standard rooks by file are the standard rights; rights the board cannot back are dropped
  // as interfaces send them loosely, also when the king stands elsewhere.
  const struct {
    const char* fen;
    std::uint8_t prava;
  } pripady[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", 15},
      {"r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1", 14},
      {"rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1", 0},
      {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", 0},
  };
  for (const auto& pripad : pripady) {
    ASSERT_EQ(CtiFEN(pripad.fen, pozice), "") << pripad.fen;
    EXPECT_EQ(pozice.stav.b & 15, pripad.prava) << pripad.fen;
  }
}

TEST_F(Chess960, CastlingMadeAndTakenBack) {
  const struct {
    const char* fen;
    const char* tah;
    const char* po;
  } pripady[] = {
      // The king stays, the rook jumps over it.
      {"r5kr/8/8/8/8/8/8/R5KR w HAha - 0 1", "g1h1", "r5kr/8/8/8/8/8/8/R4RK1 b kq -"},
      // The king and the rook swap squares.
      {"r4kr1/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w GAga - 0 1", "f1g1", "r4kr1/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 b kq -"},
      {"2rk3r/pppppppp/8/8/8/8/PPPPPPPP/2RK3R b HChc - 0 1", "d8c8", "2kr3r/pppppppp/8/8/8/8/PPPPPPPP/2RK3R w KQ -"},
      // The king crosses the board; the rook's start is the king's target's neighbour.
      {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "b1h1", "rk5r/8/8/8/8/8/8/R4RK1 b kq -"},
      {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "b1a1", "rk5r/8/8/8/8/8/8/2KR3R b kq -"},
  };
  for (const auto& pripad : pripady) {
    Tpozice pozice = Hra(pripad.fen);
    const Tpozice pred = pozice;
    const TTah1 tah = TextNaTah(pripad.tah, (pozice.stav.b & bBilyTahne) == 0);
    EXPECT_NE(Tahy(pozice).find(pripad.tah), std::string::npos) << pripad.fen;
    const TTah2 tah2 = DoplnTah(tah, pozice);
    ProvedTah(pozice, tah);
    EXPECT_EQ(PoziceNaFEN(pozice), pripad.po) << pripad.fen;
    // A castling is no capture: the fifty-move count goes on.
    EXPECT_FALSE(JeNevratny(pozice.sch, tah2)) << pripad.fen;
    VratTah(pozice, tah2);
    EXPECT_TRUE(StejnePozice(pozice, pred)) << pripad.fen;
  }
}

TEST_F(Chess960, RightsFollowTheSetUpsRooks) {
  // The king-side rook on g leaves: only that right goes; a capture on b8 takes Black's other.
  Tpozice pozice = Hra("1r3kr1/8/8/8/8/8/8/1R3KR1 w GBgb - 0 1");
  ProvedTah(pozice, TextNaTah("g1g5", false));
  EXPECT_EQ(PoziceNaFEN(pozice), "1r3kr1/8/8/6R1/8/8/8/1R3K2 b Qkq -");
  ProvedTah(pozice, TextNaTah("g8g5", true));
  ProvedTah(pozice, TextNaTah("b1b8", false));
  EXPECT_EQ(PoziceNaFEN(pozice), "1R3k2/8/8/6r1/8/8/8/5K2 b - -");
  // The rook on the a-file of a set-up whose queen-side rook starts on b is any rook.
  pozice = Hra("1r3kr1/8/8/8/8/8/8/RR3KR1 w GBgb - 0 1");
  ProvedTah(pozice, TextNaTah("a1a2", false));
  EXPECT_EQ(pozice.stav.b & 15, 15);
}

TEST_F(Chess960, CastlingThatTheRulesForbid) {
  const struct {
    const char* fen;
    const char* tahy;  // the castling moves among the legal ones, in list order
  } pripady[] = {
      {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", " b1a1 b1h1"},
      // A piece on the rook's path blocks, even where the king does not pass.
      {"4k3/8/8/8/8/8/8/RN3K1R w HA - 0 1", " f1h1"},
      // The king's path and target attacked.
      {"1k5r/4r3/8/8/8/8/8/1K5R w H - 0 1", ""},
      {"1k5r/6r1/8/8/8/8/8/1K5R w H - 0 1", ""},
      // The castling rook shields its king's square or target: gone, it shields nothing.
      {"4k3/8/8/8/8/8/8/qRK4R w HB - 0 1", " c1h1"},
      {"4k3/8/8/8/8/8/8/qR1K3R w HB - 0 1", " d1h1"},
      // In check.
      {"r3k1r1/pppp1ppp/8/8/4r3/8/PPPP1PPP/R3K1R1 w KQq - 0 1", ""},
  };
  for (const auto& pripad : pripady) {
    const Tpozice pozice = Hra(pripad.fen);
    std::string rosady;
    TTahy tahy;
    GenerujTahy(pozice, tahy);
    for (int i = 1; i <= tahy.poctah; ++i)
      if (JeRosada960(pozice.sch, PoleNaIndex(tahy.t[i].p1), PoleNaIndex(tahy.t[i].p2)))
        rosady += " " + TahNaText(tahy.t[i]);
    EXPECT_EQ(rosady, pripad.tahy) << pripad.fen;
  }
}

TEST_F(Chess960, CastlingReadAsOO) {
  // Standard chess: the king's two-square move.
  Tpozice pozice;
  ASSERT_EQ(CtiFEN("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", pozice), "");
  EXPECT_EQ(TahNaText(TextNaTahVPozici("O-O", pozice)), "e8g8");
  EXPECT_EQ(TahNaText(TextNaTahVPozici("0-0-0", pozice)), "e8c8");
  EXPECT_EQ(TahNaText(TextNaTahVPozici("e8d8", pozice)), "e8d8");
  // Chess960: the king taking its rook; a side without that rook gets a move no position has.
  pozice = Hra("rk5r/8/8/8/8/8/8/1K5R w Hha - 0 1");
  EXPECT_EQ(TahNaText(TextNaTahVPozici("O-O", pozice)), "b1h1");
  EXPECT_EQ(TahNaText(TextNaTahVPozici("O-O-O", pozice)), "b1b1");
}

// Random Chess960 games: the key made move by move equals the key from scratch after every move,
// castling included where the king's or the rook's target is the other's start.
TEST_F(Chess960, IncrementalKeyEqualsKeyFromScratch) {
  std::mt19937 nahoda(960);
  int rosad = 0;
  for (const char* start : {"r4kr1/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w GAga - 0 1",
                            "1rkr4/1ppp4/8/8/8/8/1PPP4/1RKR4 w DBdb - 0 1", "rk5r/p6p/8/8/8/8/P6P/RK5R w HAha - 0 1"}) {
    for (int hra = 0; hra < 200; ++hra) {
      Tpozice pozice = Hra(start);
      std::uint64_t klic = ZobristKlic(pozice);
      for (int ply = 0; ply < 12; ++ply) {
        TTahy tahy;
        GenerujTahy(pozice, tahy);
        if (tahy.poctah == 0) break;
        const TTah1 tah = tahy.t[1 + nahoda() % tahy.poctah];
        rosad += JeRosada960(pozice.sch, PoleNaIndex(tah.p1), PoleNaIndex(tah.p2));
        ProvedTahSKlicem(pozice, tah, klic);
        ASSERT_EQ(klic, ZobristKlic(pozice)) << start << " " << TahNaText(tah);
      }
    }
  }
  EXPECT_GT(rosad, 20);
}

}  // namespace
