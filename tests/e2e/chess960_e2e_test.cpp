// Chess960 as the interfaces speak it: UCI with the switch UCI_Chess960 and castling as the king
// taking its rook; XBoard with the variant fischerandom and castling sent as O-O / O-O-O. Also
// the standard game's side: a Chess960 castling field is refused there, and the move number of
// the position set goes on.
#include "uci_support.h"

namespace {

// King on b, rooks on a and h: both castlings are open to both sides.
const std::string KingOnB = "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1";
// The middle-game position, in Shredder-FEN.
const std::string Shredder = "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9";

std::string BoardFen(TUciSession& session) {
  session.Send("showboard fen");
  const std::optional<std::string> line = session.WaitFor("info string ");
  return line ? line->substr(12) : std::string();
}

TEST(Chess960E2E, UciCastlesAsTheKingTakingItsRook) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  // Standard chess refuses the Chess960 rights and keeps the position it had.
  session.Send("position fen " + Shredder);
  EXPECT_EQ(session.WaitFor("info string Error:"),
            "info string Error: Command Position: Castling field 'HFhf' names the rook on f1: castling with it needs "
            "Chess960.");
  EXPECT_EQ(BoardFen(session), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");

  session.Send("setoption name UCI_Chess960 value true");
  session.Send("position fen " + Shredder);
  EXPECT_EQ(BoardFen(session), "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9");
  // White castles king-side (the king crosses to g1), Black queen-side (the king steps to c8).
  session.Send("position fen " + KingOnB + " moves b1h1 b8a8");
  EXPECT_EQ(BoardFen(session), "2kr3r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w - - 2 2");
  // The king's two-square move is no castling here.
  session.Send("position fen " + KingOnB + " moves b1d1");
  EXPECT_EQ(session.WaitFor("info string Error:"),
            "info string Error: Command Position: (MoveIndex: 1, StringIndex: 5): Illegal move: b1d1");
  // The search names castling the same way.
  session.Send("position fen " + KingOnB);
  session.Send("go depth 2 searchmoves b1a1");
  EXPECT_EQ(session.WaitFor("bestmove "), "bestmove b1a1");
  EXPECT_EQ(session.Finish("quit"), 0) << session.Transcript();
}

TEST(Chess960E2E, UciChess960LeavesTheBookAside) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  // The standard start position is in the book: its moves come at once, without a search.
  session.Send("position startpos");
  session.Send("go depth 3");
  ASSERT_TRUE(session.WaitFor("bestmove "));
  EXPECT_EQ(session.CountLines("info depth 3 "), 0) << session.Transcript();
  session.Send("setoption name UCI_Chess960 value true");
  session.Send("position startpos");
  session.Send("go depth 3");
  ASSERT_TRUE(session.WaitFor("bestmove "));
  EXPECT_GT(session.CountLines("info depth 3 "), 0) << session.Transcript();
  EXPECT_EQ(session.Finish("quit"), 0) << session.Transcript();
}

TEST(Chess960E2E, StandardFenKeepsItsMoveNumber) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  session.Send("position fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 3 42 moves e1g1");
  EXPECT_EQ(BoardFen(session), "4k3/8/8/8/8/8/8/R4RK1 b - - 4 42");
  session.Send("position fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 3 42 moves e1g1 e8d8");
  EXPECT_EQ(BoardFen(session), "3k4/8/8/8/8/8/8/R4RK1 w - - 5 43");
  EXPECT_EQ(session.Finish("quit"), 0) << session.Transcript();
}

// XBoard sends castling as O-O / O-O-O in Chess960 and reads the king taking its rook.
TEST(Chess960E2E, XBoardFischerandom) {
  TempHome home;
  TUciSession session(home);
  session.Send("xboard");
  session.Send("new");
  session.Send("setboard " + Shredder);
  EXPECT_EQ(session.WaitFor("Error"),
            "Error (Command SetBoard: Castling field 'HFhf' names the rook on f1: castling with it needs Chess960.)");
  session.Send("variant fischerandom");
  session.Send("setboard " + KingOnB);
  session.Send("force");
  session.Send("usermove O-O");
  session.Send("usermove O-O-O");
  session.Send("showboard fen");
  EXPECT_EQ(session.WaitFor("# "), "# 2kr3r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w - - 2 2");
  // Taken back, the rights return; "new" is standard chess again.
  session.Send("undo");
  session.Send("undo");
  session.Send("showboard fen");
  EXPECT_EQ(session.WaitFor("# "), "# rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w KQkq - 0 1");
  session.Send("new");
  session.Send("setboard " + Shredder);
  EXPECT_TRUE(session.WaitFor("Error (Command SetBoard: Castling field 'HFhf'"));
  EXPECT_EQ(session.Finish("quit"), 0) << session.Transcript();
}

}  // namespace
