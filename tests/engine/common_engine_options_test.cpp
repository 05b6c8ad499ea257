/*
 * Pins down the engine options common to the searches: their order, names, default values, syntax
 * texts, descriptions, limits and change notification. A freshly built option set is compared
 * entry by entry with a table of expected texts, then registered in an argument table to check
 * lookup by name and by position. The range tests feed text to single options and compare the
 * complete error message, so a change in wording or number format fails here as well as a changed
 * limit. Each test builds its own option set, so values set in one test don't reach another.
 */
#include "engine/common_engine_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/exceptions.h"

namespace {

// One row of the expected table. Values are held as text so that switches, file names and numbers
// can all be compared through GetValueAsString; the switches have an empty syntax.
struct TExpectedOption {
  std::string name;
  std::string value;  // as text
  std::string syntax;
  std::string description;
};

// Shared by the descriptions of the average and maximal overheads. The pieces are joined with no
// separator added and compared character for character, so spaces at their ends count.
const std::string OverheadPurpose =
    "This is designed to compensate for slow user interfaces or slow internet connections, where a fraction of a "
    "second can be lost in the processing and transferring of information back and forth from the engine to the "
    "interface or interface to a chess server. The value is in milliseconds (1/1000th of a second). ";
const std::string OverheadAdvice =
    "This should probably be left alone unless you see the program starting to forfeit games due to exhausting its "
    "time. If you see such time forfeits, increase this value.";

// Returns the message of a range error, or "(accepted)" when the text was taken, which matches
// none of the expected messages and so fails the comparison. Only the range exception is caught;
// one of an unrelated type leaves the helper and fails the test. An accepted text does change the
// option.
std::string OutOfRangeMessage(TCustomArgument& option, const std::string& text) {
  try {
    option.SetValueFromString(text);
  } catch (const EArgumentOutOfRangeException& error) {
    return error.what();
  }
  return "(accepted)";
}

}  // namespace

// The row order matters: options are compared by index, so a new option needs its row at the same
// position as in GetOptions.
TEST(CommonEngineOptions, NamesKindsDefaultsAndDescriptionsInOrder) {
  TCommonEngineOptions options;
  const std::vector<TExpectedOption> expected = {
      {"Own Book", "true", "", "Engine uses internal opening book."},
      {"Book File", "Book.dat", "<filename>", "Specifies book file name if internal opening book is used."},
      {"Contempt Value", "0", "<Interval [-32,767..32,767]>", "[centi pawn] Draw score."},
      {"Random Play", "true", "", "Play random."},
      {"Random Value", "20", "<Interval [1..1,000]>", "[centi pawn] Specifies random value if random play is used."},
      {"Time Usage", "50", "<Interval [1..1,000]>",
       "Provides the ability to manipulate time usage for time control. You can make it play faster (use less time) "
       "by using a less number or you can make it play slower (use more time) by using a greater number. Classic "
       "search: a move plans for the moves left times 100 / this value (50 plans for twice the moves left). Strong "
       "search: a scale on its own clock plan, 50 being the plan as designed (100 thinks twice as long, within the "
       "plan's hard limit and the Maximal Move Overhead)."},
      {"Average Move Overhead", "100", "<Interval [0..30,000]>",
       OverheadPurpose + "The recommended value is 30 milliseconds for local GUI and 100 milliseconds for internet." +
           OverheadAdvice +
           " Classic search: counted as part of the search time. The strong search uses Move Overhead instead."},
      {"Maximal Move Overhead", "2500", "<Interval [0..120,000]>",
       OverheadPurpose + "The recommended value is 60 milliseconds for local GUI and 2500 milliseconds for internet." +
           OverheadAdvice +
           " Classic search: taken from the clock before the time is planned. Strong search: a reserve "
           "on the clock that its plan never spends, at most a tenth of the clock."},
      {"UCI_ShowCurrLine", "false", "", "Send current search line every second."},
      // The standard names that interfaces and bots set, after the family's own options.
      {"Move Overhead", "30", "<Interval [0..30,000]>",
       "[ms] The interface's delay per move, for the strong search: its clock plan takes it from the time of every "
       "move it looks ahead to, and a fixed time per move is used less this delay. On a short clock at most half the "
       "time a move has is counted (a tenth of a fixed time per move). The classic search uses Average Move Overhead "
       "instead."},
      {"UCI_AnalyseMode", "false", "",
       "The interface analyses: every search is searched, none answered from the opening book."},
  };
  std::vector<TCustomArgument*> created = options.GetOptions();
  // Must stop the test on a mismatch, because the loop indexes both lists by the expected size.
  ASSERT_EQ(created.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(created[i]->GetShortcut(), expected[i].name);
    EXPECT_EQ(created[i]->GetValueAsString(), expected[i].value);
    EXPECT_EQ(created[i]->GetValueSyntax(), expected[i].syntax);
    EXPECT_EQ(created[i]->GetDescription(), expected[i].description);
    EXPECT_TRUE(created[i]->IsDefault());
  }
  // This accessor gives a pointer, null here because the common set has no such option; callers
  // have to check it.
  EXPECT_EQ(options.AspirationWindowSize(), nullptr);
  EXPECT_FALSE(options.BookFile().GetMustExists());

  TArguments table;
  // The table refers to the option objects themselves, not to copies, as the address comparisons
  // below show.
  options.AddTo(table);
  ASSERT_EQ(table.GetDefinedCount(), expected.size());
  // Lookup ignores case: the lower-case text finds "UCI_ShowCurrLine".
  EXPECT_EQ(table.FindByString("uci_showcurrline"), &options.ShowCurrLine());
  // Positions count from zero, so 8 is the ninth row of the table above.
  EXPECT_EQ(table.Get(8), &options.ShowCurrLine());
  EXPECT_EQ(table.FindByString("move overhead"), &options.MoveOverhead());
  EXPECT_EQ(table.FindByString("uci_analysemode"), &options.AnalyseMode());
}

TEST(CommonEngineOptions, RangesAndTheirMessages) {
  TCommonEngineOptions options;
  TNumericalIntervalArgument& random = options.RandomValue();
  TNumericalIntervalArgument& contempt = options.ContemptValue();

  // Both ends of an interval belong to it: 1 and 1000 are accepted, while 0 and 1001 are refused.
  random.SetValueFromString("1");
  EXPECT_EQ(random.GetValue(), 1);
  random.SetValueFromString("1000");
  EXPECT_EQ(random.GetValue(), 1000);
  // The message repeats the refused value as it was typed, while the limits carry thousands
  // separators.
  EXPECT_EQ(OutOfRangeMessage(random, "0"), "Invalid argument 'Random Value' value '0'. Interval [1..1,000] expected.");
  EXPECT_EQ(OutOfRangeMessage(random, "1001"),
            "Invalid argument 'Random Value' value '1001'. Interval [1..1,000] expected.");
  EXPECT_EQ(random.GetValue(), 1000);  // a rejected value leaves the option as it was

  contempt.SetValueFromString("-32767");
  EXPECT_EQ(contempt.GetValue(), -32767);
  contempt.SetValueFromString("32767");
  EXPECT_EQ(contempt.GetValue(), 32767);
  // The interval is symmetric, so -32768 is refused although a signed 16-bit number could hold it.
  EXPECT_EQ(OutOfRangeMessage(contempt, "-32768"),
            "Invalid argument 'Contempt Value' value '-32768'. Interval [-32,767..32,767] expected.");
  EXPECT_EQ(OutOfRangeMessage(contempt, "32768"),
            "Invalid argument 'Contempt Value' value '32768'. Interval [-32,767..32,767] expected.");
  // Text that isn't a number fails in conversion, with a different exception type from a range
  // error.
  EXPECT_THROW(contempt.SetValueFromString("ten"), EConvertError);

  // The remaining numeric options are each probed one step beyond one limit, such as 120001
  // against a maximum of 120,000.
  EXPECT_EQ(OutOfRangeMessage(options.TimeUsage(), "0"),
            "Invalid argument 'Time Usage' value '0'. Interval [1..1,000] expected.");
  EXPECT_EQ(OutOfRangeMessage(options.MaximalMoveOverhead(), "120001"),
            "Invalid argument 'Maximal Move Overhead' value '120001'. Interval [0..120,000] expected.");
  EXPECT_EQ(OutOfRangeMessage(options.AverageMoveOverhead(), "-1"),
            "Invalid argument 'Average Move Overhead' value '-1'. Interval [0..30,000] expected.");
  EXPECT_EQ(OutOfRangeMessage(options.MoveOverhead(), "30001"),
            "Invalid argument 'Move Overhead' value '30001'. Interval [0..30,000] expected.");
}

TEST(CommonEngineOptions, ChangeHandlersSeeNewValues) {
  TCommonEngineOptions options;
  // Starts at -1, which lies outside the option's interval of 0 to 30,000, so it can't be mistaken
  // for a value the handler copied.
  std::int64_t copied = -1;
  // The handler receives the general argument type; the unchecked downcast holds because it is
  // attached to a numeric option. Reading 30 inside it shows that the new value is stored before
  // the handler is called.
  options.AverageMoveOverhead().SetOnChange(
      [&](TCustomArgument& sender) { copied = static_cast<TNumericalIntervalArgument&>(sender).GetValue(); });
  options.AverageMoveOverhead().SetValueFromString("30");
  EXPECT_EQ(copied, 30);
  // The default is true, so reading false afterwards shows that the text took effect.
  options.OwnBook().SetValueFromString("false");
  EXPECT_FALSE(options.OwnBook().GetValue());
}
