// The UCI protocol inside the process: option lines of every kind, the display options, the
// scanning of "setoption" and "go" into options and levels, the opponent text, and the variant
// options that exist only when variants are registered.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/generic_position.h"
#include "engine/quorlin_engine.h"
#include "protocols/console_engine.h"
#include "protocols/uci_protocol.h"
#include "support/exceptions.h"
#include "tests/e2e/e2e_support.h"
#include "tests/shell/console_test_device.h"

namespace {

using TLines = std::vector<std::string>;

// Cuts the finished lines off the front of the text and leaves an unterminated tail for a later
// call: "a\nb\nc" gives {"a", "b"} and leaves "c". Because what is returned is also erased, a
// check sees only the output written since the previous call.
TLines TakeLines(std::string& out) {
  TLines lines;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(out.substr(start, end - start));
  out.erase(0, start);
  return lines;
}

TEST(UciOptionLine, EveryKind) {
  TCaptureConsole console(false);
  TUCIEngineOutput output;
  TSwitchArgument check;
  check.SetShortcut("Own Book");
  check.SetDefaultValue(true);
  TNumericalIntervalArgument spin;
  spin.SetShortcut("Hash");
  spin.GetNumericalInterval().SetMinimalValue(-1);
  spin.GetNumericalInterval().SetMaximalValue(1024);
  spin.SetDefaultValue(16);
  // No default is set here, so the expected line ends in "default " with the blank kept and
  // nothing after it.
  TFileNameArgument text;
  text.SetShortcut("Book File");
  TComboArgument combo;
  combo.SetShortcut("Style");
  combo.SetCaptions({"Solid", "Wild"});
  // The default is an index into the captions counted from 0, so 1 selects "Wild".
  combo.SetDefaultValue(1);
  TButtonArgument button;
  button.SetShortcut("Clear Hash");
  // The element type is spelled out because the five addresses have different pointer types and
  // could not be deduced as one list. Their order is the order of the expected lines.
  for (TCustomArgument* option : std::initializer_list<TCustomArgument*>{&check, &spin, &text, &combo, &button})
    WriteBlock(output, [&] { WriteOptionLine(output, *option); });
  EXPECT_EQ(
      TakeLines(console.Out),
      (TLines{"option name Own Book type check default true", "option name Hash type spin default 16 min -1 max 1024",
              "option name Book File type string default ",
              "option name Style type combo default Wild var Solid var Wild", "option name Clear Hash type button"}));
  // A kind UCI cannot show (a number without an interval) ends the block with an error.
  TNumericArgument plain;
  plain.SetShortcut("Plain");
  try {
    WriteBlock(output, [&] { WriteOptionLine(output, plain); });
    // Reached only when nothing was thrown; without it a missing exception would pass unnoticed.
    FAIL() << "no error";
  } catch (const ENotImplemented& error) {
    EXPECT_STREQ(error.what(), "Argument.");
  }
}

TEST(UciOpponent, TitleRatingKindName) {
  // After title, rating and kind, the rest of the text is the name, so the blank inside "Some
  // Name" survives.
  const TOpponent gm = ParseOpponent("GM 2800 human Some Name");
  EXPECT_EQ(gm.Title, "GM");
  EXPECT_EQ(gm.Elo, 2800);
  EXPECT_EQ(gm.OpponentType, TOpponentType::otHuman);
  EXPECT_EQ(gm.Name, "Some Name");
  // "NONE" stands for a rating of 0, and "Computer" is accepted with a capital: both words are
  // matched without regard to case.
  const TOpponent none = ParseOpponent("none NONE Computer Fairy-Max 5.0b");
  EXPECT_EQ(none.Elo, 0);
  EXPECT_EQ(none.OpponentType, TOpponentType::otComputer);
  EXPECT_EQ(none.Name, "Fairy-Max 5.0b");
  // A rating that is neither a number nor "none" (here with a letter o inside) fails as a
  // conversion error, while a wrong kind word fails as a parse error that names the token.
  EXPECT_THROW(ParseOpponent("GM 28o0 human X"), EConvertError);
  try {
    ParseOpponent("GM 2800 robot X");
    FAIL() << "no error";
  } catch (const EParseError& error) {
    EXPECT_STREQ(error.what(), "Parse: 'computer' or 'human' expected but token 'robot' found.");
  }
}

// The protocol installed on a real engine, its commands executed directly.
class UciProtocolTest : public ::testing::Test {
 protected:
  UciProtocolTest() {
    auto uciOutput = std::make_unique<TUCIEngineOutput>();
    // The raw pointer is taken before the move below hands the output to the engine; afterwards
    // the local unique_ptr is empty and this is the tests' only way to the flags.
    output = uciOutput.get();
    output->SetAnalysisInfo(&engine.AnalysisInfo());
    engine.SetOutput(std::move(uciOutput));
    protocol.SetInternalEngine(&engine);
    protocol.Initialize();
    commands = protocol.TakeNewCommands();
    // Drops the lines printed during set-up, so that a test starts from its own output.
    TakeLines(console.Out);
  }
  // A test that failed halfway may leave a search running; it is stopped and waited for here,
  // before the members it uses are destroyed.
  ~UciProtocolTest() override {
    engine.Stop();
    engine.WaitForCalculationDone(10000);
  }

  // Finds the command by name, ignoring case, and executes it without the dispatcher. Exceptions
  // therefore reach the test, which the EXPECT_THROW checks depend on. FAIL leaves only this
  // helper, so a test goes on after an unknown name.
  void Run(const std::string& name, const std::string& parameters) {
    for (auto& command : commands)
      if (SameTextAscii(command->Shortcut(), name)) return command->Execute(parameters);
    FAIL() << "no command " << name;
  }
  // Starts the search with "go" and stops it again.
  void Go(const std::string& parameters) {
    // Even "infinite" and "ponder" come back from here, because the stop follows at once. Waiting
    // for the end means the levels are inspected while no search is running.
    Run("Go", parameters);
    engine.Stop();
    ASSERT_TRUE(engine.WaitForCalculationDone(10000));
  }

  // Members are destroyed in reverse order, so the capture is in place before the protocol and the
  // engine exist and outlasts both.
  TCaptureConsole console{false};
  // The engine holds the protocol's options in its table: it goes first.
  TUCIProtocol protocol;
  TQuorlinEngine engine;
  TUCIEngineOutput* output = nullptr;
  std::vector<std::unique_ptr<TCustomCommand>> commands;
};

TEST_F(UciProtocolTest, DisplayOptionsSetTheOutputFlags) {
  EXPECT_TRUE(output->ShowCurrentMoveEverySecond());
  EXPECT_TRUE(output->ShowSelectiveDepthEverySecond());
  struct TCase {
    const char* value;
    bool everySecond;
    bool onChange;
  };
  // The cases run one after another on the same output, so a flag left from the case before would
  // show: "Disabled" after "On change" has to clear the on-change flag. "every SECOND" checks that
  // the choice is matched without regard to case.
  for (const TCase& c : {TCase{"On change", false, true}, TCase{"Disabled", false, false},
                         TCase{"every SECOND", true, false}, TCase{"On change", false, true}}) {
    Run("SetOption", std::string("name Show Current Move value ") + c.value);
    EXPECT_EQ(output->ShowCurrentMoveEverySecond(), c.everySecond) << c.value;
    EXPECT_EQ(output->ShowCurrentMoveOnChange(), c.onChange) << c.value;
    // The option name is given in lower case here, and is found all the same.
    Run("SetOption", std::string("name show selective depth value ") + c.value);
    EXPECT_EQ(output->ShowSelectiveDepthEverySecond(), c.everySecond) << c.value;
    EXPECT_EQ(output->ShowSelectiveDepthOnChange(), c.onChange) << c.value;
  }
}

TEST_F(UciProtocolTest, SetOptionWithoutValueGivesAnEmptyValue) {
  TSwitchArgument& randomPlay = engine.CommonOptions().RandomPlay();
  // Switched off first, so that the later true can come only from the empty value.
  Run("SetOption", "name Random Play value false");
  EXPECT_FALSE(randomPlay.GetValue());
  // An empty value switches on.
  Run("SetOption", "name Random Play");
  EXPECT_TRUE(randomPlay.GetValue());
  // Blanks before the value are skipped; a value out of range changes nothing.
  Run("SetOption", "name Time Usage   value   75");
  EXPECT_THROW(Run("SetOption", "name Time Usage value 0"), EArgumentOutOfRangeException);
  EXPECT_EQ(engine.CommonOptions().TimeUsage().GetValue(), 75);
}

TEST_F(UciProtocolTest, GoTurnsLimitsIntoLevels) {
  TLevelManager& levels = engine.LevelManager();
  const auto ms = [](std::int64_t milliseconds) { return MillisecondsToTimeSpan(milliseconds); };

  // The last of depth, mate, movetime and nodes makes the level.
  Go("depth 5 nodes 1000");
  auto* nodes = dynamic_cast<TNodesLevel*>(levels.MyLevel().get());
  ASSERT_NE(nodes, nullptr);
  EXPECT_EQ(nodes->Value(), 1000u);
  EXPECT_EQ(nodes->ValueType(), TLevelValueType::lvtEqual);
  EXPECT_EQ(levels.OpponentLevel(), nullptr);
  Go("mate 3");
  auto* mate = dynamic_cast<TWinInLevel*>(levels.MyLevel().get());
  ASSERT_NE(mate, nullptr);
  EXPECT_EQ(mate->Value(), 6);
  Go("nodes 10 movetime 1500");
  auto* moveTime = dynamic_cast<TMoveTimeLevel*>(levels.MyLevel().get());
  ASSERT_NE(moveTime, nullptr);
  EXPECT_EQ(moveTime->Value(), ms(1500));

  // Clocks: the own one is the side to move's; 2147483647 means 15 minutes.
  Run("Position", "fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 2");
  Go("ponder wtime 60000 btime 2147483647 winc 1000 binc 500 movestogo 20");
  auto* own = dynamic_cast<TTimeControlLevel*>(levels.MyLevel().get());
  auto* opponent = dynamic_cast<TTimeControlLevel*>(levels.OpponentLevel().get());
  ASSERT_NE(own, nullptr);
  ASSERT_NE(opponent, nullptr);
  EXPECT_EQ(own->IncrementTime(), ms(900000));
  EXPECT_EQ(own->MoveIncrementTime(), ms(500));
  EXPECT_EQ(own->MoveCount(), 20u);
  EXPECT_EQ(own->MaximalMoveOverhead(), ms(2500));
  EXPECT_EQ(own->TimeUsage(), 50u);
  EXPECT_EQ(opponent->IncrementTime(), ms(60000));
  EXPECT_EQ(opponent->MoveIncrementTime(), ms(1000));
  EXPECT_EQ(levels.MyRemainTime(), ms(900000));
  EXPECT_EQ(levels.OpponentRemainTime(), ms(60000));
  EXPECT_FALSE(levels.InfiniteAnalysis());

  // "infinite" alone: a clock of nothing and the analysis switch.
  Go("infinite");
  EXPECT_TRUE(levels.InfiniteAnalysis());
  ASSERT_NE(dynamic_cast<TTimeControlLevel*>(levels.MyLevel().get()), nullptr);
  EXPECT_EQ(levels.MyRemainTime(), 0);

  // "searchmoves" takes the moves up to the next keyword, under the searchers' texts.
  Run("Position", "startpos");
  Go("searchmoves E2E4 d2d4 depth 3");
  auto* depth = dynamic_cast<TMaximalDepthLevel*>(levels.MyLevel().get());
  ASSERT_NE(depth, nullptr);
  EXPECT_EQ(depth->Value(), 3);
  EXPECT_EQ(engine.RootMoves().GetIncludedMoves(), "d2d4 e2e4 ");
  EXPECT_FALSE(engine.RootMoves().AcceptMove("g1f3"));
  EXPECT_FALSE(levels.InfiniteAnalysis());
}

// A line that limits nothing searches until "stop"; "searchmoves" without a move restricts
// nothing. Neither is a clock of no time.
TEST_F(UciProtocolTest, GoWithoutALimitSearchesUntilStop) {
  TLevelManager& levels = engine.LevelManager();
  Run("Position", "startpos");
  struct TCase {
    const char* parameters;
    const char* included;  // the filter's moves; empty for every move
  };
  for (const TCase& c : {TCase{"searchmoves", ""}, TCase{"searchmoves g1f3 b1c3", "b1c3 g1f3 "},
                         TCase{"ponder searchmoves", ""}, TCase{"searchmoves  g1f3  ", "g1f3 "}}) {
    Run("Go", c.parameters);
    EXPECT_TRUE(levels.InfiniteAnalysis()) << c.parameters;
    EXPECT_EQ(engine.RootMoves().GetIncludedMoves(), c.included) << c.parameters;
    EXPECT_EQ(engine.RootMoves().ExcludeAllMode(), *c.included != 0) << c.parameters;
    EXPECT_TRUE(engine.Searching()) << c.parameters;
    engine.Stop();
    ASSERT_TRUE(engine.WaitForCalculationDone(10000));
  }
  // A limit keeps its meaning beside searchmoves.
  Go("searchmoves g1f3 movetime 50");
  EXPECT_FALSE(levels.InfiniteAnalysis());
  EXPECT_NE(dynamic_cast<TMoveTimeLevel*>(levels.MyLevel().get()), nullptr);
}

// A refused line is reported, then answered by a search of one ply over every move before the
// command returns; the dispatcher has nothing left to report. While a search runs every line is
// refused as "Engine is running." before its words are read, and nothing of the search changes.
TEST_F(UciProtocolTest, RefusedGoIsAnsweredBeforeTheCommandReturns) {
  Run("SetOption", "name Own Book value false");
  Run("Position", "startpos");
  TakeLines(console.Out);
  EXPECT_THROW(Run("Go", "depth 3 searchmoves e2e4 ponderhit"), EAbort);
  EXPECT_FALSE(engine.Searching());
  const TLines lines = TakeLines(console.Out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "info string Error: Command Go: searchmoves: Invalid move format:ponderhit");
  EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << lines.back();
  EXPECT_NE(lines.back(), "bestmove 0000");
  EXPECT_FALSE(engine.RootMoves().ExcludeAllMode());
  auto* onePly = dynamic_cast<TMaximalDepthLevel*>(engine.LevelManager().MyLevel().get());
  ASSERT_NE(onePly, nullptr);
  EXPECT_EQ(onePly->Value(), 1);

  // The search writes while it runs, so what it wrote is read only once it has ended.
  Run("Go", "infinite searchmoves g1f3");
  for (const char* parameters : {"depth 2 xyz", "", "depth 2"})
    EXPECT_THROW(Run("Go", parameters), EInvalidOperation) << parameters;
  EXPECT_TRUE(engine.Searching());
  EXPECT_TRUE(engine.LevelManager().InfiniteAnalysis());
  EXPECT_EQ(engine.RootMoves().GetIncludedMoves(), "g1f3 ");
  engine.Stop();
  ASSERT_TRUE(engine.WaitForCalculationDone(10000));
  const TLines after = TakeLines(console.Out);
  EXPECT_EQ(
      std::count_if(after.begin(), after.end(), [](const std::string& line) { return line.rfind("bestmove", 0) == 0; }),
      1);
  EXPECT_EQ(after.back(), "bestmove g1f3");
}

TEST_F(UciProtocolTest, NewGameSetsTheStartPositionOnly) {
  Run("Position", "startpos moves e2e4 e7e5");
  // This option's own name ends in "Value". The scanner must still split at the second one, or the
  // 7 checked below would not arrive.
  Run("SetOption", "name Contempt Value value 7");
  Run("UciNewGame", "");
  EXPECT_EQ(engine.MovesPlayed(), 0);
  EXPECT_TRUE(StejnePozice(engine.Pozice(), ZakladniPozice));
  EXPECT_EQ(engine.CommonOptions().ContemptValue().GetValue(), 7);
}

// A variant for the registry; nothing but its name is used.
class TNamedVariant : public TGameVariant {
 public:
  explicit TNamedVariant(const std::string& name) { SetName(name); }
  // Null is enough for the registry and the option texts, but a game could not be set up from this
  // variant.
  std::unique_ptr<TPosition> CreateStartPosition() const override { return nullptr; }
  std::unique_ptr<TMoveGenerator> CreateMoveGenerator() const override { return nullptr; }
  TGameTermination GetStalemateGameTermination() const override { return {}; }
};

// The console application with the engine attached, as the program runs it, lines handed to the
// dispatcher directly.
class UciApplicationTest : public ::testing::Test {
 protected:
  UciApplicationTest() {
    for (const std::string& variable : home.Environment()) {
      // Splits at the first equals sign only, so a value may itself contain one.
      const std::size_t equals = variable.find('=');
      setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    // The application object already exists when this body runs; its real set-up happens here,
    // which is why the environment must be replaced first.
    application.Construct();
    engine.SetStartPos();
    application.AssignInternalEngine(&engine);
  }
  ~UciApplicationTest() override {
    // Detached first, because the engine is declared last and so destroyed before the application
    // that pointed to it.
    application.AssignInternalEngine(nullptr);
    engine.Stop();
    engine.WaitForCalculationDone(10000);
  }

  TempHome home;
  TCaptureConsole console{false};
  TConsoleEngine application;
  TQuorlinEngine engine;
};

TEST_F(UciApplicationTest, VariantOptionsExistOnlyWithRegisteredVariants) {
  ASSERT_TRUE(application.Initialized()) << console.Err;
  TGameVariants variants;
  variants.Add(std::make_unique<TNamedVariant>("losers"));
  variants.Add(std::make_unique<TNamedVariant>("chess"));
  variants.Add(std::make_unique<TNamedVariant>("chess960"));
  auto* uci = dynamic_cast<TUCICommand*>(application.Commands()->FindByString("uci"));
  ASSERT_NE(uci, nullptr);
  uci->SetGameVariants(&variants);
  application.HandleInputText("uci");
  const std::string reply = console.Out.substr(console.Out.find("id name"));
  // The engine plays Chess960 itself: its own switch of that name stands, the protocol adds none.
  EXPECT_NE(reply.find("option name UCI_Variant type combo default chess var losers var chess var chess960\n"
                       "option name UCI_Opponent type string default \n"),
            std::string::npos)
      << reply;
  const std::string chess960 = "option name UCI_Chess960 type check default false\n";
  ASSERT_NE(reply.find(chess960), std::string::npos) << reply;
  EXPECT_EQ(reply.find(chess960, reply.find(chess960) + 1), std::string::npos) << reply;
  EXPECT_EQ(uci->UCIChess960(), nullptr);
  // The engine's own "UCI_AnalyseMode" serves the protocol too: it is listed once.
  const std::size_t analyse = reply.find("option name UCI_AnalyseMode type check default false\n");
  EXPECT_NE(analyse, std::string::npos) << reply;
  EXPECT_EQ(reply.find("option name UCI_AnalyseMode", analyse + 1), std::string::npos) << reply;
  console.Out.clear();

  // The engine gets the variant; the switch is the engine's and leaves the variant alone.
  application.HandleInputText("setoption name UCI_Variant value chess960");
  EXPECT_EQ(engine.GameVariant(), variants.Get(2));
  application.HandleInputText("setoption name UCI_Chess960 value true");
  EXPECT_TRUE(engine.Chess960().GetValue());
  EXPECT_EQ(uci->UCIVariant()->GetValue(), 2);
  application.HandleInputText("setoption name UCI_Variant value losers");
  EXPECT_EQ(TakeLines(console.Out),
            (TLines{"info string Game variant changed to: chess960", "info string Game variant changed to: losers"}));
  application.HandleInputText("setoption name UCI_Chess960 value false");

  application.HandleInputText("setoption name UCI_AnalyseMode value true");
  EXPECT_TRUE(application.Protocol()->AnalyzeMode());
  EXPECT_TRUE(engine.CommonOptions().AnalyseMode().GetValue());
  application.HandleInputText("setoption UCI_Opponent value IM 2450 human Some One");
  EXPECT_EQ(engine.Opponent().Title, "IM");
  EXPECT_EQ(engine.Opponent().Elo, 2450);
  EXPECT_EQ(engine.Opponent().Name, "Some One");
  application.HandleInputText("setoption name UCI_Opponent value IM 2450 alien X");
  EXPECT_EQ(TakeLines(console.Out),
            TLines{"info string Error: Command SetOption: Parse: 'computer' or 'human' expected but token 'alien' "
                   "found."});
}

}  // namespace
