// The WinBoard protocol as real interfaces other than XBoard speak it: each test replays the
// command sequence an interface sent in its debug log (GNOME Chess 43, PyChess 1.0, Scid 4.7) and
// checks the replies, then the protocol's rules those sessions rely on.
#include <algorithm>
#include <functional>
#include <set>

#include "winboard_support.h"

namespace {

bool IsErrorLine(const std::string& line) {
  return line.rfind("Error", 0) == 0 || line.rfind("tellusererror", 0) == 0 || line.rfind("Illegal", 0) == 0;
}

// The nodes of a thinking line ("depth score time nodes moves").
std::uint64_t NodesOf(const std::string& line) {
  std::size_t at = 0;
  for (int field = 0; field < 3; ++field) at = line.find(' ', at) + 1;
  return std::stoull(line.substr(at, line.find(' ', at) - at));
}

// The score of a thinking line.
long ScoreOf(const std::string& line) {
  const std::size_t at = line.find(' ') + 1;
  return std::stol(line.substr(at, line.find(' ', at) - at));
}

// GNOME Chess speaks protocol version 1: no "protover", moves without "usermove", and no level at
// any difficulty ("hard" sends "hard", as its engine list says). Each engine move is asked for
// with "force", the user's move and "go". The engine plays on XBoard's default clock, 40 moves in
// 5 minutes, which it keeps itself; no line is an error and no move is "@@@@".
TEST(WinBoardGuiE2E, GnomeChessPlaysInProtocolVersionOne) {
  TWinBoardSession session(TWinBoardSession::KeepTheBook);
  TReferee referee;
  for (const char* line : {"random", "hard"}) session.Send(line);
  std::vector<std::string> userMoves = {"e2e4", "g1f3", "b1c3"};
  TLines all;
  int round = 0;
  for (const std::string& userMove : userMoves) {
    ASSERT_TRUE(referee.IsLegal(userMove)) << userMove << "\n" << TWinBoardSession::Joined(all);
    referee.Play(userMove);
    // The board takes the bare move at once, without a word.
    session.Send("force");
    EXPECT_EQ(session.Reply(userMove), TLines{}) << userMove;
    session.Send("go");
    const TLines reply = session.ReadUntil(IsMoveLine, 30s);
    all.insert(all.end(), reply.begin(), reply.end());
    ASSERT_FALSE(reply.empty());
    const std::string move = reply.back().substr(5);
    ASSERT_TRUE(referee.IsLegal(move)) << "'" << move << "' after " << userMove;
    referee.Play(move);
    // The next user move of the three is legal after the engine's reply; else any legal move.
    if (round + 1 < static_cast<int>(userMoves.size()) && !referee.IsLegal(userMoves[round + 1]))
      userMoves[round + 1] = referee.LegalMoves().front();
    ++round;
  }
  EXPECT_TRUE(std::none_of(all.begin(), all.end(), IsErrorLine)) << TWinBoardSession::Joined(all);
}

// The default level is said once, and its clock counts the engine's moves: the first "go" plans
// the period's 40 moves, the next one the 39 left.
TEST(WinBoardGuiE2E, WithoutALevelTheEnginePlaysFortyMovesInFiveMinutes) {
  TWinBoardSession session;
  session.Send("force");
  session.Send("e2e4");
  session.Send("go");
  const TLines first = session.ReadUntil(IsMoveLine, 30s);
  const TLines expected = {"# No level was set: playing 40 moves in 5 minutes.",
                           "# Time Control: Total Time: 300.000, Move Increment: 0.000, Free Time: 0.000, "
                           "Remain Moves: 40"};
  ASSERT_GE(first.size(), 2u);
  EXPECT_EQ(TLines(first.begin(), first.begin() + 2), expected) << TWinBoardSession::Joined(first);
  session.Send("force");
  session.Send("d2d4");
  session.Send("go");
  const TLines second = session.ReadUntil(IsMoveLine, 30s);
  const auto clockLine = std::find_if(second.begin(), second.end(),
                                      [](const std::string& line) { return line.rfind("# Time Control", 0) == 0; });
  ASSERT_NE(clockLine, second.end()) << TWinBoardSession::Joined(second);
  // The engine's own clock lost the first search's time.
  EXPECT_EQ(clockLine->substr(clockLine->rfind(", Remain Moves: ")), ", Remain Moves: 39");
  EXPECT_EQ(clockLine->find("Total Time: 300.000"), std::string::npos) << *clockLine;
  EXPECT_EQ(Count(TWinBoardSession::Joined(second), "No level was set"), 0);
}

// PyChess's answers to the feature list: it accepts the features it knows and supports, rejects
// the others it knows and passes over the rest.
std::string PyChessAnswer(const std::string& featureLine) {
  static const std::set<std::string> supported = {"ping",   "setboard", "san",    "usermove", "time",   "draw",
                                                  "sigint", "analyze",  "myname", "variants", "colors", "pause",
                                                  "done",   "egt",      "debug",  "smp",      "memory", "option"};
  static const std::set<std::string> known = {"playother", "sigterm", "reuse", "ics", "name", "nps", "exclude"};
  const std::string key = featureLine.substr(8, featureLine.find('=') - 8);
  if (supported.count(key) != 0) return "accepted " + key;
  if (known.count(key) != 0) return "rejected " + key;
  return {};
}

// PyChess at its top level in an untimed game sends no level, "st" or "sd": after the handshake
// "new", "post" and "hard", then the user's moves with "usermove". Every move is answered.
TEST(WinBoardGuiE2E, PyChessUntimedGameGetsEveryMove) {
  TWinBoardSession session(TWinBoardSession::KeepTheBook);
  session.Send("protover 2");
  const TLines features = session.ReadUntil([](const std::string& line) { return line == "feature done=1"; });
  for (const std::string& feature : features) {
    const std::string answer = PyChessAnswer(feature);
    if (!answer.empty()) session.Send(answer);
  }
  for (const char* line : {"new", "post", "hard"}) session.Send(line);
  EXPECT_EQ(Without(session.Sync(), IsInfoLine), TLines{});
  TReferee referee;
  TLines all;
  for (const char* userMove : {"h2h4", "g1f3"}) {
    if (!referee.IsLegal(userMove)) break;
    referee.Play(userMove);
    session.Send(std::string("usermove ") + userMove);
    const TLines reply = session.ReadUntil(IsMoveLine, 30s);
    all.insert(all.end(), reply.begin(), reply.end());
    ASSERT_FALSE(reply.empty());
    const std::string move = reply.back().substr(5);
    ASSERT_TRUE(referee.IsLegal(move)) << "'" << move << "'\n" << TWinBoardSession::Joined(all);
    referee.Play(move);
  }
  // A bare move is no move once "usermove" is accepted.
  EXPECT_EQ(session.Reply("a2a3"), TLines{"Error (Parse: 'Valid command' expected but token 'a2a3' found.)"});
  EXPECT_TRUE(std::none_of(all.begin(), all.end(), IsErrorLine)) << TWinBoardSession::Joined(all);
}

// Scid's analysis window: "ponder off" after the handshake, then for every position "exit",
// "force", "setboard" and "analyze" (also the first time, before any analysis), and "exit" and
// "quit" when the window closes. No line is an error, and each analysis is of the board set.
TEST(WinBoardGuiE2E, ScidAnalysisFollowsTheBoard) {
  TWinBoardSession session(TWinBoardSession::KeepTheBook);
  session.Send("protover 2");
  session.ReadUntil([](const std::string& line) { return line == "feature done=1"; });
  TLines all;
  for (const char* line : {"ponder off", "post"}) session.Send(line);
  const std::pair<const char*, const char*> positions[] = {
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "78"},
      {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "12"},
      {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", "12"},
  };
  for (const auto& [fen, ranks] : positions) {
    for (const std::string& line : {std::string("exit"), std::string("force"), std::string("setboard ") + fen})
      session.Send(line);
    // The lines of the analysis before, up to the new board (a ping between Scid's lines).
    const TLines before = session.Sync();
    all.insert(all.end(), before.begin(), before.end());
    session.Send("analyze");
    const TLines reply = session.ReadUntil(IsThinkingLine);
    all.insert(all.end(), reply.begin(), reply.end());
    ASSERT_FALSE(reply.empty());
    const std::string first = FirstMoveOf(reply.back());
    EXPECT_TRUE(first.size() >= 4 && std::string(ranks).find(first[1]) != std::string::npos) << fen << ": " << first;
  }
  const TLines end = session.Reply("exit");
  all.insert(all.end(), end.begin(), end.end());
  EXPECT_TRUE(std::none_of(all.begin(), all.end(), IsErrorLine)) << TWinBoardSession::Joined(all);
}

// Moves arrive bare where the protocol lets the interface send them so: version 1, or version 2
// with "usermove" rejected or not answered. A bare move is played as "usermove" is, refused as
// "usermove" refuses; a word that is no move stays an unknown command.
TEST(WinBoardGuiE2E, BareMovesFollowTheProtocol) {
  const struct {
    const char* setup;
    const char* line;
    TLines reply;
  } cases[] = {
      {"", "e2e4", {}},
      {"", "e2e5", {"Illegal move: e2e5"}},
      {"", "hello", {"Error (Parse: 'Valid command' expected but token 'hello' found.)"}},
      {"", "e2e4 e7e5", {"Error (Parse: 'Valid command' expected but token 'e2e4' found.)"}},
      {"setboard 8/4P1k1/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", {}},
      {"protover 2", "e2e4", {}},
      {"protover 2\nrejected usermove", "e2e4", {}},
      {"protover 2\naccepted usermove", "e2e4", {"Error (Parse: 'Valid command' expected but token 'e2e4' found.)"}},
      {"protover 2\naccepted usermove\nprotover 1", "e2e4", {}},
  };
  for (const auto& c : cases) {
    TWinBoardSession session;
    session.Send(c.setup);
    session.Sync();
    EXPECT_EQ(session.Reply(c.line), c.reply) << c.setup << " / " << c.line;
    // A move that was taken is on the board: the same move again is refused.
    if (c.reply.empty()) {
      EXPECT_EQ(session.Reply(std::string("usermove ") + c.line), TLines{std::string("Illegal move: ") + c.line})
          << c.setup << " / " << c.line;
    }
  }
}

// PyChess hands a game over by "setboard" with the game's move numbers (here after its own book):
// at "level 10 0:30 0" the period counts from the FEN's move number, so move 10 is the period's
// last and move 11 the first of the next; the clock line says the moves left.
TEST(WinBoardGuiE2E, ASetboardHandOverCountsThePeriodFromTheGamesMoveNumber) {
  TWinBoardSession session;
  const std::string middlegame = "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQK2R ";
  const struct {
    std::string fen;
    const char* remain;
  } cases[] = {
      {middlegame + "w KQkq - 1 6", "5"},   {middlegame + "b KQkq - 1 6", "5"},  {middlegame + "w KQkq - 1 10", "1"},
      {middlegame + "w KQkq - 1 11", "10"}, {middlegame + "w KQkq - 1 1", "10"}, {middlegame + "w KQkq - 1 25", "6"},
  };
  session.Send("new");
  session.Send("level 10 0:30 0");
  for (const auto& c : cases) {
    session.Send("force");
    session.Send("setboard " + c.fen);
    session.Send("time 2100");
    session.Send("otim 2100");
    session.Send("go");
    const TLines lines =
        session.ReadUntil([](const std::string& line) { return line.rfind("# Time Control", 0) == 0; });
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), std::string("# Time Control: Total Time: 21.000, Move Increment: 0.000, Free Time: "
                                        "0.000, Remain Moves: ") +
                                c.remain)
        << c.fen;
    session.MoveAfter("?");
  }
  // From move 9 with White to move: the engine plays move 9, then after Black's reply move 10.
  session.Send("force");
  session.Send("setboard " + middlegame + "w KQkq - 1 9");
  session.Send("time 2100");
  session.Send("go");
  const std::string move = session.MoveAfter("?");
  ASSERT_FALSE(move.empty());
  session.Sync();
  TReferee referee(middlegame + "w KQkq - 1 9");
  ASSERT_TRUE(referee.IsLegal(move)) << move;
  referee.Play(move);
  session.Send("time 2100");
  session.Send("usermove " + referee.LegalMoves().front());
  const TLines lines = session.ReadUntil([](const std::string& line) { return line.rfind("# Time Control", 0) == 0; });
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().substr(lines.back().rfind(", Remain Moves: ")), ", Remain Moves: 1");
  session.MoveAfter("?");
}

// Asked to move on a board without a legal move the engine states the result as the protocol
// writes it (no "move @@@@"): after "go", and after the user's move in the playing state.
TEST(WinBoardGuiE2E, WithoutALegalMoveTheEngineStatesTheResult) {
  const struct {
    const char* fen;
    const char* result;
  } cases[] = {
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "1-0 {White mates}"},
      {"8/8/8/8/8/6k1/6q1/7K w - - 0 1", "0-1 {Black mates}"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}"},
      {"8/8/8/8/8/6k1/5q2/7K w - - 0 1", "1/2-1/2 {Stalemate}"},
  };
  TWinBoardSession session;
  for (const auto& c : cases) {
    session.Send("force");
    session.Send(std::string("setboard ") + c.fen);
    EXPECT_EQ(session.Reply("go"), TLines{c.result}) << c.fen;
  }
  // The user mates the engine: its answer is the result.
  for (const char* line : {"new", "force", "setboard 7k/8/6K1/8/8/8/8/5Q2 w - - 0 1", "playother"}) session.Send(line);
  EXPECT_EQ(session.Reply("usermove f1f8"), TLines{"1-0 {White mates}"});
  EXPECT_EQ(session.Reply("hint"), TLines{});
}

// The engine's own mating move is followed by the result; mate scores are written as the protocol
// has them, 100000 + the moves to mate.
TEST(WinBoardGuiE2E, AMatingMoveEndsTheGame) {
  for (const char* search : {"Classic", "Strong"}) {
    TWinBoardSession session;
    for (const std::string& line :
         {std::string("option Search=") + search, std::string("post"), std::string("new"), std::string("force"),
          std::string("setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"), std::string("sd 3")})
      session.Send(line);
    session.Send("go");
    TLines lines = session.ReadUntil(IsMoveLine);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "move d1d8") << search;
    const TLines thinking = Without(lines, [](const std::string& line) { return !IsThinkingLine(line); });
    ASSERT_FALSE(thinking.empty()) << search;
    EXPECT_EQ(ScoreOf(thinking.back()), 100001) << search << ": " << thinking.back();
    EXPECT_EQ(session.Sync(), TLines{"1-0 {White mates}"}) << search;
  }
}

// A search stopped before it searched a move reports no line: PyChess's analysers, started again
// at every move, and a UCI "go infinite" with an immediate "stop" used to show depth 0 with the
// static evaluation. Under UCI the move is still named.
TEST(WinBoardGuiE2E, AnAnalysisStoppedAtOnceShowsNothingUnsearched) {
  for (const char* search : {"Classic", "Strong"}) {
    TWinBoardSession session;
    session.Send(std::string("option Search=") + search);
    session.Send("post");
    TLines lines;
    for (int round = 0; round < 5; ++round) {
      session.Send("analyze");
      const TLines reply = session.Reply("exit");
      lines.insert(lines.end(), reply.begin(), reply.end());
    }
    for (const std::string& line : lines) {
      if (IsThinkingLine(line)) {
        EXPECT_GE(DepthOf(line), 1) << search << ": " << line;
      }
    }
  }
  for (const char* search : {"Classic", "Strong"}) {
    TempHome home;
    TUciSession session(home);
    session.Handshake();
    session.Send(std::string("setoption name Own Book value false\nsetoption name Search value ") + search);
    for (int round = 0; round < 5; ++round) {
      session.Send("position startpos\ngo infinite\nstop");
      const std::optional<std::string> best = session.WaitFor("bestmove ");
      ASSERT_TRUE(best) << session.Transcript();
      TReferee referee;
      EXPECT_TRUE(referee.IsLegal(BestMoveOf(*best))) << *best;
      for (const std::string& line : session.Skipped()) {
        EXPECT_EQ(line.find("info depth 0 "), std::string::npos) << search << ": " << line;
      }
    }
    EXPECT_EQ(session.Finish("quit"), 0);
  }
}

// A dead-drawn board is judged at the root: one iteration, not 99 of no nodes.
TEST(WinBoardGuiE2E, ADeadDrawIsSearchedOnce) {
  TWinBoardSession session;
  for (const char* line : {"option Search=Strong", "post", "setboard 4k3/8/8/8/8/8/8/4K3 w - - -5 -7", "sd 99"})
    session.Send(line);
  session.Send("go");
  const TLines thinking =
      Without(session.ReadUntil(IsMoveLine), [](const std::string& line) { return !IsThinkingLine(line); });
  EXPECT_LE(thinking.size(), 2u) << TWinBoardSession::Joined(thinking);
}

// Several lines of a won ending: the mate in the first line neither ends the analysis nor fills
// the log; the analysis goes past the mate's depth until "exit".
TEST(WinBoardGuiE2E, SeveralLinesOfAWonEndingAnalyseOnQuietly) {
  TWinBoardSession session;
  for (const char* line :
       {"option Search=Strong", "option MultiPV=256", "post", "setboard 4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "analyze"})
    session.Send(line);
  // A mate in N moves is found within 2N - 1 plies; the analysis goes two plies further.
  int mateDepth = 0;
  const TLines lines = session.ReadUntil(
      [&](const std::string& line) {
        if (!IsThinkingLine(line)) return false;
        if (mateDepth == 0 && ScoreOf(line) > 100000) mateDepth = 2 * static_cast<int>(ScoreOf(line) - 100000) - 1;
        return mateDepth > 0 && DepthOf(line) >= mateDepth + 2;
      },
      60s);
  EXPECT_GT(mateDepth, 0);
  TLines all = lines;
  const TLines exit = session.Reply("exit");
  all.insert(all.end(), exit.begin(), exit.end());
  EXPECT_EQ(Without(all, [](const std::string& line) { return !IsInfoLine(line); }),
            TLines{"# Stop Cause: User Abort"});
}

// XBoard's "exclude all" and "include all" are the whole set: after "exclude all" and one
// "include" only that move is analysed (with two lines asked for, one is shown); after "include
// all" two lines again.
TEST(WinBoardGuiE2E, ExcludeAllLeavesOnlyTheMovesIncluded) {
  TWinBoardSession session;
  for (const char* line : {"option Search=Strong", "option MultiPV=2", "post", "analyze", "exclude all"})
    session.Send(line);
  session.Reply("include g1f3");
  // The lines of each depth up to 5 after the reply so far; their first moves.
  auto firstMovesUpToDepthFive = [&] {
    std::set<std::string> firstMoves;
    session.ReadUntil(
        [&](const std::string& line) {
          if (!IsThinkingLine(line)) return false;
          firstMoves.insert(FirstMoveOf(line));
          return DepthOf(line) >= 5;
        },
        30s);
    return firstMoves;
  };
  EXPECT_EQ(firstMovesUpToDepthFive(), std::set<std::string>{"g1f3"});
  session.Reply("include all");
  EXPECT_GE(firstMovesUpToDepthFive().size(), 2u);
  session.Reply("exit");
}

// "nps" holds for the nodes of all the strong search's threads: a second at 50 000 nodes a second
// searches about that many, with one thread or with two (whose helper, left alone, searched a
// million nodes and more in most searches).
TEST(WinBoardGuiE2E, NodeRateHoldsForEveryThread) {
  for (const char* cores : {"1", "2"}) {
    TWinBoardSession session;
    for (const std::string& line : {std::string("option Search=Strong"), std::string("cores ") + cores,
                                    std::string("nps 50000"), std::string("st 1"), std::string("post")})
      session.Send(line);
    for (int search = 0; search < 3; ++search) {
      session.Send("new");
      session.Send("go");
      const TLines thinking =
          Without(session.ReadUntil(IsMoveLine, 10s), [](const std::string& line) { return !IsThinkingLine(line); });
      ASSERT_FALSE(thinking.empty()) << cores;
      const std::uint64_t nodes = NodesOf(thinking.back());
      EXPECT_GT(nodes, 5000u) << cores << ": " << thinking.back();
      EXPECT_LT(nodes, 75000u) << cores << ": " << thinking.back();
    }
  }
}

}  // namespace
