// The WinBoard/XBoard protocol as an interface speaks it: command lines through a pipe, the
// replies read back with deadlines and compared with the protocol's exact texts.
#include <algorithm>
#include <functional>

#include "search/strong/evaluate.h"
#include "winboard_support.h"

namespace {

TEST(WinBoardE2E, HandshakeSendsTheFeatureList) {
  TWinBoardSession session;
  session.Send("protover 2");
  // "xboard" itself answered nothing: the list is the first thing after the start-up.
  TLines features = session.ReadUntil([](const std::string& line) { return line == "feature done=1"; });
  const TLines expected = {
      "feature done=0",
      "feature myname=\"Quorlin 0.1 x64\"",
      "feature debug=1",
      "feature sigint=0",
      "feature sigterm=0",
      "feature san=0",
      "feature reuse=1",
      "feature highlight=0",
      "feature setboard=1",
      "feature ping=1",
      "feature memory=1",
      "feature smp=1",
      "feature usermove=1",
      "feature draw=1",
      "feature pause=1",
      "feature nps=1",
      "feature analyze=1",
      "feature exclude=1",
      "feature setscore=0",
      "feature playother=1",
      "feature ics=1",
      "feature name=1",
      "feature colors=0",
      "feature time=1",
      "feature variants=\"normal,fischerandom\"",
      "feature option=\"Own Book -check 1\"",
      "feature option=\"Book File -file Book.dat\"",
      "feature option=\"Contempt Value -spin 0 -32767 32767\"",
      "feature option=\"Random Play -check 1\"",
      "feature option=\"Random Value -spin 20 1 1000\"",
      "feature option=\"Time Usage -spin 50 1 1000\"",
      "feature option=\"Average Move Overhead -spin 100 0 30000\"",
      "feature option=\"Maximal Move Overhead -spin 2500 0 120000\"",
      "feature option=\"UCI_ShowCurrLine -check 0\"",
      "feature option=\"Move Overhead -spin 30 0 30000\"",
      "feature option=\"UCI_AnalyseMode -check 0\"",
      "feature option=\"Aspiration Window Size -spin 250 0 10000\"",
      "feature option=\"Search -combo *Classic /// Strong\"",
      "feature option=\"Hash -spin 16 1 4096\"",
      "feature option=\"Threads -spin 1 1 256\"",
      "feature option=\"MultiPV -spin 1 1 256\"",
      "feature option=\"Ponder -check 0\"",
      "feature option=\"Clear Hash -button\"",
      "feature option=\"Eval File -string \"",
      std::string("feature option=\"Use NNUE -check ") + (strong::BuiltInNetwork() ? "1" : "0") + "\"",
      "feature option=\"UCI_LimitStrength -check 0\"",
      "feature option=\"UCI_Elo -spin 3000 1320 3000\"",
      "feature option=\"Strength Seed -spin 0 0 2147483647\"",
      "feature done=1",
  };
  EXPECT_EQ(features, expected);
  // The interface's answers to features are silent; "protover" without a number still lists them.
  EXPECT_EQ(session.Reply("accepted setboard"), TLines{});
  EXPECT_EQ(session.Reply("rejected colors"), TLines{});
  TLines again = session.Reply("protover");
  ASSERT_EQ(again.size(), expected.size());
  EXPECT_EQ(again.front(), "feature done=0");
  EXPECT_EQ(again.back(), "feature done=1");
  EXPECT_EQ(session.Reply("xboard"), TLines{"Error (Parse: 'Enabled command' expected but token 'xboard' found.)"});
}

// Commands whose answer does not depend on the play state, each with its whole reply. None of them
// changes the board, the play state or the clock.
const std::pair<std::string, TLines> StatelessCommands[] = {
    {"hard", {}},
    {"hard now", {"Error (Command Hard: No parameters required.)"}},
    {"memory 64", {}},
    {"memory 0", {}},
    {"memory lots", {"Error (Command Memory: Parse: 'MegaBytes' expected but token 'lots' found.)"}},
    {"cores 2", {}},
    {"cores 0", {}},
    {"cores", {"Error (Command Cores: Parse: 'Cores' expected but token '' found.)"}},
    {"egtpath nalimov /tb", {"Error (Command EGTPath: EGTPath command is not supported.)"}},
    {"setscore 100 5", {"Error (Command SetScore: SetScore command is not supported.)"}},
    {"edit", {"Error (Command Edit: Edit command is not supported.)"}},
    {"easy now", {"Error (Command Easy: No parameters required.)"}},
    {"variant xyz", {"Error (Command Variant: Parse: 'VariantName' expected but token 'xyz' found.)"}},
    {"rating 2500 2400", {"# Contemt value is -50"}},
    {"rating 2400 2500", {"# Contemt value is 50"}},
    {"rating 0 2400", {"# Contemt value is 0"}},
    {"option Foo=1", {"Error (Command Option: Option 'Foo' not found.)"}},
    {"option NalimovPath=/tb", {}},
    {"option Contempt Value=5", {}},
    {"option Contempt Value=0", {}},
    {"ping", {"pong "}},
    {"accepted usermove", {}},
    {"name Fairy-Max 5.0b", {}},
    {"ics -", {}},
    {"computer", {}},
    {"easy", {}},
    {"post", {}},
    {"random", {}},
    {"random", {}},
    {"pause", {}},
    {"resume", {}},
    {"exclude all", {}},
    {"include all", {}},
    {"excludeall", {}},
    {"includeall", {}},
    {"exclude e2e5", {"Error (Command Exclude: Illegal move: e2e5)"}},
    {"include zz", {"Error (Command Include: Illegal move: zz)"}},
    {"include", {"Error (Command Include: Parse: 'Move' expected but token '' found.)"}},
    // Crafty's words, which Scid and PyChess send.
    {"book on", {}},
    {"book off", {}},
    {"book maybe", {"Error (Command Book: Parse: 'on' or 'off' expected but token 'maybe' found.)"}},
    {"ponder on", {}},
    {"ponder off", {}},
    {"undo", {"Error (No move for undo available.)"}},
    {"usermove", {"Error (Command UserMove: Parse: 'Move' expected but token '' found.)"}},
    {"usermove e2e5", {"Illegal move: e2e5"}},
    {"usermove zz", {"Illegal move: zz"}},
    {"usermove e2e4 e7e5 e2e4", {"Illegal move: e2e4"}},
    {"setboard", {"Error (Command SetBoard: Parse: 'FEN' expected but token '' found.)"}},
    {"setboard garbage", {"Error (Command SetBoard: Invalid figure letter (g).)"}},
    {"setboard 8/8/8 w", {"Error (Command SetBoard: Invalid position: Less that 8 rows)"}},
    {"setboard 9/8 w", {"Error (Command SetBoard: Invalid position: Row 8 too long; Less that 8 rows)"}},
    // Boards no game reaches are refused for the user to see (PyChess hides the empty one, which
    // it sends to stop an analyser); the board stays as it was.
    {"setboard 8/8/8/8/8/8/8/8 w - - 0 1",
     {"tellusererror Illegal position (White has no king): 8/8/8/8/8/8/8/8 w - - 0 1"}},
    {"setboard 4k3/8/8/8/8/8/8/8 w - - 0 1",
     {"tellusererror Illegal position (White has no king): 4k3/8/8/8/8/8/8/8 w - - 0 1"}},
    {"setboard 4k2k/8/8/8/8/8/8/4K3 b - - 0 1",
     {"tellusererror Illegal position (Black has 2 kings): 4k2k/8/8/8/8/8/8/4K3 b - - 0 1"}},
    {"setboard 4k3/8/8/8/8/8/8/P3K3 w - - 0 1",
     {"tellusererror Illegal position (a pawn stands on the first or last rank): 4k3/8/8/8/8/8/8/P3K3 w - - 0 1"}},
    {"setboard 4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1",
     {"tellusererror Illegal position (the side not to move is in check): 4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1"}},
    // "x" reads as 0 moves without being passed, so it is taken for the base time too.
    {"level x y z", {"Error (Command Level: Invalid expression 'x': number expected at position 1.)"}},
    {"level 40 y z", {"Error (Command Level: Invalid expression 'y': number expected at position 1.)"}},
    {"level 40 6000000 0", {"Error (Command Level: Value 6000000 out of range 0..5256000)"}},
    {"level 40 1:0:0:0:0 0",
     {"Error (Command Level: Invalid duration '1:0:0:0:0': at most days:hours:minutes:seconds.)"}},
    {"time abc", {"Error (Command Time: Invalid expression 'abc': number expected at position 1.)"}},
    {"time 31536000001", {"Error (Command Time: Value 31536000001 out of range -31536000000..31536000000)"}},
    {"time", {"Error (Command Time: Parse: 'your remain time in centi-seconds' expected but token '' found.)"}},
    {"otim", {"Error (Command OTim: Parse: 'opponent time in centi-seconds' expected but token '' found.)"}},
    {"st 100000", {"Error (Command St: Value 100000 out of range 0..86400)"}},
    {"st", {"Error (Command St: Parse: 'exact time per move in seconds' expected but token '' found.)"}},
    {"sd", {"Error (Command Sd: Parse: 'maximal depth' expected but token '' found.)"}},
    {"nps", {"Error (Command Nps: Parse: 'exact time per move in seconds' expected but token '' found.)"}},
    {"nps 0", {}},
    {"time 30000", {}},
    {"otim -500", {}},
};

// Runs the table; analysis lines and information lines are left out of the comparison.
void ExpectStatelessReplies(TWinBoardSession& session, const std::string& state) {
  for (const auto& [command, expected] : StatelessCommands) {
    TLines reply = Without(session.Reply(command), [](const std::string& line) {
      return IsThinkingLine(line) || (IsInfoLine(line) && line.rfind("# Contemt", 0) != 0);
    });
    EXPECT_EQ(reply, expected) << state << ": " << command;
  }
}

TEST(WinBoardE2E, EveryCommandAnswersInItsFormInForceMode) {
  TWinBoardSession session;
  ExpectStatelessReplies(session, "force");
  EXPECT_EQ(session.Reply("go 5"), TLines{"Error (Command Go: No parameters required.)"});
  // Outside analyze mode "exit" leaves nothing; without a search there is no hint.
  EXPECT_EQ(session.Reply("exit"), TLines{});
  EXPECT_EQ(session.Reply("hint"), TLines{});
  EXPECT_EQ(session.Reply("."), TLines{"stat01: 0 0 0 0 0 "});
  EXPECT_EQ(session.Reply("draw"), TLines{});
  // None of the refused lines touched the board: White is still to move from the start position,
  // and in force mode a move is only recorded.
  EXPECT_EQ(session.Reply("usermove e2e4"), TLines{});
  EXPECT_EQ(session.Reply("usermove e2e4"), TLines{"Illegal move: e2e4"});
  EXPECT_EQ(session.Reply("usermove e7e5"), TLines{});
  EXPECT_EQ(session.Reply("remove"), TLines{});
  EXPECT_EQ(session.Reply("remove"),
            (TLines{"Error (No move for undo available.)", "Error (No move for undo available.)"}));
}

TEST(WinBoardE2E, EveryCommandAnswersInItsFormWhilePlaying) {
  TWinBoardSession session;
  session.Send("new");
  session.Send("level 0 1 0");
  ExpectStatelessReplies(session, "playing");
  // A refused move starts no search: nothing is announced.
  EXPECT_EQ(session.Reply("usermove e2e5"), TLines{"Illegal move: e2e5"});
  EXPECT_EQ(session.Reply("exit"), TLines{});
}

TEST(WinBoardE2E, EveryCommandAnswersInItsFormWhileAnalyzing) {
  TWinBoardSession session;
  session.Send("analyze");
  ExpectStatelessReplies(session, "analyzing");
  auto withoutAnalysis = [](const TLines& lines) {
    return Without(lines, [](const std::string& line) { return IsThinkingLine(line) || IsInfoLine(line); });
  };
  // Sent again, "analyze" lets the analysis go on (PyChess sends it again while analysing).
  EXPECT_EQ(withoutAnalysis(session.Reply("analyze")), TLines{});
  EXPECT_EQ(withoutAnalysis(session.Reply("go")),
            TLines{"Error (Parse: 'Enabled command' expected but token 'go' found.)"});
  EXPECT_EQ(withoutAnalysis(session.Reply("bk")), TLines{"Error (Command Bk: Engine is running.)"});
  // "exit" ends the analysis without a move: nothing follows it, also not later.
  TLines exit = session.Reply("exit");
  EXPECT_TRUE(std::none_of(exit.begin(), exit.end(), IsMoveLine)) << TWinBoardSession::Joined(exit);
  EXPECT_EQ(session.Reply("exit"), TLines{});
  TLines status = session.Reply(".");
  EXPECT_EQ(session.Reply("."), status) << "the status stands still once the analysis has ended";
}

// The level that "enginestate" reports, as "# Level: ..." without the prefix.
std::string LevelOf(TWinBoardSession& session) {
  for (const std::string& line : session.Reply("enginestate"))
    if (line.rfind("# Level: ", 0) == 0) return line.substr(9);
  return "(none)";
}

TEST(WinBoardE2E, ClockAndLimitCommandsSetTheLevel) {
  TWinBoardSession session;
  const std::pair<std::string, std::string> cases[] = {
      // Without an increment the clock gets none.
      {"level 40 5", "Time Control: Total Time: 300.000, Move Increment: 0.000, Free Time: 0.000, Remain Moves: 40"},
      {"level 0 2 12", "Time Control: Total Time: 120.000, Move Increment: 12.000, Free Time: 0.000, Remain Moves: 0"},
      {"level 40 0:30 0",
       "Time Control: Total Time: 30.000, Move Increment: 0.000, Free Time: 0.000, Remain Moves: 40"},
      // Refused: the earlier level stays.
      {"level 40 6000000 0",
       "Time Control: Total Time: 30.000, Move Increment: 0.000, Free Time: 0.000, Remain Moves: 40"},
      {"level 40 1 -1", "Time Control: Total Time: 30.000, Move Increment: 0.000, Free Time: 0.000, Remain Moves: 40"},
      {"st 0", "Move Time: 0.000"},
      {"st 100000", "Move Time: 0.000"},
      {"st 2.5", "Move Time: 2.500"},
      {"st 1,000 / 400", "Move Time: 2.500"},
      // A duration, as "level" reads one: minutes and seconds, up to days.
      {"st 1:30", "Move Time: 90.000"},
      {"st 1:00:00:01", "Move Time: 90.000"},
      {"st 0:0:2.5", "Move Time: 2.500"},
  };
  for (const auto& [command, level] : cases) {
    session.Send(command);
    EXPECT_EQ(LevelOf(session), level) << command;
  }
}

TEST(WinBoardE2E, ClocksReachTheSearch) {
  TWinBoardSession session;
  // The clock level's total time is the own clock when a search starts; "214748364.7" stands for
  // a clock without limit and gives 15 minutes.
  const std::pair<std::string, std::string> cases[] = {
      {"time 30000", "# Time Control: Total Time: 300.000, Move Increment: 0.000, Free Time: 0.000, Remain Moves: 40"},
      {"time 214748364.7",
       "# Time Control: Total Time: 900.000, Move Increment: 0.000, Free Time: 0.000, Remain Moves: 40"},
      {"time 214748364.70",
       "# Time Control: Total Time: 2147483.647, Move Increment: 0.000, Free Time: 0.000, Remain Moves: 40"},
      // A duration is a time, not a count of centiseconds.
      {"time 1:30", "# Time Control: Total Time: 90.000, Move Increment: 0.000, Free Time: 0.000, Remain Moves: 40"},
  };
  for (const auto& [command, start] : cases) {
    session.Send("new");
    session.Send("level 40 5 0");
    session.Send(command);
    session.Send("otim -500");
    session.Send("go");
    TLines lines = session.ReadUntil([](const std::string& line) { return line.rfind("# Time Control", 0) == 0; });
    EXPECT_EQ(lines.back(), start) << command;
    session.Send("result 1/2-1/2 {test}");
  }
}

TEST(WinBoardE2E, DepthLimitAloneLetsTheEngineSearch) {
  TWinBoardSession session;
  // "sd" alone installs a level without a clock.
  auto deepest = [&](const std::string& setup) {
    session.Send("new");
    session.Send(setup);
    session.Send("sd 3");
    session.Send("go");
    TLines lines = session.ReadUntil(IsMoveLine);
    TLines thinking = Without(lines, [](const std::string& line) { return !IsThinkingLine(line); });
    int depth = 0;
    for (const std::string& line : thinking) depth = std::max(depth, DepthOf(line));
    return depth;
  };
  EXPECT_EQ(deepest("post"), 3);
  // With a clock the depth limit still holds.
  EXPECT_EQ(deepest("level 0 10 0\ntime 60000"), 3);
}

// Whether a move in coordinate notation starts on one of the ranks.
bool StartsOnRank(const std::string& move, const std::string& ranks) {
  return move.size() >= 4 && ranks.find(move[1]) != std::string::npos;
}

TEST(WinBoardE2E, TwoEnginesPlayOnTheClock) {
  // Two engines relay their moves as an interface would, at 1 minute each for the game; each move
  // must come well within the mover's clock, which is charged with the time it took.
  TWinBoardSession engines[2];
  for (TWinBoardSession& engine : engines) {
    engine.Send("new");
    engine.Send("level 0 1 0");
  }
  std::int64_t clocks[2] = {6000, 6000};  // centiseconds
  std::string lastMove;
  for (int ply = 0; ply < 6; ++ply) {
    const int side = ply % 2;
    TWinBoardSession& mover = engines[side];
    mover.Send("time " + std::to_string(clocks[side]));
    mover.Send("otim " + std::to_string(clocks[1 - side]));
    const auto start = std::chrono::steady_clock::now();
    const std::string move = mover.MoveAfter(ply == 0 ? "go" : "usermove " + lastMove);
    const auto used = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(StartsOnRank(move, side == 0 ? "12345" : "45678")) << "ply " << ply << ": '" << move << "'";
    clocks[side] -= used.count() / 10;
    EXPECT_LT(used, 5s) << "ply " << ply << ": the clock is planned for many more moves";
    EXPECT_GT(clocks[side], 4000) << "ply " << ply;
    lastMove = move;
  }
}

TEST(WinBoardE2E, AConventionalClockIsPlannedForTheMovesLeftInItsPeriod) {
  // Ten moves in a minute; each side has played nine, so with the whole clock in use the last
  // move of the period may take the 3 s left. With half a second counted as each move's overhead
  // no new iteration begins after 1 s and every search ends by 2.5 s; a clock planned for a whole
  // period again would end the search by 0.4 s (three times a tenth of the time left, less the
  // overhead).
  TWinBoardSession session;
  for (const char* line : {"option Own Book=0", "option Time Usage=100", "option Average Move Overhead=500",
                           "option Maximal Move Overhead=60", "new", "level 10 1 0", "force"})
    session.Send(line);
  for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "d2d3", "f8c5", "c2c3", "d7d6", "b1d2",
                           "a7a6", "a2a4", "c8e6", "e1g1", "e8g8", "h2h3", "h7h6"})
    session.Send(std::string("usermove ") + move);
  session.Send("time 300");
  session.Send("otim 300");
  const auto start = std::chrono::steady_clock::now();
  const std::string move = session.MoveAfter("go", 10s);
  const auto used = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(StartsOnRank(move, "12345678")) << move;
  EXPECT_GT(used, 800ms);
  EXPECT_LT(used, 3s);
}

TEST(WinBoardE2E, QuestionMarkMovesAtOnce) {
  TWinBoardSession session;
  for (const char* line : {"new", "post", "level 0 10 0", "time 60000", "otim 60000", "go"}) session.Send(line);
  session.ReadUntil(IsThinkingLine);
  const auto start = std::chrono::steady_clock::now();
  const std::string move = session.MoveAfter("?", 5s);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  TReferee referee;
  ASSERT_TRUE(referee.IsLegal(move)) << move;
  referee.Play(move);
  referee.Play("e7e6");
  // The move was played on the engine's board: its answer to the reply is legal there (whichever
  // move of the first iteration was best when "?" came).
  session.Send("usermove e7e6");
  const std::string answer = session.MoveAfter("?");
  EXPECT_TRUE(referee.IsLegal(answer)) << move << " e7e6 " << answer;
}

TEST(WinBoardE2E, DrawOffersAreAcceptedOnlyFromBehind) {
  TWinBoardSession session;
  // Black, to move, has a bare king against a queen: after thinking it accepts a draw.
  for (const char* line : {"force", "setboard 4k3/8/8/8/8/8/8/Q3K3 b - - 0 1", "st 0.3", "go"}) session.Send(line);
  session.ReadUntil(IsMoveLine);
  EXPECT_EQ(session.Reply("draw"), TLines{"offer draw"});
  // White, with the queen, does not.
  for (const char* line : {"force", "setboard 4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "go"}) session.Send(line);
  session.ReadUntil(IsMoveLine);
  EXPECT_EQ(session.Reply("draw"), TLines{});
}

// Commands that change the board or the play state under a search thinking about the engine's own
// move: the search ends at once and its move is never announced.
TEST(WinBoardE2E, BoardChangesCancelTheEnginesSearch) {
  TWinBoardSession session;
  const std::string startPosition = "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  for (const std::string& command : {std::string("new"), std::string("force"), startPosition, std::string("undo"),
                                     std::string("remove"), std::string("result 1-0 {White resigns}")}) {
    for (const char* line :
         {"new", "force", "usermove e2e4", "usermove e7e5", "post", "level 0 10 0", "time 60000", "go"})
      session.Send(line);
    session.ReadUntil(IsThinkingLine);
    TLines reply = session.Reply(command);
    reply.push_back("--");
    for (const std::string& line : session.Reply("?")) reply.push_back(line);
    EXPECT_TRUE(std::none_of(reply.begin(), reply.end(), IsMoveLine)) << command << ":\n"
                                                                      << TWinBoardSession::Joined(reply);
  }
  // A user move in the playing state: the engine's search for White is dropped, and it answers the
  // move as Black.
  for (const char* line : {"new", "level 0 10 0", "time 60000", "go"}) session.Send(line);
  session.ReadUntil(IsThinkingLine);
  session.Send("usermove g1f3");
  EXPECT_TRUE(StartsOnRank(session.MoveAfter("?"), "78"));
}

// The current root move of a status line ("stat01: time nodes depth left total move").
std::string StatusMoveOf(const std::string& line) { return line.substr(line.rfind(' ') + 1); }
bool IsStatusLine(const std::string& line) { return line.rfind("stat01: ", 0) == 0; }

TEST(WinBoardE2E, AnalysisFollowsTheBoard) {
  TWinBoardSession session;
  // Once a command has returned, every thinking line and the status's current move show moves of
  // the side to move on the new board.
  auto expectAnalysisFrom = [&](const std::string& command, const std::string& ranks) {
    TLines reply = session.Reply(command);
    EXPECT_TRUE(std::none_of(reply.begin(), reply.end(), IsMoveLine)) << command;
    std::string current;
    for (int round = 0; round < 10000 && current.empty(); ++round) {
      for (const std::string& line : session.Reply(".")) {
        if (IsThinkingLine(line)) {
          EXPECT_TRUE(StartsOnRank(FirstMoveOf(line), ranks)) << command << ": " << line;
        }
        if (IsStatusLine(line)) current = StatusMoveOf(line);
      }
    }
    EXPECT_TRUE(StartsOnRank(current, ranks)) << command << ": current move '" << current << "'";
  };
  session.Send("post");
  expectAnalysisFrom("analyze", "12");
  expectAnalysisFrom("usermove e2e4", "78");
  expectAnalysisFrom("usermove e7e5", "12");
  expectAnalysisFrom("undo", "78");
  expectAnalysisFrom("setboard 7k/8/8/8/8/8/8/K6R b - - 0 1", "8");
  expectAnalysisFrom("new", "12");
  // Without post mode the analysis goes on silently; "." still answers.
  session.Send("nopost");
  session.Sync();
  for (int round = 0; round < 3; ++round) {
    TLines lines = session.Reply(".");
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), IsThinkingLine)) << TWinBoardSession::Joined(lines);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), IsStatusLine), 1);
  }
  // "exit" ends it without a move.
  session.Send("post");
  TLines exit = session.Reply("exit");
  EXPECT_TRUE(std::none_of(exit.begin(), exit.end(), IsMoveLine)) << TWinBoardSession::Joined(exit);
  EXPECT_EQ(session.Reply("easy"), TLines{}) << "nothing left running";
}

// The value of an engine option as "enginestate" shows it in its table ("║Hash  ║64  ║").
std::string OptionValue(TWinBoardSession& session, const std::string& name) {
  const std::string bar = "\xE2\x95\x91";  // the table's double vertical line
  for (const std::string& line : session.Reply("enginestate")) {
    if (line.rfind(bar + name + " ", 0) != 0) continue;
    const std::size_t start = line.find(bar, bar.size()) + bar.size();
    const std::string value = line.substr(start, line.find(bar, start) - start);
    return value.substr(0, value.find_last_not_of(' ') + 1);
  }
  return "(none)";
}

// The protocol's own words for the engine's options: "memory" is the table's size and "cores"
// the threads, brought into the options' ranges; "hard" and "easy" are the option "Ponder".
TEST(WinBoardE2E, MemoryCoresHardAndEasySetTheEnginesOptions) {
  TWinBoardSession session;
  const struct {
    const char* command;
    const char* option;
    const char* value;
  } cases[] = {
      {"memory 64", "Hash", "64"},  {"memory 0", "Hash", "1"},        {"memory 32", "Hash", "32"},
      {"cores 2", "Threads", "2"},  {"cores 1000", "Threads", "256"}, {"cores -3", "Threads", "1"},
      {"hard", "Ponder", "true"},   {"easy", "Ponder", "false"},      {"option Ponder=1", "Ponder", "true"},
      {"memory 1.5", "Hash", "32"}, {"cores x", "Threads", "1"},
  };
  for (const auto& c : cases) {
    session.Send(c.command);
    EXPECT_EQ(OptionValue(session, c.option), c.value) << c.command;
  }
}

bool IsHintLine(const std::string& line) { return line.rfind("Hint: ", 0) == 0; }

// Pondering in the playing state: after its move the engine names the reply it expects ("Hint:")
// and thinks on without moving. That reply is answered from the ponder search within the clock's
// share, any other reply by a new search; a command that changes the board or the play state, or
// "?" and "easy", ends the ponder search without a move; "quit" while it ponders ends in order.
TEST(WinBoardE2E, PondersOnTheExpectedReply) {
  TWinBoardSession session;
  for (const char* line : {"option Search=Strong", "option Time Usage=100", "option Maximal Move Overhead=60", "post"})
    session.Send(line);
  std::optional<TReferee> referee;
  // The user's move in the referee's game; the engine's answer is checked and played there too.
  // Returns the reply the engine then ponders on. A new search shows its first iteration; the
  // search that pondered on the move goes on from where it was.
  auto play = [&](const std::string& move, bool newSearch) {
    referee->Play(move);
    session.Send("time 2000");
    session.Send("otim 2000");
    session.Sync();
    const auto start = std::chrono::steady_clock::now();
    session.Send("usermove " + move);
    const TLines thinking = session.ReadUntil(IsMoveLine, 10s);
    // Within the strong plan's hard limit for 20 s (3.3 s), a second to spare for slow builds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4300ms) << move;
    const bool firstIteration = std::any_of(thinking.begin(), thinking.end(), [](const std::string& line) {
      return IsThinkingLine(line) && DepthOf(line) == 1;
    });
    EXPECT_EQ(firstIteration, newSearch) << move << "\n" << TWinBoardSession::Joined(thinking);
    if (thinking.empty() || !IsMoveLine(thinking.back())) return std::string();
    const std::string answer = thinking.back().substr(5);
    EXPECT_TRUE(referee->IsLegal(answer)) << answer;
    if (!referee->IsLegal(answer)) return std::string();
    referee->Play(answer);
    TLines pondering = session.ReadUntil(IsHintLine, 10s);
    const std::string expected = pondering.empty() ? std::string() : pondering.back().substr(6);
    EXPECT_TRUE(referee->IsLegal(expected)) << expected;
    // The ponder search is under way once it has shown its fifth iteration.
    const TLines deeper =
        session.ReadUntil([](const std::string& line) { return IsThinkingLine(line) && DepthOf(line) >= 5; }, 10s);
    pondering.insert(pondering.end(), deeper.begin(), deeper.end());
    EXPECT_TRUE(std::none_of(pondering.begin(), pondering.end(), IsMoveLine)) << TWinBoardSession::Joined(pondering);
    return expected;
  };
  // Whether the engine has stopped thinking: its status comes to rest (a stopped search may take
  // a moment to unwind after the command) and stays there, three replies alike in a row.
  auto idle = [&] {
    TLines last = session.Reply(".");
    for (int attempt = 0, alike = 0; attempt < 1000; ++attempt) {
      TLines next = session.Reply(".");
      alike = next == last ? alike + 1 : 0;
      if (alike == 2) return true;
      last = std::move(next);
    }
    return false;
  };
  // Whether it thinks: its status moves on (two status lines a moment apart may still agree).
  auto thinking = [&] {
    const TLines first = session.Reply(".");
    for (int attempt = 0; attempt < 1000; ++attempt)
      if (session.Reply(".") != first) return true;
    return false;
  };
  // A new game, pondering on, 20 seconds each.
  auto newGame = [&] {
    for (const char* line : {"new", "hard", "level 0 0:20 0"}) session.Send(line);
    referee.emplace();
  };
  newGame();
  std::string expected = play("e2e4", true);
  ASSERT_FALSE(expected.empty());
  TLines meanwhile = session.Sync();
  EXPECT_TRUE(std::none_of(meanwhile.begin(), meanwhile.end(), IsMoveLine)) << TWinBoardSession::Joined(meanwhile);
  EXPECT_TRUE(thinking()) << "it ponders";
  // The ponder search may show an iteration while the hint is asked for.
  EXPECT_EQ(Without(session.Reply("hint"), IsThinkingLine), TLines{"Hint: " + expected});
  // The expected reply: the ponder search goes on and moves within the clock's share of 20 s.
  expected = play(expected, false);
  ASSERT_FALSE(expected.empty());
  // Another reply: a new search.
  const std::vector<std::string> legal = referee->LegalMoves();
  const std::string other = legal.front() != expected ? legal.front() : legal.back();
  expected = play(other, true);
  ASSERT_FALSE(expected.empty());
  // Commands under a ponder search.
  const std::string commands[] = {"force",
                                  "new",
                                  "?",
                                  "easy",
                                  "result 1-0 {White resigns}",
                                  "undo",
                                  "remove",
                                  "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"};
  for (const std::string& command : commands) {
    newGame();
    ASSERT_FALSE(play("e2e4", true).empty()) << command;
    TLines reply = session.Reply(command);
    EXPECT_TRUE(std::none_of(reply.begin(), reply.end(), IsMoveLine)) << command << ":\n"
                                                                      << TWinBoardSession::Joined(reply);
    EXPECT_TRUE(idle()) << command;
  }
  // The session ends with "quit" while the engine ponders.
  newGame();
  ASSERT_FALSE(play("e2e4", true).empty());
}

// Several lines in analyze mode: thinking lines of the same depth with different first moves, and
// after "exclude" the analysis starts again without the excluded move.
TEST(WinBoardE2E, AnalysisShowsSeveralLinesAmongTheMovesLeft) {
  TWinBoardSession session;
  for (const char* line : {"option Search=Strong", "option MultiPV=2", "post",
                           "setboard r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8"})
    session.Send(line);
  // The first moves of the two lines of depth 4, from the lines already read and then from the
  // engine's output (a new analysis may reach depth 4 before the reply to a command is read to its
  // end).
  auto linesOfDepthFour = [&](const TLines& read) {
    std::vector<std::string> firstMoves;
    const auto take = [&](const std::string& line) {
      if (firstMoves.size() < 2 && IsThinkingLine(line) && DepthOf(line) == 4) firstMoves.push_back(FirstMoveOf(line));
      return firstMoves.size() == 2;
    };
    if (std::none_of(read.begin(), read.end(), take)) session.ReadUntil(take);
    return firstMoves;
  };
  session.Send("analyze");
  const std::vector<std::string> lines = linesOfDepthFour({});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0], lines[1]);
  const std::vector<std::string> without = linesOfDepthFour(session.Reply("exclude " + lines[0]));
  ASSERT_EQ(without.size(), 2u);
  EXPECT_NE(without[0], without[1]);
  for (const std::string& move : without) EXPECT_NE(move, lines[0]);
  TLines exit = session.Reply("exit");
  EXPECT_TRUE(std::none_of(exit.begin(), exit.end(), IsMoveLine)) << TWinBoardSession::Joined(exit);
}

}  // namespace
