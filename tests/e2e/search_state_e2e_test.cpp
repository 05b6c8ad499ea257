// What a search owns and what it reports, as an interface meets it through a pipe: a search keeps
// the root-move filter it started with whatever commands follow "go"; a best move held after a
// search that ended by itself is the answer to its own "go" whatever comes next; every answer
// carries a true score (a single legal move, a root without moves, a mate limit); and the
// commands that change the table or its size answer at once.
#include "uci_support.h"

namespace {

// A UCI session in the given search without the book (so that every "go" searches).
void StartUci(TUciSession& session, const std::string& search) {
  session.Handshake();
  session.Send("setoption name Search value " + search);
  session.Send("setoption name Own Book value false");
}

// The last line with a score before the line WaitFor found last.
std::string LastScoreLine(const TUciSession& session) {
  const std::vector<std::string>& lines = session.Skipped();
  for (auto line = lines.rbegin(); line != lines.rend(); ++line)
    if (line->find(" score ") != std::string::npos) return *line;
  return {};
}

// No line of the session names a current move before the search has one.
void ExpectNoEmptyCurrentMove(const TUciSession& session) {
  for (const std::string& line : session.AllLines()) {
    EXPECT_EQ(line.find("currmove 0000"), std::string::npos) << line;
    EXPECT_EQ(line.find("currmovenumber 0"), std::string::npos) << line;
  }
}

class SearchStateE2E : public ::testing::TestWithParam<std::string> {};

// "go infinite searchmoves" and, at once, a command that sets a new game or position (which clears
// the engine's filter) while the search is starting, or right after "stop" while it is ending:
// the move is one of the filter's all the same.
TEST_P(SearchStateE2E, SearchKeepsItsRootFilter) {
  const std::string followers[] = {"ucinewgame", "position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1",
                                   "position startpos moves e2e4"};
  TempHome home;
  TUciSession session(home);
  StartUci(session, GetParam());
  int searches = 0;
  for (const std::string& follower : followers) {
    for (int round = 0; round < 3; ++round) {
      session.Send("position startpos\ngo infinite searchmoves f2f3 c2c3\n" + follower + "\nstop");
      std::optional<std::string> best = session.WaitFor("bestmove ");
      ASSERT_TRUE(best) << session.Transcript();
      EXPECT_TRUE(BestMoveOf(*best) == "f2f3" || BestMoveOf(*best) == "c2c3") << follower << ": " << *best;
      session.Send("position startpos\ngo searchmoves g1f3 b1c3\nstop\n" + follower);
      best = session.WaitFor("bestmove ");
      ASSERT_TRUE(best) << session.Transcript();
      EXPECT_TRUE(BestMoveOf(*best) == "g1f3" || BestMoveOf(*best) == "b1c3") << follower << ": " << *best;
      searches += 2;
    }
  }
  EXPECT_EQ(session.Finish("quit"), 0);
  EXPECT_EQ(session.CountLines("bestmove "), searches) << session.Transcript();
}

// A search that ended by itself holds its best move until "stop"; the move is still the answer
// when another command comes first: a new position, a new "go", or a "go" that is refused.
TEST_P(SearchStateE2E, HeldBestMoveSurvivesTheNextCommand) {
  const std::string mateInOne = "position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1";
  struct TCase {
    const char* go;    // a search that ends by itself on the mate
    const char* next;  // what the interface sends before "stop"
    int answers;       // the best moves the next line brings: the held one, and its own
  };
  std::vector<TCase> cases = {
      {"go infinite", "position startpos", 0},
      {"go infinite", "go movetime 10", 2},
      {"go infinite", "go bogus", 2},
  };
  // Only the strong search ponders.
  if (GetParam() == "Strong") cases.push_back({"go ponder wtime 500 btime 500", "go movetime 10", 2});
  TempHome home;
  TUciSession session(home);
  StartUci(session, GetParam());
  for (const TCase& c : cases) {
    session.Send(mateInOne + "\n" + c.go);
    ASSERT_TRUE(session.WaitFor("info string Stop Cause: ")) << session.Transcript();
    session.Send("isready");
    ASSERT_TRUE(session.WaitFor("readyok")) << session.Transcript();
    session.Send(c.next);
    if (c.answers == 0) session.Send("stop");
    std::optional<std::string> held = session.WaitFor("bestmove ");
    ASSERT_TRUE(held) << session.Transcript();
    EXPECT_EQ(BestMoveOf(*held), "a1a8") << c.go << " / " << c.next << "\n" << session.Transcript();
    if (c.answers == 2) {
      const std::optional<std::string> own = session.WaitFor("bestmove ");
      ASSERT_TRUE(own) << session.Transcript();
      EXPECT_NE(BestMoveOf(*own), "0000") << c.next << "\n" << session.Transcript();
    }
  }
  EXPECT_EQ(session.Finish("quit"), 0);
  EXPECT_EQ(session.CountLines("bestmove 0000"), 0) << session.Transcript();
  ExpectNoEmptyCurrentMove(session);
}

INSTANTIATE_TEST_SUITE_P(BothSearches, SearchStateE2E, ::testing::Values("Classic", "Strong"));

// A book move found for "go ponder" is held like a searched one, and answers before the next
// search.
TEST(SearchStateStrongE2E, HeldBookMoveSurvivesTheNextGo) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  session.Send("setoption name Search value Strong\nposition startpos\ngo ponder wtime 1000 btime 1000\nisready");
  ASSERT_TRUE(session.WaitFor("readyok")) << session.Transcript();
  EXPECT_EQ(session.CountLines("bestmove "), 0) << session.Transcript();
  session.Send("go movetime 10");
  const std::optional<std::string> held = session.WaitFor("bestmove ");
  ASSERT_TRUE(held) << session.Transcript();
  TReferee referee;
  EXPECT_TRUE(referee.IsLegal(BestMoveOf(*held))) << session.Transcript();
  ASSERT_TRUE(session.WaitFor("bestmove ")) << session.Transcript();
  EXPECT_EQ(session.Finish("quit"), 0);
}

// Every answer of the strong search comes with its true score: a single legal move is searched
// (the queen it takes leaves a dead draw; the king's only move walks into a mate), a root without
// a move reports the mate or the stalemate, and a mate limit ends on the exact mate with its whole
// line (a fail-high on the mate used to end the search with a bound and a cut line).
TEST(SearchStateStrongE2E, EveryAnswerCarriesItsScore) {
  const struct {
    const char* fen;
    const char* go;
    const char* score;  // the last score the search reports
    const char* best;
  } cases[] = {
      {"7k/8/8/8/8/8/6q1/7K w - - 0 1", "go wtime 10000 btime 10000", "score cp 0 ", "h1g2"},
      {"7k/8/6K1/8/8/8/8/7Q b - - 0 1", "go movetime 1000", "score mate -1 ", "h8g8"},
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go depth 5", "score mate 0", "0000"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 5", "score cp 0", "0000"},
      {"8/8/k7/8/6R1/8/6R1/6K1 w - - 0 1", "go mate 3", "score mate 3 pv ", ""},
      {"R7/8/8/8/8/R7/5K2/3k4 w - - 0 1", "go mate 3", "score mate 3 pv ", ""},
  };
  TempHome home;
  TUciSession session(home);
  StartUci(session, "Strong");
  for (const auto& c : cases) {
    session.Send(std::string("ucinewgame\nposition fen ") + c.fen + "\n" + c.go);
    const std::optional<std::string> best = session.WaitFor("bestmove ", 30s);
    ASSERT_TRUE(best) << session.Transcript();
    const std::string scored = LastScoreLine(session);
    EXPECT_NE(scored.find(c.score), std::string::npos) << c.fen << "\n" << session.Transcript();
    if (*c.best != '\0') {
      EXPECT_EQ(BestMoveOf(*best), c.best) << c.fen;
      continue;
    }
    // The mating line, played out, mates.
    TReferee referee(c.fen);
    const std::vector<std::string> line = PvMoves(scored);
    EXPECT_EQ(line.size(), 5u) << scored;
    for (const std::string& move : line) {
      ASSERT_TRUE(referee.IsLegal(move)) << move << " in " << scored;
      referee.Play(move);
    }
    EXPECT_EQ(referee.Result(), "1-0") << scored;
    EXPECT_EQ(BestMoveOf(*best), line.front());
  }
  // A root without a move says so before its null move.
  EXPECT_EQ(session.CountLines("info string No move available."), 2) << session.Transcript();
  EXPECT_EQ(session.Finish("quit"), 0);
  ExpectNoEmptyCurrentMove(session);
}

// A table of gigabytes is made and emptied without writing it: "readyok" follows at once, and so
// does WinBoard's "pong" after "memory" during an analysis (applied when the analysis starts
// again on a new position).
TEST(SearchStateStrongE2E, TableSizeAndNewGameAnswerAtOnce) {
  TempHome home;
  TUciSession uci(home);
  StartUci(uci, "Strong");
  for (const char* command : {"setoption name Hash value 4096", "ucinewgame", "setoption name Clear Hash",
                              "setoption name Hash value 2048", "setoption name Hash value 16"}) {
    uci.Send(command);
    const std::optional<std::chrono::milliseconds> took = uci.Timed("isready", "readyok");
    ASSERT_TRUE(took) << uci.Transcript();
    // Writing the table took half a second and more for 4 GB (seconds with the pages first backed).
    EXPECT_LT(took->count(), 250) << command;
  }
  EXPECT_EQ(uci.Finish("quit"), 0);

  TUciSession cecp(home);
  cecp.Send("xboard\nprotover 2\noption Search=Strong\npost\nanalyze");
  ASSERT_TRUE(cecp.WaitFor("1 ")) << cecp.Transcript();
  cecp.Send("memory 4096");
  cecp.Send("setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  const std::optional<std::chrono::milliseconds> took = cecp.Timed("ping 7", "pong 7");
  cecp.Send("exit");
  ASSERT_TRUE(took) << cecp.Transcript();
  EXPECT_LT(took->count(), 250) << cecp.Transcript();
  EXPECT_EQ(cecp.Finish("quit"), 0);
}

}  // namespace
