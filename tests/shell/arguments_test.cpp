/*
 * Follows a command line from raw text to typed values. A line or an argv vector is split into
 * name/value pairs, a table matches each pair to a registered argument by its shortcut, and the
 * argument converts the text and remembers whether it was given and whether the program has read
 * it. The table refers to arguments by address, so they must stay alive while it is used. Tests of
 * help and warnings point the global CommonOutput at a recorder and inspect what arrives there.
 * File tests work in a temporary folder, and the last test reads values while another thread sets
 * them.
 */
#include "shell/arguments.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/files.h"
#include "platform/process.h"
#include "shell/output_info.h"
#include "support/exceptions.h"

namespace {

// Records what reaches the common output.
class TRecordingOutput : public IOutputInfo {
 public:
  void AddCaption(const std::string&) override {}
  void AddMessage(const std::string& message, TMessageLevel level) override { Messages.emplace_back(level, message); }
  // Keeps a copy, because the table passed in may be gone by the time a test looks at it.
  void AddTable(const TTable& table) override { Tables.push_back(table); }
  // Answers cancel at once, so a question can never hold up a test run.
  TDlgBtn Confirmation(const std::string&, TDlgButtons) override { return TDlgBtn::mbCancel; }

  std::vector<std::pair<TMessageLevel, std::string>> Messages;
  std::vector<TTable> Tables;
};

// Installs a recording output for the test's duration.
class OutputFixture : public ::testing::Test {
 protected:
  // The global holds a bare pointer to a member of this fixture, so TearDown has to clear it
  // before the fixture is destroyed.
  void SetUp() override { CommonOutput = &Output; }
  void TearDown() override { CommonOutput = nullptr; }
  TRecordingOutput Output;
};

// The line break is added only once some text exists, so leading empty lines leave no trace: the
// lines "" and "a" give "a", not a break followed by "a".
std::string CellText(const TTable& table, std::size_t row, std::size_t column) {
  std::string text;
  for (const std::string& line : table.Row(row)[column].Lines()) text += (text.empty() ? "" : "\n") + line;
  return text;
}

// The message of the exception of type E that `action` raises; fails the test when none is raised.
template <typename E, typename F>
std::string MessageOf(F action) {
  // Catches E and types derived from it. An exception of another type passes through and is
  // reported by the test framework as a failure.
  try {
    action();
  } catch (const E& error) {
    return error.what();
  }
  // ADD_FAILURE records the failure but does not leave the function, so a value still has to be
  // returned.
  ADD_FAILURE() << "no exception of the expected type";
  return {};
}

// The application's table of command-line arguments: h, minimized, startup.
struct TApplicationArguments {
  TApplicationArguments() {
    Minimized.SetShortcut("minimized");
    Minimized.SetDescription("Start minimized.");
    Startup.SetShortcut("startup");
    Startup.SetDescription("File of commands run at start.");
    // A string argument starts out as rcRequired. Left that way, a bare "prog" would bring up the
    // help table.
    Startup.SetRequireCheck(rcOptional);
    Table.SetName("Command-Line Parameters");
    // The order of adding is the order of the rows in the help and values tables, after the help
    // argument that the table supplies itself at index 0.
    Table.Add(&Minimized);
    Table.Add(&Startup);
  }
  // Both arguments are declared before Table, so they are built first and destroyed last, and the
  // table never outlives the objects it points to.
  TSwitchArgument Minimized;
  TStringArgument Startup;
  TDefaultArguments Table;
};

}  // namespace

TEST(SplitCommandLine, NamesValuesPrefixesAndQuotes) {
  struct Case {
    std::string line;
    std::vector<TArgumentPair> pairs;
  };
  // The first word is the program and yields no pair. A bare word after a name becomes its value
  // and the next one starts a new name, so "-a x y" gives (a, x) and (y, empty). A colon ends a
  // name, but inside a value it is kept, as in x:y. Quotation marks protect a leading dash, a
  // backslash before a quotation mark makes it literal, and an unclosed quotation runs to the end
  // of the line.
  const Case cases[] = {
      {"", {}},
      {"  \tprog", {}},
      {"prog -a -b", {{"a", ""}, {"b", ""}}},
      {"prog -a x y", {{"a", "x"}, {"y", ""}}},
      {"prog -a:x /b:y c z", {{"a", "x"}, {"b", "y"}, {"c", "z"}}},
      {"prog -a x:y", {{"a", "x:y"}}},
      {"prog -a \"-5 and more\"", {{"a", "-5 and more"}}},
      {"prog -a \"say \\\"hi\\\"\" -b", {{"a", "say \"hi\""}, {"b", ""}}},
      {"prog -a \"no end -b c", {{"a", "no end -b c"}}},
      {"\"C:\\my \\\"big\\\" prog\" -a", {{"a", ""}}},
      {"\"my prog\"-a x", {{"a", "x"}}},
      {"\"unterminated program -a x", {}},
      {"prog -a:", {{"a", ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.pairs) << c.line;
}

TEST(Arguments, StartupFormsAllSetTheFile) {
  for (const char* line : {"prog -startup:cmds.txt", "prog -startup cmds.txt", "prog /startup cmds.txt",
                           "prog startup cmds.txt", "prog -STARTUP cmds.txt", "\"my prog\" -startup \"cmds.txt\""}) {
    // Built anew for each line, since a value left by one form could hide that the next form sets
    // nothing.
    TApplicationArguments arguments;
    arguments.Table.Parse(line);
    // This query leaves the used mark alone, unlike GetExists, so checking does not alter what is
    // being checked.
    EXPECT_TRUE(arguments.Startup.GetExistsNoUsed()) << line;
    EXPECT_EQ(arguments.Startup.GetValue(), "cmds.txt") << line;
    EXPECT_FALSE(arguments.Minimized.GetExistsNoUsed()) << line;
  }
}

TEST(Arguments, MinimizedSwitchForms) {
  struct Case {
    const char* line;
    bool value;
  };
  // Presence and value are separate: "-minimized 0" counts as given although its value is false,
  // while the bare name means true. TRUE shows that the words are matched without regard to case.
  for (const Case& c :
       {Case{"prog -minimized", true}, Case{"prog -minimized 1", true}, Case{"prog -minimized:TRUE", true},
        Case{"prog -minimized false", false}, Case{"prog -minimized 0", false}}) {
    TApplicationArguments arguments;
    arguments.Table.Parse(c.line);
    EXPECT_TRUE(arguments.Minimized.GetExistsNoUsed()) << c.line;
    EXPECT_EQ(arguments.Minimized.GetValue(), c.value) << c.line;
  }
  TApplicationArguments arguments;
  EXPECT_EQ(
      MessageOf<EParseError>([&] { arguments.Table.Parse("prog -minimized yes"); }),
      "Argument 'minimized' is switch,  '{no value}', 'false', 'true', '0' or '1' expected but token 'yes' found.");
  // The refused word has not switched the value on.
  EXPECT_FALSE(arguments.Minimized.GetValue());
}

TEST(Arguments, UnknownNameStopsAfterApplyingEarlierPairs) {
  TApplicationArguments arguments;
  // Pairs are applied one by one from the left, with no check of all the names beforehand. Here
  // -minimized has taken effect when x raises, and -startup is not reached.
  EXPECT_EQ(MessageOf<EArgumentException>([&] { arguments.Table.Parse("prog -minimized -x -startup a"); }),
            "Unknown command-line parameter 'x'.");
  EXPECT_TRUE(arguments.Minimized.GetValue());
  EXPECT_FALSE(arguments.Startup.GetExistsNoUsed());
  // A single quotation mark inside the token is doubled in the message, so it's is shown as
  // 'it''s'.
  EXPECT_EQ(MessageOf<EArgumentException>([&] { arguments.Table.Parse("prog \"it's\""); }),
            "Unknown command-line parameter 'it''s'.");
}

TEST(Arguments, ArgvItemsAreTakenAsTheyAre) {
  struct Case {
    std::vector<std::string> argv;
    std::vector<TArgumentPair> pairs;
  };
  // The items are already separated, so quotation marks, backslashes and blanks inside them are
  // not interpreted again. A leading slash may begin a switch or a path: after -startup,
  // /tmp/x.txt is taken as the value, while after -minimized, /startup opens a new pair. With no
  // name waiting for a value, /tmp/y becomes the name tmp/y. A lone dash yields neither a name nor
  // a value.
  const Case cases[] = {
      {{}, {}},
      {{"/usr/games/my engine", "-h"}, {{"h", ""}}},
      {{"quorlin", "-startup", "/tmp/my cmds.txt"}, {{"startup", "/tmp/my cmds.txt"}}},
      {{"quorlin", "-startup:/tmp/x.txt", "-minimized"}, {{"startup", "/tmp/x.txt"}, {"minimized", ""}}},
      {{"quorlin", "/startup", "/tmp/x.txt", "/minimized"}, {{"startup", "/tmp/x.txt"}, {"minimized", ""}}},
      {{"quorlin", "-minimized", "/startup", "x"}, {{"minimized", ""}, {"startup", "x"}}},
      {{"quorlin", "-startup", "/tmp/x.txt", "/tmp/y"}, {{"startup", "/tmp/x.txt"}, {"tmp/y", ""}}},
      {{"quorlin", "startup:/tmp/x.txt"}, {{"startup", "/tmp/x.txt"}}},
      {{"quorlin", "-startup", ""}, {{"startup", ""}}},
      {{"quorlin", "-startup", "say \"hi\" \\there"}, {{"startup", "say \"hi\" \\there"}}},
      {{"quorlin", "-x"}, {{"x", ""}}},
      {{"quorlin", "/elsewhere"}, {{"elsewhere", ""}}},
      // A backslash, a quotation mark or a blank at the end of an item is part of it.
      {{"quorlin", "-startup", "a b\\", "-h"}, {{"startup", "a b\\"}, {"h", ""}}},
      {{"quorlin", "-startup:a\\\"", "-h"}, {{"startup", "a\\\""}, {"h", ""}}},
      {{"quorlin", "-startup", "x ", "-minimized"}, {{"startup", "x "}, {"minimized", ""}}},
      {{"quorlin", "-", "x", "-startup", "-"}, {{"x", ""}, {"startup", ""}}},
  };
  // One set serves for all cases because PairsFromArgv only returns pairs and applies none of
  // them; that is also why the unknown name x raises nothing here.
  TApplicationArguments arguments;
  for (const Case& c : cases) {
    const std::vector<TArgumentPair> pairs = arguments.Table.PairsFromArgv(c.argv);
    // The first case has no items at all, so the size is checked before argv[1] is used as the
    // label.
    EXPECT_EQ(pairs, c.pairs) << (c.argv.size() > 1 ? c.argv[1] : "");
  }
}

TEST_F(OutputFixture, HelpSwitchWritesTheTable) {
  TApplicationArguments arguments;
  arguments.Table.Parse("prog -h");
  // ASSERT stops the test here on a mismatch; calling front() on an empty vector would be
  // undefined.
  ASSERT_EQ(Output.Tables.size(), 1u);
  const TTable& table = Output.Tables.front();
  EXPECT_EQ(table.Caption(), "Command-Line Parameters");
  ASSERT_EQ(table.ColumnCount(), 3u);
  // The header counts as a row: one header, the table's own help argument and the two added ones.
  ASSERT_EQ(table.RowCount(), 4u);
  // A switch leaves the Required column empty even though it is optional by default, while the
  // optional text argument shows "no".
  const char* const expected[4][3] = {{"Parameter", "Description", "Required"},
                                      {"-h", "Display this help.", ""},
                                      {"-minimized", "Start minimized.", ""},
                                      {"-startup <text>", "File of commands run at start.", "no"}};
  for (std::size_t row = 0; row < 4; ++row)
    for (std::size_t column = 0; column < 3; ++column)
      EXPECT_EQ(CellText(table, row, column), expected[row][column]) << row << "," << column;
  EXPECT_EQ(table.Row(0)[1].HorizontalAlignment, THorizontalAlignment::haCenter);
  // Showing the help counts as reading the switch, so it is marked used without any query by the
  // caller.
  EXPECT_TRUE(arguments.Table.GetHelpArgument().GetUsed());
}

TEST_F(OutputFixture, HelpWhenNothingGivenButSomethingRequired) {
  TApplicationArguments optional;
  // With nothing required, an empty command line is a normal start and writes no help.
  optional.Table.Parse("prog");
  EXPECT_TRUE(Output.Tables.empty());

  TApplicationArguments required;
  required.Startup.SetRequireCheck(rcRequired);
  // The missing argument raises nothing. Parse writes the help table, and ShowRequired names what
  // is missing.
  required.Table.Parse("prog");
  ASSERT_EQ(Output.Tables.size(), 1u);
  // Row 3 is startup, after the header, h and minimized; column 2 is Required.
  EXPECT_EQ(CellText(Output.Tables[0], 3, 2), "yes");
  EXPECT_EQ(required.Table.ShowRequired(), "\n  Argument \"startup\" required");

  // The recorder still holds the table from the parse before, so it is emptied to make the next
  // check concern only the new parse.
  Output.Tables.clear();
  required.Table.Parse("prog -startup x");
  EXPECT_TRUE(Output.Tables.empty());
  EXPECT_EQ(required.Table.ShowRequired(), "");
}

TEST_F(OutputFixture, ValuesTable) {
  TApplicationArguments arguments;
  arguments.Table.Parse("prog -startup \"a b\"");
  arguments.Table.WriteValuesToCommonOutput();
  ASSERT_EQ(Output.Tables.size(), 1u);
  const TTable& table = Output.Tables.front();
  EXPECT_EQ(table.Caption(), "");
  // Arguments that were not given have a row too: header, h, minimized and startup make four.
  ASSERT_EQ(table.RowCount(), 4u);
  EXPECT_EQ(CellText(table, 0, 0), "Parameter");
  EXPECT_EQ(CellText(table, 0, 1), "Value");
  // Names stand here without the dash that the help table puts before them, and an absent switch
  // shows its current value, false.
  EXPECT_EQ(CellText(table, 2, 0), "minimized");
  EXPECT_EQ(CellText(table, 2, 1), "false");
  EXPECT_EQ(CellText(table, 3, 1), "a b");
}

TEST_F(OutputFixture, UnusedRequiredArgumentsAreReported) {
  TStringArgument book, file, absent;
  book.SetShortcut("book");
  file.SetShortcut("file");
  absent.SetShortcut("absent");  // not given: nothing to report
  TSwitchArgument quiet;         // optional: never reported
  quiet.SetShortcut("quiet");
  TArguments table;
  // The element type is spelled out because a braced list of pointers to different classes has no
  // common type for the loop to deduce.
  for (TCustomArgument* argument : std::initializer_list<TCustomArgument*>{&book, &file, &absent, &quiet})
    table.Add(argument);
  table.Parse("prog -book a -file b -quiet");
  // This read marks book as used. Without it the report below would name book as well as file.
  EXPECT_EQ(book.GetValue(), "a");
  EXPECT_EQ(table.ShowUnused(), "\n  Argument 'file' from command-line is not used in program");
  // Sends the text of ShowUnused to the common output as one warning.
  table.WriteUnused();
  ASSERT_EQ(Output.Messages.size(), 1u);
  EXPECT_EQ(Output.Messages[0].first, TMessageLevel::mlWarning);
  EXPECT_EQ(Output.Messages[0].second, table.ShowUnused());

  // GetExists marks file as used. The report is then empty, and WriteUnused sends no message at
  // all instead of an empty one, so the count stays at 1.
  EXPECT_TRUE(file.GetExists());
  EXPECT_EQ(table.ShowUnused(), "");
  table.WriteUnused();
  EXPECT_EQ(Output.Messages.size(), 1u);

  EXPECT_EQ(table.GetExistsCount(), 3u);
  // Clear drops both marks: that arguments were given, and that they were used, as book shows.
  table.Clear();
  EXPECT_EQ(table.GetExistsCount(), 0u);
  EXPECT_FALSE(book.GetUsed());
}

TEST(Arguments, DependenciesAndPreview) {
  TStringArgument book, file;
  book.SetShortcut("book");
  book.SetDescription("Opening book.");
  file.SetShortcut("file");
  TSwitchArgument log;
  log.SetShortcut("log");
  // A requirement matters only while the argument that states it is present. "-book a" therefore
  // misses both file and log, reported in the order of these calls, whereas "-log -file f" misses
  // nothing.
  book.Require(&file);
  book.Require(&log);
  TArguments table;
  table.Add(&book);
  table.Add(&file);
  table.Add(&log);

  table.Parse("prog");
  EXPECT_EQ(table.Check(), "");  // an absent argument misses nothing
  table.Parse("prog -book a");
  EXPECT_EQ(table.Check(),
            "Argument \"book\" requires argument \"file\"\nArgument \"book\" requires argument \"log\"\n");
  table.Parse("prog -log -file f");
  EXPECT_EQ(table.Check(), "");

  // The exact line ends are part of the contract: the list of requirements closes with a carriage
  // return and a line feed, the other lines with a line feed alone. GetRequireList writes a small
  // initial letter and no line end.
  EXPECT_EQ(book.Preview(), "-book <text> Opening book. (required)\n  Requires: \"file\";\"log\";\r\n");
  EXPECT_EQ(book.GetRequireList(), "\n  requires: \"file\";\"log\";");
  EXPECT_EQ(log.Preview(), "-log ???\n");
  // A disabled argument disappears from the preview altogether.
  log.SetRequireCheck(rcDisabled);
  EXPECT_EQ(log.Preview(), "");
  file.SetRequireCheck(rcOptional);
  EXPECT_EQ(file.Preview(), "-file <text> ??? (optional)\n");
  EXPECT_EQ(file.GetRequired(), "no");
}

TEST(Arguments, FindGetAndCounts) {
  TApplicationArguments arguments;
  EXPECT_EQ(arguments.Table.FindByString("MiniMized"), &arguments.Minimized);
  // The whole name must match; a prefix finds nothing.
  EXPECT_EQ(arguments.Table.FindByString("mini"), nullptr);
  // Two arguments were added, and the table's own help argument makes the third, so index 3 is the
  // first one out of range.
  EXPECT_EQ(arguments.Table.GetDefinedCount(), 3u);
  EXPECT_EQ(arguments.Table.Get(0), &arguments.Table.GetHelpArgument());
  EXPECT_THROW(arguments.Table.Get(3), EArgumentOutOfRangeException);
  EXPECT_EQ(arguments.Table.GetRequiredArgumentCount(), 0u);
  // The help argument goes too, which leaves the count at 0 and not at 1.
  arguments.Table.DeleteAll();
  EXPECT_EQ(arguments.Table.GetDefinedCount(), 0u);
}

TEST(NumericArgument, IntervalAcceptsAndRejects) {
  TNumericalIntervalArgument level;
  level.SetShortcut("X");
  // Both bounds belong to the interval: 100 is accepted below and 101 is refused.
  level.GetNumericalInterval().SetMinimalValue(1);
  level.GetNumericalInterval().SetMaximalValue(100);
  EXPECT_EQ(level.GetValueSyntax(), "<Interval [1..100]>");
  level.SetValueFromString("100");
  EXPECT_EQ(level.GetValue(), 100);
  EXPECT_EQ(MessageOf<EArgumentOutOfRangeException>([&] { level.SetValueFromString("101"); }),
            "Invalid argument 'X' value '101'. Interval [1..100] expected.");
  EXPECT_EQ(MessageOf<EConvertError>([&] { level.SetValueFromString("abc"); }), "'abc' is not a valid integer value");
  // These fail as text, before the interval matters: blank input, a fraction, trailing letters, a
  // lone or doubled sign, and a 20-digit number that exceeds 64 bits.
  for (const char* bad : {"", " ", "1.5", "12x", "+", "+-5", "99999999999999999999"})
    EXPECT_THROW(level.SetValueFromString(bad), EConvertError) << bad;
  // Neither kind of failure has touched the value stored earlier.
  EXPECT_EQ(level.GetValue(), 100);
  // Blanks around the number and a plus sign are accepted, and the value is written back in its
  // plain form.
  level.SetValueFromString(" +7 ");
  EXPECT_EQ(level.GetValueAsString(), "7");

  TNumericalIntervalArgument usage;
  usage.SetShortcut("Time Usage");
  usage.GetNumericalInterval().SetMinimalValue(1);
  usage.GetNumericalInterval().SetMaximalValue(1024);
  // Bounds are printed with thousands separators, so 1024 appears as 1,024.
  EXPECT_EQ(MessageOf<EArgumentOutOfRangeException>([&] { usage.SetValueFromString("0"); }),
            "Invalid argument 'Time Usage' value '0'. Interval [1..1,024] expected.");
  // An interval whose bounds were not set covers the full signed 64-bit range.
  EXPECT_EQ(TNumericalIntervalArgument().GetNumericalInterval().Description(),
            "Interval [-9,223,372,036,854,775,808..9,223,372,036,854,775,807]");

  TNumericArgument any;
  // The lowest 64-bit value has no positive counterpart, so reading the digits first and negating
  // afterwards in the same type would overflow.
  any.SetValueFromString("-9223372036854775808");
  EXPECT_EQ(any.GetValue(), INT64_MIN);
  EXPECT_EQ(any.GetValueSyntax(), "<integer>");
}

TEST(ComboArgument, CaptionsIgnoreCase) {
  TComboArgument combo;
  combo.SetShortcut("X");
  combo.SetCaptions({"Off", "On"});
  // The default is an index into the captions and is kept apart from the value: after this call
  // the value still prints as N/A.
  combo.SetDefaultValue(1);
  EXPECT_EQ(combo.GetCaption(combo.GetDefaultValue()), "On");
  // A bar follows each caption, the last one included.
  EXPECT_EQ(combo.GetValueSyntax(), "[Off|On|]");
  EXPECT_EQ(combo.GetValueAsString(), "N/A");
  // Matching ignores case but the stored spelling is shown, so "on" selects index 1 and prints as
  // On.
  combo.SetValueFromString("on");
  EXPECT_EQ(combo.GetValue(), 1);
  EXPECT_EQ(combo.GetValueAsString(), "On");
  EXPECT_EQ(MessageOf<EParseError>([&] { combo.SetValueFromString("maybe"); }),
            "Invalid argument 'X' value,  'Off' or 'On' expected but token 'maybe' found.");
  EXPECT_EQ(combo.GetValue(), 1);

  TComboArgument empty;
  empty.SetShortcut("E");
  EXPECT_EQ(empty.GetValueSyntax(), "[]");
  EXPECT_EQ(MessageOf<EParseError>([&] { empty.SetValueFromString("x"); }),
            "Invalid argument 'E' value,  nothing expected but token 'x' found.");
  empty.AddCaption("Only");
  // SetValue accepts an index beyond the single caption, and the text form then falls back to N/A.
  empty.SetValue(5);
  EXPECT_EQ(empty.GetValueAsString(), "N/A");
}

TEST(Arguments, DefaultsOfEveryKind) {
  TSwitchArgument flag;
  TStringArgument text;
  TNumericArgument number;
  TComboArgument combo;
  TButtonArgument button;
  flag.SetDefaultValue(true);
  text.SetDefaultValue("x");
  number.SetDefaultValue(42);
  combo.SetCaptions({"a", "b"});
  combo.SetDefaultValue(1);
  // SetDefaultValue only records the default, so each argument differs from it until SetDefault
  // copies it into the value. The button is left out because it has no value and is at its default
  // from the start.
  for (TCustomArgument* argument : std::initializer_list<TCustomArgument*>{&flag, &text, &number, &combo}) {
    EXPECT_FALSE(argument->IsDefault());
    argument->SetDefault();
    EXPECT_TRUE(argument->IsDefault());
  }
  EXPECT_EQ(flag.GetValueAsString(), "true");
  EXPECT_EQ(text.GetValue(), "x");
  EXPECT_EQ(number.GetValue(), 42);
  EXPECT_EQ(combo.GetValueAsString(), "b");
  EXPECT_TRUE(button.IsDefault());
  EXPECT_EQ(button.GetValueAsString(), "");
  EXPECT_EQ(flag.GetRequireCheck(), rcOptional);
  EXPECT_EQ(text.GetRequireCheck(), rcRequired);
  EXPECT_EQ(text.GetDescription(), "???");
}

TEST(Arguments, ChangeHandlerRunsOnlyOnChange) {
  TSwitchArgument flag;
  TStringArgument text;
  TNumericalIntervalArgument number;
  number.GetNumericalInterval().SetMinimalValue(0);
  number.GetNumericalInterval().SetMaximalValue(10);
  TComboArgument combo;
  combo.SetCaptions({"Off", "On"});
  TButtonArgument button;

  std::vector<const TCustomArgument*> senders;
  // The handlers refer to the local senders vector, which is declared after the arguments and so
  // must not be reached by them once the test ends.
  for (TCustomArgument* argument : std::initializer_list<TCustomArgument*>{&flag, &text, &number, &combo, &button})
    argument->SetOnChange([&senders](TCustomArgument& sender) { senders.push_back(&sender); });

  // Each step sets a value from text and names how many calls of the handler it causes.
  struct Step {
    TCustomArgument* argument;
    const char* value;
    std::size_t calls;
  };
  // The steps run in order on the same arguments, so each count depends on the value left before.
  // "true" changes the flag, while "1" means the same and causes no call; 11 lies outside 0..10
  // and is refused. A button has no value to compare, so it calls the handler for either text.
  const Step steps[] = {{&flag, "true", 1}, {&flag, "1", 0},    {&flag, "bad", 0},    {&text, "abc", 1},
                        {&text, "abc", 0},  {&number, "5", 1},  {&number, "5", 0},    {&number, "11", 0},
                        {&combo, "OFF", 1}, {&combo, "off", 0}, {&combo, "maybe", 0}, {&button, "", 1},
                        {&button, "x", 1}};
  for (const Step& step : steps) {
    senders.clear();
    // Refused texts raise. The exception is dropped because only the number of handler calls
    // matters here.
    try {
      step.argument->SetValueFromString(step.value);
    } catch (const Exception&) {
    }
    EXPECT_EQ(senders.size(), step.calls) << step.argument->GetValueSyntax() << " " << step.value;
    // Comparing addresses shows that the handler receives the argument itself and not a copy.
    for (const TCustomArgument* sender : senders) EXPECT_EQ(sender, step.argument);
  }
}

// For a switch, GetValue leaves the used mark alone and GetExists sets it. For text and numbers,
// reading the value is enough to set it.
TEST(Arguments, ReadersMarkUsed) {
  TSwitchArgument flag;
  TStringArgument text;
  TNumericArgument number;
  (void)flag.GetValue();
  EXPECT_FALSE(flag.GetUsed());
  (void)flag.GetExistsNoUsed();
  EXPECT_FALSE(flag.GetUsed());
  (void)flag.GetExists();
  EXPECT_TRUE(flag.GetUsed());
  (void)text.GetValueAsString();
  EXPECT_TRUE(text.GetUsed());
  (void)number.GetValue();
  EXPECT_TRUE(number.GetUsed());
}

TEST(FullPathName, ResolvesAgainstTheStartFolder) {
  // The folder, the home and the variables are given by hand, so the results do not depend on the
  // machine.
  const TPathBase base{"/work/start/", "/home/me/", {{"TEMP", "/var/tmp"}, {"Name", "x"}, {"B", "b"}}};
  struct Case {
    std::string text, path;
  };
  // Variable names ignore case: "%NAME%%b%.txt" becomes "xb.txt" and is then placed in the start
  // folder. An unknown name keeps its percent signs, and in "50%%B%" the first sign stays while
  // %B% becomes b. A tilde is replaced only at the very beginning. Dot segments and doubled
  // slashes are folded last, so "/a/../b//c" gives "/b/c".
  const Case cases[] = {
      {"", "/work/start/"},
      {"%TEMP%/x.txt", "/var/tmp/x.txt"},
      {"%temp%/x.txt", "/var/tmp/x.txt"},
      {"%NAME%%b%.txt", "/work/start/xb.txt"},
      {"%NOPE%/x", "/work/start/%NOPE%/x"},
      {"50%%B%", "/work/start/50%b"},
      {"a%B", "/work/start/a%B"},
      {"~/book.bin", "/home/me/book.bin"},
      {"~", "/home/me/"},
      {"a~/b", "/work/start/a~/b"},
      {"/a/../b//c", "/b/c"},
      {"sub/./c.txt", "/work/start/sub/c.txt"},
      {"../up.txt", "/work/up.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(FullPathName(c.text, base), c.path) << c.text;
}

class FileArguments : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number and the test's name keep simultaneous runs out of each other's folders.
    Folder =
        std::filesystem::temp_directory_path() / ("quorlin-arguments-" + std::to_string(std::random_device{}()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(Folder);
    // The temporary stream is closed at the end of this statement, so the file is written before a
    // test looks for it.
    std::ofstream(Folder / "book.bin") << "x";
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }
  std::filesystem::path Folder;
};

TEST_F(FileArguments, FileMustExist) {
  TFileNameArgument file;
  file.SetShortcut("book");
  EXPECT_EQ(file.GetValueSyntax(), "<filename>");
  // The folder sub does not exist, so the path is accepted only because ".." is resolved in the
  // text before the file is looked up.
  file.SetValueFromString((Folder / "sub" / ".." / "book.bin").string());
  EXPECT_EQ(file.GetValue(), (Folder / "book.bin").string());

  const std::string missing = (Folder / "none.bin").string();
  EXPECT_EQ(MessageOf<EFileNotFoundException>([&] { file.SetValueFromString(missing); }),
            "File \"" + missing + "\" not found.");
  EXPECT_EQ(file.GetValue(), missing);  // stored all the same

  // Empty text resolves to the start folder, which is no file. The message quotes the text as
  // given, while the value holds the resolved path.
  EXPECT_EQ(MessageOf<EFileNotFoundException>([&] { file.SetValueFromString(""); }), "File \"\" not found.");
  EXPECT_EQ(file.GetValue(), StartPathBase().Folder);

  file.SetMustExists(false);
  EXPECT_NO_THROW(file.SetValueFromString(missing));
}

// The process's own argv, as main received it after the shell removed its quoting.
TEST_F(FileArguments, ProcessCommandLine) {
  // The command line is shared by the whole process, so it is copied here and put back at the end
  // for the tests that follow.
  const std::vector<std::string> saved = platform::CommandLine();
  std::ofstream(Folder / "my \"cmds\".txt") << "uci\n";
  std::vector<std::string> items = {"/opt/my engine/quorlin", "-minimized", "-file",
                                    (Folder / "my \"cmds\".txt").string()};
  std::vector<char*> argv;
  // argv only points into the strings of items, so items must not be changed or resized while it
  // is in use.
  for (std::string& item : items) argv.push_back(item.data());
  platform::SetCommandLine(static_cast<int>(argv.size()), argv.data());

  TApplicationArguments arguments;
  TFileNameArgument file;
  file.SetShortcut("file");
  arguments.Table.Add(&file);
  // Without an argument, Parse takes the command line that was installed above.
  arguments.Table.Parse();
  EXPECT_TRUE(arguments.Minimized.GetValue());
  EXPECT_EQ(file.GetValue(), items[3]);

  std::vector<char*> restored;
  // saved is const, while argv needs writable characters, hence this second copy.
  std::vector<std::string> savedItems = saved;
  for (std::string& item : savedItems) restored.push_back(item.data());
  platform::SetCommandLine(static_cast<int>(restored.size()), restored.data());
}

TEST_F(FileArguments, StartEnvironmentIsExpanded) {
  const auto& environment = StartPathBase().Environment;
  auto home = std::find_if(environment.begin(), environment.end(), [](const auto& v) { return v.first == "HOME"; });
  // The expected path below is absolute, so the test makes sense only with an absolute HOME.
  if (home == environment.end() || home->second.empty() || home->second.front() != '/')
    GTEST_SKIP() << "HOME is not an absolute path here";
  TFileNameArgument file;
  file.SetMustExists(false);
  file.SetValueFromString("%home%/x.txt");
  // Normalized as well, because HOME may end in a slash and would then give a doubled one.
  EXPECT_EQ(file.GetValue(), platform::NormalizePath(home->second + "/x.txt"));
  EXPECT_EQ(StartPathBase().Folder.back(), '/');
}

TEST_F(FileArguments, DirectoryGetsTrailingSeparator) {
  TDirectoryArgument directory;
  directory.SetShortcut("dir");
  EXPECT_EQ(directory.GetValueSyntax(), "<directory>");
  directory.SetValueFromString(Folder.string());
  EXPECT_EQ(directory.GetValue(), Folder.string() + "/");
  directory.SetValueFromString("");
  EXPECT_EQ(directory.GetValue(), StartPathBase().Folder);

  const std::string missing = (Folder / "none").string();
  // The separator is added before the folder is looked up, so both the message and the stored
  // value carry it even on failure.
  EXPECT_EQ(MessageOf<EDirectoryNotFoundException>([&] { directory.SetValueFromString(missing); }),
            "Directory " + missing + "/ not found.");
  EXPECT_EQ(directory.GetValue(), missing + "/");
  // An existing file does not pass for a directory.
  EXPECT_EQ(
      MessageOf<EDirectoryNotFoundException>([&] { directory.SetValueFromString((Folder / "book.bin").string()); }),
      "Directory " + (Folder / "book.bin").string() + "/ not found.");
}

// One thread sets values while another reads them: a reader sees the old or the new value whole.
TEST(ArgumentsThread, ReaderSeesWholeValues) {
  TStringArgument text;
  TNumericArgument number;
  TComboArgument combo;
  combo.SetCaptions({"Off", "On"});
  // The values differ in letter and length, so a mixture of the two would equal neither.
  const std::string first(200, 'a'), second(300, 'b');
  // Set before the writer starts, so that the reader cannot meet an initial value such as N/A and
  // count it as torn.
  text.SetValue(first);
  number.SetValue(1);
  combo.SetValue(0);
  std::atomic<bool> done{false};
  std::atomic<int> changes{0};
  // Installed after the first value is set, so that call is not counted. Round 0 writes second
  // over first and each later round alternates, which gives exactly kRounds changes.
  text.SetOnChange([&changes](TCustomArgument&) { changes.fetch_add(1, std::memory_order_relaxed); });

  constexpr int kRounds = 20000;
  std::thread writer([&] {
    for (int i = 0; i < kRounds; ++i) {
      text.SetValueFromString(i % 2 ? first : second);
      number.SetValueFromString(i % 2 ? "1" : "-1");
      combo.SetValueFromString(i % 2 ? "off" : "on");
    }
    done.store(true, std::memory_order_release);
  });
  int torn = 0, reads = 0;
  // The second condition forces at least one read even if the writer finishes before this loop
  // begins.
  while (!done.load(std::memory_order_acquire) || reads == 0) {
    std::string seen = text.GetValue();
    std::int64_t value = number.GetValue();
    std::string caption = combo.GetValueAsString();
    // Each bracket adds 0 or 1, so one pass can count up to three torn values.
    torn += (seen != first && seen != second) + (value != 1 && value != -1) + (caption != "Off" && caption != "On");
    ++reads;
  }
  writer.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(changes.load(), kRounds);
  // The last round is 19999, an odd number, and odd rounds write first.
  EXPECT_EQ(text.GetValue(), first);
}
