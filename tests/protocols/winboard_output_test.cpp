// The WinBoard output's texts from given analysis records, and the feature list's option texts.
#include <gtest/gtest.h>

#include "engine/quorlin_engine.h"
#include "protocols/winboard_engine_output.h"
#include "protocols/winboard_features.h"
#include "support/exceptions.h"
#include "support/main_timer.h"
#include "tests/engine/fake_engine_output.h"

namespace {

// The WinBoard output with its lines collected instead of printed.
class TCapturedWinBoardOutput : public TWinBoardEngineOutput {
 public:
  // Text without a line end is gathered until WriteLine completes it, so a line written in pieces
  // is compared as one string. The text type is ignored.
  void Write(const std::string& text, TTextType) override { FLine += text; }
  void WriteLine(const std::string& text, TTextType) override {
    FLines.push_back(FLine + text);
    FLine.clear();
  }
  // Returns the finished lines and leaves the list empty, so a check sees only what came after the
  // previous one. A line still being gathered is not included.
  std::vector<std::string> TakeLines() { return std::exchange(FLines, {}); }

 private:
  std::string FLine;
  std::vector<std::string> FLines;
};

// Turns milliseconds into timer ticks, so the tests do not depend on the clock's frequency. The
// calculation is in double to allow fractions such as 1514.4 ms; the cast then cuts off any part
// of a tick.
TTimeSpan Milliseconds(double milliseconds) {
  return static_cast<TTimeSpan>(milliseconds * static_cast<double>(MainTimer().Frequency()) / 1000.0);
}

class WinBoardOutput : public ::testing::Test {
 protected:
  WinBoardOutput() {
    // The output only borrows both objects; it is declared after them and so is destroyed before
    // them.
    FOutput.SetAnalysisInfo(&FInfo);
    FOutput.SetEngine(&FEngine);
  }

  // A record of the moves with the score and bound, taken at the given search time.
  void AddRecord(std::vector<std::string> moves, std::int16_t score, TScoreBound bound, double milliseconds = 0) {
    // The time is fixed before the record is added, so that the record carries it.
    FInfo.FixElapsedTime(Milliseconds(milliseconds));
    TSubtreeStatus status;
    status.Score = score;
    status.ScoreBound = bound;
    status.MoveCount = static_cast<std::uint8_t>(moves.size());
    // The last argument is the index of the last move, not the count: two moves give 1.
    FInfo.AddAnalysis(status, moves, static_cast<int>(moves.size()) - 1);
  }

  TQuorlinEngine FEngine;
  TAnalysisInfo FInfo;
  TCapturedWinBoardOutput FOutput;
};

TEST_F(WinBoardOutput, ThinkingLineShowsDepthScoreTimeNodesLineAndBound) {
  FInfo.SetDepth(9);
  FInfo.SetNodes(830);
  const struct {
    std::int16_t score;
    TScoreBound bound;
    double milliseconds;
    const char* line;
  } cases[] = {
      {35, TScoreBound::sbExact, 1515, "9 35 152 830 e2e4 e7e5"},  // 1515 ms -> 152 cs, half up
      {35, TScoreBound::sbNone, 1514.4, "9 35 151 830 e2e4 e7e5"},
      {-32768, TScoreBound::sbExact, 0, "9 -32768 0 830 e2e4 e7e5"},
      {-12, TScoreBound::sbUpper, 4, "9 -12 0 830 e2e4 e7e5 !"},
      // Mates in the protocol's convention, 100000 + the moves to mate (-100000 - N when mated):
      // 32765 is a mate in 2 plies, that is in one move (the opponent's reply counts no move).
      {32765, TScoreBound::sbLower, 10, "9 100001 1 830 e2e4 e7e5 ?"},
      {32766, TScoreBound::sbExact, 0, "9 100001 0 830 e2e4 e7e5"},
      {32764, TScoreBound::sbExact, 0, "9 100002 0 830 e2e4 e7e5"},
      {32001, TScoreBound::sbExact, 0, "9 100383 0 830 e2e4 e7e5"},
      {-32765, TScoreBound::sbExact, 0, "9 -100001 0 830 e2e4 e7e5"},
      {-32763, TScoreBound::sbExact, 0, "9 -100002 0 830 e2e4 e7e5"},
      {32000, TScoreBound::sbExact, 0, "9 32000 0 830 e2e4 e7e5"},
      {-32000, TScoreBound::sbExact, 0, "9 -32000 0 830 e2e4 e7e5"},
  };
  for (const auto& test : cases) {
    AddRecord({"e2e4", "e7e5"}, test.score, test.bound, test.milliseconds);
    FOutput.DrawAMoves();
    EXPECT_EQ(FOutput.TakeLines(), std::vector<std::string>{test.line});
  }
  // Post mode off: nothing, whatever the record.
  FOutput.SetEnabled(false);
  FOutput.DrawAMoves();
  EXPECT_TRUE(FOutput.TakeLines().empty());
}

TEST_F(WinBoardOutput, StatusLineRoundsHalvesToEven) {
  FInfo.SetDepth(9);
  FInfo.SetNodes(900);
  FInfo.SetMoveCount(30);
  // The status line prints the moves still to come after this one: with 12 counted from 0, 30 - 12
  // - 1 = 17.
  FInfo.SetCurrentMove(12, "g1f3");
  // Only 1505 ms tells this rounding from the thinking line's: 150.5 goes to the even 150, where
  // half up would give 151. At 1515 ms both ways give 152.
  const std::pair<double, const char*> cases[] = {
      {1500, "stat01: 150 900 9 17 30 g1f3"},
      {1505, "stat01: 150 900 9 17 30 g1f3"},  // 150.5 -> 150
      {1515, "stat01: 152 900 9 17 30 g1f3"},  // 151.5 -> 152
      {1516, "stat01: 152 900 9 17 30 g1f3"},
  };
  for (const auto& [milliseconds, line] : cases) {
    FInfo.FixElapsedTime(Milliseconds(milliseconds));
    FOutput.DrawNodes();
    EXPECT_EQ(FOutput.TakeLines(), std::vector<std::string>{line}) << milliseconds;
  }
  // An output with no analysis attached must answer with an error line instead of reading through
  // a missing record.
  TCapturedWinBoardOutput unattached;
  unattached.DrawNodes();
  EXPECT_EQ(unattached.TakeLines(), std::vector<std::string>{"Error (No analysis available.)"});
}

// After a mating move the result follows as the protocol writes it, without "result" in front
// (XBoard reads "result 1-0" from an engine as nothing). A search without a move announces no
// move: "move @@@@" is none, and GNOME Chess would play it.
TEST_F(WinBoardOutput, MoveAnnouncementNamesTheMateOfTheSideToMove) {
  FOutput.DoImportMove();
  EXPECT_EQ(FOutput.TakeLines(), std::vector<std::string>{});
  AddRecord({"d8h4"}, 32766, TScoreBound::sbExact);
  FEngine.SetSideToMove(1);
  FOutput.DoImportMove();
  EXPECT_EQ(FOutput.TakeLines(), (std::vector<std::string>{"move d8h4", "0-1 {Black mates}"}));
  FEngine.SetSideToMove(0);
  FOutput.DoImportMove();
  EXPECT_EQ(FOutput.TakeLines(), (std::vector<std::string>{"move d8h4", "1-0 {White mates}"}));
  // Being mated soon, or mating later, ends nothing yet.
  for (std::int16_t score : {std::int16_t{-32766}, std::int16_t{32764}}) {
    AddRecord({"d8h4"}, score, TScoreBound::sbExact);
    FOutput.DoImportMove();
    EXPECT_EQ(FOutput.TakeLines(), std::vector<std::string>{"move d8h4"}) << score;
  }
}

// Without a reply in line 1 (no search yet, or a line of one move) the engine has no hint and
// says nothing: "Hint: @@@@" names no move.
TEST_F(WinBoardOutput, HintIsTheExpectedReply) {
  FOutput.ShowHint();
  EXPECT_EQ(FOutput.TakeLines(), std::vector<std::string>{});
  AddRecord({"e2e4"}, 10, TScoreBound::sbExact);
  FOutput.ShowHint();
  EXPECT_EQ(FOutput.TakeLines(), std::vector<std::string>{});
  AddRecord({"e2e4", "c7c5", "g1f3"}, 10, TScoreBound::sbExact);
  FOutput.ShowHint();
  EXPECT_EQ(FOutput.TakeLines(), std::vector<std::string>{"Hint: c7c5"});
  // A second line is shown, but the hint stays line 1's.
  TSubtreeStatus second;
  second.MoveCount = 2;
  second.MultiPv = 2;
  const std::string other[] = {"d2d4", "d7d5"};
  FInfo.AddAnalysis(second, other, 1);
  FOutput.ShowHint();
  EXPECT_EQ(FOutput.TakeLines(), std::vector<std::string>{"Hint: c7c5"});
}

// A ponder search names the move it assumes before its thinking lines, and while it runs that
// move is the hint; an ordinary search names nothing.
TEST_F(WinBoardOutput, APonderSearchNamesTheMoveItAssumes) {
  FOutput.Start();
  EXPECT_EQ(FOutput.TakeLines(), std::vector<std::string>{});
  // Set before Start, because Start is what prints the hint for a ponder search.
  FInfo.SetPonderedMove("e7e5");
  FOutput.Start();
  EXPECT_EQ(FOutput.TakeLines(), std::vector<std::string>{"Hint: e7e5"});
  // By the ordinary rule this record would make b8c6 the hint; the assumed move has to take
  // precedence.
  AddRecord({"g1f3", "b8c6"}, 10, TScoreBound::sbExact);
  FOutput.ShowHint();
  EXPECT_EQ(FOutput.TakeLines(), std::vector<std::string>{"Hint: e7e5"});
}

// An option of a kind the feature list cannot describe.
class TOpaqueArgument : public TCustomArgument {
 public:
  // The overrides exist only to make the class concrete. Deriving straight from the base is what
  // matters, since it then matches none of the option kinds that have a text.
  std::string GetValueSyntax() const override { return {}; }
  bool IsDefault() const override { return true; }
  void SetDefault() override {}
  std::string GetValueAsString() override { return {}; }
  void SetValueFromString(const std::string&) override {}
};

TEST(WinBoardFeatures, OptionTextsForEveryKind) {
  TSwitchArgument check;
  check.SetShortcut("Own Book");
  check.SetDefaultValue(true);
  TNumericalIntervalArgument spin;
  spin.SetShortcut("Contempt Value");
  spin.GetNumericalInterval().SetMinimalValue(-32767);
  spin.GetNumericalInterval().SetMaximalValue(32767);
  TDirectoryArgument path;
  path.SetShortcut("Tables");
  path.SetDefaultValue("/tb/");
  TFileNameArgument file;
  file.SetShortcut("Book File");
  file.SetDefaultValue("Book.dat");
  TStringArgument text;
  text.SetShortcut("Greeting");
  text.SetDefaultValue("hello there");
  TButtonArgument button;
  button.SetShortcut("Clear Hash");
  TComboArgument combo;
  combo.SetShortcut("X");
  combo.SetCaptions({"A", "B", "C"});
  combo.SetDefaultValue(1);
  const std::pair<TCustomArgument*, const char*> cases[] = {
      {&check, "Own Book -check 1"},
      {&spin, "Contempt Value -spin 0 -32767 32767"},
      {&path, "Tables -path /tb/"},
      {&file, "Book File -file Book.dat"},
      {&text, "Greeting -string hello there"},
      {&button, "Clear Hash -button"},
      // XBoard splits the choices at " /// " and takes the one marked "*" as the default.
      {&combo, "X -combo A /// *B /// C"},
  };
  for (const auto& [option, expected] : cases) EXPECT_EQ(WinBoardOptionText(*option), expected);
  TOpaqueArgument opaque;
  EXPECT_THROW(
      {
        try {
          WinBoardOptionText(opaque);
        } catch (const ENotImplemented& error) {
          EXPECT_STREQ(error.what(), "Argument.");
          throw;
        }
      },
      ENotImplemented);
}

TEST(WinBoardFeatures, FlagsFollowTheSupportedCommands) {
  TSwitchArgument check;
  check.SetShortcut("Ponder Less");
  TArguments options;
  options.Add(&check);
  // "Resume" missing makes "pause" 0, "Exit" missing makes "analyze" 0; "Memory" present makes
  // "memory" 1.
  const auto features = CreateWinBoardFeatures(
      [](const std::string& name) { return name != "Resume" && name != "Exit" && name != "SetBoard"; }, options);
  std::vector<std::string> lines;
  // The pairs are flattened in their stored order, because the checks below go by position.
  for (const auto& [name, value] : features.Pairs()) lines.push_back(name + "=" + value);
  ASSERT_EQ(lines.size(), 27u);
  // In the WinBoard protocol "done=0" asks the interface to wait for more features and "done=1"
  // ends the list, so they must stay first and last.
  EXPECT_EQ(lines.front(), "done=0");
  // rfind with position 0 tests only the beginning, which leaves the text after the name open.
  EXPECT_EQ(lines[1].rfind("myname=\"Quorlin ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[8], "setboard=0");
  EXPECT_EQ(lines[10], "memory=1");
  EXPECT_EQ(lines[14], "pause=0");
  EXPECT_EQ(lines[16], "analyze=0");
  EXPECT_EQ(lines[17], "exclude=1");
  EXPECT_EQ(lines[25], "option=\"Ponder Less -check 0\"");
  EXPECT_EQ(lines.back(), "done=1");
  // Exported as one block of "feature" lines, coloured by value.
  TFakeEngineOutput output;
  features.ExportToEngineOutput(output);
  const std::vector<std::string> calls = output.Calls();
  // A feature takes two calls, Write for its name and WriteLine for its value, and the block adds
  // StartWrite and StopWrite: 2 + 2 * 27 = 56.
  ASSERT_EQ(calls.size(), 2 + 2 * lines.size());
  EXPECT_EQ(calls.front(), "StartWrite");
  EXPECT_EQ(calls[1], "Write: feature done=");
  EXPECT_EQ(calls[2], "WriteLine: 0");
  EXPECT_EQ(calls.back(), "StopWrite");
}

}  // namespace
