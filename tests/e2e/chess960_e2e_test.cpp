// Chess960 as the interfaces speak it: UCI with the switch UCI_Chess960 and castling as the king
// taking its rook; XBoard with the variant fischerandom and castling sent as O-O / O-O-O; the
// strong search playing and pondering such games. Also the standard game's side: a Chess960
// castling field is refused there, and the move number of the position set goes on.
#include "uci_support.h"

namespace {

// King on b, rooks on a and h: both castlings are open to both sides.
const std::string KingOnB = "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1";
// A Chess960 middle-game position with both sides' castling rights, in Shredder-FEN.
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

// The strong search plays Chess960 positions in which castling is still possible: it mates by a
// queen-side castling, and ponders on such a position until the hit (a search that cannot ponder
// would report at once).
TEST(Chess960E2E, UciStrongSearchCastlesAndPonders) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  session.Send("setoption name Search value Strong");
  session.Send("setoption name UCI_Chess960 value true");
  session.Send("position fen 2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1");
  session.Send("go depth 3");
  EXPECT_EQ(session.WaitFor("bestmove "), "bestmove b1a1") << session.Transcript();
  const std::vector<std::string>& lines = session.Skipped();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find(" score mate 1 ") != std::string::npos && line.find(" pv b1a1") != std::string::npos;
  })) << session.Transcript();

  session.Send("position fen " + KingOnB);
  session.Send("go ponder depth 2");
  ASSERT_TRUE(session.WaitFor("info depth 4 ", 30s)) << session.Transcript();
  const std::vector<std::string>& pondering = session.Skipped();
  EXPECT_TRUE(std::none_of(pondering.begin(), pondering.end(), [](const std::string& line) {
    return line.rfind("bestmove ", 0) == 0;
  })) << session.Transcript();
  session.Send("ponderhit");
  EXPECT_TRUE(session.WaitFor("bestmove ")) << session.Transcript();
  EXPECT_EQ(session.Finish("quit"), 0) << session.Transcript();
}

// Under XBoard the strong search ponders after its own move in a Chess960 game whose sides may
// still castle: it names the reply it expects ("Hint:") and thinks on.
TEST(Chess960E2E, XBoardStrongSearchPondersInFischerandom) {
  TempHome home;
  TUciSession session(home);
  for (const char* line : {"xboard", "new", "variant fischerandom", "option Search=Strong", "hard", "post",
                           "level 0 0:20 0", "time 2000", "otim 2000"})
    session.Send(line);
  session.Send("setboard " + KingOnB);
  session.Send("go");
  ASSERT_TRUE(session.WaitFor("move ", 30s)) << session.Transcript();
  EXPECT_TRUE(session.WaitFor("Hint: ", 10s)) << session.Transcript();
  EXPECT_EQ(session.Finish("quit"), 0) << session.Transcript();
}

}  // namespace
