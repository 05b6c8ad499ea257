// The option "Search" as a chess interface meets it: both searchers answer the same commands with
// the same kinds of lines; the strong one keeps every level, the root-move filter and "stop", and
// its transposition table follows "Hash" and "ucinewgame".
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "uci_support.h"

namespace {

// Ends the session with "quit": exit code 0 and one "bestmove" for every "go".
void ExpectCleanEnd(TUciSession& session, int goCount) {
  EXPECT_EQ(session.Finish("quit"), 0) << session.Transcript();
  EXPECT_EQ(session.CountLines("bestmove "), goCount) << session.Transcript();
}

// A session in the given mode without the book and without random play, so that searches repeat.
void StartSession(TUciSession& session, const std::string& mode) {
  session.Handshake();
  session.Send("setoption name Search value " + mode);
  session.Send("setoption name Own Book value false");
  session.Send("setoption name Random Play value false");
}

// The node count of the last "info" line with one, before the line WaitFor found last.
std::uint64_t LastNodes(const TUciSession& session) {
  const std::vector<std::string>& lines = session.Skipped();
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    const std::size_t at = line->find(" nodes ");
    if (at == std::string::npos) continue;
    std::istringstream fields(line->substr(at + 7));
    std::uint64_t nodes = 0;
    fields >> nodes;
    return nodes;
  }
  return 0;
}

// The last principal variation before the line WaitFor found last.
std::string LastPv(const TUciSession& session) {
  const std::vector<std::string>& lines = session.Skipped();
  for (auto line = lines.rbegin(); line != lines.rend(); ++line)
    if (line->find(" pv ") != std::string::npos) return *line;
  return {};
}

// The move of the next "bestmove" line; empty when none came in time.
std::string PlayedMove(TUciSession& session, std::chrono::milliseconds timeout) {
  const std::optional<std::string> best = session.WaitFor("bestmove ", timeout);
  return best ? BestMoveOf(*best) : std::string();
}

class StrongSearchE2E : public ::testing::TestWithParam<std::string> {};

// Mates in one, two and three moves for either side: found, played and announced with their
// distance in moves.
TEST_P(StrongSearchE2E, MatesAreFoundWithTheirDistance) {
  const struct {
    const char* fen;
    const char* move;
    int moves;
  } mates[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8", 1},
      {"5rk1/1p1q2bp/p2pN1p1/2pP2Bn/2P3P1/1P6/P4QKP/5R2 w - - 0 1", "f2f8", 2},
      {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", "g2g1", 2},
      {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", "f6a6", 3},
  };
  TempHome home;
  TUciSession session(home);
  StartSession(session, GetParam());
  for (const auto& mate : mates) {
    session.Send(std::string("position fen ") + mate.fen + "\ngo depth 7");
    const std::optional<std::string> best = session.WaitFor("bestmove ", 60s);
    ASSERT_TRUE(best) << mate.fen << "\n" << session.Transcript();
    const std::string pv = LastPv(session);
    EXPECT_NE(pv.find(" score mate " + std::to_string(mate.moves) + " "), std::string::npos) << mate.fen << "\n"
                                                                                             << session.Transcript();
    // The strong search names the reply it expects, line 1's second move, whenever there is one;
    // the classic search never does.
    const std::vector<std::string> line = PvMoves(pv);
    const std::string ponder = GetParam() == "Strong" && line.size() >= 2 ? " ponder " + line[1] : "";
    EXPECT_EQ(*best, std::string("bestmove ") + mate.move + ponder) << mate.fen << "\n" << pv;
  }
  ExpectCleanEnd(session, 4);
}

// A queen ahead, White must not stalemate the lone king; Black, a queen behind, takes the draw
// that repeating a position of the game gives (the draw test counts a single repetition).
TEST_P(StrongSearchE2E, StalemateAndRepetitionTraps) {
  TempHome home;
  TUciSession session(home);
  StartSession(session, GetParam());
  session.Send("position fen k7/8/1Q6/8/8/8/8/7K w - - 0 1\ngo depth 6");
  const std::optional<std::string> best = session.WaitFor("bestmove ", 60s);
  ASSERT_TRUE(best) << session.Transcript();
  TReferee referee("k7/8/1Q6/8/8/8/8/7K w - - 0 1");
  referee.Play(BestMoveOf(*best));
  EXPECT_NE(referee.Result(), "1/2-1/2") << *best;
  EXPECT_FALSE(referee.LegalMoves().empty()) << *best;
  session.Send("position fen 6k1/8/8/8/8/8/8/KQ6 b - - 0 1 moves g8f8 a1a2 f8g8 a2a1\ngo depth 5");
  EXPECT_EQ(PlayedMove(session, 60s), "g8f8") << session.Transcript();
  EXPECT_NE(LastPv(session).find(" score cp 0 "), std::string::npos) << session.Transcript();
  ExpectCleanEnd(session, 2);
}

// Two queens and a rook ahead, the evaluation is at its limit: with random play on, a root
// bonus must neither read as a mate nor fall outside the widest window (the search used to
// widen it for ever at depth 1, where no clock stops a search). The position is numbered as an
// opening move, where the strong search plays at random too.
TEST_P(StrongSearchE2E, RandomPlayAtTheEvaluationsLimitMatesAtOnce) {
  TempHome home;
  TUciSession session(home);
  StartSession(session, GetParam());
  session.Send("setoption name Random Play value true");
  session.Send("position fen 6k1/5p2/2p3pp/3p3P/2pP4/5qPK/5P2/q4r2 b - - 0 9\ngo depth 4");
  EXPECT_EQ(PlayedMove(session, 30s), "f1h1") << session.Transcript();
  EXPECT_NE(LastPv(session).find(" score mate 1 "), std::string::npos) << session.Transcript();
  ExpectCleanEnd(session, 1);
}

INSTANTIATE_TEST_SUITE_P(BothSearches, StrongSearchE2E, ::testing::Values("Classic", "Strong"));

TEST(StrongSearchOptionsE2E, LevelsStopAndTheRootFilterAreKept) {
  TempHome home;
  TUciSession session(home);
  StartSession(session, "Strong");
  session.Send("position startpos moves e2e4 e7e5");
  // A fixed move time: within the time and the average move overhead.
  std::optional<std::chrono::milliseconds> took = session.Timed("go movetime 1000", "bestmove ", 3s);
  ASSERT_TRUE(took) << session.Transcript();
  EXPECT_LE(took->count(), 1100) << session.Transcript();
  EXPECT_GE(took->count(), 900);
  // A node budget: the node test runs at every node, so the count is exact.
  session.Send("go nodes 30000");
  ASSERT_TRUE(session.WaitFor("bestmove ")) << session.Transcript();
  EXPECT_EQ(LastNodes(session), 30000u) << session.Transcript();
  // A depth: no deeper iteration begins.
  session.Send("go depth 6");
  ASSERT_TRUE(session.WaitFor("bestmove ")) << session.Transcript();
  bool depthSix = false;
  for (const std::string& line : session.Skipped()) {
    EXPECT_EQ(line.rfind("info depth 7", 0), std::string::npos) << line;
    depthSix = depthSix || line.rfind("info depth 6 ", 0) == 0;
  }
  EXPECT_TRUE(depthSix) << session.Transcript();
  // Clocks, short and long: a legal move well before the flag falls.
  TReferee referee;
  referee.Play("e2e4");
  referee.Play("e7e5");
  const std::pair<std::string, int> clocks[] = {
      {"go wtime 200 btime 200", 200},
      {"go wtime 3000 btime 3000 winc 100 binc 100", 1000},
      {"go movestogo 1 wtime 1000 btime 1000", 1000},
  };
  for (const auto& [command, limit] : clocks) {
    took = session.Timed(command, "bestmove ", 5s);
    ASSERT_TRUE(took) << command << "\n" << session.Transcript();
    EXPECT_LT(took->count(), limit) << command;
    EXPECT_TRUE(referee.IsLegal(BestMoveOf(session.AllLines().back()))) << session.AllLines().back();
  }
  // The root filter: only the given moves are searched and played.
  session.Send("go depth 8 searchmoves a2a3 h2h3");
  const std::string filtered = PlayedMove(session, 30s);
  EXPECT_TRUE(filtered == "a2a3" || filtered == "h2h3") << session.Transcript();
  for (const std::string& line : session.Skipped()) {
    if (line.find(" pv ") == std::string::npos) continue;
    EXPECT_TRUE(line.find(" pv a2a3") != std::string::npos || line.find(" pv h2h3") != std::string::npos) << line;
  }
  // Infinite analysis: "isready" is answered at once and "stop" ends it with a move.
  session.Send("go infinite");
  ASSERT_TRUE(session.WaitFor("info depth 3", 5s)) << session.Transcript();
  EXPECT_TRUE(session.Timed("isready", "readyok", 1s)) << session.Transcript();
  took = session.Timed("stop", "bestmove ", 1s);
  EXPECT_TRUE(took) << session.Transcript();
  // A mate limit: the search ends once the mate is found.
  session.Send("position fen 5rk1/1p1q2bp/p2pN1p1/2pP2Bn/2P3P1/1P6/P4QKP/5R2 w - - 0 1\ngo mate 2");
  EXPECT_EQ(PlayedMove(session, 30s), "f2f8") << session.Transcript();
  ExpectCleanEnd(session, 9);
}

// A stalemate is a draw like a repetition: with contempt both are worth the contempt's draw
// score, not zero. Each is the only move the search may play.
TEST(StrongSearchOptionsE2E, StalemateScoresAsTheDrawScore) {
  TempHome home;
  TUciSession session(home);
  StartSession(session, "Strong");
  session.Send("setoption name Contempt Value value 50");
  // Kh2 leaves Black's king without a move.
  session.Send("position fen k7/8/1Q6/8/8/8/8/7K w - - 0 1\ngo depth 4 searchmoves h1h2");
  EXPECT_EQ(PlayedMove(session, 30s), "h1h2") << session.Transcript();
  const std::string stalemate = LastPv(session);
  // Kf8 repeats the game's position.
  session.Send("position fen 6k1/8/8/8/8/8/8/KQ6 b - - 0 1 moves g8f8 a1a2 f8g8 a2a1\ngo depth 4 searchmoves g8f8");
  EXPECT_EQ(PlayedMove(session, 30s), "g8f8") << session.Transcript();
  const std::string repetition = LastPv(session);
  auto scoreOf = [](const std::string& line) {
    const std::size_t at = line.find(" score cp ");
    return at == std::string::npos ? std::string("none") : line.substr(at + 10, line.find(' ', at + 10) - at - 10);
  };
  EXPECT_EQ(scoreOf(stalemate), scoreOf(repetition)) << stalemate << "\n" << repetition;
  EXPECT_NE(scoreOf(stalemate), "0") << stalemate;
  ExpectCleanEnd(session, 2);
}

// Near the horizon, once enough quiet moves were tried or the score is far below alpha, the search
// leaves the other quiet moves out, but never one that gives check: each of these mates ends with
// a quiet check a ply or more below the root, and is found by the depth given.
TEST(StrongSearchOptionsE2E, QuietChecksNearTheHorizonAreSearched) {
  const struct {
    const char* fen;
    int depth;
    const char* score;
  } mates[] = {
      // Whatever Black plays, Re8 mates, one quiet move among White's many.
      {"k7/p1K4p/P7/8/8/8/8/4R3 b - - 0 1", 2, " score mate -1 "},
      // Qg8+ Rxg8 Nf7: the knight's mate comes after the queen is lost.
      {"5r1k/6pp/7N/8/2Q5/8/8/7K w - - 0 1", 6, " score mate 2 "},
      {"5r1k/6pp/7N/3Q4/8/8/rq3PPP/6K1 w - - 0 1", 6, " score mate 2 "},
  };
  TempHome home;
  TUciSession session(home);
  StartSession(session, "Strong");
  for (const auto& mate : mates) {
    session.Send("ucinewgame\nposition fen " + std::string(mate.fen) + "\ngo depth " + std::to_string(mate.depth));
    ASSERT_TRUE(session.WaitFor("bestmove ", 60s)) << session.Transcript();
    EXPECT_NE(LastPv(session).find(mate.score), std::string::npos) << mate.fen << "\n" << session.Transcript();
  }
  ExpectCleanEnd(session, 3);
}

// With king and pawns alone a tempo decides, so no move is pruned near the horizon there: in
// this race the pawn must run at once (g6 draws), and the king's step that loses the race
// looks as good as the pawn's to a search that prunes quiet moves at shallow depths. Judged by
// the tuned terms, for which the depths were chosen: the net's search sees the draw from depth
// 11 on, as the queen's checks after both sides promote reach past its horizon below that.
TEST(StrongSearchOptionsE2E, PawnEndingsKeepEveryMoveNearTheHorizon) {
  TempHome home;
  TUciSession session(home);
  StartSession(session, "Strong");
  session.Send("setoption name Use NNUE value false");
  for (const int depth : {8, 9, 10}) {
    session.Send("ucinewgame\nposition fen 8/8/8/6PK/8/4p3/1k6/8 w - - 0 1\ngo depth " + std::to_string(depth));
    EXPECT_EQ(PlayedMove(session, 60s), "g5g6") << depth << "\n" << session.Transcript();
  }
  ExpectCleanEnd(session, 3);
}

// The table makes a second search of a position cheaper; "ucinewgame" empties it, so the first
// search repeats node for node; a new size takes effect between games.
TEST(StrongSearchOptionsE2E, TableFollowsNewGameAndHash) {
  TempHome home;
  TUciSession session(home);
  StartSession(session, "Strong");
  const std::string position = "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  auto nodesToDepth = [&](const std::string& before) {
    session.Send(before + "\n" + position + "\ngo depth 9");
    EXPECT_TRUE(session.WaitFor("bestmove ", 60s)) << session.Transcript();
    return LastNodes(session);
  };
  const std::uint64_t first = nodesToDepth("ucinewgame");
  const std::uint64_t again = nodesToDepth("isready");
  const std::uint64_t afterNewGame = nodesToDepth("ucinewgame");
  EXPECT_GT(first, 0u);
  EXPECT_LT(again, first);
  EXPECT_EQ(afterNewGame, first);
  // Another size: the search runs with it, and a new game in that size repeats itself too.
  const std::uint64_t small = nodesToDepth("setoption name Hash value 1\nucinewgame");
  EXPECT_EQ(nodesToDepth("ucinewgame"), small);
  // "Clear Hash" empties the table and the histories as a new game does; pressed during a search
  // it leaves that search its table, and the next search starts empty.
  EXPECT_EQ(nodesToDepth("setoption name Clear Hash"), small);
  session.Send("go infinite");
  ASSERT_TRUE(session.WaitFor("info depth 3")) << session.Transcript();
  session.Send("setoption name Clear Hash\nstop");
  ASSERT_TRUE(session.WaitFor("bestmove ")) << session.Transcript();
  EXPECT_EQ(nodesToDepth("isready"), small);
  ExpectCleanEnd(session, 8);
}

// Reads info lines up to one that reports a search time of at least the given milliseconds.
std::optional<std::string> WaitForSearchTime(TUciSession& session, std::int64_t milliseconds) {
  for (;;) {
    const std::optional<std::string> line = session.WaitFor("info ", 20s);
    if (!line) return std::nullopt;
    const std::size_t at = line->find(" time ");
    if (at != std::string::npos && std::stoll(line->substr(at + 6)) >= milliseconds) return line;
  }
}

// Pondering: a ponder search sends no "bestmove" before "ponderhit" or "stop", however long it
// runs past its clock; after "ponderhit" the move comes within the clock's share, named with the
// reply it expects; "stop" answers at once; a ponder search that ended by itself keeps its move for
// the hit; "quit" while pondering ends in order.
TEST(StrongSearchOptionsE2E, PonderingWaitsForPonderhitOrStop) {
  TempHome home;
  TUciSession session(home);
  StartSession(session, "Strong");
  for (const char* line : {"setoption name Ponder value true", "setoption name Time Usage value 100",
                           "setoption name Maximal Move Overhead value 60", "position startpos moves e2e4 e7e5"})
    session.Send(line);
  // One second on the own clock; the ponder search goes on past it.
  session.Send("go ponder wtime 1000 btime 1000");
  ASSERT_TRUE(WaitForSearchTime(session, 1500)) << session.Transcript();
  EXPECT_EQ(session.CountLines("bestmove"), 0) << session.Transcript();
  std::optional<std::chrono::milliseconds> took = session.Timed("ponderhit", "bestmove ", 5s);
  ASSERT_TRUE(took) << session.Transcript();
  EXPECT_LT(took->count(), 1000) << "the clock holds one second";
  const std::string best = session.AllLines().back();
  TReferee referee;
  referee.Play("e2e4");
  referee.Play("e7e5");
  EXPECT_TRUE(referee.IsLegal(BestMoveOf(best))) << best;
  EXPECT_NE(best.find(" ponder "), std::string::npos) << best;
  // "stop" during a ponder search.
  session.Send("go ponder wtime 1000 btime 1000");
  ASSERT_TRUE(WaitForSearchTime(session, 300)) << session.Transcript();
  EXPECT_EQ(session.CountLines("bestmove"), 1);
  took = session.Timed("stop", "bestmove ", 1s);
  EXPECT_TRUE(took) << session.Transcript();
  // A mate in one ends the search by itself, with its cause.
  session.Send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1\ngo ponder wtime 1000 btime 1000");
  ASSERT_TRUE(session.WaitFor("info string Stop Cause: ")) << session.Transcript();
  session.Send("isready");
  ASSERT_TRUE(session.WaitFor("readyok")) << session.Transcript();
  EXPECT_EQ(session.CountLines("bestmove"), 2) << session.Transcript();
  session.Send("ponderhit");
  EXPECT_EQ(PlayedMove(session, 1s), "d1d8") << session.Transcript();
  // "quit" while pondering.
  session.Send("position startpos\ngo ponder wtime 60000 btime 60000");
  ASSERT_TRUE(session.WaitFor("info depth 3")) << session.Transcript();
  ExpectCleanEnd(session, 4);
}

// The classic search answers "go ponder" with an ordinary search, and "ponderhit" changes nothing.
TEST(StrongSearchOptionsE2E, TheClassicSearchPondersAsAnOrdinarySearch) {
  TempHome home;
  TUciSession session(home);
  StartSession(session, "Classic");
  session.Send("setoption name Ponder value true\nposition startpos\ngo ponder depth 3");
  // The move comes by itself, without a reply named (the classic search never names one).
  const std::optional<std::string> best = session.WaitFor("bestmove ", 10s);
  ASSERT_TRUE(best) << session.Transcript();
  EXPECT_EQ(best->find(" ponder"), std::string::npos) << *best;
  session.Send("ponderhit\nisready");
  ASSERT_TRUE(session.WaitFor("readyok")) << session.Transcript();
  ExpectCleanEnd(session, 1);
}

// Several lines under UCI: every iteration's lines as "multipv 1" ... "multipv N", the best first,
// with different first moves, among the moves "searchmoves" leaves.
TEST(StrongSearchOptionsE2E, SeveralLinesEachIteration) {
  TempHome home;
  TUciSession session(home);
  StartSession(session, "Strong");
  session.Send("setoption name MultiPV value 3");
  session.Send("position startpos\ngo depth 6 searchmoves a2a3 b2b3 c2c3 d2d3");
  ASSERT_TRUE(session.WaitFor("bestmove ", 30s)) << session.Transcript();
  const std::string best = session.AllLines().back();
  for (int depth = 1; depth <= 6; ++depth) {
    std::vector<std::string> lines;
    for (const std::string& line : session.AllLines())
      if (line.rfind("info depth " + std::to_string(depth) + " seldepth", 0) == 0 &&
          line.find(" pv ") != std::string::npos)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u) << depth << "\n" << session.Transcript();
    std::vector<std::string> firsts;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      EXPECT_NE(lines[k].find(" multipv " + std::to_string(k + 1) + " "), std::string::npos) << lines[k];
      const std::string first = PvMoves(lines[k]).front();
      EXPECT_TRUE(first == "a2a3" || first == "b2b3" || first == "c2c3" || first == "d2d3") << lines[k];
      EXPECT_EQ(std::count(firsts.begin(), firsts.end(), first), 0) << lines[k];
      firsts.push_back(first);
    }
    if (depth == 6) {
      EXPECT_EQ(BestMoveOf(best), firsts.front()) << best;
    }
  }
  ExpectCleanEnd(session, 1);
}

}  // namespace

namespace {

// The strong clock plan the engine announces in debug mode, "... Strong Clock: Share: 1.743 |
// Soft: 2.614 | Hard: 8.713", in milliseconds; nothing when no line carries it.
struct TPlanFigures {
  double share = 0, soft = 0, hard = 0;
};
std::optional<TPlanFigures> PlanOf(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::size_t at = line.find("Strong Clock: Share: ");
    if (at == std::string::npos) continue;
    TPlanFigures plan;
    if (std::sscanf(line.c_str() + at, "Strong Clock: Share: %lf | Soft: %lf | Hard: %lf", &plan.share, &plan.soft,
                    &plan.hard) != 3)
      return std::nullopt;
    plan.share *= 1000;
    plan.soft *= 1000;
    plan.hard *= 1000;
    return plan;
  }
  return std::nullopt;
}

// A move out of the book in the middlegame, the eighth of White.
const char* const MiddlegameFen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8";

// The time a search took against the plan it announced: no less than a third of the share (a
// search stops at an iteration's end), and within the hard limit, with a second to spare for the
// reply in slow builds.
void ExpectWithinThePlan(const std::optional<std::chrono::milliseconds>& took, const TUciSession& session) {
  ASSERT_TRUE(took) << session.Transcript();
  const std::optional<TPlanFigures> plan = PlanOf(session.AllLines());
  ASSERT_TRUE(plan) << session.Transcript();
  EXPECT_GT(plan->share, 1500);  // a minute for 40 moves, the lag and the reserve aside, weighed
  EXPECT_GE(static_cast<double>(took->count()), plan->share / 3) << session.Transcript();
  EXPECT_LE(static_cast<double>(took->count()), plan->hard + 1000) << session.Transcript();
}

// A WinBoard session with the strong search in debug mode (which shows the plan) and further
// options (each line ending in a line break), in force mode on the position.
void StartWinBoard(TUciSession& session, const std::string& options, const std::string& fen) {
  session.Send("xboard\nprotover 2");
  ASSERT_TRUE(session.WaitFor("feature done=1")) << session.Transcript();
  session.Send("option Search=Strong\ndebug on\n" + options + "new\nforce\nsetboard " + fen);
}

// With only "Search" set to Strong, 40 moves in a minute: the move comes within the strong plan
// (which debug mode shows), under UCI and under the WinBoard protocol; a fixed time per move is
// used up to the lag ("Move Overhead").
TEST(StrongClockE2E, ConventionalClockWithDefaultOptions) {
  {
    TempHome home;
    TUciSession session(home);
    session.Handshake();
    session.Send(std::string("setoption name Search value Strong\ndebug on\nposition fen ") + MiddlegameFen);
    ExpectWithinThePlan(session.Timed("go wtime 60000 btime 60000 movestogo 40", "bestmove ", 30s), session);
    ExpectCleanEnd(session, 1);
  }
  TempHome home;
  TUciSession session(home);
  StartWinBoard(session, "", MiddlegameFen);
  session.Send("level 40 1 0\ntime 6000\notim 6000");
  ExpectWithinThePlan(session.Timed("go", "move ", 30s), session);
  session.Send(std::string("force\nsetboard ") + MiddlegameFen + "\nst 1");
  const std::optional<std::chrono::milliseconds> took = session.Timed("go", "move ", 10s);
  ASSERT_TRUE(took) << session.Transcript();
  EXPECT_GE(took->count(), 850) << session.Transcript();
  EXPECT_LE(took->count(), 1150) << session.Transcript();
  EXPECT_EQ(session.Finish("quit"), 0);
}

// With only "Search" set to Strong (random play is switched off with it), the same search gives
// the same move and the same node count every time.
TEST(StrongClockE2E, DefaultOptionsRepeatTheirSearch) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  session.Send("setoption name Search value Strong");
  std::vector<std::pair<std::string, std::uint64_t>> searches;
  for (int search = 0; search < 2; ++search) {
    session.Send(std::string("ucinewgame\nposition fen ") + MiddlegameFen + "\ngo depth 10");
    const std::optional<std::string> best = session.WaitFor("bestmove ", 60s);
    ASSERT_TRUE(best) << session.Transcript();
    searches.emplace_back(*best, LastNodes(session));
  }
  EXPECT_GT(searches[0].second, 0u);
  EXPECT_EQ(searches[0], searches[1]) << session.Transcript();
  ExpectCleanEnd(session, 2);
}

// The deepest iteration that a line with a principal variation reports among the lines.
int DeepestDepth(const std::vector<std::string>& lines) {
  int deepest = -1;
  for (const std::string& line : lines) {
    const std::size_t at = line.find(" depth ");
    if (at == std::string::npos || line.find(" pv ") == std::string::npos) continue;
    deepest = std::max(deepest, std::atoi(line.c_str() + at + 7));
  }
  return deepest;
}

// The clocks that used to give moves of the first iteration (the share, the soft target or the
// hard limit was nothing): each gets a plan, a search of several iterations and its move within
// the hard limit, a second to spare for slow builds.
TEST(StrongClockE2E, ShortClocksGetARealSearch) {
  const char* const clocks[] = {
      "go wtime 5000 btime 5000 winc 50 binc 50", "go wtime 3000 btime 3000 winc 30 binc 30",
      "go wtime 1000 btime 1000 winc 10 binc 10", "go wtime 1000 btime 1000 winc 1000 binc 1000",
      "go wtime 2000 btime 2000 movestogo 1",
  };
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  session.Send("setoption name Search value Strong\ndebug on");
  for (const char* clock : clocks) {
    SCOPED_TRACE(clock);
    session.Send(std::string("ucinewgame\nposition fen ") + MiddlegameFen);
    const std::optional<std::chrono::milliseconds> took = session.Timed(clock, "bestmove ", 10s);
    ASSERT_TRUE(took) << session.Transcript();
    const std::optional<TPlanFigures> plan = PlanOf(session.Skipped());
    ASSERT_TRUE(plan) << session.Transcript();
    EXPECT_GT(plan->share, 0) << session.Transcript();
    EXPECT_GT(plan->soft, 0) << session.Transcript();
    EXPECT_GE(plan->hard, plan->soft) << session.Transcript();
    EXPECT_GE(DeepestDepth(session.Skipped()), 3) << session.Transcript();
    EXPECT_LE(static_cast<double>(took->count()), plan->hard + 1000) << session.Transcript();
  }
  ExpectCleanEnd(session, static_cast<int>(std::size(clocks)));
}

// Limits that leave nothing (a time per move at or below the lag, no nodes, no depth, no mate
// distance) still give the move of a finished first iteration: here the mate in one with its
// score, where the move generated first (f2f3) used to be played after one node. WinBoard's "st 0"
// and "sd 0" likewise.
TEST(StrongClockE2E, EveryLimitFinishesAFirstIteration) {
  const char* const fen = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
  const char* const limits[] = {"go movetime 100", "go movetime 50", "go movetime 1", "go movetime 0",
                                "go nodes 0",      "go depth 0",     "go depth -1",   "go mate 0"};
  {
    TempHome home;
    TUciSession session(home);
    session.Handshake();
    session.Send("setoption name Search value Strong");
    for (const char* limit : limits) {
      SCOPED_TRACE(limit);
      session.Send(std::string("position fen ") + fen + "\n" + limit);
      const std::optional<std::string> best = session.WaitFor("bestmove ", 10s);
      ASSERT_TRUE(best) << session.Transcript();
      EXPECT_EQ(BestMoveOf(*best), "d1d8") << session.Transcript();
      EXPECT_NE(LastPv(session).find(" score mate 1 "), std::string::npos) << session.Transcript();
    }
    ExpectCleanEnd(session, static_cast<int>(std::size(limits)));
  }
  for (const char* limit : {"st 0", "sd 0"}) {
    SCOPED_TRACE(limit);
    TempHome home;
    TUciSession session(home);
    StartWinBoard(session, "", fen);
    session.Send(limit);
    const std::optional<std::chrono::milliseconds> took = session.Timed("go", "move ", 10s);
    ASSERT_TRUE(took) << session.Transcript();
    EXPECT_EQ(session.AllLines().back(), "move d1d8") << session.Transcript();
    EXPECT_EQ(session.Finish("quit"), 0);
  }
}

// "Move Overhead" is the strong plan's lag: a clock's plan names it (on a short clock at most half
// the clock's time per move and three quarters of the increment), and a time per move is used
// less it (at most a tenth of the time); under WinBoard too.
TEST(StrongClockE2E, MoveOverheadIsTheStrongLag) {
  auto planLine = [](const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
      if (line.find("Strong Clock: ") != std::string::npos) return line;
    return std::string();
  };
  {
    TempHome home;
    TUciSession session(home);
    session.Handshake();
    session.Send(std::string("setoption name Search value Strong\ndebug on\nsetoption name Move Overhead value 20\n") +
                 "position fen " + MiddlegameFen + "\ngo wtime 60000 btime 60000 movestogo 40");
    ASSERT_TRUE(session.WaitFor("bestmove ", 30s)) << session.Transcript();
    EXPECT_NE(planLine(session.Skipped()).find("| Lag: 0.020 | Reserve: 2.500"), std::string::npos)
        << session.Transcript();
    // A lag of a second on a clock of one: half a move's time and three quarters of the
    // increment count (0.022), the reserve a tenth of the clock or five lags (0.109).
    session.Send("setoption name Move Overhead value 1000\ngo wtime 1000 btime 1000 winc 10 binc 10");
    ASSERT_TRUE(session.WaitFor("bestmove ", 10s)) << session.Transcript();
    EXPECT_NE(planLine(session.Skipped()).find("| Lag: 0.022 | Reserve: 0.109"), std::string::npos)
        << session.Transcript();
    session.Send("setoption name Move Overhead value 20\ngo movetime 300");
    ASSERT_TRUE(session.WaitFor("bestmove ", 10s)) << session.Transcript();
    const std::vector<std::string>& lines = session.Skipped();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind("info string Stop Cause: Level On ", 0) == 0 &&
             line.find(" (move time 0.300 less the lag 0.020)") != std::string::npos;
    })) << session.Transcript();
    ExpectCleanEnd(session, 3);
  }
  TempHome home;
  TUciSession session(home);
  StartWinBoard(session, "option Move Overhead=20\n", MiddlegameFen);
  session.Send("level 40 1 0\ntime 6000\notim 6000");
  ASSERT_TRUE(session.Timed("go", "move ", 30s)) << session.Transcript();
  EXPECT_NE(planLine(session.AllLines()).find("| Lag: 0.020 | Reserve: 2.500"), std::string::npos)
      << session.Transcript();
  EXPECT_EQ(session.Finish("quit"), 0);
}

// The book answers a game's move; an analysis wants a searched answer. The strong search leaves
// the book aside for depth, node and mate limits and for infinite analysis; "UCI_AnalyseMode"
// leaves it aside in either search. The classic search keeps its book rules otherwise. From the
// start position, which the book knows: its moves come as lines of depth 0.
TEST(StrongClockE2E, TheBookIsLeftAsideForAnAnalysis) {
  const struct {
    const char* search;
    bool analyse;
    const char* go;
    bool book;
  } cases[] = {
      {"Strong", false, "go depth 3", false},
      {"Strong", false, "go nodes 3000", false},
      {"Strong", false, "go mate 2", false},
      {"Strong", false, "go infinite", false},
      {"Strong", false, "go movetime 200", true},
      {"Strong", false, "go wtime 60000 btime 60000", true},
      {"Strong", true, "go wtime 60000 btime 60000", false},
      {"Classic", false, "go depth 3", true},
      {"Classic", true, "go depth 3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.search) + (c.analyse ? ", UCI_AnalyseMode, " : ", ") + c.go);
    TempHome home;
    TUciSession session(home);
    session.Handshake();
    session.Send(std::string("setoption name Search value ") + c.search + "\nsetoption name UCI_AnalyseMode value " +
                 (c.analyse ? "true" : "false") + "\nposition startpos");
    const std::size_t from = session.AllLines().size();
    session.Send(c.go);
    if (std::string(c.go) == "go infinite") {
      ASSERT_TRUE(session.WaitFor("info depth 3 ", 10s)) << session.Transcript();
      session.Send("stop");
    }
    ASSERT_TRUE(session.WaitFor("bestmove ", 30s)) << session.Transcript();
    const std::vector<std::string> lines(session.AllLines().begin() + static_cast<std::ptrdiff_t>(from),
                                         session.AllLines().end());
    const bool bookLines = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find(" depth 0 ") != std::string::npos && line.find(" pv ") != std::string::npos;
    });
    EXPECT_EQ(bookLines, c.book) << session.Transcript();
    if (!c.book) {
      EXPECT_GE(DeepestDepth(lines), 1) << session.Transcript();
    }
    ExpectCleanEnd(session, 1);
  }
}

// With the address space limited to about a gigabyte, a table of four cannot be had: the option
// is refused with a message, keeps the size of the table in use, and the strong search goes on.
TEST(StrongSearchOptionsE2E, HashThatCannotBeAllocatedIsRefused) {
  TempHome home;
  platform::ChildProcess process({"/bin/sh", "-c", "ulimit -v 1000000 && exec '" + ProgramPath() + "'"},
                                 home.Environment(), home.Path());
  process.Write(
      "uci\nsetoption name Search value Strong\nsetoption name Own Book value false\nsetoption name Hash value 8\n"
      "setoption name Hash value 4096\nposition startpos\ngo depth 5\n");
  std::string output;
  for (;;) {
    std::optional<std::string> line = process.ReadLine(20s);
    if (!line) break;
    output += *line + "\n";
    if (line->rfind("bestmove ", 0) == 0) break;
  }
  process.Write("quit\n");
  process.CloseInput();
  const std::optional<int> code = process.Wait(10s);
  // A sanitizer build reserves terabytes of address space and cannot start under the limit.
  if (output.find("uciok") == std::string::npos)
    GTEST_SKIP() << "the program does not start with 1 GB of address space";
  EXPECT_EQ(code, 0);
  EXPECT_NE(
      output.find("info string Error: Command SetOption: Hash: 4096 MB cannot be allocated; the table keeps 8 MB.\n"),
      std::string::npos)
      << output;
  EXPECT_NE(output.find("bestmove "), std::string::npos) << output;
}

}  // namespace
