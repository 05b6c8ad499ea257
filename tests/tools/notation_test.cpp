#include "tools/book/notation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/rutiny.h"
#include "core/rychle.h"
#include "support/exceptions.h"

namespace {

Tpozice Pozice(const std::string& fen) {
  Tpozice pozice;
  EXPECT_EQ(CtiFEN(fen, pozice), "") << fen;
  return pozice;
}

const std::string Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// White: knights on d2 and g5 that both reach e4, a pawn on e5 that may take en passant on d6,
// a pawn on b7 that promotes on b8 or by taking on a8, both castlings.
const std::string Bily = "r3k2r/1P6/8/3pP1N1/8/8/3N4/R3K2R w KQkq d6 0 1";
// Black: queens on b4 and h4 that both reach e4, a pawn promoting on a1, both castlings.
const std::string Cerny = "r3k2r/8/8/8/1q5q/8/p7/4K3 b kq - 0 1";

}  // namespace

TEST(Notation, ReadsCoordinateAndAlgebraicMoves) {
  struct TPripad {
    const std::string& fen;
    const char* text;
    const char* tah;
  };
  const TPripad pripady[] = {
      {Start, "e4", "e2e4"},      {Start, "e2e4", "e2e4"},  {Start, "Nf3", "g1f3"},   {Start, "Ng1-f3", "g1f3"},
      {Start, "Nf3!?", "g1f3"},   {Bily, "exd6", "e5d6"},   {Bily, "e6", "e5e6"},     {Bily, "Nde4", "d2e4"},
      {Bily, "N5e4", "g5e4"},     {Bily, "Nf7", "g5f7"},    {Bily, "b8=Q", "b7b8q"},  {Bily, "b8N", "b7b8n"},
      {Bily, "bxa8=R+", "b7a8r"}, {Bily, "b7a8Q", "b7a8q"}, {Bily, "O-O", "e1g1"},    {Bily, "0-0-0", "e1c1"},
      {Bily, "Rxh8+", "h1h8"},    {Bily, "e1g1", "e1g1"},   {Cerny, "O-O-O", "e8c8"}, {Cerny, "a1=Q+", "a2a1q"},
      {Cerny, "Qbe4+", "b4e4"},   {Cerny, "Qhxe4", "h4e4"}, {Cerny, "Qb4e4", "b4e4"}, {Cerny, "Qhxe1#", "h4e1"},
  };
  for (const TPripad& pripad : pripady) {
    const Tpozice pozice = Pozice(pripad.fen);
    TTah1 tah{};
    ASSERT_NO_THROW(tah = CtiTah(pripad.text, pozice)) << pripad.text;
    EXPECT_EQ(TahNaText(tah), pripad.tah) << pripad.text;
    // A promotion carries the promoting side's piece code, as the generator gives it.
    if (tah.promena != 0) {
      EXPECT_EQ(tah.promena < 0, &pripad.fen == &Cerny) << pripad.text;
    }
  }
}

TEST(Notation, RefusesMovesItCannotReadOrPlay) {
  struct TPripad {
    const std::string& fen;
    const char* text;
    const char* duvod;
  };
  const TPripad pripady[] = {
      {Start, "", "unreadable move"},    {Start, "Zf3", "unreadable move"}, {Start, "e9", "unreadable move"},
      {Start, "Nf", "unreadable move"},  {Start, "e4x", "unreadable move"}, {Start, "e2e4k", "unreadable move"},
      {Bily, "b8=K", "unreadable move"}, {Start, "nf3", "unreadable move"}, {Start, "e5", "illegal move"},
      {Start, "Nf6", "illegal move"},    {Start, "e2e5", "illegal move"},   {Start, "e7e5", "illegal move"},
      {Start, "O-O", "illegal move"},    {Bily, "b8", "illegal move"},      {Bily, "b7b8", "illegal move"},
      {Bily, "d5", "illegal move"},      {Cerny, "Ke7e6", "illegal move"},  {Bily, "Ne4", "ambiguous move"},
      {Cerny, "Qe4", "ambiguous move"},  {Cerny, "Q4e4", "ambiguous move"},
  };
  for (const TPripad& pripad : pripady) {
    try {
      const TTah1 tah = CtiTah(pripad.text, Pozice(pripad.fen));
      ADD_FAILURE() << pripad.text << " read as " << TahNaText(tah);
    } catch (const EConvertError& chyba) {
      EXPECT_EQ(chyba.what(), std::string(pripad.duvod) + " '" + pripad.text + "'");
    }
  }
}

TEST(Notation, WritesTheKeyFieldsOfAFen) {
  for (const std::string& fen :
       {Start, Bily, Cerny, std::string("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"),
        std::string("rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w Qk d6 0 2"),
        std::string("8/8/8/8/8/8/8/8 b - - 0 1")}) {
    const Tpozice pozice = Pozice(fen);
    const std::string text = PoziceNaFEN(pozice);
    // The first four fields, word for word; read back, the same position.
    EXPECT_EQ(text + " ", fen.substr(0, text.size() + 1));
    EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 3) << text;
    Tpozice zpet;
    EXPECT_EQ(CtiFEN(text, zpet), "") << text;
    EXPECT_TRUE(StejnePozice(zpet, pozice)) << text;
    EXPECT_TRUE(JePoziceCitelna(pozice)) << text;
  }

  // What a damaged record may hold.
  Tpozice pozice = Pozice(Start);
  pozice.sch[0] = 9;
  EXPECT_FALSE(JePoziceCitelna(pozice));
  EXPECT_EQ(PoziceNaFEN(pozice).substr(35), "?NBQKBNR w KQkq -");
  pozice = Pozice(Start);
  pozice.stav.mimoch = 8;
  EXPECT_FALSE(JePoziceCitelna(pozice));
  pozice = Pozice(Start);
  pozice.stav.b = 32;
  EXPECT_FALSE(JePoziceCitelna(pozice));
}

TEST(Notation, WritesSanThatReadsBackAsTheSameMove) {
  // Three white queens on a1, a3 and c1 that all reach b2: file, rank, or both needed.
  const std::string Damy = "8/7k/8/8/8/Q7/8/Q1Q4K w - - 0 1";
  const std::string Mat = "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2";
  struct TPripad {
    const std::string& fen;
    const char* tah;
    const char* san;
  };
  const TPripad pripady[] = {
      {Start, "g1f3", "Nf3"},  {Start, "e2e4", "e4"},      {Bily, "d2e4", "Nde4"},  {Bily, "g5e4", "Nge4"},
      {Bily, "e5d6", "exd6"},  {Bily, "b7a8q", "bxa8=Q+"}, {Bily, "b7b8n", "b8=N"}, {Bily, "e1g1", "O-O"},
      {Bily, "e1c1", "O-O-O"}, {Bily, "h1h8", "Rxh8+"},    {Mat, "d8h4", "Qh4#"},   {Cerny, "a2a1q", "a1=Q+"},
      {Damy, "a1b2", "Qa1b2"}, {Damy, "a3b2", "Q3b2"},     {Damy, "c1b2", "Qcb2"},  {Start, "b1c3", "Nc3"},
  };
  for (const TPripad& pripad : pripady) {
    const Tpozice pozice = Pozice(pripad.fen);
    EXPECT_EQ(TahNaSAN(TextNaTah(pripad.tah, (pozice.stav.b & bBilyTahne) == 0), pozice), pripad.san) << pripad.tah;
  }
  // Every legal move of these positions, written and read back.
  for (const std::string& fen : {Start, Bily, Damy, Mat}) {
    const Tpozice pozice = Pozice(fen);
    TTahy tahy;
    GenerujTahy(pozice, tahy);
    for (int i = 1; i <= tahy.poctah; ++i) {
      const std::string san = TahNaSAN(tahy.t[i], pozice);
      TTah1 zpet{};
      ASSERT_NO_THROW(zpet = CtiTah(san, pozice)) << san;
      EXPECT_EQ(TahNaText(zpet), TahNaText(tahy.t[i])) << fen << ": " << san;
    }
  }
}
