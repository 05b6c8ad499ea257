// UCI and USI as a chess interface speaks them: the program runs with pipes on its standard
// streams, every reply is read with a deadline, and the texts are compared byte for byte. Each
// read with a deadline also shows that the block was flushed: the program waits for the next
// command meanwhile and writes nothing else.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/rutiny.h"
#include "search/strong/evaluate.h"
#include "search/win_draw_loss.h"
#include "uci_support.h"

namespace {

const std::string GoKeywords =
    "'searchmoves', 'infinite', 'depth', 'mate', 'movetime', 'nodes', 'movestogo', 'wtime', 'btime', 'winc' or "
    "'binc'";
// White mates in two: 1. Ra6 bxa6 2. b7#.
const std::string MateInTwo = "kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1";
// Black is mated / stalemated: no legal move.
const std::string BlackMated = "7k/5QQ1/8/8/8/8/8/K7 b - - 0 1";
// Black has one legal move, Kh7.
const std::string SingleMove = "7k/8/8/8/8/8/8/K5R1 b - - 0 1";

// The last principal variation read before the line WaitFor found.
std::string LastPrincipalVariation(const TUciSession& session) {
  const std::vector<std::string>& lines = session.Skipped();
  auto found = std::find_if(lines.rbegin(), lines.rend(),
                            [](const std::string& line) { return line.find(" multipv 1 ") != std::string::npos; });
  return found != lines.rend() ? *found : std::string();
}

// Sends the command and expects the error report that names it.
void ExpectError(TUciSession& session, const std::string& command, const std::string& message) {
  session.Send(command);
  EXPECT_EQ(session.WaitFor("info string Error:"), "info string Error: " + message) << command;
}

// Ends the session with "quit"; the program exits with 0 and every "go" got exactly one
// "bestmove".
void ExpectCleanEnd(TUciSession& session, int goCount, const std::string& lastLine = "quit") {
  EXPECT_EQ(session.Finish(lastLine), 0) << session.Transcript();
  EXPECT_EQ(session.CountLines("bestmove "), goCount) << session.Transcript();
}

TEST(UciE2E, IdentificationBlockListsEveryOptionAndEndsWithUciok) {
  TempHome home;
  TUciSession session(home);
  const std::vector<std::string> block = session.Handshake();
  const std::vector<std::string> expected = {
      "id name Quorlin 0.1 x64",
      "id author The Quorlin developers",
      "option name Own Book type check default true",
      "option name Book File type string default Book.dat",
      "option name Contempt Value type spin default 0 min -32767 max 32767",
      "option name Random Play type check default true",
      "option name Random Value type spin default 20 min 1 max 1000",
      "option name Time Usage type spin default 50 min 1 max 1000",
      "option name Average Move Overhead type spin default 100 min 0 max 30000",
      "option name Maximal Move Overhead type spin default 2500 min 0 max 120000",
      "option name UCI_ShowCurrLine type check default false",
      "option name Move Overhead type spin default 30 min 0 max 30000",
      "option name UCI_AnalyseMode type check default false",
      "option name Aspiration Window Size type spin default 250 min 0 max 10000",
      "option name Show Current Move type combo default Every second var Every second var On change var Disabled",
      "option name Show Selective Depth type combo default Every second var Every second var On change var Disabled",
      "option name UCI_ShowWDL type check default false",
      "option name Search type combo default Classic var Classic var Strong",
      "option name Hash type spin default 16 min 1 max 4096",
      "option name Threads type spin default 1 min 1 max 256",
      "option name MultiPV type spin default 1 min 1 max 256",
      "option name Ponder type check default false",
      "option name Clear Hash type button",
      "option name Eval File type string default ",
      std::string("option name Use NNUE type check default ") + (strong::BuiltInNetwork() ? "true" : "false"),
      "option name UCI_LimitStrength type check default false",
      "option name UCI_Elo type spin default 3000 min 1320 max 3000",
      "option name Strength Seed type spin default 0 min 0 max 2147483647",
      "option name UCI_Chess960 type check default false",
      "uciok"};
  EXPECT_EQ(block, expected) << session.Transcript();
  // The choice is made for good; the console's commands stay.
  ExpectError(session, "uci", "Parse: 'Enabled command' expected but token 'uci' found.");
  ExpectError(session, "xboard", "Parse: 'Enabled command' expected but token 'xboard' found.");
  session.Send("debug on");
  session.Send("isready");
  EXPECT_TRUE(session.WaitFor("readyok", 2s)) << session.Transcript();
  ExpectCleanEnd(session, 0);
}

TEST(UciE2E, ReadyokComesAtOnceAlsoDuringASearch) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  session.Send("position startpos");
  // Right after "go", while the search runs, and right after "stop".
  session.Send("go infinite\nisready");
  EXPECT_TRUE(session.WaitFor("readyok", 1s)) << session.Transcript();
  EXPECT_TRUE(session.Timed("isready", "readyok", 1s)) << session.Transcript();
  EXPECT_EQ(session.CountLines("bestmove"), 0) << "an infinite search waits for stop\n" << session.Transcript();
  // "readyok" does not wait for the search to end, so the two replies may come in either order.
  session.Send("stop\nisready");
  EXPECT_TRUE(session.WaitFor("readyok", 1s)) << session.Transcript();
  if (session.CountLines("bestmove ") == 0) {
    EXPECT_TRUE(session.WaitFor("bestmove ", 2s)) << session.Transcript();
  }
  ExpectCleanEnd(session, 1);
}

TEST(UciE2E, EveryGoGetsExactlyOneBestMove) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  int goCount = 0;

  // "stop" after a search that ended by itself, twice.
  session.Send("position startpos moves e2e4");
  session.Send("go depth 2");
  ++goCount;
  ASSERT_TRUE(session.WaitFor("bestmove ")) << session.Transcript();
  session.Send("stop\nstop");

  // "stop" twice while searching.
  session.Send("go infinite");
  ++goCount;
  session.Send("stop\nstop");
  ASSERT_TRUE(session.WaitFor("bestmove ")) << session.Transcript();

  // "stop" followed at once by a new position and "go": the stopping search ends with its move,
  // and the new search runs (the interface need not wait for the first "bestmove").
  session.Send("go infinite");
  session.Send("stop\nposition startpos moves d2d4\ngo depth 2");
  goCount += 2;
  ASSERT_TRUE(session.WaitFor("bestmove ")) << session.Transcript();
  ASSERT_TRUE(session.WaitFor("bestmove ")) << session.Transcript();

  // A second "go" while one runs is refused; the running one goes on.
  session.Send("go infinite\ngo depth 1");
  ++goCount;
  EXPECT_EQ(session.WaitFor("info string Error:"), "info string Error: Command Go: Engine is running.");
  EXPECT_TRUE(session.Timed("isready", "readyok", 1s)) << session.Transcript();
  session.Send("stop");
  ASSERT_TRUE(session.WaitFor("bestmove ")) << session.Transcript();

  // An infinite search that ends by itself (it finds the mate) keeps its move until "stop".
  session.Send("position fen " + MateInTwo);
  session.Send("go infinite");
  ++goCount;
  ASSERT_TRUE(session.WaitFor("info string Stop Cause: Win Score")) << session.Transcript();
  EXPECT_TRUE(session.Timed("isready", "readyok", 1s)) << session.Transcript();
  EXPECT_EQ(session.CountLines("bestmove "), goCount - 1) << session.Transcript();
  EXPECT_EQ(session.Timed("stop", "bestmove ", 1s).has_value(), true) << session.Transcript();
  EXPECT_EQ(BestMoveOf(session.AllLines().back()), "a1a6");
  session.Send("stop");

  // No legal move, and a single one: the answer comes at once, also with a long clock.
  session.Send("position fen " + BlackMated);
  EXPECT_TRUE(session.Timed("go wtime 600000 btime 600000", "bestmove 0000", 1s)) << session.Transcript();
  ++goCount;
  session.Send("position fen " + SingleMove);
  EXPECT_TRUE(session.Timed("go wtime 600000 btime 600000", "bestmove h8h7", 1s)) << session.Transcript();
  ++goCount;
  EXPECT_TRUE(session.Timed("isready", "readyok", 1s)) << session.Transcript();
  ExpectCleanEnd(session, goCount);
}

TEST(UciE2E, QuitOrEndOfInputDuringASearchEndsPromptlyAfterTheBestMove) {
  TempHome home;
  for (const char* last : {"quit", ""}) {
    TUciSession session(home);
    session.Handshake();
    session.Send("position startpos\ngo infinite");
    EXPECT_TRUE(session.Timed("isready", "readyok", 1s));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(session.Finish(last, 3s), 0) << "'" << last << "'\n" << session.Transcript();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    ASSERT_FALSE(session.AllLines().empty());
    EXPECT_EQ(session.AllLines().back().rfind("bestmove ", 0), 0u) << "'" << last << "'\n" << session.Transcript();
    EXPECT_EQ(session.CountLines("bestmove "), 1);
  }
  // An infinite search that ended by itself gives its held move before the program ends.
  TUciSession held(home);
  held.Handshake();
  held.Send("position fen " + MateInTwo + "\ngo infinite");
  ASSERT_TRUE(held.WaitFor("info string Stop Cause: Win Score")) << held.Transcript();
  EXPECT_EQ(held.Finish(), 0);
  EXPECT_EQ(held.AllLines().back(), "bestmove a1a6") << held.Transcript();
}

TEST(UciE2E, SetOptionTakesNamesAndValuesWithBlanksAndRefusesBadOnes) {
  TempHome home;
  const std::string books = home.Path() + "/my books/value book.bin";
  TUciSession session(home);
  session.Handshake();
  const std::pair<std::string, std::string> errors[] = {
      {"setoption name Foo value 1", "Option 'Foo' not found."},
      {"setoption name Contempt Value value 40000",
       "Invalid argument 'Contempt Value' value '40000'. Interval [-32,767..32,767] expected."},
      {"setoption name Own Book value maybe",
       "Argument 'Own Book' is switch,  '{no value}', 'false', 'true', '0' or '1' expected but token 'maybe' found."},
      {"setoption Book File value x", "Parse: 'name' expected but token 'Book' found."},
      // Without registered variants there is no UCI_Opponent, with or without "name".
      {"setoption UCI_Opponent value GM 2700 computer X", "Option 'UCI_Opponent' not found."},
  };
  for (const auto& [command, message] : errors) ExpectError(session, command, "Command SetOption: " + message);
  // Accepted silently: the name and the value may hold blanks, "NalimovPath" is ignored.
  for (const std::string& command :
       {"setoption name Book File value " + books, std::string("setoption name  contempt Value   value  -15"),
        std::string("setoption name NalimovPath value C:\\tb"),
        std::string("setoption name Show Current Move value Disabled")})
    session.Send(command);
  session.Send("enginestate");
  ASSERT_TRUE(session.WaitFor("info string Analyze Mode:")) << session.Transcript();
  const std::string state = session.Transcript();
  EXPECT_NE(state.find("\u2551Book File             \u2551" + books), std::string::npos) << state;
  EXPECT_NE(state.find("\u2551Contempt Value        \u2551-15 "), std::string::npos) << state;
  EXPECT_NE(state.find("\u2551Show Current Move     \u2551Disabled "), std::string::npos) << state;
  EXPECT_EQ(session.CountLines("info string Error:"), static_cast<int>(std::size(errors))) << state;
  ExpectCleanEnd(session, 0);
}

TEST(UciE2E, CommandErrorsNameTheCommand) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  const std::pair<std::string, std::string> cases[] = {
      {"xyz 1", "Parse: 'Valid command' expected but token 'xyz' found."},
      {"position xyz", "Command Position: Parse: 'startpos', 'fen' or 'sfen' expected but token 'xyz' found."},
      {"position startpos e2e4", "Command Position: Parse: 'moves' expected but token 'e2e4' found."},
      {"isready now", "Command IsReady: No parameters required."},
      {"ucinewgame x", "Command UciNewGame: No parameters required."},
      {"position startpos moves e2e4 e7e5 e1e3 g1f3",
       "Command Position: (MoveIndex: 3, StringIndex: 15): Illegal move: e1e3"},
      {"position startpos moves e2e4 e7", "Command Position: (MoveIndex: 2, StringIndex: 8): Invalid move format:e7"},
  };
  for (const auto& [command, message] : cases) ExpectError(session, command, message);
  // "register" and "ponderhit" are accepted.
  session.Send("register later\nponderhit");
  EXPECT_TRUE(session.Timed("isready", "readyok", 1s));
  EXPECT_EQ(session.CountLines("bestmove"), 0) << session.Transcript();
  EXPECT_EQ(session.CountLines("info string Error:"), static_cast<int>(std::size(cases))) << session.Transcript();
  // The moves before the illegal one stayed played: White is to move after 1. e4 e5.
  session.Send("position startpos moves e2e4 e7e5 e1e3 g1f3\ngo depth 1");
  const std::optional<std::string> best = session.WaitFor("bestmove ");
  ASSERT_TRUE(best) << session.Transcript();
  TReferee referee;
  referee.Play("e2e4");
  referee.Play("e7e5");
  EXPECT_TRUE(referee.IsLegal(BestMoveOf(*best))) << *best;
  ExpectCleanEnd(session, 1);
}

// A refused "go" is reported and then answered, before the next line is read, with the best move
// of a search of one ply over every move ("bestmove 0000" only without a legal move); a "stop"
// after it adds nothing. Both searches, and USI, which shares the command.
TEST(UciE2E, RefusedGoIsAnsweredRightAfterItsError) {
  // Italian-like opening out of the book's reach: castling is not yet legal (f1 is occupied).
  const std::string position = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  const std::pair<std::string, std::string> cases[] = {
      {"go depth 1 searchmoves f1c4 f1c4", "String list does not allow duplicates"},
      {"go depth 1 searchmoves F1C4 f1c4", "String list does not allow duplicates"},
      {"go movetime abc", "Parse: " + GoKeywords + " expected but token 'abc' found."},
      {"go bogus", "Parse: " + GoKeywords + " expected but token 'bogus' found."},
      {"go", "Parse: " + GoKeywords + " expected but token '' found."},
      {"go depth 3 xyz", "Parse: " + GoKeywords + " expected but token 'xyz' found."},
      {"go depth 1 searchmoves zz", "searchmoves: Invalid move format:zz"},
      {"go depth 1 searchmoves a1a8", "searchmoves: Illegal move: a1a8"},
      {"go searchmoves f1c4 e1g1", "searchmoves: Illegal move: e1g1"},
      {"go infinite searchmoves e2e4", "searchmoves: Illegal move: e2e4"},
  };
  struct TProtocol {
    const char* command;
    const char* reply;
    const char* ownBook;
  };
  for (const TProtocol& protocol : {TProtocol{"uci", "uciok", "Own Book"}, TProtocol{"usi", "usiok", "OwnBook"}}) {
    for (const char* search : {"Classic", "Strong"}) {
      SCOPED_TRACE(std::string(protocol.command) + " " + search);
      TempHome home;
      TUciSession session(home);
      session.Handshake(protocol.command, protocol.reply);
      session.Send(std::string("setoption name ") + protocol.ownBook + " value false");
      session.Send(std::string("setoption name Search value ") + search);
      session.Send("position fen " + position);
      TReferee referee(position);
      for (const auto& [command, message] : cases) {
        session.Send(command + "\nisready");
        EXPECT_EQ(session.WaitFor("info string Error:"), "info string Error: Command Go: " + message) << command;
        const std::optional<std::string> best = session.WaitFor("bestmove ");
        ASSERT_TRUE(best) << command << "\n" << session.Transcript();
        EXPECT_TRUE(referee.IsLegal(BestMoveOf(*best))) << command << ": " << *best;
        for (const std::string& line : session.Skipped()) EXPECT_NE(line, "readyok") << command;
        ASSERT_TRUE(session.WaitFor("readyok")) << session.Transcript();
      }
      // Without a legal move the answer is the null move.
      session.Send("position fen " + BlackMated + "\ngo bogus");
      EXPECT_EQ(session.WaitFor("bestmove "), "bestmove 0000") << session.Transcript();
      // While a search runs any "go" is refused as such, and the running search answers.
      session.Send("position fen " + position + "\ngo infinite\ngo depth 2 xyz");
      EXPECT_EQ(session.WaitFor("info string Error:"), "info string Error: Command Go: Engine is running.");
      EXPECT_TRUE(session.Timed("stop", "bestmove ")) << session.Transcript();
      ExpectCleanEnd(session, static_cast<int>(std::size(cases)) + 2, "stop\nquit");
    }
  }
}

// "searchmoves" with no other limit analyses the chosen moves until "stop" (no clock is planned,
// so no clock line comes), "searchmoves" with no move leaves every move, and a keyword after the
// moves is read as a keyword.
TEST(UciE2E, SearchmovesWithoutALimitAnalysesUntilStop) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  session.Send("setoption name Own Book value false\nposition startpos");
  TReferee referee;
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"go searchmoves", referee.LegalMoves()},
      {"go searchmoves g1f3 b1c3", {"g1f3", "b1c3"}},
      {"go searchmoves h2h4 infinite", {"h2h4"}},
  };
  for (const char* search : {"Classic", "Strong"}) {
    session.Send(std::string("setoption name Search value ") + search);
    for (const auto& [command, allowed] : cases) {
      session.Send(command + "\nisready");
      ASSERT_TRUE(session.WaitFor("readyok")) << session.Transcript();
      for (const std::string& line : session.Skipped()) {
        EXPECT_EQ(line.rfind("info string Time Control", 0), std::string::npos) << command << ": " << line;
        EXPECT_EQ(line.rfind("bestmove", 0), std::string::npos) << command << ": " << line;
      }
      ASSERT_TRUE(session.Timed("stop", "bestmove ")) << session.Transcript();
      const std::string best = BestMoveOf(session.AllLines().back());
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), best), allowed.end())
          << search << " " << command << ": " << best;
    }
    // A limit after the moves still limits: the search ends by itself.
    session.Send("go searchmoves g1f3 b1c3 depth 3");
    const std::optional<std::string> best = session.WaitFor("bestmove ");
    ASSERT_TRUE(best) << session.Transcript();
    EXPECT_TRUE(BestMoveOf(*best) == "g1f3" || BestMoveOf(*best) == "b1c3") << *best;
    for (const std::string& line : session.Skipped())
      EXPECT_EQ(line.rfind("info string Time Control", 0), std::string::npos) << line;
  }
  ExpectCleanEnd(session, 2 * (static_cast<int>(std::size(cases)) + 1));
}

// UCI scores are centipawns or mates: a line with no score yet (the search stopped at its first
// node) or an infinite one (Black has no king) is not shown, and the move still comes.
TEST(UciE2E, ScoresAreCentipawnsOrMatesOnly) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  session.Send("setoption name Own Book value false");
  struct TCase {
    const char* search;
    std::string fen;
    const char* go;
  };
  const TCase cases[] = {
      {"Classic", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "go nodes 1"},
      {"Classic", "8/8/8/8/8/8/6q1/7K w - - 0 1", "go depth 2"},
      {"Strong", "8/8/8/8/8/8/6q1/7K w - - 0 1", "go depth 2"},
      {"Strong", "kk6/8/8/8/8/8/8/6KK w - - 0 1", "go nodes 1"},
  };
  for (const TCase& c : cases) {
    session.Send(std::string("setoption name Search value ") + c.search + "\nposition fen " + c.fen + "\n" + c.go);
    const std::optional<std::string> best = session.WaitFor("bestmove ");
    ASSERT_TRUE(best) << session.Transcript();
    TReferee referee(c.fen);
    EXPECT_TRUE(referee.IsLegal(BestMoveOf(*best))) << c.fen << ": " << *best;
    for (const std::string& line : session.Skipped()) {
      if (line.rfind("info string", 0) == 0 || line.find(" score ") == std::string::npos) continue;
      const std::string score = line.substr(line.find(" score ") + 7);
      EXPECT_TRUE(score.rfind("cp ", 0) == 0 || score.rfind("mate ", 0) == 0) << c.fen << ": " << line;
    }
  }
  ExpectCleanEnd(session, static_cast<int>(std::size(cases)));
}

TEST(UciE2E, PositionsFromLongGamesFenAndCrowdedBoards) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  // A 320-ply game of random legal moves (the program does not judge draws of the game).
  std::mt19937 random(12);
  TReferee game;
  while (game.Moves().size() < 320 && !game.LegalMoves().empty()) {
    std::vector<std::string> moves = game.LegalMoves();
    game.Play(moves[random() % moves.size()]);
  }
  ASSERT_EQ(game.Moves().size(), 320u) << "the random game ended early: pick another seed";
  session.Send(game.PositionCommand());
  session.Send("go depth 3");
  std::optional<std::string> best = session.WaitFor("bestmove ");
  ASSERT_TRUE(best) << session.Transcript();
  EXPECT_TRUE(game.IsLegal(BestMoveOf(*best))) << *best;

  // Black to move: the own clock is Black's.
  session.Send("debug on\nposition fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 2");
  session.Send("go wtime 60000 btime 30000 winc 1000 binc 500");
  EXPECT_TRUE(session.WaitFor("info string Debug: Side to move: 1")) << session.Transcript();
  EXPECT_EQ(session.WaitFor("info string Time Control:"),
            "info string Time Control: Total Time: 30.000, Move Increment: 0.500, Free Time: 0.000, Remain Moves: 0");
  best = session.WaitFor("bestmove ");
  ASSERT_TRUE(best) << session.Transcript();
  TReferee black("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 2");
  EXPECT_TRUE(black.IsLegal(BestMoveOf(*best))) << *best;

  // 218 legal moves do not fit the move list: an error, no move, and the program goes on.
  session.Send("position fen R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1\ngo depth 2");
  EXPECT_TRUE(session.WaitFor("info string Error:")) << session.Transcript();
  EXPECT_TRUE(session.WaitFor("bestmove 0000")) << session.Transcript();
  EXPECT_TRUE(session.Timed("isready", "readyok", 1s));
  ExpectCleanEnd(session, 3);
}

TEST(UciE2E, SearchLimitsAreKept) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  // The opening book would answer these positions without a search.
  session.Send("setoption name Own Book value false");
  session.Send("position startpos moves e2e4 e7e5");
  // A fixed move time: the reply comes within the time and the average move overhead (100 ms).
  std::optional<std::chrono::milliseconds> took = session.Timed("go movetime 1000", "bestmove ", 3s);
  ASSERT_TRUE(took) << session.Transcript();
  EXPECT_LE(took->count(), 1100) << session.Transcript();
  EXPECT_GE(took->count(), 500);
  // Short, empty, negative and last-move clocks: a legal move before the flag falls.
  TReferee referee;
  referee.Play("e2e4");
  referee.Play("e7e5");
  const std::pair<std::string, int> clocks[] = {
      {"go wtime 100 btime 100", 100},
      {"go wtime 0 btime 0", 100},
      {"go wtime -500 btime -500", 100},
      {"go movestogo 1 wtime 1000 btime 1000", 1000},
      {"go wtime 300 btime 300 winc 0 binc 0", 300},
  };
  for (const auto& [command, limit] : clocks) {
    took = session.Timed(command, "bestmove ", 3s);
    ASSERT_TRUE(took) << command << "\n" << session.Transcript();
    EXPECT_LT(took->count(), limit) << command;
    EXPECT_TRUE(referee.IsLegal(BestMoveOf(session.AllLines().back()))) << session.AllLines().back();
  }
  // Depth: no deeper iteration begins.
  session.Send("go depth 3");
  ASSERT_TRUE(session.WaitFor("bestmove ")) << session.Transcript();
  for (const std::string& line : session.Skipped()) EXPECT_EQ(line.rfind("info depth 4", 0), std::string::npos) << line;
  // Nodes: the search ends near the count (the check runs at every node).
  session.Send("go nodes 20000");
  ASSERT_TRUE(session.WaitFor("bestmove ")) << session.Transcript();
  const std::vector<std::string>& skipped = session.Skipped();
  const auto last = std::find_if(skipped.rbegin(), skipped.rend(),
                                 [](const std::string& line) { return line.rfind("info time ", 0) == 0; });
  ASSERT_NE(last, skipped.rend()) << session.Transcript();
  const std::string nodesLine = *last;
  std::istringstream fields(nodesLine.substr(nodesLine.find(" nodes ") + 7));
  std::uint64_t nodes = 0;
  fields >> nodes;
  EXPECT_GE(nodes, 20000u) << nodesLine;
  EXPECT_LE(nodes, 21000u) << nodesLine;
  // Mate in two moves, found and reported in moves.
  session.Send("position fen " + MateInTwo + "\ngo mate 2");
  EXPECT_EQ(session.WaitFor("bestmove "), "bestmove a1a6");
  EXPECT_NE(LastPrincipalVariation(session).find(" score mate 2 pv a1a6"), std::string::npos) << session.Transcript();
  ExpectCleanEnd(session, 9);
}

TEST(UciE2E, InfoLinesOfASearch) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  session.Send("setoption name Own Book value false");
  session.Send("setoption name Show Current Move value On change\nsetoption name UCI_ShowCurrLine value true");
  session.Send("position startpos\ngo movetime 1500");
  ASSERT_TRUE(session.WaitFor("bestmove ", 5s)) << session.Transcript();
  const std::vector<std::string>& lines = session.Skipped();
  auto count = [&](const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
  };
  EXPECT_GT(count("info depth 1 seldepth "), 0) << session.Transcript();
  EXPECT_GT(count("info currmove "), 5) << session.Transcript();
  EXPECT_GT(count("info currline "), 0) << session.Transcript();
  EXPECT_GT(count("info time "), 0) << session.Transcript();
  for (const std::string& line : lines) {
    if (line.find(" multipv 1 ") != std::string::npos) {
      EXPECT_NE(line.find(" score cp "), std::string::npos) << line;
      EXPECT_NE(line.find(" pv "), std::string::npos) << line;
    }
    // The console's start-up message may still arrive after the reader has begun.
    if (line.rfind("Initialization sequence done", 0) == 0) continue;
    EXPECT_EQ(line.rfind("info", 0), 0u) << line;
  }
  ExpectCleanEnd(session, 1);
}

TEST(UciE2E, DebugLogMirrorsEveryOutputBlock) {
  TempHome home;
  TUciSession session(home, {"LoggingLevel=Debug"});
  session.Handshake();
  session.Send("isready");
  ASSERT_TRUE(session.WaitFor("readyok"));
  ExpectCleanEnd(session, 0);
  std::ifstream file(home.Path() + "/state/Quorlin/Quorlin/Log/Quorlin.log", std::ios::binary);
  std::stringstream log;
  log << file.rdbuf();
  // The identification block is one entry, its lines escaped.
  EXPECT_NE(log.str().find("\tD\t\xE2\x80\x93>: id name Quorlin 0.1 x64\\nid author "), std::string::npos) << log.str();
  EXPECT_NE(log.str().find("\\nuciok\\n\r\n"), std::string::npos) << log.str();
  EXPECT_NE(log.str().find("\tD\t\xE2\x80\x93>: readyok\\n\r\n"), std::string::npos) << log.str();
}

TEST(UsiE2E, SessionWithBlankFreeNamesAndPlyMates) {
  TempHome home;
  TUciSession session(home);
  const std::vector<std::string> block = session.Handshake("usi", "usiok");
  ASSERT_GE(block.size(), 4u) << session.Transcript();
  EXPECT_EQ(block[0], "id name Quorlin 0.1 x64");
  EXPECT_EQ(block[2], "option name OwnBook type check default true");
  EXPECT_NE(std::find(block.begin(), block.end(),
                      "option name ShowCurrentMove type combo default Every second var Every second var On change "
                      "var Disabled"),
            block.end());
  // The searcher's options come after every option of the family, the protocol's included, in
  // USI's own words where it has them.
  // Chess960 is not shogi's: its switch is left out.
  const std::vector<std::string> last(block.end() - std::min<std::size_t>(block.size(), 12), block.end());
  const std::vector<std::string> expected = {
      "option name Search type combo default Classic var Classic var Strong",
      "option name USI_Hash type spin default 16 min 1 max 4096",
      "option name Threads type spin default 1 min 1 max 256",
      "option name MultiPV type spin default 1 min 1 max 256",
      "option name USI_Ponder type check default false",
      "option name ClearHash type button",
      "option name EvalFile type string default ",
      std::string("option name UseNNUE type check default ") + (strong::BuiltInNetwork() ? "true" : "false"),
      "option name UCI_LimitStrength type check default false",
      "option name UCI_Elo type spin default 3000 min 1320 max 3000",
      "option name StrengthSeed type spin default 0 min 0 max 2147483647",
      "usiok"};
  EXPECT_EQ(last, expected) << session.Transcript();
  for (const std::string& line : block) {
    if (line.rfind("option name ", 0) != 0) continue;
    EXPECT_EQ(line.substr(12, line.find(" type ") - 12).find(' '), std::string::npos) << line;
  }

  session.Send("setoption name OwnBook value false");
  ExpectError(session, "setoption name Own Book value false", "Command SetOption: Option 'Own Book' not found.");
  session.Send("setoption name USI_Hash value 8");
  ExpectError(session, "setoption name Hash value 8", "Command SetOption: Option 'Hash' not found.");
  ExpectError(session, "setoption name UCI_Chess960 value true", "Command SetOption: Option 'UCI_Chess960' not found.");
  ExpectError(session, "ucinewgame", "Parse: 'Valid command' expected but token 'ucinewgame' found.");
  session.Send("usinewgame\nisready");
  ASSERT_TRUE(session.WaitFor("readyok"));
  // Mate in two moves is three plies under USI.
  session.Send("position sfen " + MateInTwo + "\ngo depth 4");
  EXPECT_EQ(session.WaitFor("bestmove "), "bestmove a1a6");
  EXPECT_NE(LastPrincipalVariation(session).find(" score mate 3 pv a1a6"), std::string::npos) << session.Transcript();
  session.Send("usinewgame");
  ExpectError(session, "position startpos moves 7g7f",
              "Command Position: (MoveIndex: 1, StringIndex: 5): Invalid move format:7g7f");
  session.Send("go infinite");
  EXPECT_TRUE(session.Timed("stop", "bestmove ", 2s));
  EXPECT_EQ(session.CountLines("info string Error:"), 5);
  ExpectCleanEnd(session, 2);
}

}  // namespace

// The shipped book, found beside the program although it runs in another folder: a book move at
// once, without a search, and in debug mode the book's size and the opening's name.
TEST(UciE2E, TheShippedBookAnswersFromAnotherFolder) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  session.Send("debug on");
  session.Send("position startpos moves e2e4");
  std::optional<std::chrono::milliseconds> took = session.Timed("go wtime 60000 btime 60000", "bestmove ", 2s);
  ASSERT_TRUE(took) << session.Transcript();
  EXPECT_LT(took->count(), 500);
  const std::vector<std::string>& lines = session.Skipped();
  auto has = [&](const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
  };
  EXPECT_TRUE(has("info string Debug: Book nodes: ")) << session.Transcript();
  EXPECT_TRUE(has("info string Book variant: ")) << session.Transcript();
  EXPECT_FALSE(has("info depth 1")) << "no search";
  // The move is one of the book's replies to 1.e4.
  const std::string move = BestMoveOf(session.AllLines().back());
  EXPECT_TRUE(move == "e7e5" || move == "c7c5" || move == "e7e6" || move == "c7c6" || move == "d7d5") << move;
  ExpectCleanEnd(session, 1);
}

// With UCI_ShowWDL every score comes with its chances, " wdl W D L" in permille summing to 1000,
// a mate as a certain result; switched off, none.
TEST(UciE2E, WinDrawLossStandsBesideEveryScore) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  session.Send("setoption name Own Book value false\nsetoption name UCI_ShowWDL value true");
  struct TCase {
    const char* search;
    std::string fen;
    bool mates;
  };
  const TCase cases[] = {
      {"Classic", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
      {"Strong", "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8", false},
      {"Strong", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", true},
      {"Classic", MateInTwo, true},
  };
  for (const TCase& c : cases) {
    session.Send(std::string("setoption name Search value ") + c.search + "\nposition fen " + c.fen + "\ngo depth 5");
    ASSERT_TRUE(session.WaitFor("bestmove ")) << session.Transcript();
    Tpozice pozice{};
    ASSERT_EQ(CtiFEN(c.fen, pozice), "");
    int scores = 0, mates = 0;
    for (const std::string& line : session.Skipped()) {
      if (line.rfind("info string", 0) == 0 || line.find(" score ") == std::string::npos) continue;
      ++scores;
      std::istringstream words(line.substr(line.find(" score ") + 7));
      std::string kind, bound, keyword;
      int value = 0, win = -1, draw = -1, loss = -1;
      words >> kind >> value >> keyword;
      if (keyword == "lowerbound" || keyword == "upperbound") words >> keyword;
      words >> win >> draw >> loss;
      ASSERT_EQ(keyword, "wdl") << line;
      EXPECT_EQ(win + draw + loss, 1000) << line;
      EXPECT_TRUE(win >= 0 && draw >= 0 && loss >= 0) << line;
      if (kind == "mate") {
        ++mates;
        EXPECT_EQ(value > 0 ? win : loss, 1000) << line;
      } else {
        // The model's chances at the material of the position searched.
        EXPECT_EQ((TWinDrawLoss{win, draw, loss}),
                  WinDrawLossOfScore(static_cast<std::int16_t>(value), WdlMaterial(pozice)))
            << line;
      }
    }
    EXPECT_GT(scores, 0) << c.fen;
    EXPECT_EQ(mates > 0, c.mates) << session.Transcript();
  }
  session.Send("setoption name UCI_ShowWDL value false\nposition startpos\ngo depth 3");
  ASSERT_TRUE(session.WaitFor("bestmove ")) << session.Transcript();
  for (const std::string& line : session.Skipped()) EXPECT_EQ(line.find(" wdl "), std::string::npos) << line;
  ExpectCleanEnd(session, 5);
}
