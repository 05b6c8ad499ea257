/*
 * Drives ReadExpression and ReadDuration with tables of texts, comparing values for good input and
 * whole error messages for bad input. ErrorOf() turns a raised EConvertError into its text, so a
 * refusal can be compared like any other result. The messages carry positions that count from 1,
 * which makes them part of the tested behaviour.
 */
#include "support/expression_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "support/exceptions.h"

namespace {

// Only EConvertError is caught; an exception of another kind leaves the helper and fails the test.
// The fixed text for success makes a refusal that didn't happen fail the comparison.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EConvertError& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(ExpressionReader, EvaluatesArithmeticWithSeparators) {
  const std::pair<const char*, double> cases[] = {
      {"30000", 30000},
      {"-500", -500},
      {"214748364.70", 214748364.7},
      {"1,500.25", 1500.25},
      {"1,000,000", 1000000},
      {".5", 0.5},
      {"2.", 2},
      {" 2 + 3 * 4 ", 14},
      {"(2 + 3) * 4", 20},
      {"10 - 4 - 3", 3},  // left to right
      {"100 / 4 / 5", 5},
      {"-(3 - 5)", 2},
      {"--2", 2},
      {"2*-3", -6},
      {"\t7\t", 7},
  };
  for (const auto& [text, expected] : cases) {
    // The default of -1 is no expected value in the table, so a text wrongly taken for blank would
    // be noticed.
    EXPECT_DOUBLE_EQ(ReadExpression(text, -1), expected) << "'" << text << "'";
  }
}

TEST(ExpressionReader, BlankTextGivesTheDefault) {
  EXPECT_EQ(ReadExpression("", 315360000), 315360000);
  EXPECT_EQ(ReadExpression("  \t", 1), 1);
}

TEST(ExpressionReader, RefusesWhatIsNotAnExpression) {
  // A position points at the character that can't be used, or one past the end when something is
  // still due: "(1 + 2" has 6 characters and reports 7. For a bad separator it is the comma, and
  // for a division by zero the place right after the slash.
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "Invalid expression 'abc': number expected at position 1."},
      {"2 3", "Invalid expression '2 3': operator expected at position 3."},
      {"1.5.3", "Invalid expression '1.5.3': operator expected at position 4."},
      {"1,50", "Invalid expression '1,50': three digits expected after ',' at position 2."},
      {"1,5000", "Invalid expression '1,5000': three digits expected after ',' at position 2."},
      {",500", "Invalid expression ',500': number expected at position 1."},
      {"(1 + 2", "Invalid expression '(1 + 2': ')' expected at position 7."},
      {"4 / (2 - 2)", "Invalid expression '4 / (2 - 2)': division by zero at position 4."},
      {"1e5", "Invalid expression '1e5': operator expected at position 2."},
      {"2 + ", "Invalid expression '2 + ': number expected at position 5."},
      {"system(\"ls\")", "Invalid expression 'system(\"ls\")': number expected at position 1."},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ErrorOf([&] { ReadExpression(text, 0); }), expected) << text;
}

TEST(ExpressionReader, HostileInputEndsInAnErrorNotACrash) {
  // Deep nesting stops at a fixed depth; huge numbers and overflowing results are refused.
  EXPECT_NE(ErrorOf([] { ReadExpression(std::string(100000, '('), 0); }).find("nested too deeply"), std::string::npos);
  // Signs count towards the depth just as parentheses do, since "--2" is a sign applied to a
  // signed value.
  EXPECT_NE(ErrorOf([] { ReadExpression(std::string(100000, '-') + "1", 0); }).find("nested too deeply"),
            std::string::npos);
  // 400 digits go beyond the largest double, about 1.8e308.
  EXPECT_NE(ErrorOf([] { ReadExpression(std::string(400, '9'), 0); }).find("number too large"), std::string::npos);
  // 1e300 still fits a double by itself; only the product, 1e600, overflows, so this reaches the
  // check of results rather than that of numbers.
  const std::string big = "1" + std::string(300, '0');
  EXPECT_NE(ErrorOf([&] { ReadExpression(big + " * " + big, 0); }).find("value too large"), std::string::npos);
}

TEST(ExpressionReader, RangeCheckNamesValueAndLimits) {
  // The limits belong to the range: the maximum itself is accepted.
  EXPECT_EQ(ReadExpression("5256000", 0, 0, 5256000), 5256000);
  EXPECT_EQ(ErrorOf([] { ReadExpression("6000000", 0, 0, 5256000); }), "Value 6000000 out of range 0..5256000");
  EXPECT_EQ(ErrorOf([] { ReadExpression("-0.5", 0, 0, 86400); }), "Value -0.5 out of range 0..86400");
  // The message writes large values out in full, without an exponent and without losing the .5.
  EXPECT_EQ(ErrorOf([] { ReadExpression("31536000000.5", 0, -31536000000, 31536000000); }),
            "Value 31536000000.5 out of range -31536000000..31536000000");
  // The default is checked like any value.
  EXPECT_EQ(ErrorOf([] { ReadExpression("", 7, 0, 5); }), "Value 7 out of range 0..5");
}

TEST(ExpressionReader, DurationsCountFromSecondsLeftwards) {
  // The last part is seconds and each part to the left is the next larger unit: 1:0:0:1 is one day
  // and one second, 86400 + 1.
  const std::pair<const char*, double> cases[] = {
      {"0:30", 30}, {"2:00", 120}, {"1:00:00", 3600}, {"1:0:0:1", 86401}, {"0:1.5", 1.5}, {"5", 5}, {" 1 : 2 ", 62},
  };
  for (const auto& [text, expected] : cases) EXPECT_DOUBLE_EQ(ReadDuration(text), expected) << text;
  EXPECT_EQ(ErrorOf([] { ReadDuration("1:2:3:4:5"); }),
            "Invalid duration '1:2:3:4:5': at most days:hours:minutes:seconds.");
  EXPECT_EQ(ErrorOf([] { ReadDuration("1:"); }), "Invalid duration '1:': number expected at position 3.");
  // The parts are plain numbers, not expressions, so a sign or an operator is refused even though
  // ReadExpression would take it. The position counts from the start of the whole text.
  EXPECT_EQ(ErrorOf([] { ReadDuration("1:-5"); }), "Invalid duration '1:-5': number expected at position 3.");
  EXPECT_EQ(ErrorOf([] { ReadDuration("1:2+3"); }), "Invalid duration '1:2+3': end of number expected at position 4.");
}

}  // namespace
