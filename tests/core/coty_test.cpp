// The records' byte order: comparisons and square conversions.
#include <gtest/gtest.h>

#include "core/coty.h"
#include "core/rutiny.h"

namespace {

TEST(PorovnejPozice, OrdersByTheFirstDifferingUnsignedByte) {
  Tpozice kopie = ZakladniPozice;
  EXPECT_EQ(PorovnejPozice(ZakladniPozice, kopie), 0);
  EXPECT_TRUE(StejnePozice(ZakladniPozice, kopie));

  Tpozice poE4 = ZakladniPozice;
  ProvedTah(poE4, TextNaTah("e2e4", false));
  // sch counts by file, then rank: e2 is 4 * 8 + 1 = 33.
  EXPECT_EQ(poE4.sch[33], 0);
  EXPECT_EQ(poE4.stav.b, 15);
  // The file of the double step, with a = 0, is set although no black pawn stands ready to
  // capture.
  EXPECT_EQ(poE4.stav.mimoch, 4);
  EXPECT_EQ(PorovnejPozice(ZakladniPozice, poE4), 1);
  EXPECT_EQ(PorovnejPozice(poE4, ZakladniPozice), -1);
  EXPECT_FALSE(StejnePozice(ZakladniPozice, poE4));

  // A black piece on a1 (byte 250-255) orders above a white one.
  Tpozice bila{}, cerna{};
  bila.sch[0] = vez;
  // As a signed value -1 would come below the rook's 4; as an unsigned byte it is 255 and comes
  // above.
  cerna.sch[0] = -pesec;
  EXPECT_EQ(PorovnejPozice(cerna, bila), 1);

  // Side to move alone makes positions differ.
  Tpozice cernyTahne = ZakladniPozice;
  cernyTahne.stav.b &= ~bBilyTahne;
  EXPECT_FALSE(StejnePozice(cernyTahne, ZakladniPozice));
  EXPECT_EQ(PorovnejPozice(ZakladniPozice, cernyTahne), 1);
}

TEST(Pole, SquareBytesAndBoardIndexes) {
  // A square byte holds the rank in its upper four bits and the file in the lower: e4 is 3 * 16 +
  // 4 = 52, while its board index is 4 * 8 + 3 = 35.
  EXPECT_EQ(TextNaTah("e4e4", false).p1, 52);
  EXPECT_EQ(TextNaTah("h8h8", false).p1, 119);
  EXPECT_EQ(PoleNaIndex(52), 35);
  EXPECT_EQ(IndexNaPole(35), 52);
  for (int index = 0; index < 64; ++index) EXPECT_EQ(PoleNaIndex(IndexNaPole(index)), index);
  EXPECT_EQ(ZakladniPozice.stav.b, 31);
  EXPECT_EQ(ZakladniPozice.stav.mimoch, 100);
  EXPECT_EQ(ZakladniPozice.sch[7], -vez);
  EXPECT_EQ(ZakladniPozice.sch[4 * 8], kral);
}

}  // namespace
