// Position and move text: the FEN reader's fields and complaints, move text both ways.
#include <gtest/gtest.h>

#include <string>

#include "core/coty.h"
#include "core/partie.h"
#include "core/rutiny.h"

namespace {

TEST(CtiFEN, StartPositionGivesTheConstant) {
  Tpozice pozice;
  PultahuDoRemizy = 7;
  EXPECT_EQ(CtiFEN("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", pozice), "");
  EXPECT_TRUE(StejnePozice(pozice, ZakladniPozice));
  EXPECT_EQ(PultahuDoRemizy, 100);
}

TEST(CtiFEN, Complaints) {
  struct TPripad {
    const char* fen;
    const char* zpravy;
  };
  const TPripad pripady[] = {
      {"", ""},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", ""},
      {"8/8/8/8/8/8/8 w - - 0 1", "Less that 8 rows\n"},
      {"ppppppp/8/8/8/8/8/8/8 w - - 0 1", "Row 8 too short\n"},
      {"ppppppppp/8/8/8/8/8/8/8 w - - 0 1", "Row 8 too long\n"},
      {"8/8/8/8/8/8/8/8/8 w - - 0 1", "Too many rows.\n"},
      {"8/8/8/8/*8/8/8/8 w - - 0 1", "Piece, integer or '/' expected but * found\n"},
      // U+0080-U+00FF are no letters; a byte that starts no character is one of its own.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN\xC3\xA9 w KQkq - 0 1",
       "Piece, integer or '/' expected but \xC3\xA9 found\n"},
      {"8/8/8/8/\xC2\xA0\x80"
       "8/8/8/8 w - - 0 1",
       "Piece, integer or '/' expected but \xC2\xA0 found\nPiece, integer or '/' expected but \x80 found\n"},
      {"8/8/8/8/8/8/8/8 w - \xC3\xA9 0 1", "ep square expected\n"},
      // The side letter is not consumed: it is then read as an en-passant letter off the board.
      {"8/8/8/8/8/8/8/8 x - - 0 1", "Side specification w or b required.\nep square expected\n"},
      {"8/8/8/8/8/8/8/8 w - - 0 0", "Game offset out of range\n"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq ", "ep square expected\n"},
      {"8/8/8/8/8/8/8/8 w - 3 0 1", "ep square expected\n"},
      {"8/8/8/8/8/8/8/8 w - z6 0 1", "ep square expected\n"},
      {"8/8/8/8/*8/8/8 x",
       "Piece, integer or '/' expected but * found\nLess that 8 rows\n"
       "Side specification w or b required.\n"},
  };
  for (const TPripad& pripad : pripady) {
    Tpozice pozice;
    EXPECT_EQ(CtiFEN(pripad.fen, pozice), pripad.zpravy) << pripad.fen;
    EXPECT_TRUE(pozice.stav.mimoch == ZadnyMimochod || (pozice.stav.mimoch >= 0 && pozice.stav.mimoch < 8));
  }
}

TEST(CtiFEN, Fields) {
  Tpozice pozice;
  // Only the placement field: Black to move, no rights, no en-passant file.
  EXPECT_EQ(CtiFEN("4k3/8/8/8/8/8/8/4K3", pozice), "");
  EXPECT_EQ(pozice.sch[4 * 8 + 7], -kral);
  EXPECT_EQ(pozice.sch[4 * 8 + 0], kral);
  EXPECT_EQ(pozice.stav.b, 0);
  EXPECT_EQ(pozice.stav.mimoch, ZadnyMimochod);

  EXPECT_EQ(CtiFEN("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", pozice), "");
  EXPECT_EQ(pozice.stav.mimoch, 4);
  EXPECT_EQ(pozice.stav.b, 15);
  EXPECT_EQ(CtiFEN("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 37 1", pozice), "");
  EXPECT_EQ(PultahuDoRemizy, 63);
  // A row that is too long places only its first eight pieces.
  EXPECT_EQ(CtiFEN("ppppppppp/8/8/8/8/8/8/8 w - - 0 1", pozice), "Row 8 too long\n");
  int pesci = 0;
  for (std::int8_t figura : pozice.sch) pesci += figura == -pesec;
  EXPECT_EQ(pesci, 8);
  // A castling field that ends the text keeps its last letter.
  EXPECT_EQ(CtiFEN("r3k2r/8/8/8/8/8/8/R3K2R w KQkq", pozice), "");
  EXPECT_EQ(pozice.stav.b, 31);
  // Blanks may be tabs; "?" and "-" are empty squares.
  EXPECT_EQ(CtiFEN("\t4k3/8/8/8/8/8/8/?-?-K3\tw\t-", pozice), "");
  EXPECT_EQ(pozice.sch[4 * 8 + 0], kral);
}

TEST(CtiFEN, RightsTheBoardCannotBackAreDropped) {
  const struct {
    const char* fen;
    std::uint8_t castling;
    std::int8_t enPassant;
  } cases[] = {
      // A lone rook: only its own side's right stays; Black has neither rook.
      {"4k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", bBileMaleRosada, ZadnyMimochod},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 15, ZadnyMimochod},
      // The king has left its square.
      {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", bCerneMaleRosada | bCerneVelkeRosada, ZadnyMimochod},
      // En passant: the pawn that has just advanced, with the two squares behind it empty.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", 0, 3},
      {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 2", 0, ZadnyMimochod},
      {"4k3/3p4/8/3pP3/8/8/8/4K3 w - d6 0 2", 0, ZadnyMimochod},
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", 0, 3},
      {"4k3/8/8/8/3Pp3/8/8/4K3 w - d3 0 1", 0, ZadnyMimochod},
  };
  for (const auto& c : cases) {
    Tpozice pozice;
    EXPECT_EQ(CtiFEN(c.fen, pozice), "") << c.fen;
    EXPECT_EQ(pozice.stav.b & 15, c.castling) << c.fen;
    EXPECT_EQ(pozice.stav.mimoch, c.enPassant) << c.fen;
  }
}

TEST(CtiFEN, UnknownPieceLetterAbortsWithTheSquaresReadSoFar) {
  Tpozice pozice;
  PultahuDoRemizy = 63;
  try {
    CtiFEN("4k3/8/2x5/8/8/8/8/4K3 w - - 0 1", pozice);
    FAIL() << "no exception";
  } catch (const std::exception& chyba) {
    EXPECT_STREQ(chyba.what(), "Invalid figure letter (x).");
  }
  EXPECT_EQ(pozice.sch[4 * 8 + 7], -kral);
  EXPECT_EQ(pozice.sch[4 * 8 + 0], 0);
  // The counter of the position kept so far is not touched.
  EXPECT_EQ(PultahuDoRemizy, 63);
  EXPECT_THROW(CtiFEN("4k3/8/2_5/8/8/8/8/4K3 w - - 0 1", pozice), std::exception);
  try {
    CtiFEN("4k3/8/2ž5/8/8/8/8/4K3 w - - 0 1", pozice);
    FAIL() << "no exception";
  } catch (const std::exception& chyba) {
    EXPECT_STREQ(chyba.what(), "Invalid figure letter (ž).");
  }
}

TEST(CtiFEN, HugeNumbersDoNotOverflow) {
  Tpozice pozice;
  EXPECT_EQ(CtiFEN("99999999999999999999999/8/8/8/8/8/8/8 w - - 99999999999999999999 1", pozice), "Row 8 too long\n");
  EXPECT_LT(PultahuDoRemizy, 0);
}

TEST(TahText, BothWays) {
  EXPECT_EQ(PismenoNaFiguru('q'), dama);
  EXPECT_EQ(PismenoNaFiguru('N'), kun);
  EXPECT_THROW(PismenoNaFiguru('x'), std::exception);
  EXPECT_EQ(PoleNaText(4, 3), "e4");

  const TTah1 tah = TextNaTah("e7e8q", false);
  EXPECT_EQ(tah.p1, 100);
  EXPECT_EQ(tah.p2, 116);
  EXPECT_EQ(tah.promena, 5);
  EXPECT_EQ(TextNaTah("e7e8q", true).promena, -5);
  EXPECT_EQ(TextNaTah("E2E4", false).p1, 20);
  EXPECT_EQ(TextNaTah("e7e8qxyz", false).promena, dama) << "characters after the fifth are ignored";
  EXPECT_EQ(TahNaText(TTah1{0x67, 0x77, kun}), "h7h8n");
  EXPECT_EQ(TahNaText(TTah1{0x17, 0x07, -kun}), "h2h1n");
  EXPECT_EQ(TahNaText(TTah1{0x14, 0x04, -dama}), "e2e1q");
  EXPECT_EQ(TahNaText(TTah1{0x14, 0x34, 0}), "e2e4");
}

TEST(TahText, BadMoveTexts) {
  struct TPripad {
    const char* text;
    const char* zprava;
  };
  const TPripad pripady[] = {
      {"e2", "Invalid move format:e2"},     {"", "Invalid move format:"},
      {"i2e4", "Invalid move format:i2e4"}, {"e2e9", "Invalid move format:e2e9"},
      {"e0e4", "Invalid move format:e0e4"}, {"e7e8x", "Invalid figure letter (x)."},
  };
  for (const TPripad& pripad : pripady) {
    try {
      TextNaTah(pripad.text, false);
      ADD_FAILURE() << "no exception for " << pripad.text;
    } catch (const std::exception& chyba) {
      EXPECT_STREQ(chyba.what(), pripad.zprava);
    }
  }
}

}  // namespace
