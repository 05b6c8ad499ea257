// The UCI and USI outputs: the score texts, the info lines, the gating of the current-move and
// selective-depth lines, the messages, and whole blocks under concurrent writers.
#include <gtest/gtest.h>

#include <thread>

#include "engine/time_span.h"
#include "protocols/usi_protocol.h"
#include "support/exceptions.h"
#include "tests/shell/console_test_device.h"

namespace {

TEST(UciScoreText, MovesForUciPliesForUsi) {
  struct TCase {
    int score;
    TScoreBound bound;
    const char* uci;
    const char* usi;
  };
  // Scores up to 32000 either way are centipawns; beyond that the distance to mate in plies is
  // 32767 minus the absolute score. USI prints the plies, UCI turns them into moves rounding up:
  // 32764 is 3 plies, so "mate 3" in USI and "mate 2" in UCI. The sign tells who is mated. The
  // ends of the range are special: 32767 and -32767 are infinities, the negative one starting with
  // a multi-byte dash instead of an ASCII minus, and -32768 means no score. A bound suffix follows
  // each kind of text alike.
  const TCase cases[] = {
      {0, TScoreBound::sbExact, "cp 0", "cp 0"},
      {-35, TScoreBound::sbUpper, "cp -35 upperbound", "cp -35 upperbound"},
      {32000, TScoreBound::sbNone, "cp 32000", "cp 32000"},
      {-32000, TScoreBound::sbNone, "cp -32000", "cp -32000"},
      {32001, TScoreBound::sbNone, "mate 383", "mate 766"},
      {32766, TScoreBound::sbExact, "mate 1", "mate 1"},
      {32765, TScoreBound::sbExact, "mate 1", "mate 2"},
      {32764, TScoreBound::sbLower, "mate 2 lowerbound", "mate 3 lowerbound"},
      {-32766, TScoreBound::sbExact, "mate -1", "mate -1"},
      {-32764, TScoreBound::sbExact, "mate -2", "mate -3"},
      {-32763, TScoreBound::sbUpper, "mate -2 upperbound", "mate -4 upperbound"},
      {-32001, TScoreBound::sbNone, "mate -383", "mate -766"},
      {32767, TScoreBound::sbNone, "+inf", "+inf"},
      {-32767, TScoreBound::sbNone, "\xE2\x80\x93inf", "\xE2\x80\x93inf"},
      {-32768, TScoreBound::sbLower, "none lowerbound", "none lowerbound"},
  };
  TUCIEngineOutput uci;
  TUSIEngineOutput usi;
  for (const TCase& c : cases) {
    const auto score = static_cast<std::int16_t>(c.score);
    EXPECT_EQ(uci.ScoreToStr(score, c.bound), c.uci) << c.score;
    EXPECT_EQ(usi.ScoreToStr(score, c.bound), c.usi) << c.score;
  }
}

// An output writing into a pipe (redirected console) with analysis information whose clock the
// test sets.
class UciOutputTest : public ::testing::Test {
 protected:
  // The output works from the same info object the tests go on changing, so a setter called later
  // shows in the next line. Fixing the clock at 0 makes times and node rates exact.
  UciOutputTest() {
    output.SetAnalysisInfo(&info);
    At(0);
  }

  void At(std::int64_t milliseconds) { info.FixElapsedTime(MillisecondsToTimeSpan(milliseconds)); }
  // The lines written since the last call.
  std::vector<std::string> Take() {
    // Only lines ended by a newline are taken; an unfinished tail stays in the console for the
    // next call. Because the taken text is erased, each expectation covers just the calls made
    // since the previous one.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = console.Out.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(console.Out.substr(start, end - start));
    console.Out.erase(0, start);
    return lines;
  }
  using TLines = std::vector<std::string>;

  TCaptureConsole console{false};
  TAnalysisInfo info;
  TUCIEngineOutput output;
};

TEST_F(UciOutputTest, StatisticsLeaveOutRateWithoutTimeAndHashWithoutCache) {
  info.SetNodes(400);
  output.DrawNodes();
  EXPECT_EQ(Take(), TLines{"info time 0 nodes 400"});
  At(500);
  output.DrawNodes();
  // The rate is nodes per second: 400 nodes in 500 ms give 800. At time 0 it is left out, as there
  // is nothing to divide by.
  EXPECT_EQ(Take(), TLines{"info time 500 nodes 400 nps 800"});
  info.SetHashPos(3);
  info.SetHashNew(2);
  info.SetDepth(6);
  output.DrawDepth();
  // The hash share is in thousandths, rounded to nearest: 2 of 3 is 666.7, printed as 667.
  EXPECT_EQ(Take(), TLines{"info depth 6 time 500 nodes 400 nps 800 hashfull 667"});
}

TEST_F(UciOutputTest, PrincipalVariationAndBestMove) {
  output.ShowBestMove();
  // The final statistics come before the best move, and without any analysis record the move is
  // the null move 0000.
  EXPECT_EQ(Take(), (TLines{"info time 0 nodes 0", "bestmove 0000"}));
  output.DrawAMoves();
  EXPECT_EQ(Take(), TLines{}) << "no record, no line";

  info.SetDepth(5);
  info.SetSelDepth(12);
  info.SetNodes(1500);
  At(250);
  TSubtreeStatus status;
  status.Score = -35;
  status.ScoreBound = TScoreBound::sbUpper;
  const std::string moves[] = {"e2e4", "e7e5", "g1f3", "b8c6"};
  // The last argument is the index of the last move, not a count: 2 lets three of the four moves
  // into the line, so b8c6 must not appear.
  info.AddAnalysis(status, moves, 2);
  output.DrawAMoves();
  EXPECT_EQ(Take(), TLines{"info depth 5 seldepth 12 multipv 1 time 250 nodes 1500 nps 6000 score cp -35 "
                           "upperbound pv e2e4 e7e5 g1f3"});
  At(1000);
  output.ShowBestMove();
  EXPECT_EQ(Take(), (TLines{"info time 1000 nodes 1500 nps 1500", "bestmove e2e4"}));
  output.DrawCurrLine("e2e4 e7e5");
  EXPECT_EQ(Take(), TLines{"info currline e2e4 e7e5"});
}

// A line is written only with a score UCI can carry: none yet (a search stopped before its first
// move was valued) or an infinity (a side without a king) shows no line, and the move still comes
// with "bestmove". USI writes the same lines.
TEST_F(UciOutputTest, LineWithoutAScoreUciKnowsIsNotShown) {
  TUSIEngineOutput usi;
  usi.SetAnalysisInfo(&info);
  info.SetDepth(1);
  const std::string moves[] = {"h1g2"};
  struct TCase {
    int score;
    TScoreBound bound;
    const char* text;  // the score as the line shows it; none for no line
  };
  const TCase cases[] = {
      {-32768, TScoreBound::sbExact, nullptr},     {-32768, TScoreBound::sbLower, nullptr},
      {32767, TScoreBound::sbExact, nullptr},      {-32767, TScoreBound::sbUpper, nullptr},
      {32766, TScoreBound::sbExact, "mate 1"},     {-32766, TScoreBound::sbLower, "mate -1 lowerbound"},
      {-32000, TScoreBound::sbExact, "cp -32000"},
  };
  for (const TCase& c : cases) {
    info.Clear();
    TSubtreeStatus status;
    status.Score = static_cast<std::int16_t>(c.score);
    status.ScoreBound = c.bound;
    info.AddAnalysis(status, moves, 0);
    for (TUCIEngineOutput* writer : {&output, static_cast<TUCIEngineOutput*>(&usi)}) {
      writer->DrawAMoves();
      const TLines lines = Take();
      if (c.text == nullptr) {
        EXPECT_EQ(lines, TLines{}) << c.score;
      } else {
        ASSERT_EQ(lines.size(), 1u) << c.score;
        EXPECT_NE(lines[0].find(std::string(" score ") + c.text + " pv h1g2"), std::string::npos) << lines[0];
      }
    }
    output.ShowBestMove();
    EXPECT_EQ(Take().back(), "bestmove h1g2") << c.score;
  }
}

// A root without a legal move: the record of the finished game, without moves, tells mate from
// stalemate by its score, and the best move that follows is the null move.
TEST_F(UciOutputTest, FinishedGameIsReportedAsMateOrDraw) {
  const struct {
    int score;
    const char* line;
  } cases[] = {{-32767, "info depth 0 score mate 0"}, {0, "info depth 0 score cp 0"}};
  for (const auto& c : cases) {
    info.Clear();
    TSubtreeStatus status;
    status.Score = static_cast<std::int16_t>(c.score);
    status.ScoreBound = TScoreBound::sbExact;
    status.VariationCut = TVariationCut::vcGameFinished;
    info.AddAnalysis(status, {}, -1);
    output.DrawAMoves();
    output.ShowBestMove();
    EXPECT_EQ(Take(), (TLines{c.line, "info time 0 nodes 0", "bestmove 0000"})) << c.score;
  }
}

// Several lines: each record says which line it is; the move and the reply offered with it are
// line 1's, the reply only when the engine names one.
TEST_F(UciOutputTest, LinesCarryTheirNumberAndTheBestMoveItsExpectedReply) {
  info.SetDepth(4);
  info.SetNodes(100);
  At(100);
  const std::pair<std::uint16_t, std::vector<std::string>> lines[] = {
      {1, {"d2d4", "d7d5"}}, {2, {"e2e4", "e7e5"}}, {3, {"g1f3"}}};
  for (const auto& [line, moves] : lines) {
    TSubtreeStatus status;
    status.Score = static_cast<std::int16_t>(40 - 10 * line);
    status.ScoreBound = TScoreBound::sbExact;
    status.MoveCount = static_cast<std::uint8_t>(moves.size());
    status.MultiPv = line;
    info.AddAnalysis(status, moves, static_cast<int>(moves.size()) - 1);
    output.DrawAMoves();
  }
  EXPECT_EQ(Take(), (TLines{"info depth 4 seldepth 0 multipv 1 time 100 nodes 100 nps 1000 score cp 30 pv d2d4 d7d5",
                            "info depth 4 seldepth 0 multipv 2 time 100 nodes 100 nps 1000 score cp 20 pv e2e4 e7e5",
                            "info depth 4 seldepth 0 multipv 3 time 100 nodes 100 nps 1000 score cp 10 pv g1f3"}));
  output.ShowBestMove();
  EXPECT_EQ(Take().back(), "bestmove d2d4");
  info.SetPonderMove("d7d5");
  output.ShowBestMove();
  EXPECT_EQ(Take().back(), "bestmove d2d4 ponder d7d5");
  // Without a move there is no reply to offer.
  info.Clear();
  // The reply is set again after Clear, so its absence below comes from the missing best move and
  // not from an empty reply.
  info.SetPonderMove("d7d5");
  output.ShowBestMove();
  EXPECT_EQ(Take().back(), "bestmove 0000");
}

TEST_F(UciOutputTest, MessagesAreInfoStringLinesOnePerLineOfText) {
  output.TellGUIInfo("Book variant: Sicilian");
  output.TellGUIError("Command Go: Engine is running.");
  output.TellGUIDebug("Side to move: 1");
  // A line break inside a message starts a new line with the full prefix repeated, and the
  // carriage return is dropped; otherwise "second" would reach the GUI as a line without "info
  // string".
  output.TellGUIError("first\r\nsecond");
  output.OfferDraw();
  output.AcceptDraw();
  // Resign and DrawRefutation write nothing in this protocol, so the expected list ends with the
  // accepted draw.
  output.Resign();
  output.DrawRefutation();
  EXPECT_EQ(Take(),
            (TLines{"info string Book variant: Sicilian", "info string Error: Command Go: Engine is running.",
                    "info string Debug: Side to move: 1", "info string Error: first", "info string Error: second",
                    "info string I offer a draw!", "info string I accept a draw!"}));
  try {
    output.DoImportMove();
    FAIL() << "DoImportMove must raise";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "Do not call DoImpportMove in UCI protocol.");
  }
}

TEST_F(UciOutputTest, CurrentMoveLinesFollowTheChosenMode) {
  const std::string currmove = "info currmove ";
  // On change: every change, never a repeat; and no line before the first root move, which has
  // no move to name.
  output.SetShowCurrentMoveOnChange(true);
  output.Start();
  info.SetCurrentMove(-1, "");
  output.DrawMove1();
  info.SetCurrentMove(0, "e2e4");
  output.DrawMove1();
  output.DrawMove1();
  info.SetCurrentMove(1, "d2d4");
  output.DrawMove1();
  EXPECT_EQ(Take(), (TLines{"info currmove e2e4 currmovenumber 1", "info currmove d2d4 currmovenumber 2"}));

  // Every second: on the tick, and on a change only when the last line is 1.5 s old. The tick
  // that comes as a search begins, before its first root move, names none.
  output.SetShowCurrentMoveOnChange(false);
  output.SetShowCurrentMoveEverySecond(true);
  output.Start();
  info.SetCurrentMove(-1, "");
  output.OneSecond();
  EXPECT_EQ(Take(), TLines{"info time 0 nodes 0"});
  At(400);
  info.SetCurrentMove(0, "e2e4");
  output.DrawMove1();
  EXPECT_EQ(Take(), TLines{});
  At(1500);
  output.DrawMove1();
  EXPECT_EQ(Take(), TLines{"info currmove e2e4 currmovenumber 1"});
  At(2900);
  info.SetCurrentMove(1, "d2d4");
  output.DrawMove1();
  EXPECT_EQ(Take(), TLines{});
  output.OneSecond();
  EXPECT_EQ(Take(), (TLines{"info time 2900 nodes 0 nps 0", "info currmove d2d4 currmovenumber 2"}));
  output.OneSecond();
  EXPECT_EQ(Take(), TLines{"info time 2900 nodes 0 nps 0"});

  // Disabled: never.
  output.SetShowCurrentMoveEverySecond(false);
  output.Start();
  At(9000);
  output.DrawMove1();
  output.OneSecond();
  EXPECT_EQ(Take(), TLines{"info time 9000 nodes 0 nps 0"});
}

TEST_F(UciOutputTest, SelectiveDepthLinesFollowTheChosenMode) {
  info.SetDepth(4);
  output.SetShowSelectiveDepthOnChange(true);
  output.Start();
  info.SetSelDepth(9);
  output.DrawSelDepth();
  output.DrawSelDepth();
  info.SetSelDepth(11);
  output.DrawSelDepth();
  EXPECT_EQ(Take(), (TLines{"info depth 4 seldepth 9", "info depth 4 seldepth 11"}));

  output.SetShowSelectiveDepthOnChange(false);
  output.SetShowSelectiveDepthEverySecond(true);
  output.Start();
  At(1000);
  output.DrawSelDepth();
  EXPECT_EQ(Take(), TLines{}) << "1 s since the start of the search";
  output.OneSecond();
  // Depth 11 is written again although it was the last value shown before Start: a new search does
  // not inherit what the previous one displayed.
  EXPECT_EQ(Take(), (TLines{"info time 1000 nodes 0 nps 0", "info depth 4 seldepth 11"}));
  At(2500);
  info.SetSelDepth(13);
  output.DrawSelDepth();
  // The tick at 1000 wrote the last line, so at 2500 exactly 1.5 s have passed and the change goes
  // out without waiting for another tick.
  EXPECT_EQ(Take(), TLines{"info depth 4 seldepth 13"});
}

TEST_F(UciOutputTest, BlocksOfConcurrentWritersNeverInterleave) {
  constexpr int rounds = 300;
  // Each message has three lines and is passed in one call, so the three must stay together even
  // though two threads and the test's own loop write to the same output.
  auto writer = [&](const std::string& name) {
    for (int i = 0; i < rounds; ++i) output.TellGUIInfo(name + "1\n" + name + "2\n" + name + "3");
  };
  std::thread first(writer, "a");
  std::thread second(writer, "b");
  for (int i = 0; i < rounds; ++i) output.ShowBestMove();
  // Both writers must be finished before Take, which reads and erases the captured text without
  // any locking of its own.
  first.join();
  second.join();
  const TLines lines = Take();
  // Each round gives three lines from either writer and two from ShowBestMove, 8 in all, so 300
  // rounds make 2400 lines.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(rounds * 8));
  for (std::size_t i = 0; i < lines.size();) {
    // The first line of a block tells its kind and so its length: statistics are followed by the
    // best move, anything else must be a three-line message.
    if (lines[i].rfind("info time", 0) == 0) {
      EXPECT_EQ(lines[i + 1], "bestmove 0000") << i;
      i += 2;
    } else {
      // "info string " is 12 characters long, so the character at index 12 is the writer's name,
      // and the next two lines must carry the same one.
      const std::string name = lines[i].substr(12, 1);
      EXPECT_EQ(lines[i], "info string " + name + "1") << i;
      EXPECT_EQ(lines[i + 1], "info string " + name + "2") << i;
      EXPECT_EQ(lines[i + 2], "info string " + name + "3") << i;
      i += 3;
    }
  }
}

}  // namespace
